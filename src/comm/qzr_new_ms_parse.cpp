/*
 * Turns an answer payload or a plist file into named fields and reads them out as text, numbers,
 * grids or JSON. The fields in dictvalue_ are views, either into the shared payload kept by
 * buffer_ or into copies kept by owned_, so all three are replaced together and clearFields drops
 * them in one go. Loading a payload takes the header first, then the body records, then the pairs
 * packed inside HsString; these names are stored in upper case, and field() raises the asked name
 * to match. At the end a diagnostic request is built and sent over the trade link.
 */
#include "comm/qzr_new_ms_parse.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "comm/comm_log.h"
#include "comm/qzr_comm_head.h"
#include "comm/qzr_comm_services.h"
#include "comm/qzr_frame.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_keychain.h"
#include "core/qzr_utility.h"
#include "platform/sys/app_info.h"
#include "platform/sys/crypto.h"
#include "platform/sys/file.h"
#include "platform/sys/plist.h"
#include "platform/sys/text.h"

namespace {

constexpr std::string_view kCrlf = "\r\n";

// Characters U+0001..U+0009 (single bytes in UTF-8).
bool isLowControl(char c) { return c >= 1 && c <= 9; }

// Splits grid text into rows at "\r\n" (empty rows skipped) and columns at "|" (a trailing
// empty column dropped) in one pass that looks at 8 bytes at a time, and notes on the way
// whether the text is plain ASCII.
class GridSplitter {
public:
  explicit GridSplitter(std::string_view text) : text_(text) {
    // Room for the rows guessed from the first row's length (rows of a grid are alike; half
    // of it, so a longer first row does not leave too little): no second pass over the text
    // to count its rows first. A guess too small only grows the list.
    const std::size_t firstEnd = text.find(kCrlf);
    const std::size_t firstLength = firstEnd == std::string_view::npos ? text.size() : firstEnd + kCrlf.size();
    // For 1000 bytes and a first row of 40 with its line end, this reserves 1000 / 20 + 1 = 51
    // rows, about twice what is needed. The floor of 8 limits the reservation when the first row
    // is very short or empty.
    rows_.reserve(text.size() / std::max<std::size_t>(firstLength / 2, 8) + 1);
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::uint64_t high = 0;
    std::size_t at = 0;
    for (; text.size() - at >= 8; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      high |= word;
      // m &= m - 1 clears the lowest mark, so marks are taken from the lowest byte up. On a
      // little-endian machine that is text order, which separator relies on because each cell is
      // cut from the end of the one before.
      for (std::uint64_t m = separatorCandidates(word); m != 0; m &= m - 1)
        separator(at + static_cast<std::size_t>(std::countr_zero(m) >> 3));
    }
    // The last bytes, fewer than 8, are looked at singly; a word read here would run past the
    // text.
    for (; at < text.size(); ++at) {
      high |= static_cast<unsigned char>(text[at]);
      separator(at);
    }
    // The last row needs no line end of its own.
    endRow(text.size());
    ascii_ = (high & kHighBits) == 0;
  }

  bool ascii() const { return ascii_; }
  qzrNewMSParse::Grid take() { return std::move(rows_); }

private:
  // Bit 7 of every byte of word that may be '|' or '\r'; a byte next to a real match may be
  // marked too, so each candidate is looked at again.
  static std::uint64_t separatorCandidates(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;
    // A byte equal to '|' turns to 0 here, and subtracting 1 from it then sets its bit 7. The
    // borrow can mark the next higher byte too: in "|}" the '}' becomes 1 and is marked without
    // being a separator.
    const std::uint64_t bars = word ^ (kOnes * '|');
    const std::uint64_t returns = word ^ (kOnes * '\r');
    return (((bars - kOnes) & ~bars) | ((returns - kOnes) & ~returns)) & kHighBits;
  }

