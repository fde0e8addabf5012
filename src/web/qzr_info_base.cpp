/*
 * Asks the server for information menus, lists and single texts, and turns each answer into
 * ayInfoData, which the delegate receives. GetMenu and GetInfo send what the build methods
 * assemble; OnCommNotify accepts the matching answer and dealParse decodes it. A first page
 * fetched without a stock is also written to a file, which readParse later replays through the
 * same dealParse. The paging methods move nStartPos and nHaveCur, which the next request and the
 * next decoding both read, so they must not change between a request and its answer.
 */
#include "web/qzr_info_base.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <strings.h>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_parse_cache.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_systerm_config.h"
#include "platform/sys/home.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"

namespace {

constexpr const char* kInfoNoContent = "暂无资讯内容";
constexpr const char* kInfoBrandTitle = "澄岭宝利通";

bool infoUnderBrand() {
  auto config = QZRCSystermConfig::getShareClass();
  return config && config->strMainTitle() == kInfoBrandTitle;
}

// Actions whose rows take their index from the answer's "bMenu" field and, when there are seven
// columns, their time from the last of these.
bool infoMenuAction(int action) { return action == 44151 || action == 40130 || action == 44152; }

// A menu id may name a cache file only when it cannot leave the cache folder.
bool infoCacheableId(const std::string& id) {
  if (id.empty() || id.find('/') != std::string::npos || id.find('\\') != std::string::npos ||
      id.find("..") != std::string::npos) {
    return false;
  }
  // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative
  // there and be refused as control characters.
  return std::none_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::string infoText(const qzrNewMSParse& answer, std::string_view name) {
  return answer.GetByNameUnicode(name).value_or("");
}

}  // namespace

void qzrRegisterInfoItemHooks() {
  sys::Hooks::addBuiltin<qzrInfoItem>("qzrInfoItem", "nIsIndex",
                                      [](qzrInfoItem& item) { return sys::Param(item.nIsIndex); });
  sys::Hooks::addBuiltin<qzrInfoItem>("qzrInfoItem", "InfoContent",
                                      [](qzrInfoItem& item) { return sys::Param(item.InfoContent); });
}

std::shared_ptr<qzrInfoBase> qzrInfoBase::create() {
  auto engine = std::make_shared<qzrInfoBase>();
  // Joining waits until make_shared has returned, because shared_from_this has no owner while the
  // constructor runs. joined_ lets close undo it exactly once.
  engine->onSetViewRequest(true);
  engine->joined_ = true;
  return engine;
}

qzrInfoBase::qzrInfoBase() = default;

void qzrInfoBase::close() {
  pDelegate_.reset();
  if (joined_) onSetViewRequest(false);
  joined_ = false;
}

void qzrInfoBase::tellDelegate() {
  if (auto delegate = pDelegate()) delegate->SetInfoData(ayInfoData);
}

// The delegate is told of the empty list before it is dropped, so it must be set again before
// further use. Clearing menuID also makes a cache replay still under way fail its menu check in
// readParse.
void qzrInfoBase::ClearData() {
  awaitingAnswer_ = false;
  ayInfoData.clear();
  tellDelegate();
  nStartPos = 1;
  nHaveCur = 0;
  nHaveMax = 0;
  nsOp_Type = "0";
  bShowLocal = false;
  hSString.clear();
  menuID.clear();
  pDelegate_.reset();
}

// Without a menuId the last menuID stays, as NextPage needs. menuID only names the cache file; the
// request itself carries hSString.
std::pair<std::string, sys::Value> qzrInfoBase::buildMenuRequest(const std::optional<std::string>& menuId) {
  if (menuId) menuID = *menuId;
  nextRequestNo();
  auto stock = GetCurrentStock();
  const std::string code = stock && stock->stockCode() ? *stock->stockCode() : std::string();
  // 80 is a menu without a stock, 81 a stock without hSString, 82 a stock with it.
  int action = code.empty() ? 80 : (hSString.empty() ? 81 : 82);

  sys::Value dict = sys::Value::object();
  dict["Reqno"] = currentReqno();
  if (!code.empty()) dict["StockCode"] = code;
  if (!hSString.empty()) {
    std::string value = hSString;
    if (action == 82 && (!qzrDeviceIsPad() || bRequestList)) {
      value = hSString + "\r\niphoneKey=" + std::to_string(qzrListenerKey()) + "\r\n";
      // Must run before "StartPos" is written below. With "000ID20" the part before "ID" is "000",
      // so nStartPos becomes 20 + 1 = 21.
      const std::size_t cut = hSString.find("ID");
      if (cut != std::string::npos && hSString.substr(0, cut) == "000") {
        nStartPos = sys::intValue(hSString.substr(cut + 2)) + 1;
      }
    }
    dict["hSString"] = value;
  }
  if (action == 80) {
    dict["menu_id"] = hSString;
    if (nsOp_Type) dict["op_type"] = *nsOp_Type;
    if (menuKind && *menuKind != "0") dict["menu_kind"] = *menuKind;
  }
  dict["StartPos"] = std::to_string(nStartPos);
  dict["MaxCount"] = std::to_string(nMaxCount);
  dict["Volume"] = std::to_string(nMaxCount);
  if (infoUnderBrand()) {
    static const std::pair<const char*, const char*> kSpecial[] = {
        {"805632192", "今日关注"}, {"2002", "特别提示"}, {"2081", "股评天地"}};
    // These menus override the "StartPos" set above. With infoContent the action turns into 44152,
    // but fields already added for action 80, such as "menu_id", stay in the request.
    for (const auto& [id, title] : kSpecial) {
      if (hSString != id) continue;
      dict["Title"] = title;
      if (infoContent) {
        dict["str2title"] = *infoContent;
        action = 44152;
      }
      dict["StartPos"] = "0";
      dict["zxfl"] = "2";
    }
  } else {
    dict["Title"] = std::to_string(nIsMenu);
  }
  dict["sDate"] = titleDate.value_or("");
  return {std::to_string(action), std::move(dict)};
}

int qzrInfoBase::GetMenu(const std::optional<std::string>& menuId) {
  auto [action, dict] = buildMenuRequest(menuId);
  // The result is 0 whether or not the send succeeded; only awaitingAnswer_ keeps that outcome.
  awaitingAnswer_ = qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(action, dict) != 0;
  return 0;
}

std::pair<std::string, sys::Value> qzrInfoBase::buildInfoRequest() {
  nextRequestNo();
  sys::Value dict = sys::Value::object();
  dict["Reqno"] = currentReqno();
  if (!hSString.empty()) dict["menu_id"] = hSString;
  dict["StartPos"] = std::to_string(nStartPos);
  dict["MaxCount"] = std::to_string(nMaxCount);
  dict["Volume"] = std::to_string(nMaxCount);
  dict["Title"] = std::to_string(nIsMenu);
  dict["NewMarketNo"] = "1";
  return {"41011", std::move(dict)};
}

void qzrInfoBase::GetInfo() {
  auto [action, dict] = buildInfoRequest();
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(action, dict);
}

std::optional<uint64_t> qzrInfoBase::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // Answers to another listener or to an earlier request number are left unhandled, so a late page
  // cannot mix into the current list.
  if (!answer || !answer->IsIphoneKey(qzrListenerKey(), nqzrHqReq())) return 0;
  // A server answer outdates every cache replay of this menu still on its way.
  ++answerGeneration_;
  awaitingAnswer_ = false;
  return dealParse(*answer, false) ? 1 : 0;
}

