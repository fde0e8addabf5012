/*
 * Fetches the data wanted at start-up, keeps it in the documents folder and turns the market menu
 * into a tree that can be searched by ID. Each request carries this object's Reqno; OnCommNotify
 * checks that key on an answer and picks the handler by action number. Menu, home-page and address
 * answers are written to plists, whose version fields go out with later requests. pReportMenu_
 * holds the whole menu, and initMarketData derives the outline and the cells from it, so it has to
 * run again after pReportMenu_ is replaced.
 */
#include "shell/qzr_init_report_market_menu.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/printf.h>
#include <nlohmann/json.hpp>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_comm_login_account.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_image_view_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/value_text.h"
#include "quotes/qzr_user_stock.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "core/qzr_zj_account_info.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/timer.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"

namespace {

constexpr std::string_view kMarketMenuName = "qzrMarketMenu";
constexpr std::string_view kMarketMenuFile = "qzrMarketMenu.plist";
constexpr std::string_view kHomePageFolder = "qzrHomePage";
constexpr std::string_view kHomePageList = "qzrHomePage/qzrHomePagePlist.plist";
constexpr std::string_view kInfoUrlName = "qzrInfoTest";
constexpr std::string_view kInfoUrlFile = "qzrInfoTest.plist";
constexpr double kLogVolumeDelay = 0.2;
// Bounds on what a market-menu answer may build: rows taken (a menu holds tens of entries;
// every row searches the tree built so far) and the depth of the tree (the walks recurse).
constexpr std::size_t kMaxMenuRows = 4096;
constexpr int kMaxMenuDepth = 32;

// Start-up notice objects of the answers.
constexpr std::string_view kNoticeMarketMenu = "QZROnInitReportMarketInfo";
constexpr std::string_view kNoticeHomePage = "QZROnInitDownloadHomePage";
constexpr std::string_view kNoticeInfoUrl = "QZROnInitRequestUrl";
constexpr std::string_view kNoticeLogVolume = "QZRNotifi_RequestLogVolume";

// The object text tells observers which request is over. It is posted for empty answers too, so a
// listener counting finished requests is not left waiting; the user-stock answer posts none.
void postStartupRequestNotice(std::string_view object) {
  sys::NotificationCenter::shared().post(kQzrOnInitFinish, sys::Param(object));
}

sys::SharedInstance<QZRInitReportMarketMenu>& sharedMarketMenu() {
  static sys::SharedInstance<QZRInitReportMarketMenu> shared(
      "QZRInitReportMarketMenu", [] { return QZRInitReportMarketMenu::create(); },
      [](QZRInitReportMarketMenu& menu) { menu.removeFromSuperview(); });
  return shared;
}

// Column `index` of a row; empty outside the row.
std::string menuColumn(const std::vector<std::string>& row, int index) {
  // The sign is tested before the cast, because -1 as size_t would become a huge index. The column
  // members hold -1 until the first menu answer.
  return index >= 0 && static_cast<std::size_t>(index) < row.size() ? row[static_cast<std::size_t>(index)]
                                                                    : std::string();
}

// An empty "children" array counts as none, so such a node is treated as a leaf.
bool menuHasChildren(const sys::Value& node) {
  if (!node.is_object()) return false;
  auto it = node.find("children");
  return it != node.end() && it->is_array() && !it->empty();
}

// The first node below `nodes` (each node before its own children) whose "Image" equals the
// ID ignoring case.
const sys::Value* findMenuNode(const sys::Value& nodes, std::string_view menuId) {
  // The result points into the given tree and is valid only until that tree changes. A missing or
  // non-array level simply ends that branch of the search.
  if (!nodes.is_array()) return nullptr;
  for (const auto& node : nodes) {
    if (!node.is_object()) continue;
    if (sys::equalsIgnoreCase(sys::dictText(node, "Image"), menuId)) return &node;
    if (auto children = node.find("children"); children != node.end()) {
      if (const sys::Value* found = findMenuNode(*children, menuId)) return found;
    }
  }
  return nullptr;
}

// Appends the menu line of every node below `nodes`, depth first.
void collectMenuLines(const sys::Value& nodes, sys::Value& lines) {
  // A node without a text "MenuData" adds no line, but its children are still visited.
  if (!nodes.is_array()) return;
  for (const auto& node : nodes) {
    if (!node.is_object()) continue;
    if (auto line = node.find("MenuData"); line != node.end() && line->is_string()) lines.push_back(*line);
    if (auto children = node.find("children"); children != node.end()) collectMenuLines(*children, lines);
  }
}

std::string deviceScreenPixels(bool width) {
  const auto& device = ui::Device::current();
  const gfx::Rect bounds = device.screenBounds();
  const double points = width ? bounds.size.width : bounds.size.height;
  // Points times scale, cut to a whole number: 375 points at scale 2 give "750".
  return fmt::format("{}", static_cast<int>(points * device.scale()));
}

}  // namespace

