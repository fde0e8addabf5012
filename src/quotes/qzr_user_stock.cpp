#include "quotes/qzr_user_stock.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_keychain.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_ui_support.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/encoding.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/hooks.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/timer.h"
#include "platform/sys/value_text.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace {

constexpr std::string_view kUserStockList = "qzrUserStock";
constexpr std::string_view kUserStockRecentList = "qzrRecentStockNew";
constexpr std::string_view kUserStockLegacyRecentList = "qzrRecentStock";
constexpr std::string_view kLegacyUserStockFile = "QzrData/Block/UserStock.blk";
constexpr std::size_t kLegacyRecordSize = 56;

// A zero-ended field of a legacy record: at most `size` bytes from `offset`.
std::string_view legacyUserStockField(std::string_view record, std::size_t offset, std::size_t size) {
  std::string_view field = record.substr(offset, size);
  return field.substr(0, field.find('\0'));
}

std::string userStockWithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

// A code without the blanks around it.
std::string userStockTrimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// What makes two own stocks the same: the code without any blank.
std::string userStockCodeKey(std::string_view code) { return userStockWithoutBlanks(userStockTrimmed(code)); }

std::string userStockKey(const sys::Value& entry) {
  return entry.is_object() ? userStockCodeKey(sys::dictTextOrInteger(entry, "Code")) : std::string();
}

// The codes of the first `limit` entries joined by ",", entries without a code left out.
std::string userStockJoinedCodes(const sys::Value& array, std::size_t limit = std::numeric_limits<std::size_t>::max()) {
  std::string text;
  std::size_t taken = 0;
  for (const auto& entry : array) {
    if (taken++ == limit) break;
    const std::string code = sys::dictTextOrInteger(entry, "Code");
    if (code.empty()) continue;
    if (!text.empty()) text += ',';
    text += code;
  }
  return text;
}

std::string userStockJoined(const std::vector<std::string>& codes) {
  std::string text;
  for (const std::string& code : codes) text += (text.empty() ? "" : ",") + code;
  return text;
}

// Removes every entry of a key from a list.
void userStockRemoveKey(sys::Value& list, const std::string& key) {
  if (!list.is_array()) return;
  sys::Value kept = sys::Value::array();
  for (auto& entry : list)
    if (userStockKey(entry) != key) kept.push_back(std::move(entry));
  list = std::move(kept);
}

// The registered mobile number from the secret store; "" when none is stored.
std::string userStockRegisteredMobile() {
  std::optional<sys::Value> item = qzrKeyChain::load(qzrKeyChainMobileCodeName());
  return item && item->is_string() ? item->get<std::string>() : std::string();
}

bool userStockValid(const qzrStockInfo* stock) { return stock && stock->isVaildStock(); }

std::string userStockCodeOf(const qzrStockInfo& stock) { return stock.stockCode().value_or(std::string()); }

// Whether a failed write of the own-stock list has been reported since the last one that
// succeeded. A lasting failure (a full disk, a folder in the file's place) would otherwise
// be reported on every read, each of which writes the default list again.
bool& userStockFailureReported() {
  static sys::SharedState<bool> reported("qzrUserStock.failureReported");
  return reported.get();
}

// Writes the own-stock list, cleaned (one entry per code, codes trimmed, none empty); the
// first failed write after a good one is logged in the error form and reported to the
// server.
void writeUserStockList(const sys::Value& array, const char* sourceFile, std::string_view function, int line) {
  bool& reported = userStockFailureReported();
  if (qzrSaveArrayPlist(qzrUserStock::cleanedList(array), kUserStockList)) {
    reported = false;
    return;
  }
  if (reported) return;
  reported = true;
  const std::string text =
      qzrErrorLogHead(sourceFile, function, line) + qzrUserStock::kSaveFailed + array.dump();
  qzrWriteLog(text, qzrLogMask() & kQzrLogToFile);
  qzrNewMSParse::UpLoadLogInfo(text);
}