  void separator(std::size_t pos) {
    const char c = text_[pos];
    if (c == '|') {
      row().emplace_back(text_.substr(cellStart_, pos - cellStart_));
      // A '\r' with no '\n' after it is no separator and stays in its cell. The check reads the
      // whole text, so a line end split over two words is still found.
      cellStart_ = pos + 1;
    } else if (c == '\r' && pos + 1 < text_.size() && text_[pos + 1] == '\n') {
      endRow(pos);
      rowStart_ = cellStart_ = pos + kCrlf.size();
    }
  }

  // Closes the row that ends at end: its last column, unless it is empty after a bar.
  void endRow(std::size_t end) {
    // "a|b|" gives the columns "a" and "b"; "a||" gives "a" and an empty one, as only the last
    // empty column is dropped. A row of no bytes makes no entry.
    if (end > rowStart_) {
      std::vector<std::string>& columns = row();
      if (cellStart_ < end || text_[end - 1] != '|') columns.emplace_back(text_.substr(cellStart_, end - cellStart_));
      width_ = columns.size();
    }
    // The pointer is into rows_, and adding the next row may move the rows, so it must not outlive
    // its own row.
    columns_ = nullptr;
  }

  // The open row, made on its first column with room for as many as the row before: rows of
  // a grid are as wide as each other.
  std::vector<std::string>& row() {
    if (!columns_) {
      columns_ = &rows_.emplace_back();
      columns_->reserve(width_);
    }
    return *columns_;
  }

  std::string_view text_;
  qzrNewMSParse::Grid rows_;
  std::vector<std::string>* columns_ = nullptr;
  std::size_t rowStart_ = 0;
  std::size_t cellStart_ = 0;
  std::size_t width_ = 1;
  bool ascii_ = true;
};

}  // namespace

qzrNewMSParse::qzrNewMSParse(const qzrNewMSParse& other) : sys::Object(other) { *this = other; }

qzrNewMSParse& qzrNewMSParse::operator=(const qzrNewMSParse& other) {
  if (this == &other) return *this;
  clearFields();
  buffer_ = other.buffer_;
  const std::string_view shared = buffer_ ? std::string_view(*buffer_) : std::string_view();
  for (const auto& [name, value] : other.dictvalue_) {
    // A value inside the shared buffer can stay a view, because this copy now holds that buffer
    // too. All others lie in the other answer's owned_ and would dangle once it is gone, so they
    // are copied.
    const bool inShared = !value.empty() && value.data() >= shared.data() &&
                          value.data() + value.size() <= shared.data() + shared.size();
    if (inShared)
      store(name, value);
    else
      storeCopy(name, value);
  }
  return *this;
}

const std::string_view* qzrNewMSParse::field(std::string_view name) const {
  if (name.empty() || dictvalue_.empty()) return nullptr;
  const auto it = dictvalue_.find(sys::toUpper(name));
  return it == dictvalue_.end() ? nullptr : &it->second;
}

// Keeps the view only: the bytes must belong to buffer_ or owned_. Looking the name up first saves
// building a string when the field already exists.
void qzrNewMSParse::store(std::string_view upperName, std::string_view value) {
  const auto it = dictvalue_.find(upperName);
  if (it != dictvalue_.end())
    it->second = value;
  else
    dictvalue_.emplace(std::string(upperName), value);
}

void qzrNewMSParse::storeCopy(std::string name, std::string_view value) {
  // owned_ is a deque because growing at the end leaves its elements in place. In a vector, short
  // strings would move and the views on them would break. A replaced value's copy stays until
  // clearFields.
  const std::string& kept = owned_.emplace_back(value);
  dictvalue_.insert_or_assign(std::move(name), std::string_view(kept));
}

void qzrNewMSParse::clearFields() {
  dictvalue_.clear();
  owned_.clear();
  buffer_.reset();
}

