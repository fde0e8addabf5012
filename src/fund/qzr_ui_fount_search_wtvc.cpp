/*
 * Builds the fund query page around one grid and a row of bottom buttons picked by message ID.
 * viewDidLoad lays the page out, which creates the grid and hands it the ID, dates and filters,
 * and then starts the query. The setters reached through the hooks only store their text, so they
 * must run before that first layout; later layouts move the grid and pass nothing on. Taps come
 * back through OnToolbarMenuClick, which offers them to the grid before the base page.
 */
#include "fund/qzr_ui_fount_search_wtvc.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "fund/qzr_fund_query_catalogue.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"

namespace {

// The buttons an ID adds after "详细|6808" and "刷新|6802".
struct FundQueryButtons {
  std::initializer_list<int64_t> ids;
  std::initializer_list<const char*> buttons;
};

// ToolBarEntries stops at the first row that holds the ID, so an ID listed in two rows would get
// the buttons of the earlier one only. The array size has to follow the number of rows.
const std::array<FundQueryButtons, 14> kFundQueryButtons{{
    {{3822, 12342}, {"卖出|3804"}},
    {{4007, 4008, 4047, 4052, 4054, 4348, 12800, 12801, 12804, 12805, 12806, 13440, 13441, 14040, 19051, 19103,
      50005, 50068, 50071, 50105, 50106, 50125, 50126},
     {"撤单|6807"}},
    {{4009, 12824}, {"认购|4001", "申购|4002"}},
    {{4011, 12802}, {"赎回|4003", "申购|4002"}},
    {{4013}, {"开户|6811"}},
    {{4015}, {"设置|6812"}},
    {{4023}, {"编辑|4039", "删除|6813"}},
    {{4038}, {"申请|4024", "已定投|4023"}},
    {{4055}, {"转换|4021"}},
    {{4057}, {"申请|4058", "修改|4060", "撤销|6813"}},
    {{4059, 12742}, {"取消|6813"}},
    {{4068}, {"开户|6811", "认购|4001", "申购|4002"}},
    {{12842, 12843}, {"设置|6801"}},
    {{50129}, {"赎回|50124", "申购|50123"}},
}};

// IDs with no buttons at all (the risk level is a message, not a list).
constexpr std::array<int64_t, 2> kFundQueryNoButtons{4048, 12828};
// Has to match the text in the table character for character, since ToolBarEntries compares the
// whole entry and not just its tag.
constexpr const char* kFundPlanModify = "修改|4060";

}  // namespace

// An ID in no row gets the two common buttons. For 4057 the result is 详细|6808, 刷新|6802, 申请|4058,
// 修改|4060 and 撤销|6813; with bJJDTWithoutModify on, 修改|4060 drops out and four remain.
std::vector<std::string> qzrUIFountSearchWTVC::ToolBarEntries(int64_t id) {
  if (std::find(kFundQueryNoButtons.begin(), kFundQueryNoButtons.end(), id) != kFundQueryNoButtons.end()) return {};
  std::vector<std::string> entries = {"详细|6808", "刷新|6802"};
  auto config = QZRCSystermConfig::existingShareClass();
  // Without a shared configuration the switch counts as off and the modify button stays.
  const bool withoutModify = config && config->bJJDTWithoutModify();
  for (const auto& row : kFundQueryButtons) {
    if (std::find(row.ids.begin(), row.ids.end(), id) == row.ids.end()) continue;
    for (const char* button : row.buttons)
      if (!(withoutModify && std::string_view(button) == kFundPlanModify)) entries.emplace_back(button);
    break;
  }
  return entries;
}

std::string qzrUIFountSearchWTVC::TitleFor(int64_t id) {
  if (auto name = qzrLocalizedFunctionName(id); name && !name->empty()) return *name;
  return qzrFundQueryTitle(id);
}

void qzrUIFountSearchWTVC::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  // The grid is still null when the layout found no base view, and then no query is sent.
  if (pSearchView_) pSearchView_->OnRequestData();
}