// The recent list, migrating the legacy code list when the new file is missing; `migrated`
// tells whether a legacy list was found (and deleted).
sys::Value loadRecentList(bool& migrated) {
  migrated = false;
  if (auto stored = qzrLoadArrayPlist(kUserStockRecentList)) return *stored;
  sys::Value list = sys::Value::array();
  if (auto legacy = qzrLoadArrayPlist(kUserStockLegacyRecentList)) {
    for (const auto& code : *legacy)
      if (code.is_string()) list.push_back(sys::Value{{"Code", code.get<std::string>()}});
    migrated = true;
  }
  if (auto path = qzrDocumentPlistPath(kUserStockLegacyRecentList, false)) {
    sys::removePath(*path);
    migrated = true;
  }
  return list;
}

sys::SharedInstance<qzrUserStock>& sharedUserStock() {
  static sys::SharedInstance<qzrUserStock> shared(
      "qzrUserStock",
      [] {
        auto instance = std::make_shared<qzrUserStock>();
        qzrMoblieStockComm::getSharehqInstance()->addObj(instance);
        return instance;
      },
      [](qzrUserStock& instance) {
        if (auto comm = qzrMoblieStockComm::gethqInstance()) comm->removeObj(&instance);
      });
  return shared;
}

}  // namespace

sys::Value qzrUserStock::reversedList(const sys::Value& list) {
  sys::Value out = sys::Value::array();
  for (auto it = list.rbegin(); it != list.rend(); ++it) out.push_back(*it);
  return out;
}

sys::Value qzrUserStock::cleanedList(const sys::Value& oldestFirst) {
  sys::Value newestFirst = sys::Value::array();
  if (!oldestFirst.is_array()) return newestFirst;
  std::unordered_set<std::string> seen;
  for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) {
    const std::string key = userStockKey(*it);
    if (key.empty() || !seen.insert(key).second) continue;
    sys::Value entry = *it;
    entry["Code"] = userStockTrimmed(sys::dictTextOrInteger(*it, "Code"));
    newestFirst.push_back(std::move(entry));
  }
  return reversedList(newestFirst);
}

qzrUserStock::qzrUserStock() = default;

// ---- own-stock list

std::optional<sys::Value> qzrUserStock::GetUserStockArray(bool stored) {
  auto list = qzrLoadArrayPlist(kUserStockList);
  if (!list) return std::nullopt;
  return stored ? *list : qzrUserStock::reversedList(*list);
}

void qzrUserStock::SaveUserStockArray(const sys::Value& array, bool post) {
  if (array.is_array()) writeUserStockList(array, __FILE__, "SaveUserStockArray:post:", __LINE__);
  if (post) postUserStockChange();
}

void qzrUserStock::postUserStockChange() { sys::NotificationCenter::shared().post(kQzrNotifiUserStock); }

int qzrUserStock::IndexUserStock(const qzrStockInfo* stock) {
  if (!userStockValid(stock)) return -1;
  auto list = qzrLoadArrayPlist(kUserStockList);
  if (!list) return -1;
  const std::string key = userStockCodeKey(userStockCodeOf(*stock));
  if (key.empty()) return -1;
  for (std::size_t i = 0; i < list->size(); ++i)
    if (userStockKey((*list)[i]) == key) return static_cast<int>(i);
  return -1;
}

void qzrUserStock::AddUserStock(const qzrStockInfo* stock) {
  if (!userStockValid(stock)) return;
  sys::Value list = qzrLoadArrayPlist(kUserStockList).value_or(sys::Value::array());
  userStockRemoveKey(list, userStockCodeKey(userStockCodeOf(*stock)));
  list.push_back(stock->GetStockDict());
  writeUserStockList(list, __FILE__, "AddUserStock:", __LINE__);
  noteLocalEdit(*stock, true);
  if (userStockRegisteredMobile().size() >= 2) {
    sys::Value request{{"Direction", "0"}, {"Volume", "999"}, {"Grid", userStockCodeOf(*stock)}};
    getShareClass()->sendListChange("47", request);
  }
  postUserStockChange();
}

void qzrUserStock::DelUserStock(const qzrStockInfo* stock) {
  if (!userStockValid(stock)) return;
  sys::Value list = qzrLoadArrayPlist(kUserStockList).value_or(sys::Value::array());
  userStockRemoveKey(list, userStockCodeKey(userStockCodeOf(*stock)));
  writeUserStockList(list, __FILE__, "DelUserStock:", __LINE__);
  SendDelUserStockReq(stock);
  postUserStockChange();
}