void qzrNewMSParse::setDictvalue(const Fields& fields) {
  // The given views may point into this answer's own storage: copy before letting it go.
  std::deque<std::string> values;
  for (const auto& entry : fields) values.emplace_back(entry.second);
  Fields names;
  auto value = values.begin();
  for (const auto& entry : fields) names.emplace(entry.first, std::string_view(*value++));
  clearFields();
  // Moving the deque hands over its storage without moving the strings, so the views already in
  // names remain right.
  owned_ = std::move(values);
  dictvalue_ = std::move(names);
}

void qzrNewMSParse::removeIgnoringCase(std::string_view name) {
  for (auto it = dictvalue_.begin(); it != dictvalue_.end();) {
    if (sys::equalsIgnoreCase(it->first, name))
      it = dictvalue_.erase(it);
    else
      ++it;
  }
}

void qzrNewMSParse::setActionAns2013(std::string_view payload) {
  // The copy is complete before the old fields are cleared, so payload may point into this
  // answer's own storage.
  setActionAns2013(std::make_shared<const std::string>(payload));
}

void qzrNewMSParse::setActionAns2013(std::shared_ptr<const std::string> buffer) {
  clearFields();
  if (!buffer) return;
  const std::string_view payload(*buffer);
  const std::optional<QzrPayloadHeader> header = qzrParsePayloadHeader(payload);
  // A payload without a valid header leaves the answer with no fields at all, not with those of
  // the one before.
  if (!header) return;
  // Only the pointer moves; payload and the header's views still point at the same bytes, now kept
  // alive by buffer_.
  buffer_ = std::move(buffer);
  // The header holds the action as a number, so its text has no bytes in the buffer to point to.
  storeCopy("ACTION", std::to_string(header->action));
  if (!header->reqno.empty()) store("REQNO", header->reqno);

  std::string name;
  qzrForEachBodyRecord(payload.substr(header->bodyOffset), [&](std::string_view key, std::string_view value) {
    if (key.empty() || !sys::isValidUtf8(key)) return;
    name = sys::toUpper(key);
    // The header's action and request number win over body records of the same name. Any other
    // repeated name keeps its last value.
    if (name == "ACTION" || name == "REQNO") {
      if (qzrCommLogOn(8)) qzrCommLog(8, "重复包头数据" + std::string(key));
      return;
    }
    store(name, value);
  });
  expandHsString();
}

void qzrNewMSParse::expandHsString() {
  if (const std::string_view* hs = field("HsString")) {
    // The pairs are views into the field's bytes, which stay where they are when a stored
    // pair replaces the field itself.
    std::string_view rest = *hs;
    // Only the text before the first zero byte counts. From "a=1\r\nb=x=2" come A with "1" and B
    // with "x=2": the cut is at the first '=', and the empty piece between '\r' and '\n' is
    // skipped.
    rest = rest.substr(0, rest.find('\0'));
    while (!rest.empty()) {
      const std::size_t cut = rest.find_first_of("\r\n");
      const std::string_view piece = rest.substr(0, cut);
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
      const std::size_t eq = piece.find('=');
      if (piece.empty() || eq == std::string_view::npos || eq == 0) continue;
      const std::string_view key = piece.substr(0, eq);
      if (!sys::isValidUtf8(key)) continue;
      store(sys::toUpper(key), piece.substr(eq + 1));
    }
  }
  // Done last, because the pairs above are read from this field and must be stored before it goes.
  removeIgnoringCase("HsString");
}

// The bytes as received, unchecked; an absent field gives no value, whereas GetByName gives an
// empty string for it.
std::optional<std::string> qzrNewMSParse::GetNSData(std::string_view name) const {
  const std::string_view* value = field(name);
  if (!value) return std::nullopt;
  return std::string(*value);
}

std::optional<std::string> qzrNewMSParse::GetByName(std::string_view name) const {
  const std::string_view* value = field(name);
  if (!value) return std::string();
  // No value means the bytes are not valid UTF-8, which callers can tell from an absent field.
  if (!sys::isValidUtf8(*value)) return std::nullopt;
  return std::string(*value);
}