// ---------------------------------------------------------------- creation

std::shared_ptr<QZRInitReportMarketMenu> QZRInitReportMarketMenu::getShareInstance() { return sharedMarketMenu().get(); }

std::shared_ptr<QZRInitReportMarketMenu> QZRInitReportMarketMenu::existingShareInstance() {
  return sharedMarketMenu().peek();
}

void QZRInitReportMarketMenu::freeShareInstance() {
  // The instance is taken out of the shared holder first, so existingShareInstance no longer finds
  // it while it is being unregistered.
  if (auto old = sharedMarketMenu().take()) old->removeFromSuperview();
}

std::shared_ptr<QZRInitReportMarketMenu> QZRInitReportMarketMenu::create() {
  auto menu = std::make_shared<QZRInitReportMarketMenu>();
  // init uses shared_from_this, which needs an owning shared_ptr, so it cannot be called from the
  // constructor.
  menu->init();
  return menu;
}

// Starts from the menu kept by an earlier run, so the tree can be searched before any answer
// arrives, then registers for answers and for the log-volume notice.
void QZRInitReportMarketMenu::init() {
  pReportMenu_ = qzrLoadDictionaryPlist(kMarketMenuName);
  if (pReportMenu_) {
    strVolume_ = sys::dictText(*pReportMenu_, "Volume");
    strVersion_ = sys::dictText(*pReportMenu_, "BankIndent");
  }
  // With no stored version the first request sends "0.00", while the volume stays empty.
  if (strVersion_.empty()) strVersion_ = "0.00";
  initMarketData(pReportMenu_);
  nNewMenu_ = -1;
  nMenuIDIndex_ = nParentIDIndex_ = nMenuNameIndex_ = nMenuType_ = nMarketIndex_ = nMenuPaixu_ = -1;
  nShowFlag_ = 0;
  setNqzrReqNo(kRequestNumber);
  auto self = std::static_pointer_cast<QZRInitReportMarketMenu>(shared_from_this());
  qzrMoblieStockComm::getSharehqInstance()->addObj(self);
  // The observer is a member of this object, so its callback holds the object weakly; a strong
  // pointer would form a cycle and keep it alive.
  std::weak_ptr<QZRInitReportMarketMenu> weak = self;
  logVolumeObserver_ = sys::NotificationCenter::shared().addObserver("qzrCheckLogVolume", [weak](const sys::Notification&) {
    if (auto menu = weak.lock()) menu->qzrCheckLogVolume();
  });
}

// Undoes the registrations of init. An instance that is dropped should pass through here, as
// freeShareInstance does.
void QZRInitReportMarketMenu::removeFromSuperview() {
  if (auto comm = qzrMoblieStockComm::gethqInstance()) comm->removeObj(this);
  logVolumeObserver_.reset();
  QZRUIBaseView::removeFromSuperview();
}

// ---------------------------------------------------------------- requests

std::string QZRInitReportMarketMenu::reqno() const { return qzrMakeReqno(*this, kRequestNumber); }

void QZRInitReportMarketMenu::sendRequest(std::string_view action, sys::Value& dict) {
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(action, dict);
}