void qzrUserStock::SendDelUserStockReq(const qzrStockInfo* stock) {
  if (!userStockValid(stock)) return;
  noteLocalEdit(*stock, false);
  if (userStockRegisteredMobile().empty()) return;
  sys::Value request{{"Direction", "1"}, {"Volume", "0"}, {"Grid", userStockCodeOf(*stock)}};
  getShareClass()->sendListChange("47", request);
}

void qzrUserStock::noteLocalEdit(const qzrStockInfo& stock, bool added) {
  auto instance = existingShareClass();
  if (!instance || !instance->download_) return;
  sys::Value edit{{"Code", userStockCodeOf(stock)}};
  if (added) edit["Stock"] = stock.GetStockDict();
  instance->download_->edits.push_back(std::move(edit));
}

std::optional<sys::Value> qzrUserStock::seedDefaultUserStock() {
  if (qzrDocumentPlistPath(kUserStockList, false)) return std::nullopt;
  const sys::Value configured = QZRCSystermConfig::getShareClass()->ayDefaultUserStock();
  // Nothing configured: nothing is stored, so defaults configured later still apply.
  if (!configured.is_array()) return sys::Value::array();
  const sys::Value defaults = cleanedList(configured);
  writeUserStockList(defaults, __FILE__, "GetNSUserStock:", __LINE__);
  return defaults;
}

sys::Value qzrUserStock::ShownUserStockArray() {
  if (auto seeded = seedDefaultUserStock()) return reversedList(*seeded);
  return GetUserStockArray(false).value_or(sys::Value::array());
}

std::string qzrUserStock::GetNSUserStock(bool) { return userStockJoinedCodes(ShownUserStockArray()); }

// ---- recent stocks

std::string qzrUserStock::GetNSRecentStock() {
  bool migrated = false;
  const sys::Value list = loadRecentList(migrated);
  if (migrated) qzrSaveArrayPlist(list, kUserStockRecentList);
  return userStockJoinedCodes(list, kMaxRecentStocks);
}

void qzrUserStock::AddRecentStock(const qzrStockInfo* stock) {
  if (!userStockValid(stock)) return;
  bool migrated = false;
  sys::Value list = loadRecentList(migrated);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const sys::Value& entry = list[i];
    if (sys::dictTextOrInteger(entry, "Code") != userStockCodeOf(*stock)) continue;
    const std::string typeText = sys::dictTextOrInteger(entry, "StockType");
    const bool hasType = entry.is_object() && entry.contains("StockType");
    const int type = sys::intValue(typeText);
    if (!hasType || type == 0 || type == stock->stockType()) {
      list.erase(i);
      break;
    }
  }
  list.insert(list.begin(), stock->GetStockDict());
  if (list.size() > kMaxRecentStocks) list.erase(list.begin() + kMaxRecentStocks, list.end());
  qzrSaveArrayPlist(list, kUserStockRecentList);
  postRecentStockChange();
}

void qzrUserStock::ClearRecentStock() {
  qzrSaveArrayPlist(sys::Value::array(), kUserStockRecentList);
  postRecentStockChange();
}

void qzrUserStock::postRecentStockChange() {
  if (qzrDeviceIsPad()) sys::NotificationCenter::shared().post(kQzrNotifiRectStock);
}

void qzrUserStock::readOldVersionUserStock() {
  auto current = qzrLoadArrayPlist(kUserStockList);
  if (current && !current->empty()) return;
  auto path = sys::confinedPath(sys::Home::documentsDir(false), kLegacyUserStockFile);
  if (!path || !sys::exists(*path) || sys::isDirectory(*path)) return;
  const std::string bytes = sys::readFile(*path).value_or(std::string());
  sys::Value imported = sys::Value::array();
  for (std::size_t at = 0; at + kLegacyRecordSize <= bytes.size(); at += kLegacyRecordSize) {
    const std::string_view record = std::string_view(bytes).substr(at, kLegacyRecordSize);
    const std::string_view code = legacyUserStockField(record, 2, 6);
    const std::string name = sys::decodeGB18030(legacyUserStockField(record, 8, 16)).value_or(std::string());
    imported.push_back(sys::Value{{"Code", std::string(code)}, {"Name", name}, {"StockType", "0"}});
  }
  if (!imported.empty()) writeUserStockList(imported, __FILE__, "readOldVersionUserStock", __LINE__);
  sys::removePath(*path);
}