// isRead marks a replay from the cache file: it sets bShowLocal, which blocks paging, and such an
// answer is not written back.
bool qzrInfoBase::dealParse(const qzrNewMSParse& answer, bool isRead) {
  bShowLocal = isRead;
  auto stock = GetCurrentStock();
  std::optional<std::string> market = answer.GetValueData("NewMarketNo");
  if (!market || market->empty()) market = answer.GetValueData("stocktype");
  if (stock && market && !market->empty()) stock->setStockType(sys::intValue(*market));

  nHaveMax = sys::intValue(infoText(answer, "MaxCount"));
  // A position beyond the new total starts over: at 20 with a total of 15 it returns to 0.
  if (nHaveCur >= nHaveMax) nHaveCur = 0;
  const int action = answer.GetAction();

  // With nIsMenu 0 the answer is one text, not a list. It becomes a single item with index -1,
  // holding the error message or a fixed notice when "Grid" is empty.
  if (nIsMenu == 0) {
    ayInfoData.clear();
    auto item = std::make_shared<qzrInfoItem>();
    item->nIsIndex = -1;
    item->InfoContent = infoText(answer, "Grid");
    if (item->InfoContent.empty()) {
      item->InfoContent = answer.GetErrorNo() < 0 ? infoText(answer, "ErrorMessage") : kInfoNoContent;
    }
    item->InfoTitle = infoText(answer, "Title");
    item->InfoTime = infoText(answer, "Date");
    item->InfoSource = infoText(answer, "SOURCE");
    ayInfoData.push_back(item);
    tellDelegate();
    return true;
  }

  const qzrNewMSParse::Grid grid = answer.GetArrayByName("Grid");
  if (static_cast<int64_t>(grid.size()) > nMaxCount) nMaxCount = nHaveMax;
  const int menuKindValue = sys::intValue(infoText(answer, "bMenu"));
  // A first page replaces the list, while later pages are appended to it.
  if (nStartPos <= 1) ayInfoData.clear();
  if (grid.empty() && !isRead) {
    auto item = std::make_shared<qzrInfoItem>();
    item->nIsIndex = -1;
    item->InfoContent = infoText(answer, "ErrorMessage");
    if (item->InfoContent.empty()) item->InfoContent = kInfoNoContent;
    ayInfoData.push_back(item);
  }
  if (action == 41011) {
    ayInfoData.clear();
    for (const auto& row : grid) {
      // Four filled columns are required, since the title joins the second and third and the
      // content is the fourth.
      if (row.size() < 4 || row[0].empty() || row[1].empty() || row[2].empty() || row[3].empty()) continue;
      auto item = std::make_shared<qzrInfoItem>();
      item->IndexID = row[0];
      item->InfoContent = row[3];
      item->InfoTitle = row[1] + row[2];
      item->InfoTime = row[1];
      item->nIsIndex = 0;
      ayInfoData.push_back(item);
    }
  } else {
    const bool brandOrder = action == 44151 || action == 44152;
    const bool brand = infoUnderBrand();
    // Only for the exact menu "000" may a time be split off the title.
    const bool rolling = hSString.size() == 3 && ::strncasecmp(hSString.c_str(), "000", 3) == 0;
    for (const auto& row : grid) {
      std::string id, title, time;
      if (brandOrder) {
        if (brand) {
          if (row.size() < 3) continue;
          id = row[1];
          title = row[2];
          time = row[0];
        }
      } else {
        if (row.size() < 5) continue;
        id = row[0];
        title = row[1];
      }
      if (infoMenuAction(action) && row.size() >= 7) time = row[6];
      if (time.empty() && rolling) {
        // "10:30 Market opens" gives the time "10:30" and the title "Market opens". A title whose
        // first blank is its last character stays whole.
        const std::size_t blank = title.find(' ');
        if (blank != std::string::npos && blank + 1 < title.size()) {
          time = title.substr(0, blank);
          title = title.substr(blank + 1);
        }
      }
      if (title.empty()) title = "说明 " + time;
      auto item = std::make_shared<qzrInfoItem>();
      item->nIsIndex = infoMenuAction(action) ? menuKindValue : (row.size() > 4 ? sys::intValue(row[4]) : 0);
      item->IndexID = id;
      item->InfoContent = title;
      item->InfoTime = time;
      ayInfoData.push_back(item);
    }
  }
  // Only the first page of a list without a stock is kept, matching what readParse is willing to
  // replay.
  if (!isRead && nStartPos <= 1 && !stock && action >= 1) {
    if (auto path = cachePath(action)) qzrWriteParseInBackground(answer, *path);
  }
  tellDelegate();
  return true;
}