// Stricter than GetByName: absent, empty and non-ASCII fields all give no value.
std::optional<std::string> qzrNewMSParse::GetValueData(std::string_view name) const {
  const std::string_view* value = field(name);
  if (!value || value->empty()) return std::nullopt;
  for (char c : *value)
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  return std::string(*value);
}

std::optional<std::string> qzrNewMSParse::GetNSDataBase64(std::string_view name) const {
  const std::optional<std::string> text = GetByName(name);
  if (!text || text->empty()) return std::nullopt;
  return sys::base64Decode(*text);
}

// Returns -1 for an absent, empty or undecodable field, so a field that really holds -1 looks the
// same.
int qzrNewMSParse::GetIntByName(std::string_view name) const {
  const std::optional<std::string> text = GetByName(name);
  if (!text || text->empty()) return -1;
  return sys::intValue(*text);
}

qzrNewMSParse::Grid qzrNewMSParse::GetArrayByName(std::string_view name) const {
  const std::string_view* value = field(name);
  if (!value) return {};
  GridSplitter splitter(*value);
  // Plain ASCII is always valid UTF-8, so the second pass over the text runs only when the
  // splitter saw a high byte. An invalid grid gives no rows rather than some.
  if (!splitter.ascii() && !sys::isValidUtf8(*value)) return {};
  return splitter.take();
}

int qzrNewMSParse::GetAction() const {
  const std::optional<std::string> text = GetByName("Action");
  return text ? sys::intValue(*text) : 0;
}

bool qzrNewMSParse::IsAction(std::string_view action) const {
  return sys::intValue(action) == GetAction();
}

// ACTION and REQNO come from the header, so an answer holding only these had no usable body.
bool qzrNewMSParse::HasBodyFields() const {
  for (const auto& [name, value] : dictvalue_)
    if (!sys::equalsIgnoreCase(name, "ACTION") && !sys::equalsIgnoreCase(name, "REQNO")) return true;
  return false;
}

bool qzrNewMSParse::IsAllJyLogin() const {
  const int action = GetAction();
  return action == 100 || action == 104;
}

int qzrNewMSParse::GetErrorNo() const {
  const std::optional<std::string> text = GetByName("ErrorNo");
  return text ? sys::intValue(*text) : 0;
}

std::int32_t qzrNewMSParse::GetReqno() const {
  const std::optional<std::string> text = GetByName("Reqno");
  return text ? qzrReqnoNumber(*text) : -1;
}

// Not a mere question: on a match the answer is also handed to qzrCommHead::SetCommToken. Both the
// number and the key must agree, as either alone may fit another requester's answer.
bool qzrNewMSParse::IsIphoneKey(std::int64_t iphoneKey, std::int32_t reqno) {
  const std::optional<std::string> text = GetByName("Reqno");
  if (!text || text->empty()) return false;
  const qzrNewReqno parsedReqno(*text);
  if (parsedReqno.getReqno() != reqno || parsedReqno.getIphoneKey() != iphoneKey) return false;
  qzrCommHead::SetCommToken(*this);
  return true;
}

std::optional<sys::Value> qzrNewMSParse::GetJsonData() const {
  if (dictvalue_.empty()) return std::nullopt;
  sys::Value out = sys::Value::object();
  for (const auto& [name, bytes] : dictvalue_) {
    const std::string upperName = sys::toUpper(name);
    // Grids are left to the loop below, which writes only GRID0 to GRID9. Fields that are not
    // valid UTF-8 are left out of the JSON.
    if (upperName.starts_with("GRID")) continue;
    std::optional<std::string> text = GetByName(name);
    if (!text) continue;
    if (sys::equalsIgnoreCase(name, "title")) std::erase_if(*text, isLowControl);
    out[upperName] = std::move(*text);
  }
  for (int n = 0; n <= 9; ++n) {
    const std::string gridName = "GRID" + std::to_string(n);
    std::optional<std::string> text = GetByNameUnicode(gridName);
    // Plain GRID stands in for an empty GRID0 and is written out under the name GRID0.
    if (n == 0 && text && text->empty()) text = GetByNameUnicode("GRID");
    if (!text) continue;
    const std::string trimmed = sys::trimWhitespace(*text);
    if (trimmed.empty()) continue;
    sys::Value rows = sys::Value::array();
    std::string_view rest = trimmed;
    while (true) {
      const std::size_t cut = rest.find(kCrlf);
      std::string row;
      // A low control character inside a row becomes a line break: "a", U+0001, "b", then "\r\nc"
      // gives two rows, "a\r\nb" and "c". Unlike GetArrayByName this keeps empty rows between
      // others and does not split columns.
      for (char c : rest.substr(0, cut)) {
        if (isLowControl(c))
          row.append(kCrlf);
        else
          row.push_back(c);
      }
      rows.push_back(std::move(row));
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + kCrlf.size());
    }
    out[gridName] = std::move(rows);
  }
  return out;
}