// ---- server sync

std::shared_ptr<qzrUserStock> qzrUserStock::getShareClass() { return sharedUserStock().get(); }
std::shared_ptr<qzrUserStock> qzrUserStock::initShareClass() { return sharedUserStock().get(); }
std::shared_ptr<qzrUserStock> qzrUserStock::existingShareClass() { return sharedUserStock().peek(); }

void qzrUserStock::freeShareClass() {
  auto instance = sharedUserStock().take();
  if (!instance) return;
  instance->endDownload();
  instance->nqzrReqno_ = 0;
  if (auto comm = qzrMoblieStockComm::gethqInstance()) comm->removeObj(instance.get());
}

void qzrUserStock::UploadUserStock(bool ask) {
  if (ask) {
    askForSync(kTagUpload, kUploadAsk);
    return;
  }
  getShareClass()->Upload();
}

void qzrUserStock::DownloadUserStock() { askForSync(kTagDownload, kDownloadAsk); }
void qzrUserStock::MergerUserStock() { askForSync(kTagMerge, kMergeAsk); }

void qzrUserStock::askForSync(int32_t tag, const char* text) {
  auto instance = getShareClass();
  auto box = QZRUIMessageBox::create(qzrMainScreenBounds(), 3, std::weak_ptr<QZRUIMessageBoxDelegate>(instance));
  box->setTag(tag);
  box->setM_nsTitle(kSyncTitle);
  box->setM_nsContent(text);
  box->setButtonText(QZRUIMessageBox::kDefaultOK, QZRUIMessageBox::kDefaultCancel);
  box->showForView(nullptr, true);
  if (!qzrDeviceIsPad()) {
    ui::Window* window = ui::Application::shared().keyWindow();
    if (window && box->superview() == window) window->bringSubviewToFront(box.get());
  }
}

void qzrUserStock::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  confirmed(box.tag(), index);
}

void qzrUserStock::clickedButtonAtIndex(ui::AlertView& alert, long index) { confirmed(alert.tag(), index); }

void qzrUserStock::confirmed(int64_t tag, int64_t index) {
  if (index != 0) return;
  switch (tag) {
    case kTagUpload: Upload(); break;
    case kTagDownload:
      Download();
      if (download_) download_->confirmed = true;
      break;
    case kTagMerge: Merger(); break;
    default: break;
  }
}

int32_t qzrUserStock::sendSync(std::string_view action, sys::Value& request) {
  nqzrReqno_ = qzrNextRequestCounter(static_cast<std::uint16_t>(nqzrReqno_));
  request["Reqno"] = qzrMakeReqno(key_, nqzrReqno_);
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(action, request);
  return nqzrReqno_;
}

void qzrUserStock::sendListChange(std::string_view action, sys::Value& request) {
  uploadSkipped_.clear();
  syncReqno_ = sendSync(action, request);
  // Windows asked before the change and after it would not fit together (a delete moves
  // every later row up one, so one would be missed): the download starts again. The quote
  // link carries requests in order, so its first window sees the server's list changed.
  if (download_) restartDownload();
}

void qzrUserStock::Upload() {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> skipped;
  std::unordered_set<std::string> seen;
  const sys::Value newestFirst = GetUserStockArray(false).value_or(sys::Value::array());
  for (const auto& entry : newestFirst) {
    const std::string key = userStockKey(entry);
    if (key.empty() || !seen.insert(key).second) continue;
    // A longer code cut to six bytes would name another security on the server.
    const std::string code = userStockTrimmed(sys::dictTextOrInteger(entry, "Code"));
    if (code.size() > kUploadCodeBytes) {
      skipped.push_back(code);
      continue;
    }
    bytes.insert(bytes.end(), code.begin(), code.end());
    bytes.insert(bytes.end(), kUploadCodeBytes - code.size(), ' ');
  }
  if (bytes.empty() && !skipped.empty()) {
    // Nothing the server could hold: its list stays as it is.
    qzrShowMessage(kUploadSkipped + userStockJoined(skipped));
    return;
  }
  sys::Value request{{"Direction", "0"}, {"Volume", "999"}, {"Grid", sys::Value::binary(std::move(bytes))}};
  sendListChange("41", request);
  uploadSkipped_ = std::move(skipped);
}