// Sends the volume and version of the menu now held; onMarketMenuAnswer replaces both after
// storing a new menu.
void QZRInitReportMarketMenu::RequestReportMarketMenu() {
  sys::Value dict = sys::Value::object();
  dict["Reqno"] = reqno();
  dict["Volume"] = strVolume_;
  dict["BankIndent"] = strVersion_;
  dict["AccountType"] = "1";
  dict["qzrIphoneReSend"] = "1";
  sendRequest("20190", dict);
}

void QZRInitReportMarketMenu::RequestHomePageData() {
  sys::Value dict = sys::Value::object();
  dict["Reqno"] = reqno();
  // The list the last home-page answer stored carries the version to send back; a list of
  // the old name (Documents, then the bundle) is read when there is none.
  auto list = qzrLoadDictionaryPlist(std::string(kHomePageFolder) + "/qzrHomePagePlist");
  if (!list) list = qzrLoadDictionaryPlist("qzrHomePagePlist");
  if (!list || list->empty()) {
    // No list, or an empty one, sends an empty "Crc"; a list that has entries but no "crc" leaves
    // the field out.
    dict["Crc"] = "";
  } else if (const sys::Value* crc = qzrObjectForKey(*list, "crc")) {
    // A plist may hold the value as a number, which is then sent as its text.
    dict["Crc"] = crc->is_string() ? crc->get<std::string>() : crc->dump();
  }
  dict["Width"] = deviceScreenPixels(true);
  dict["Height"] = deviceScreenPixels(false);
  dict["qzrIphoneReSend"] = "1";
  sendRequest("28001", dict);
}

void QZRInitReportMarketMenu::RequestInfoUrl() {
  sys::Value dict = sys::Value::object();
  dict["Reqno"] = reqno();
  dict["qzrIphoneReSend"] = "1";
  sendRequest("44001", dict);
}

// Answers whether a request went out. Without a saved account there will be no answer to wait for,
// so the notice is posted at once.
bool QZRInitReportMarketMenu::RequestLogVolumeValid() {
  auto account = qzrGetSavedCommLoginAccount();
  if (!account || account->nsAccount().empty()) {
    postStartupRequestNotice(kNoticeLogVolume);
    return false;
  }
  sys::Value dict = sys::Value::object();
  dict["Reqno"] = reqno();
  dict["Account"] = account->nsAccount();
  dict["CheckKEY"] = fmt::format("{}", account->nLogVolume());
  sendRequest("41081", dict);
  return true;
}

void QZRInitReportMarketMenu::RequestUserBlockStock(int32_t n) {
  // Kept before the range check, because OnRequestData repeats the request with this count; a
  // count below 1 therefore makes the repeat send nothing as well.
  nStockNum_ = n;
  if (n < 1) return;
  const std::optional<sys::Value> saved = qzrUserStock::GetUserStockArray();
  // Only a list that was never saved takes the configured defaults (one the user emptied stays
  // empty), and only once the configuration is read.
  if ((!saved || saved->empty()) && !QZRCSystermConfig::existingShareClass()) return;
  // Newest first, as the lists show it, the defaults of a list never saved too.
  const sys::Value list = qzrUserStock::ShownUserStockArray();
  if (list.empty()) return;
  // The smaller of the two counts: n = 10 with 3 stocks takes 3. The cast is sound because n is at
  // least 1 here.
  const std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(n), list.size());
  std::string codes;
  for (std::size_t i = 0; i < taken; ++i) {
    const sys::Value& entry = list[i];
    // Entries without a text "Code" are passed over and not replaced by later ones, so fewer codes
    // than `taken` may be sent.
    if (!entry.is_object() || entry.empty()) continue;
    const sys::Value* code = qzrObjectForKey(entry, "Code");
    if (!code || !code->is_string()) continue;
    // The comma goes in front of each code but the first, so a skipped entry leaves no empty
    // place: "A,B".
    if (!codes.empty()) codes += ",";
    codes += code->get<std::string>();
  }
  sys::Value dict = sys::Value::object();
  dict["Reqno"] = reqno();
  dict["Grid"] = codes;
  dict["StockIndex"] = "1";
  dict["NewMarketNo"] = "1";
  dict["StartPos"] = "0";
  dict["MaxCount"] = fmt::format("{}", taken);
  dict["AccountIndex"] = "9";
  dict["Direction"] = "0";
  dict["Lead"] = "1";
  sendRequest("60", dict);
}