bool qzrNewMSParse::WriteParse(const std::string& path) const {
  const std::filesystem::path file(path);
  if (file.has_parent_path() && !sys::createDirectories(file.parent_path())) return false;
  sys::Value dict = sys::Value::object();
  // Values are written as binary because they may not be valid text; ReadParse takes them back
  // byte for byte.
  for (const auto& [name, bytes] : dictvalue_)
    dict[name] = sys::Value::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const std::optional<std::string> plist = sys::plistBytes(dict);
  return plist && sys::writeCacheFile(file, *plist);
}

void qzrNewMSParse::ReadParse(const std::string& path) {
  clearFields();
  const std::optional<sys::Value> dict = sys::readPlistDictionary(path);
  // A file that cannot be read leaves the answer empty, as the old fields are already gone.
  if (!dict) return;
  for (auto it = dict->begin(); it != dict->end(); ++it) {
    if (it->is_binary()) {
      const auto& bin = it->get_binary();
      // Copied, since dict and its bytes end with this call. Entries that are neither binary nor
      // string are skipped.
      storeCopy(it.key(), std::string_view(reinterpret_cast<const char*>(bin.data()), bin.size()));
    } else if (it->is_string()) {
      storeCopy(it.key(), it->get_ref<const std::string&>());
    }
  }
}

sys::Value qzrNewMSParse::UpLoadLogInfoRequest(std::string_view text, const QzrDiagnosticSource& source) {
  sys::Value request = sys::Value::object();
  request["Action"] = "41040";
  if (source.loggedMobile && !source.loggedMobile->empty()) request["ImageUrl"] = *source.loggedMobile;
  request["Grid"] = "设备版本:" + source.deviceModel + source.systemVersion + "\r\n软件版本号:" +
                    sys::AppInfo::value("CFBundleVersion") + "\r\n" + std::string(text);
  request["date"] = qzrFormatDate("yyyy-MM-dd HH:mm:sss", 0);
  // The trade object's own key goes into the request number, marking that object as the requester.
  request["Reqno"] = qzrMakeReqno(source.tradeListenerKey, 1);
  request["needToken"] = "0";
  return request;
}

std::uint64_t qzrNewMSParse::UpLoadLogInfo(std::string_view text) {
  // Makes the trade object if there is none, and the send below opens its link if needed. That
  // send requires the main thread, so this method does too.
  std::shared_ptr<qzrMoblieStockComm> trade = qzrMoblieStockComm::getShareInstance();
  QzrDiagnosticSource source;
  if (std::optional<sys::Value> mobile = qzrKeyChain::load(qzrKeyChainMobileCodeName()); mobile && mobile->is_string())
    source.loggedMobile = mobile->get<std::string>();
  source.deviceModel = qzrCommHead::deviceString();
  source.systemVersion = qzrDeviceFacts().systemVersion;
  source.tradeListenerKey = trade->qzrListenerKey();
  sys::Value request = UpLoadLogInfoRequest(text, source);
  return trade->onSendDataAction("41040", request);
}