void qzrUserStock::Download() {
  if (userStockRegisteredMobile().empty()) return;
  std::string account = nsAccount_;
  if (account.empty()) {
    if (auto login = qzrJYLoginInfo::GetCurJYLoginInfo(0)) account = login->nsAccount();
  }
  sys::Value request{{"ErrorNo", "0"}, {"AccountType", "10"}, {"Account", account}, {"Title", "QBI"}};
  if (!account.empty()) {
    std::optional<sys::Value> pid = qzrKeyChain::load(qzrKeyChainPIDName() + "-" + account);
    if (pid && pid->is_string()) request["Price"] = pid->get<std::string>();
  }
  endDownload();
  download_.emplace();
  download_->request = std::move(request);
  requestDownloadWindow();
}

void qzrUserStock::requestDownloadWindow() {
  if (download_->timeout) download_->timeout->cancel();
  sys::Value request = download_->request;
  const bool checking = download_->checkingWhole;
  request["StartPos"] = std::to_string(checking ? 1 : download_->nextStart);
  request["MaxCount"] = std::to_string(checking ? kDownloadMaxRows : kDownloadWindow);
  download_->reqno = sendSync("56", request);
  // Every window, the first too: a window that never comes would leave the download silent.
  std::weak_ptr<qzrUserStock> weak = std::static_pointer_cast<qzrUserStock>(shared_from_this());
  download_->timeout = sys::Timer::once(nullptr, kDownloadWindowTimeout, [weak] {
    if (auto self = weak.lock(); self && self->download_) self->downloadIncomplete();
  });
}

void qzrUserStock::restartDownload() {
  download_->rows = sys::Value::array();
  download_->nextStart = 1;
  download_->checkingWhole = false;
  download_->restarted = true;
  requestDownloadWindow();
}

void qzrUserStock::endDownload() {
  if (download_ && download_->timeout) download_->timeout->cancel();
  download_.reset();
}

void qzrUserStock::downloadIncomplete() {
  endDownload();  // a window answered after the time-out is not taken
  qzrShowMessage(kDownloadIncomplete);
}

void qzrUserStock::Merger() {
  sys::Value request{{"Direction", "0"}, {"Volume", "0"}, {"Grid", GetNSUserStock()}};
  sendListChange("47", request);
}

std::optional<uint64_t> qzrUserStock::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  // Each request's answer is taken once: the number awaited is let go when it is.
  if (download_ && download_->reqno && answer->GetAction() == 56 &&
      answer->IsIphoneKey(key_.qzrListenerKey(), *download_->reqno)) {
    download_->reqno.reset();
    takeDownloadWindow(*answer);
    return 1;
  }
  if (syncReqno_ && answer->IsIphoneKey(key_.qzrListenerKey(), *syncReqno_)) {
    syncReqno_.reset();
    takeSyncAnswer(*answer);
    return 1;
  }
  return 0;
}

void qzrUserStock::takeSyncAnswer(const qzrNewMSParse& answer) {
  if (answer.GetErrorNo() < 0) return;
  std::string text = kSyncDone;
  if (answer.GetAction() == 41 && !uploadSkipped_.empty()) text += "\n" + (kUploadSkipped + userStockJoined(uploadSkipped_));
  uploadSkipped_.clear();
  qzrShowMessage(text);
}