void QZRInitReportMarketMenu::qzrCheckLogVolume() {
  std::weak_ptr<QZRInitReportMarketMenu> weak =
      std::static_pointer_cast<QZRInitReportMarketMenu>(shared_from_this());
  // The check runs 0.2 seconds after the notice, and the weak pointer lets the object go away in
  // the meantime.
  sys::Timer::once(nullptr, kLogVolumeDelay, [weak] {
    if (auto menu = weak.lock()) menu->RequestLogVolumeValid();
  });
}

std::optional<uint64_t> QZRInitReportMarketMenu::OnRequestData(uint64_t, uint64_t) {
  RequestUserBlockStock(nStockNum_);
  return 1;
}

// ---------------------------------------------------------------- answers

std::optional<uint64_t> QZRInitReportMarketMenu::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // Answers to other listeners come through here too; the key made from this object and
  // kRequestNumber picks out its own.
  if (!answer || !answer->IsIphoneKey(qzrListenerKey(), kRequestNumber)) return 0;
  if (answer->IsAction("41081")) onLogVolumeAnswer(*answer);
  else if (answer->IsAction("28001")) onHomePageAnswer(*answer);
  else if (answer->IsAction("20190")) onMarketMenuAnswer(*answer);
  else if (answer->IsAction("44001")) onInfoUrlAnswer(*answer);
  else if (answer->IsAction("60")) onUserStockAnswer(*answer);
  return 0;
}

// The notice goes out first, so every path below, including the early returns, has already
// reported the request as finished.
void QZRInitReportMarketMenu::onLogVolumeAnswer(qzrNewMSParse& answer) {
  postStartupRequestNotice(kNoticeLogVolume);
  if (answer.GetErrorNo() < 0) qzrShowMessage(answer.GetErrorMessage().value_or(std::string()));
  // Volume 1 leaves the saved login as it is. Any other value sets its log volume to 0, saves the
  // account and then reads the saved data back.
  if (answer.GetIntByName("Volume") == 1) return;
  auto account = qzrGetSavedCommLoginAccount();
  if (!account || account->nsAccount().empty()) return;
  account->setNLogVolume(0);
  account->SaveAccountInfo();
  account->SaveCurrentData(kQzrCommLoginType, kQzrCustomerFile);
  account->ReadLastSaveData(kQzrCommLoginType, kQzrCustomerFile);
}

// Allows ASCII letters, digits, "_", "-" and ".", but no ".." anywhere: "icon_1" passes, while
// "a/b", "a..b" and an empty name do not.
bool QZRInitReportMarketMenu::isSafeHomePageName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

void QZRInitReportMarketMenu::onHomePageAnswer(qzrNewMSParse& answer) {
  const qzrNewMSParse::Grid grid = answer.GetArrayByName("Grid");
  // An answer without rows leaves the stored folder untouched; only the notice follows.
  if (!grid.empty()) {
    const std::filesystem::path folder = sys::Home::documentsDir(true) / kHomePageFolder;
    // The folder is removed and made anew, so pictures of the former list do not stay behind. This
    // has to come before the downloads, which write into it.
    sys::removePath(folder);
    sys::createDirectories(folder);
    sys::Value list = sys::Value::object();
    // Stored under the lower-case key that RequestHomePageData reads back for its "Crc" field.
    if (answer.GetNSData("Crc")) list["crc"] = answer.GetByName("Crc").value_or(std::string());
    const std::string background = answer.GetByName("Bg_image").value_or(std::string());
    if (answer.GetNSData("Bg_image")) list["Bg_image"] = background;
    sys::Value rows = sys::Value::array();
    for (const auto& row : grid) rows.push_back(row);
    list["Grid"] = std::move(rows);
    list["Function"] = sys::Value::array();
    if (!background.empty()) {
      setImageFromUrlEx(std::make_shared<ui::ImageView>(), background, std::string(kHomePageFolder) + "/qzrHomePage.png");
    }
    for (const auto& row : grid) {
      // Column 0 names the picture and column 2 gives its address without the ending, so three
      // columns are needed. A row skipped here still stays in the stored "Grid".
      if (row.size() < 3) continue;
      // The file name comes from the server: it must stay inside the home-page folder.
      if (!isSafeHomePageName(row[0])) continue;
      setImageFromUrl(std::make_shared<ui::ImageView>(), row[2] + ".png",
                      fmt::format("{}/{}.png", kHomePageFolder, row[0]));
    }
    qzrWriteDocumentFile(list, kHomePageList);
  }
  postStartupRequestNotice(kNoticeHomePage);
}

