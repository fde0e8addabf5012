#include "comm/qzr_new_ms_parse.h"

#include <algorithm>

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

}  // namespace

qzrNewMSParse::qzrNewMSParse(const qzrNewMSParse& other) : sys::Object(other) { *this = other; }

qzrNewMSParse& qzrNewMSParse::operator=(const qzrNewMSParse& other) {
  if (this == &other) return *this;
  clearFields();
  buffer_ = other.buffer_;
  const std::string_view shared = buffer_ ? std::string_view(*buffer_) : std::string_view();
  for (const auto& [name, value] : other.dictvalue_) {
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

void qzrNewMSParse::store(std::string_view upperName, std::string_view value) {
  const auto it = dictvalue_.find(upperName);
  if (it != dictvalue_.end())
    it->second = value;
  else
    dictvalue_.emplace(std::string(upperName), value);
}

void qzrNewMSParse::storeCopy(std::string name, std::string_view value) {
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
  setActionAns2013(std::make_shared<const std::string>(payload));
}

void qzrNewMSParse::setActionAns2013(std::shared_ptr<const std::string> buffer) {
  clearFields();
  if (!buffer) return;
  const std::string_view payload(*buffer);
  const std::optional<QzrPayloadHeader> header = qzrParsePayloadHeader(payload);
  if (!header) return;
  buffer_ = std::move(buffer);
  storeCopy("ACTION", std::to_string(header->action));
  if (!header->reqno.empty()) store("REQNO", header->reqno);

  std::string name;
  qzrForEachBodyRecord(payload.substr(header->bodyOffset), [&](std::string_view key, std::string_view value) {
    if (key.empty() || !sys::isValidUtf8(key)) return;
    name = sys::toUpper(key);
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
  removeIgnoringCase("HsString");
}

std::optional<std::string> qzrNewMSParse::GetNSData(std::string_view name) const {
  const std::string_view* value = field(name);
  if (!value) return std::nullopt;
  return std::string(*value);
}

std::optional<std::string> qzrNewMSParse::GetByName(std::string_view name) const {
  const std::string_view* value = field(name);
  if (!value) return std::string();
  if (!sys::isValidUtf8(*value)) return std::nullopt;
  return std::string(*value);
}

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

int qzrNewMSParse::GetIntByName(std::string_view name) const {
  const std::optional<std::string> text = GetByName(name);
  if (!text || text->empty()) return -1;
  return sys::intValue(*text);
}

qzrNewMSParse::Grid qzrNewMSParse::GetArrayByName(std::string_view name) const {
  Grid rows;
  const std::string_view* value = field(name);
  if (!value || !sys::isValidUtf8(*value)) return rows;
  std::string_view rest(*value);
  std::size_t rowCount = 1;
  for (std::size_t at = rest.find(kCrlf); at != std::string_view::npos; at = rest.find(kCrlf, at + kCrlf.size()))
    ++rowCount;
  rows.reserve(rowCount);
  // Rows of a grid are as wide as each other: room for as many columns as the row before
  // saves counting the bars of every row first.
  std::size_t width = 1;
  while (!rest.empty()) {
    const std::size_t cut = rest.find(kCrlf);
    std::string_view row = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + kCrlf.size());
    if (row.empty()) continue;
    const bool trailingBar = row.back() == '|';
    if (trailingBar) row.remove_suffix(1);
    std::vector<std::string>& columns = rows.emplace_back();
    columns.reserve(width);
    while (true) {
      const std::size_t bar = row.find('|');
      columns.emplace_back(row.substr(0, bar));
      if (bar == std::string_view::npos) break;
      row.remove_prefix(bar + 1);
    }
    width = columns.size();
  }
  return rows;
}

int qzrNewMSParse::GetAction() const {
  const std::optional<std::string> text = GetByName("Action");
  return text ? sys::intValue(*text) : 0;
}

bool qzrNewMSParse::IsAction(std::string_view action) const {
  return sys::intValue(action) == GetAction();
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
    if (upperName.starts_with("GRID")) continue;
    std::optional<std::string> text = GetByName(name);
    if (!text) continue;
    if (sys::equalsIgnoreCase(name, "title")) std::erase_if(*text, isLowControl);
    out[upperName] = std::move(*text);
  }
  for (int n = 0; n <= 9; ++n) {
    const std::string gridName = "GRID" + std::to_string(n);
    std::optional<std::string> text = GetByNameUnicode(gridName);
    if (n == 0 && text && text->empty()) text = GetByNameUnicode("GRID");
    if (!text) continue;
    const std::string trimmed = sys::trimWhitespace(*text);
    if (trimmed.empty()) continue;
    sys::Value rows = sys::Value::array();
    std::string_view rest = trimmed;
    while (true) {
      const std::size_t cut = rest.find(kCrlf);
      std::string row;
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
  for (const auto& [name, bytes] : dictvalue_)
    dict[name] = sys::Value::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const std::optional<std::string> plist = sys::plistBytes(dict);
  return plist && sys::writeCacheFile(file, *plist);
}

void qzrNewMSParse::ReadParse(const std::string& path) {
  clearFields();
  const std::optional<sys::Value> dict = sys::readPlistDictionary(path);
  if (!dict) return;
  for (auto it = dict->begin(); it != dict->end(); ++it) {
    if (it->is_binary()) {
      const auto& bin = it->get_binary();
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
  request["Reqno"] = qzrMakeReqno(source.tradeListenerKey, 1);
  request["needToken"] = "0";
  return request;
}

std::uint64_t qzrNewMSParse::UpLoadLogInfo(std::string_view text) {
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