namespace {

// The rows of one download window as stock dictionaries, in the answer's (newest-first)
// order. The name column is `stocknameindex` (column 0 when absent, empty or negative); the
// code column is `stockcodeindex`, or column 1 with the market type in column 2 when that
// is absent, empty or negative.
sys::Value userStockDownloadedRows(const qzrNewMSParse& answer, const qzrNewMSParse::Grid& rows) {
  auto columnIndex = [&answer](std::string_view field) -> long {
    const std::optional<std::string> text = answer.GetByName(field);
    if (!text || text->empty()) return -1;
    return sys::intValue(*text);
  };
  const long nameColumn = std::max(0L, columnIndex("stocknameindex"));
  long codeColumn = columnIndex("stockcodeindex");
  long typeColumn = -1;
  if (codeColumn < 0) {
    codeColumn = 1;
    typeColumn = 2;
  }
  auto cell = [](const std::vector<std::string>& row, long column) -> std::string {
    return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[static_cast<std::size_t>(column)]
                                                                          : std::string();
  };
  sys::Value list = sys::Value::array();
  for (const auto& row : rows) {
    std::string name = cell(row, nameColumn);
    // A name given as "<market>.<name>" keeps the part after the first ".".
    if (name.find('.') != std::string::npos) name = sys::split(name, ".")[1];
    sys::Value entry{{"Name", name}, {"Code", cell(row, codeColumn)}};
    if (typeColumn >= 0) entry["StockType"] = cell(row, typeColumn);
    list.push_back(std::move(entry));
  }
  return list;
}


// What a download does after a window: store what it holds, ask the next window, or give up
// and keep the local list. After a window of `rows` rows (`held` in all, MaxCount as the
// answer gave it): the download is whole once the rows held reach the server's total; a full
// window otherwise asks again; a shorter or longer one ends whole when the server gave no
// total, and a shorter one also when the total is only the window asked, echoed back. A later
// empty window while a total says more gives up.
enum class qzrUserStockDownloadNext { Whole, AskAgain, Incomplete };

qzrUserStockDownloadNext userStockDownloadNext(std::size_t rows, std::size_t held, const std::string& maxCount,
                                               bool first) {
  constexpr std::size_t asked = qzrUserStock::kDownloadWindow;
  // The answer's MaxCount is the server's total of rows when it gives one; some servers echo
  // the window asked, others send the count of this window.
  const long total = sys::intValue(maxCount);
  const bool totalGiven = total > 0;
  const bool totalReached = totalGiven && held >= static_cast<std::size_t>(total);
  if (totalReached && static_cast<std::size_t>(total) != rows) return qzrUserStockDownloadNext::Whole;
  // A full window asks again, even when its MaxCount is reached: that may count this window only.
  if (rows == asked) return qzrUserStockDownloadNext::AskAgain;
  if (!totalGiven || totalReached) return qzrUserStockDownloadNext::Whole;
  // The total is not reached.
  if (rows > asked) return qzrUserStockDownloadNext::AskAgain;  // more than asked, and more still
  if (static_cast<std::size_t>(total) == asked) return qzrUserStockDownloadNext::Whole;  // the window echoed
  if (rows == 0) return first ? qzrUserStockDownloadNext::Whole : qzrUserStockDownloadNext::Incomplete;
  return qzrUserStockDownloadNext::AskAgain;  // a server that sends fewer at a time than asked
}

// Whether the answer to the larger window from the first row (kDownloadMaxRows asked, after a
// full first window of `held` rows was answered again) holds the whole list: fewer rows than
// asked, no fewer than the first window gave, and no total above them unless it only echoes
// the window asked.
bool userStockWholeAfterCheck(std::size_t rows, std::size_t held, const std::string& maxCount) {
  constexpr std::size_t asked = qzrUserStock::kDownloadMaxRows;
  if (rows >= asked || rows < held) return false;
  const long total = sys::intValue(maxCount);
  return total <= 0 || static_cast<std::size_t>(total) <= rows || static_cast<std::size_t>(total) == asked;
}

}  // namespace