// Builds the 14 fields of a menu line. On a phone, ID 12, name A, type 60 and no sort give
// "12|A|3201|3204#60|18|||||26,26,26||||". Types 60, 20198 and 20193 get a fixed page number
// before the "#"; other types take column 4 there.
std::string QZRInitReportMarketMenu::menuLineForRow(const std::vector<std::string>& row) {
  const std::string type = menuColumn(row, 3);
  const int typeValue = sys::intValue(type);
  const bool ownList = typeValue == 60 || typeValue == 20198 || typeValue == 20193;
  std::string parameter;
  if (typeValue == 60) parameter = fmt::format("{}#{}", 3204, type);
  else if (typeValue == 20198) parameter = fmt::format("{}#{}", 3203, type);
  else if (typeValue == 20193) parameter = fmt::format("{}#{}", 3202, type);
  else parameter = fmt::format("{}#{}", menuColumn(row, 4), type);
  std::string sort = menuColumn(row, 5);
  // The default sort applies just to the three types with a fixed page; others keep an empty
  // field.
  if (sort.empty() && ownList) sort = "18";
  const bool pad = ui::isPad();
  const std::vector<std::string> fields = {
      menuColumn(row, 0), menuColumn(row, 2), "3201", parameter, sort, "", "", "", "",
      pad ? "QZRMenuCellColor.png" : "26,26,26", pad ? "QZRMenuSelect.png" : "",
      menuColumn(row, 6), menuColumn(row, 7), menuColumn(row, 8),
  };
  // Empty fields keep their separators, so later fields stay at their positions when the line is
  // split again.
  return fmt::format("{}", fmt::join(fields, "|"));
}

sys::Value* QZRInitReportMarketMenu::GetParent(sys::Value& nodes, std::string_view parentId, int* level) {
  // An ID whose number is 0 has no parent node, matching the test by which onMarketMenuAnswer
  // places a row at the top.
  if (!nodes.is_array() || nodes.empty() || parentId.empty() || sys::intValue(parentId) == 0) return nullptr;
  for (auto& node : nodes) {
    if (!node.is_object()) continue;
    if (sys::dictText(node, "Image") == parentId) {
      // The level counts from 1 at the list first searched, and each return through a "children"
      // list adds one: a grandchild of that list's nodes is at level 3. It is left alone when
      // nothing is found.
      if (level) *level = 1;
      return &node;
    }
    if (auto children = node.find("children"); children != node.end()) {
      int below = 0;
      if (sys::Value* found = GetParent(*children, parentId, &below)) {
        if (level) *level = below + 1;
        return found;
      }
    }
  }
  return nullptr;
}