// Menu "2002" with action 80 gives "Info/2002_80.data". The action is part of the name because the
// column layout depends on it.
std::optional<std::string> qzrInfoBase::cachePath(int action) const {
  if (!infoCacheableId(menuID)) return std::nullopt;
  const std::filesystem::path folder = sys::Home::libraryDocumentsDir() / "Info";
  return (folder / (menuID + "_" + std::to_string(action) + ".data")).string();
}

void qzrInfoBase::readParse(int action) {
  if (GetCurrentStock() || menuID.empty() || action < 1) return;
  auto path = cachePath(action);
  if (!path) return;
  // The generation and menu are remembered now and compared when the read ends. The captured self
  // keeps the engine alive until then.
  const uint64_t generation = answerGeneration_;
  const std::string menu = menuID;
  auto self = std::static_pointer_cast<qzrInfoBase>(shared_from_this());
  qzrReadParseInBackground(*path, [self, generation, menu](std::shared_ptr<qzrNewMSParse> answer) {
    // A server answer for this menu that came first is fresher than the file.
    if (self->answerGeneration_ != generation || self->menuID != menu) return;
    self->dealParse(*answer, true);
  });
}

// From position 1 with 20 rows a page, nStartPos becomes 21 and nHaveCur 20, and the page is
// requested at once.
bool qzrInfoBase::NextPage() {
  if (bShowLocal || !HaveNextPage()) return false;
  if (nStartPos < 2) nStartPos = 1;
  nStartPos += nMaxCount;
  nHaveCur = nStartPos - 1;
  GetMenu(std::nullopt);
  return true;
}

// Moves the position without sending a request. From 41 with 20 rows a page it goes to 21; from 21
// it reaches 1, where the cursor and total are reset as well.
bool qzrInfoBase::BackPage() {
  if (bShowLocal || !HaveBackPage()) return false;
  nStartPos -= nMaxCount;
  nHaveCur = nStartPos - 1;
  if (nStartPos < 2) {
    nStartPos = 1;
    nHaveCur = 0;
    nHaveMax = 0;
  }
  nHaveCur = std::max<int64_t>(nHaveCur, 0);
  return true;
}

bool qzrInfoBase::NextContent() {
  if (!HaveNextContent()) return false;
  ++nHaveCur;
  return true;
}

bool qzrInfoBase::BackContent() {
  if (!HaveBackContent()) return false;
  --nHaveCur;
  return true;
}