void qzrUserStock::takeDownloadWindow(const qzrNewMSParse& answer) {
  qzrUserStockDownload& pending = *download_;
  if (pending.timeout) pending.timeout->cancel();
  const bool first = pending.nextStart == 1 && !pending.checkingWhole;
  if (answer.GetErrorNo() < 0) {
    // A refused first window changes nothing; the customer who confirmed the download is told
    // why in the server's words, the list page's own download says nothing. A refused later
    // window leaves only part of the list, which must not replace the local one. A download
    // started again was under way when the customer changed the list: its end is told.
    if (first && !pending.restarted) {
      const bool told = pending.confirmed;
      const std::string words = answer.GetErrorMessage().value_or("");
      endDownload();
      if (told) qzrShowMessage(words.empty() ? kDownloadRefused : words);
    } else {
      downloadIncomplete();
    }
    return;
  }
  const qzrNewMSParse::Grid grid = answer.GetArrayByName("Grid");
  sys::Value window = userStockDownloadedRows(answer, grid);
  if (pending.checkingWhole) {
    takeWholeCheck(answer, std::move(window));
    return;
  }
  if (!first && !window.empty()) {
    // A server that does not page answers its first window again: nothing new arrives.
    std::unordered_set<std::string> held;
    for (const auto& entry : pending.rows) held.insert(userStockKey(entry));
    const bool repeated = std::none_of(window.begin(), window.end(), [&held](const sys::Value& entry) {
      const std::string key = userStockKey(entry);
      return !key.empty() && !held.count(key);
    });
    if (repeated) {
      // After a full first window, the same rows again come from a server that does not
      // page. It may hold just those rows or have cut a longer list at the window asked
      // (with no total, or only the window echoed): one larger window from the first row
      // tells. A total above the rows already says the list was cut, and a repeat later on
      // leaves the list unknown.
      const long total = sys::intValue(answer.GetByName("MaxCount").value_or(std::string()));
      const bool firstWindowAgain = pending.nextStart - 1 == kDownloadWindow && grid.size() == kDownloadWindow &&
                                    total <= static_cast<long>(kDownloadWindow);
      if (!firstWindowAgain) {
        downloadIncomplete();
        return;
      }
      pending.checkingWhole = true;
      requestDownloadWindow();
      return;
    }
  }
  for (const auto& entry : window) pending.rows.push_back(entry);
  pending.nextStart += grid.size();
  const std::size_t held = pending.nextStart - 1;
  switch (userStockDownloadNext(grid.size(), held, answer.GetByName("MaxCount").value_or(std::string()), first)) {
    case qzrUserStockDownloadNext::Whole: break;
    case qzrUserStockDownloadNext::AskAgain:
      if (held >= kDownloadMaxRows) downloadIncomplete();
      else requestDownloadWindow();
      return;
    case qzrUserStockDownloadNext::Incomplete: downloadIncomplete(); return;
  }
  downloadWhole();
}

void qzrUserStock::takeWholeCheck(const qzrNewMSParse& answer, sys::Value rows) {
  const std::size_t held = download_->nextStart - 1;
  if (!userStockWholeAfterCheck(rows.size(), held, answer.GetByName("MaxCount").value_or(std::string()))) {
    downloadIncomplete();
    return;
  }
  download_->rows = std::move(rows);
  downloadWhole();
}

void qzrUserStock::downloadWhole() {
  sys::Value whole = reversedList(download_->rows);
  // The customer's adds and deletes made during the download stay, whatever the server made
  // of them: an add is the newest entry, a delete removes the code.
  for (const sys::Value& edit : download_->edits) {
    userStockRemoveKey(whole, userStockCodeKey(sys::dictText(edit, "Code")));
    if (const auto it = edit.find("Stock"); it != edit.end()) whole.push_back(*it);
  }
  endDownload();
  qzrShowMessage(kSyncDone);
  SaveUserStockArray(whole, true);
}

// ---- the hub's calls by name

void qzrRegisterUserStockHooks() {
  const std::string cls = "qzrUserStock";
  sys::Hooks::addBuiltin<sys::Object>(cls, "AddRecentStock:", [](sys::Object&, const sys::Param& stock) {
    auto info = stock.asObject<qzrStockInfo>();
    qzrUserStock::AddRecentStock(info.get());
  });
  sys::Hooks::addBuiltin<sys::Object>(cls, "UploadUserStock:", [](sys::Object&, const sys::Param& ask) {
    qzrUserStock::UploadUserStock(ask.asInt() != 0);
  });
  sys::Hooks::addBuiltin<sys::Object>(cls, "DownloadUserStock", [](sys::Object&) { qzrUserStock::DownloadUserStock(); });
  sys::Hooks::addBuiltin<sys::Object>(cls, "MergerUserStock", [](sys::Object&) { qzrUserStock::MergerUserStock(); });
}