// Builds the tree and the flat list of lines in one pass over the rows, stores both, then
// refreshes the members from the stored menu. An answer without rows keeps the current menu.
void QZRInitReportMarketMenu::onMarketMenuAnswer(qzrNewMSParse& answer) {
  nNewMenu_ = answer.GetErrorNo();
  // These positions serve the ID and parent lookups below; menuLineForRow uses its own fixed
  // numbers, so a changed column order must be carried into both.
  nMenuIDIndex_ = 0;
  nParentIDIndex_ = 1;
  nMenuNameIndex_ = 2;
  nMenuType_ = 3;
  nMarketIndex_ = 4;
  nMenuPaixu_ = 5;
  nShowFlag_ = 8;
  // A field missing from the answer stays apart from an empty one: it is not written to the menu
  // at all.
  const std::optional<std::string> volume = answer.GetNSData("Volume") ? answer.GetByName("Volume") : std::nullopt;
  const std::optional<std::string> bankIndent =
      answer.GetNSData("BankIndent") ? answer.GetByName("BankIndent") : std::nullopt;
  const qzrNewMSParse::Grid grid = answer.GetArrayByName("Grid");
  if (grid.empty()) {
    postStartupRequestNotice(kNoticeMarketMenu);
    return;
  }
  sys::Value topLevel = sys::Value::array();
  sys::Value lines = sys::Value::array();
  std::size_t taken = 0;
  for (const auto& row : grid) {
    if (row.size() < 5) continue;
    // Short rows were skipped above and do not count towards the limit.
    if (++taken > kMaxMenuRows) break;
    const std::string menuId = menuColumn(row, nMenuIDIndex_);
    const std::string parentId = menuColumn(row, nParentIDIndex_);
    const std::string line = menuLineForRow(row);
    sys::Value node = {{"Image", menuId}, {"Show", "1"}, {"Expanded", "0"}, {"MenuData", line}};
    if (sys::intValue(parentId) == 0) {
      topLevel.push_back(std::move(node));
    } else {
      int level = 1;
      // The pointer is used at once and not kept for the next row, since adding nodes can move the
      // ones already stored.
      sys::Value* parent = GetParent(topLevel, parentId, &level);
      // A parent at level 31 still takes a child, which lands on level 32; a parent at level 32
      // takes none.
      if (parent && level < kMaxMenuDepth) {
        // Children of top-level nodes get "1" and all deeper ones "2"; top-level nodes carry no
        // "Level". Adding the first child creates the "children" array.
        node["Level"] = level == 1 ? "1" : "2";
        (*parent)["children"].push_back(std::move(node));
      }
    }
    lines.push_back(line);
  }
  sys::Value root = sys::Value::object();
  root["tradelist"] = std::move(topLevel);
  root["system"] = std::move(lines);
  if (volume) root["Volume"] = *volume;
  if (bankIndent) root["BankIndent"] = *bankIndent;
  // With a background save the file may not be written yet, so the menu is taken from memory
  // instead of being read back.
  if (sys::savesInBackground() && qzrWriteDocumentFileLater(root, kMarketMenuFile)) {
    pReportMenu_ = std::move(root);  // what the file will hold
  } else {
    qzrWriteDocumentFile(root, kMarketMenuFile);
    pReportMenu_ = qzrLoadDictionaryPlist(kMarketMenuName);
  }
  strVolume_ = pReportMenu_ ? sys::dictText(*pReportMenu_, "Volume") : std::string();
  strVersion_ = pReportMenu_ ? sys::dictText(*pReportMenu_, "BankIndent") : std::string();
  // Must follow the replacement of pReportMenu_, because the cells are read from that member.
  initMarketData(pReportMenu_);
  postStartupRequestNotice(kNoticeMarketMenu);
}

// Stores the address with today's date. "crc" becomes "1" when no list was stored, the address
// differs or the stored date is earlier; otherwise the old value is carried over.
void QZRInitReportMarketMenu::onInfoUrlAnswer(qzrNewMSParse& answer) {
  const std::string url = answer.GetByName("url").value_or(std::string());
  if (!url.empty()) {
    const std::string today = qzrFormatDate("yyyyMMdd", 0);
    std::optional<std::string> crc = "1";
    if (auto old = qzrLoadDictionaryPlist(kInfoUrlName)) {
      // From here an old list exists: its own "crc" is kept, or none is written if it had none,
      // unless a test below sets "1".
      crc.reset();
      if (auto it = old->find("crc"); it != old->end()) crc = it->is_string() ? it->get<std::string>() : it->dump();
      if (auto it = old->find("qzrUrl"); it != old->end() && it->is_string() && sys::utf16Length(url) >= 2 &&
                                         it->get<std::string>() != url)
        crc = "1";
      // In yyyyMMdd form a later day is also the larger number, so comparing integers is enough. A
      // clock set back does not count as a new day.
      if (sys::intValue(today) > sys::intValue(sys::dictText(*old, "date"))) crc = "1";
    }
    sys::Value list = {{"qzrUrl", url}, {"date", today}};
    if (crc) list["crc"] = *crc;
    qzrWriteDocumentFile(list, kInfoUrlFile);
  }
  postStartupRequestNotice(kNoticeInfoUrl);
}