void qzrUIFountSearchWTVC::LoadLayoutView() {
  const std::string title = TitleFor(nMsgType());
  setNsTitle(title);
  onSetQzrTitleView(title, ui::isPad() ? kTabletTitleType : kTitleType);
  recordContentRect();
  // Measured after the title is set, because the bar's height comes off the grid's. With bounds
  // 568 high and a bar of 64, the grid gets 568 - 64 - 44 = 460; bounds too short for both give 0
  // and not a negative height.
  const gfx::Rect b = qzrBounds();
  auto bar = qzrTitleView();
  const double titleHeight = bar ? bar->frame().size.height : 0;
  // The bottom buttons' 44 points are always left, whatever the bottom-tool-bar switch.
  const gfx::Rect frame(b.origin.x, b.origin.y + titleHeight, b.size.width,
                        std::max(0.0, b.size.height - titleHeight - kBottomButtonsHeight));
  if (!pSearchView_) {
    auto base = qzrBaseView();
    if (!base) return;
    pSearchView_ = std::make_shared<qzrUIFundSearchView>();
    // The page owns the grid, so the grid gets a weak pointer back; a strong one would keep both
    // alive.
    pSearchView_->setDelegate(weak_from_this());
    pSearchView_->setNMsgType(nMsgType());
    pSearchView_->setFrame(frame);
    if (pSearchView_->pTradeToolBar()) {
      pSearchView_->ShowTool(false);
      pSearchView_->setFrame(frame);
    }
    // Empty values are skipped, which leaves the grid's own value in place for whatever the opener
    // did not set.
    if (!nsBeginDate_.empty()) pSearchView_->setNsBeginDate(nsBeginDate_);
    if (!nsEndDate_.empty()) pSearchView_->setNsEndDate(nsEndDate_);
    if (!nsJJCode_.empty()) pSearchView_->setNsJJCode(nsJJCode_);
    if (!nsJJGSDM_.empty()) pSearchView_->setNsJJGSDM(nsJJGSDM_);
    if (!nsJJKind_.empty()) pSearchView_->setNsJJKind(nsJJKind_);
    if (!nsJJName_.empty()) pSearchView_->setNsJJName(nsJJName_);
    if (!nsJJState_.empty()) pSearchView_->setNsJJState(nsJJState_);
    base->addSubview(pSearchView_);
  } else {
    pSearchView_->setFrame(frame);
  }
  // The grid was added to the base view after the bar may have been, so the bar is raised above it
  // again.
  if (bar) {
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
  CreateToolBar();
  auto config = QZRCSystermConfig::existingShareClass();
  if (bar && config && config->bNSearchFuncJY()) {
    if (auto* fourth = bar->fourthBtn()) fourth->setHidden(true);
  }
}

void qzrUIFountSearchWTVC::CreateToolBar() {
  auto base = qzrBaseView();
  if (!base) return;
  // The buttons' action can outlive the page, so it holds the page weakly and does nothing once
  // the page is gone.
  std::weak_ptr<qzrUIFountSearchWTVC> weak = std::static_pointer_cast<qzrUIFountSearchWTVC>(shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  qzrUIBarButtonItem::getTradeBottomItemByArray(ToolBarEntries(nMsgType()), weak, action, *base);
}

bool qzrUIFountSearchWTVC::OnToolbarMenuClick(ui::View* sender) {
  const long tag = sender ? sender->tag() : 0;
  // The grid may close the page (the risk level's box), so it is held through the call.
  auto grid = pSearchView_;
  const bool handled = grid && grid->OnToolbarMenuClick(sender);
  // A cancel the grid handled goes on to the base page. There the base call stands left of the ||,
  // so it runs in any case, and the result is still true when the base answers false.
  if (handled && tag != kQzrToolbarTagCloseDetail) return true;
  // The cancel reaches the base page too, which closes an open row detail.
  return QZRUIBaseViewController::OnToolbarMenuClick(sender) || handled;
}

bool qzrUIFountSearchWTVC::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

// Has to name the same operations as the two arrow handlers below; the rest is the base page's
// answer.
bool qzrUIFountSearchWTVC::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnBtnNextStock || op == qzrOwnerOp::OnBtnPreStock || QZRUIBaseViewController::responds(op);
}

void qzrUIFountSearchWTVC::OnBtnNextStock(ui::View*) {
  if (pSearchView_) pSearchView_->OnGridNextStock(pSearchView_->pGridView().get(), pSearchView_->aytitle());
}

void qzrUIFountSearchWTVC::OnBtnPreStock(ui::View*) {
  if (pSearchView_) pSearchView_->OnGridPreStock(pSearchView_->pGridView().get(), pSearchView_->aytitle());
}

void qzrUIFountSearchWTVC::registerHooks() {
  using Page = qzrUIFountSearchWTVC;
  using Setter = void (Page::*)(std::string);
  // A new filter needs a row here and a line in LoadLayoutView as well, or its value is stored and
  // never reaches the grid.
  static constexpr std::pair<const char*, Setter> kSetters[] = {
      {"setNsBeginDate:", &Page::setNsBeginDate}, {"setNsEndDate:", &Page::setNsEndDate},
      {"setNsJJGSDM:", &Page::setNsJJGSDM},       {"setNsJJCode:", &Page::setNsJJCode},
      {"setNsJJKind:", &Page::setNsJJKind},       {"setNsJJName:", &Page::setNsJJName},
      {"setNsJJState:", &Page::setNsJJState},
  };
  for (const auto& [name, setter] : kSetters) {
    // The init capture gives each hook its own copy of the member pointer; C++17 does not let a
    // lambda capture a structured binding by name.
    sys::Hooks::addBuiltin<Page>("qzrUIFountSearchWTVC", name,
                                 [setter = setter](Page& page, const sys::Param& text) { (page.*setter)(text.asText()); });
  }
  sys::Hooks::addBuiltin<Page>("qzrUIFountSearchWTVC", "pSearchView",
                               [](Page& page) { return sys::Param(page.pSearchView()); });
}