// Turns the quote table into rows of market, code, name, price and change for the host. Columns
// are found by their titles, with fixed positions as a fallback.
void QZRInitReportMarketMenu::onUserStockAnswer(qzrNewMSParse& answer) {
  const qzrNewMSParse::Grid grid = answer.GetArrayByName("Grid");
  int nameColumn = -1, codeColumn = -1, priceColumn = -1, changeColumn = -1;
  if (!grid.empty()) {
    const auto& header = grid.front();
    for (std::size_t i = 0; i < header.size(); ++i) {
      const int column = static_cast<int>(i);
      // The first column with a title wins; a repeated title does not replace it.
      if (nameColumn < 0 && sys::equalsIgnoreCase(header[i], "名称")) nameColumn = column;
      else if (codeColumn < 0 && sys::equalsIgnoreCase(header[i], "代码")) codeColumn = column;
      else if (priceColumn < 0 && sys::equalsIgnoreCase(header[i], "最新")) priceColumn = column;
      else if (changeColumn < 0 && sys::equalsIgnoreCase(header[i], "幅度")) changeColumn = column;
    }
  }
  if (nameColumn < 0) nameColumn = 0;
  if (priceColumn < 0) priceColumn = 2;
  if (changeColumn < 0) changeColumn = 1;
  // Without a code title the last column of the first data row is used. With a header alone it
  // stays -1, which does no harm as no row is read.
  if (codeColumn < 0 && grid.size() > 1) codeColumn = static_cast<int>(grid[1].size()) - 1;

  std::string markets = answer.GetByName("NewMarketNo").value_or(std::string());
  if (markets.empty()) markets = answer.GetByName("DeviceType").value_or(std::string());
  // With "1|2" the first data row gets market 1, the second 2 and a third one "0".
  const std::vector<std::string> marketNumbers = sys::split(markets, "|");

  sys::Value entries = sys::Value::array();
  for (std::size_t i = 1; i < grid.size(); ++i) {
    const auto& row = grid[i];
    // Each data row's own market number: the list counts its numbers from the first data row.
    const std::string market = i - 1 < marketNumbers.size() ? marketNumbers[i - 1] : "0";
    std::string name = menuColumn(row, nameColumn);
    // Keeps the part between the first and second dot: "1.ABC.x" and "1.ABC" both give "ABC", and
    // a name without a dot is unchanged.
    if (auto dot = name.find('.'); dot != std::string::npos) {
      const std::size_t start = dot + 1;
      const std::size_t end = name.find('.', start);
      name = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    entries.push_back(sys::Value::array(
        {market, menuColumn(row, codeColumn), name, menuColumn(row, priceColumn), menuColumn(row, changeColumn)}));
  }
  auto host = std::dynamic_pointer_cast<qzrHostCallback>(QZRAppObj::hostDelegate());
  // A host that is absent or of another type gets nothing. An answer without data rows still calls
  // the host, with an empty list.
  if (host) host->callback(className(), sys::Value{{"USERSTOCK", std::move(entries)}});
}

// ---------------------------------------------------------------- the menu

void QZRInitReportMarketMenu::initMarketData(const std::optional<sys::Value>& dict) {
  // Without a dictionary the outline and cells stay as they were; a dictionary lacking one of the
  // two keys leaves that half alone.
  if (!dict || !dict->is_object()) return;
  if (auto it = dict->find("tradelist"); it != dict->end()) pOutlineList_ = *it;
  // The given dictionary decides whether the cells are rebuilt, but the lines come from
  // pReportMenu_, so that member has to be current before the call.
  if (dict->contains("system")) {
    sys::Value cells = sys::Value::object();
    if (pReportMenu_ && pReportMenu_->is_object()) {
      if (auto lines = pReportMenu_->find("system"); lines != pReportMenu_->end() && lines->is_array()) {
        for (const auto& line : *lines) {
          if (!line.is_string()) continue;
          std::vector<std::string> fields = sys::split(line.get<std::string>(), "|");
          const std::string key = fields.empty() ? std::string() : fields.front();
          // Cells are keyed by the first field, the menu ID, so of two lines with the same ID the
          // later one stays. The key was copied beforehand because the fields are moved here.
          cells[key] = std::move(fields);
        }
      }
    }
    pOutlineCell_ = std::move(cells);
  }
}

// Cuts out the part of a menu under one ID, in the same "tradelist" and "system" shape as the
// whole menu. An ID that is not found gives nullopt.
std::optional<sys::Value> QZRInitReportMarketMenu::GetSubMenuById(const std::optional<sys::Value>& dict,
                                                                   std::string_view menuId) {
  // An empty ID means the whole menu; it returns before the outline is touched and before the
  // stored file would be read.
  if (menuId.empty()) return pReportMenu_;
  std::optional<sys::Value> menu = dict;
  if (!menu) {
    if (!pReportMenu_) pReportMenu_ = qzrLoadDictionaryPlist(kMarketMenuName);
    menu = pReportMenu_;
  }
  // This replaces the object's outline with that of the menu being searched, so a call with its
  // own dictionary changes what the members hold afterwards.
  initMarketData(menu);
  if (!pOutlineCell_ || !pOutlineList_ || !pOutlineList_->is_array() || pOutlineList_->empty()) return std::nullopt;
  // The match points into pOutlineList_; everything below copies from it, so the result does not
  // depend on later menu changes.
  const sys::Value* match = findMenuNode(*pOutlineList_, menuId);
  if (!match) return std::nullopt;
  sys::Value result = sys::Value::object();
  // A node with children gives those children and all lines below it, without its own line. A leaf
  // gives a list holding just itself and its line.
  if (menuHasChildren(*match)) {
    result["tradelist"] = match->at("children");
    sys::Value lines = sys::Value::array();
    collectMenuLines(match->at("children"), lines);
    result["system"] = std::move(lines);
  } else {
    result["tradelist"] = sys::Value::array({*match});
    sys::Value lines = sys::Value::array();
    if (auto line = match->find("MenuData"); line != match->end()) lines.push_back(*line);
    result["system"] = std::move(lines);
  }
  // The chosen node's own line is added separately, so the caller has it even when the lists cover
  // only its children.
  if (auto line = match->find("MenuData"); line != match->end()) result["MenuData"] = *line;
  return result;
}

void qzrRegisterInitReportMarketMenuHooks() {
  // The call goes to the shared instance, whatever object it was made on, and creates that
  // instance if needed.
  sys::Hooks::addBuiltin("QZRInitReportMarketMenu", "GetSubMenuById:nsID_:",
                         [](sys::Object&, const sys::Param& dict, const sys::Param& menuId) -> std::optional<sys::Param> {
                           std::optional<sys::Value> given;
                           // An argument without a value stays nullopt, which makes GetSubMenuById
                           // use the stored menu.
                           if (const sys::Value* value = dict.asValue()) given = *value;
                           // Tree IDs are text, so a number such as 12 is turned into "12" before
                           // the search.
                           const std::string id = menuId.isInt() ? std::to_string(menuId.asInt()) : menuId.asText();
                           auto sub = QZRInitReportMarketMenu::getShareInstance()->GetSubMenuById(given, id);
                           // An ID that was not found reaches the caller as an empty Param, not as
                           // a missing result.
                           if (!sub) return sys::Param();
                           return sys::Param::dictionary(*sub);
                         });
}
