#include "trade/qzr_ui_trade_view_controller_ipad.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "core/image_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_menu_list_info.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/sys/shared_instance.h"
#include "platform/gfx/font.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "trade/qzr_bank_dealer_view.h"
#include "trade/qzr_base_trade_view.h"
#include "trade/qzr_trade_login_end.h"

namespace {

constexpr int32_t kTradeTitleType = 4096;
// The hub's message that shows the trading login and, logged in, the tab its index names.
constexpr int64_t kTradeLoginForTab = 4799;
// The hub's trading login alone.
constexpr int64_t kTradeLoginAlone = 3801;
constexpr double kChartGap = 8;
// The content area's word that a login is needed, and its button under it.
constexpr long kLoginNeededLabelTag = 25601;
constexpr long kLoginNeededButtonTag = 25602;
constexpr double kLoginNeededLabelHeight = 30;
constexpr double kLoginButtonGap = 12;
constexpr double kLoginButtonWidth = 120;
constexpr double kLoginButtonHeight = 36;
constexpr double kChartsBottom = 20;
// The trend chart answers whether it shows its cross-hair cursor through this hook.
constexpr const char* kTrendCursorHook = "bTrendDrawCursor";

// What the page does to a new content view beyond the common steps.
enum TradeContentStep : unsigned {
  kStepNone = 0,
  kStepLeftPane = 1,      // SetLeftViewByPageType
  kStepHideRight = 2,     // ShowRightView NO
  kStepTransferType = 4,  // the transfer kind = the ID
};

struct TradeContentRow {
  const char* className;
  unsigned steps;
  std::initializer_list<int64_t> ids;
  // Inclusive ranges of IDs, in pairs.
  std::initializer_list<std::pair<int64_t, int64_t>> ranges = {};
};

// The content view by message ID. 3802 (the log-out) and every other ID have none.
const std::array<TradeContentRow, 12> kTradeContent{{
    {"qzrUIRightSearchView", kStepLeftPane, {3803, 3804, 3808, 3809, 3811}, {{3901, 3906}, {13010, 13015}}},
    {"qzrTradeWithDrawView", kStepNone, {3805, 3823}},
    {"qzrChangePWView", kStepNone, {3807}},
    {"qzrTradeSearchView", kStepNone, {3810, 3821, 3822, 3824, 3825, 12336, 12360, 12366}},
    {"qzrTradeSearchDateView", kStepNone, {3827, 3828, 3829}},
    {"qzrBankDealerView", kStepTransferType, {3845, 3847, 3848, 3850}},
    {"qzrSBTradeWithDrawView", kStepNone, {3907, 3908, 13040, 13041}},
    {"qzrSBTradeHQView", kStepNone, {3909}},
    {"qzrFundSearchView", kStepLeftPane, {}, {{4001, 4006}}},
    {"qzrFundSearchView", kStepLeftPane | kStepHideRight, {4014, 4015, 12713}},
    {"qzrUIFundSearchView",
     kStepNone,
     {4007, 4008, 4011, 4012, 4013, 4023, 4025, 4027, 4030, 4038, 12800, 12801, 12802, 12823, 12824, 12825, 12828}},
    {"qzrFundSearchDateView", kStepNone, {4010, 4020, 12840, 12841}},
}};

// IDs whose content view is 400 points wide.
constexpr std::array<int64_t, 5> kNarrowContent{3807, 3845, 3847, 3848, 3850};

const TradeContentRow* tradeContentRow(int64_t msgType) {
  for (const auto& row : kTradeContent) {
    if (std::find(row.ids.begin(), row.ids.end(), msgType) != row.ids.end()) return &row;
    for (const auto& [first, last] : row.ranges)
      if (msgType >= first && msgType <= last) return &row;
  }
  return nullptr;
}

}  // namespace

qzrUITradeViewController_iPad::qzrUITradeViewController_iPad() = default;

qzrUITradeViewController_iPad::~qzrUITradeViewController_iPad() {
  // The charts listen to the quote link; they leave it with the page.
  if (pTrendView_) pTrendView_->onSetViewRequest(false);
  if (pTechView_) pTechView_->onSetViewRequest(false);
}

std::shared_ptr<qzrUITradeViewController_iPad> qzrUITradeViewController_iPad::selfPage() {
  return std::static_pointer_cast<qzrUITradeViewController_iPad>(shared_from_this());
}

std::string qzrUITradeViewController_iPad::ContentClassFor(int64_t msgType) {
  const TradeContentRow* row = tradeContentRow(msgType);
  return row ? row->className : "";
}

bool& qzrUITradeViewController_iPad::firstSectionOpened() {
  static sys::SharedState<bool> opened("qzrUITradeViewController_iPad.firstSectionOpened");
  return opened.get();
}

// ---- page protocol -------------------------------------------------------------------------

void qzrUITradeViewController_iPad::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  LoadLayoutView();
  // Only the first appearance after creation or a log-out chooses a function (the first, or
  // the one the ended login left), once logged in; later appearances keep the one the
  // customer chose.
  if (!bIsFirst_ || !pTableView_ || !QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) return;
  chooseAfterLogin();
}

void qzrUITradeViewController_iPad::chooseAfterLogin() {
  const int64_t resume = std::exchange(resumeFunction_, 0);
  if (resume != 0) {
    // Marks the function's row and shows it, as the customer's tap does.
    pTableView_->SetMsgType(resume);
  } else {
    openFirstSection();
  }
  firstSectionOpened() = true;
  bIsFirst_ = false;
}

void qzrUITradeViewController_iPad::FollowTradeLogin() {
  if (!pTableView_) return;
  showLoginState();
  if (!QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) {
    // The function's view shows the figures of a session that is over: it goes, and comes
    // back (asking the server again) once the customer has logged in.
    if (pBaseView_ && pBaseView_->superview()) {
      resumeFunction_ = pBaseView_->nMsgType();
      dropContent();
    }
    bIsFirst_ = true;
    return;
  }
  // Logged in with the page on the screen (the login was shown over it): it shows its
  // function now; a page off the screen does so when it appears.
  ui::View* page = viewIfLoaded();
  if (bIsFirst_ && page && page->window()) chooseAfterLogin();
}

void qzrUITradeViewController_iPad::askForLogin() {
  const int64_t tab = qzrTabletTradeTabIndex();
  if (tab >= 0)
    qzrPageHub::OnMsg(kTradeLoginForTab, sys::Param(), sys::Param(tab));
  else
    qzrPageHub::OnMsg(kTradeLoginAlone, sys::Param(), sys::Param());
}

void qzrUITradeViewController_iPad::showLoginState() {
  if (!pTableView_) return;
  const bool loggedIn = QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock);
  // With no login the log-out could only say that none is on.
  pTableView_->setHiddenMsgTypes(loggedIn ? std::vector<int64_t>{} : std::vector<int64_t>{kLogoutId});
  if (loggedIn) {
    if (loginNeeded_) loginNeeded_->setHidden(true);
    return;
  }
  auto base = qzrBaseView();
  if (!base) return;
  if (!loginNeeded_) {
    loginNeeded_ = std::make_shared<ui::View>();
    loginNeeded_->setBackgroundColor(gfx::Color::clear());
    auto label = std::make_shared<ui::Label>();
    label->setText(kLoginNeededText);
    label->setFont(gfx::Font::named("HelveticaNeue", 17));
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setBackgroundColor(gfx::Color::clear());
    label->setTag(kLoginNeededLabelTag);
    loginNeeded_->addSubview(label);
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setTitle(kLoginButtonTitle, ui::ControlStateNormal);
    button->setBackgroundImage(imageQzrNamed("QZRButton.png"), ui::ControlStateNormal);
    button->setTag(kLoginNeededButtonTag);
    std::weak_ptr<qzrUITradeViewController_iPad> weak = selfPage();
    button->addTarget(weak, "askForLogin", [weak](ui::Control&) {
      if (auto page = weak.lock()) page->askForLogin();
    }, ui::ControlEventTouchUpInside);
    loginNeeded_->addSubview(button);
  }
  // Centred in the content area: the word, and the button under it.
  loginNeeded_->setFrame(contentArea_);
  const double midX = contentArea_.size.width / 2, midY = contentArea_.size.height / 2;
  if (auto* label = loginNeeded_->viewWithTagAs<ui::Label>(kLoginNeededLabelTag)) {
    label->setTextColor(qzrThemeColor::qzrThemeTextColorLabel());
    label->setFrame(gfx::Rect(0, midY - kLoginNeededLabelHeight, contentArea_.size.width, kLoginNeededLabelHeight));
  }
  if (auto* button = loginNeeded_->viewWithTag(kLoginNeededButtonTag))
    button->setFrame(gfx::Rect(midX - kLoginButtonWidth / 2, midY + kLoginButtonGap, kLoginButtonWidth, kLoginButtonHeight));
  if (loginNeeded_->superview() != base.get()) base->addSubview(loginNeeded_);
  base->bringSubviewToFront(loginNeeded_.get());
  loginNeeded_->setHidden(false);
}

void qzrUITradeViewController_iPad::dropContent() {
  if (pBaseView_) {
    const gfx::Rect frame = pBaseView_->frame();
    pBaseView_->removeFromSuperview();
    pBaseView_ = std::make_shared<qzrBaseTradeView>(frame);
  }
  if (!pTableView_) return;
  for (const auto& item : pTableView_->aylist())
    if (item) pTableView_->CancelSelected(*item);
  pTableView_->reloadData();
}

void qzrUITradeViewController_iPad::SetDefaultData() {
  if (!pTableView_) return;
  if (!firstSectionOpened()) openFirstSection();
  firstSectionOpened() = true;
  bIsFirst_ = false;
}

void qzrUITradeViewController_iPad::openFirstSection() {
  if (!pTableView_ || pTableView_->aylist().empty()) return;
  auto header = pTableView_->viewForHeaderInSection(*pTableView_->tableview(), 0);
  auto* section = header ? dynamic_cast<qzrUITableListSectionView*>(header->get()) : nullptr;
  if (!section) return;
  // The page's own choice shows a view; what opens through the hub (the suitability check
  // above all) starts only from the customer's tap.
  choosingFirst_ = true;
  pTableView_->sectionHeaderView_sectionOpened(*section, 0);
  choosingFirst_ = false;
}

void qzrUITradeViewController_iPad::OnShowOrHiden(int32_t kind) {
  if (!pTableView_) return;
  pTableView_->setPlistfile(kind == 1 ? kStockMenu : kFundMenu, kMenuList);
  openFirstSection();
}

void qzrUITradeViewController_iPad::LoadLayoutView() {
  auto base = qzrBaseView();
  const gfx::Rect B = qzrBounds();
  if (!base || B.isNull() || B.isEmpty()) return;
  setNsTitle("委托交易");
  onSetQzrTitleView(nsTitle(), kTradeTitleType);
  if (auto bar = qzrTitleView()) bar->setNLeftViewWidth(static_cast<int32_t>(kListWidth));
  const double T = std::max(0.0, titleBarBottom() - B.origin.y);
  const double x = B.origin.x, y = B.origin.y, w = B.size.width, h = B.size.height;

  const gfx::Rect listFrame(x, y + T, kListWidth, std::max(0.0, h - T));
  if (!pTableView_) {
    pTableView_ = qzrUITableListView::create(listFrame);
    // The titles of the menu file name the functions as this page shows them.
    pTableView_->setBLocalTitle(false);
    pTableView_->setPlistfile(kStockMenu, kMenuList);
    pTableView_->setQzrdelegate(std::static_pointer_cast<qzrUITableListViewDelegate>(selfPage()));
    pTableView_->setBExpandALL(true);
    base->addSubview(pTableView_);
    // A login's change is announced before the login state changes (and by the form that
    // heard the end, while it answers): the page follows once it has, on the next turn.
    std::weak_ptr<qzrUITradeViewController_iPad> weak = selfPage();
    loginObserver_ = sys::NotificationCenter::shared().addObserver(
        kQzrNotifiChangeLoginState, [weak](const sys::Notification&) {
          sys::MainLoop::shared().post([weak] {
            if (auto page = weak.lock()) page->FollowTradeLogin();
          });
        });
  } else {
    pTableView_->setFrame(listFrame);
    pTableView_->reloadData();
  }

  const double contentHeight = std::max(0.0, h - kChartsHeight);
  const gfx::Rect contentFrame(x + kListWidth, y + T, std::max(0.0, w - kListWidth), contentHeight);
  if (!pBaseView_) {
    // Kept off screen: it only holds the content area's place until a function is chosen.
    pBaseView_ = std::make_shared<qzrBaseTradeView>(contentFrame);
  } else {
    gfx::Rect frame = pBaseView_->frame();
    frame.origin = contentFrame.origin;
    frame.size.height = contentFrame.size.height;
    pBaseView_->setFrame(frame);
  }
  contentArea_ = contentFrame;
  showLoginState();
  layoutCharts(gfx::Rect(x + kListWidth, y + T + contentHeight + kChartGap, std::max(0.0, w - kListWidth),
                         std::max(0.0, h - T - contentHeight - kChartsBottom)));
}

// ---- charts --------------------------------------------------------------------------------

std::shared_ptr<qzrHqBaseView> qzrUITradeViewController_iPad::makeChart(const char* className, gfx::Rect frame) {
  auto chart = std::dynamic_pointer_cast<qzrHqBaseView>(sys::ClassRegistry::shared().create(className));
  if (!chart) return nullptr;
  auto me = selfPage();
  chart->setFrame(frame);
  chart->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(me));
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  std::weak_ptr<qzrUITradeViewController_iPad> weak = me;
  tap->addTarget(me, [weak](ui::GestureRecognizer&) {
    if (auto page = weak.lock()) page->OnButton();
  });
  tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(me));
  chart->addGestureRecognizer(tap);
  chartTaps_.push_back(tap);
  if (auto base = qzrBaseView()) base->addSubview(chart);
  chart->setStockCode(std::string_view(kStartStock), 1);
  return chart;
}

void qzrUITradeViewController_iPad::layoutCharts(gfx::Rect frame) {
  if (!pTrendView_ && !pTechView_) {
    pTrendView_ = makeChart("qzrTrendView", frame);
    pTechView_ = makeChart("qzrTechView", frame);
    if (pTechView_) pTechView_->setHidden(true);
    return;
  }
  if (pTrendView_) pTrendView_->setFrame(frame);
  if (pTechView_) pTechView_->setFrame(frame);
}

void qzrUITradeViewController_iPad::loadCharts(const std::string& code) {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  if (pTechView_) pTechView_->setStockInfo(stock, 1);
  if (pTrendView_) pTrendView_->setStockInfo(stock, 1);
}

void qzrUITradeViewController_iPad::OnButton() {
  if (!pTrendView_) return;
  const bool trendHidden = !pTrendView_->isHidden();
  pTrendView_->setHidden(trendHidden);
  if (pTechView_) pTechView_->setHidden(!trendHidden);
}

std::optional<bool> qzrUITradeViewController_iPad::gestureRecognizerShouldBegin(ui::GestureRecognizer&) {
  if (!pTrendView_) return true;
  auto cursor = sys::perform(*pTrendView_, kTrendCursorHook);
  return !(cursor && cursor->asInt() != 0);
}

void qzrUITradeViewController_iPad::DealSelectRow(const QZRGridRow& row, int64_t stockCodeIndex) {
  if (row.empty() || stockCodeIndex < 0 || stockCodeIndex >= static_cast<int64_t>(row.size())) return;
  const auto& cell = row[static_cast<std::size_t>(stockCodeIndex)];
  loadCharts(cell ? cell->text : std::string());
}

void qzrUITradeViewController_iPad::SetStockBySelectStock(const std::string& code, const std::string& name) {
  if (code.empty() || name.empty()) return;
  loadCharts(code);
}

// ---- functions -----------------------------------------------------------------------------

std::optional<bool> qzrUITradeViewController_iPad::qzrUITableListView_withMsgType(qzrUITableListView& list,
                                                                                   int64_t msgType,
                                                                                   const std::optional<std::string>& msgValue) {
  if (&list != pTableView_.get() || msgType == kNoFunction) return true;
  if (msgType != kLogoutId && tradeContentRow(msgType) && !QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginStock)) {
    if (choosingFirst_) return false;
    // Nothing of the trading login shows while it is off: the login first, then the function.
    resumeFunction_ = msgType;
    askForLogin();
    return false;
  }
  if (msgType != kLogoutId && !tradeContentRow(msgType)) {
    if (choosingFirst_) return false;
    // A function this page has no view for opens through the hub with the item's value (the
    // suitability check before an order form, a page of its own); the content area and the
    // list's mark stay as they are.
    const std::string value = qzrMenuItemValue(msgValue.value_or(""));
    qzrPageHub::OnMsg(msgType, value.empty() ? sys::Param() : sys::Param(value), sys::Param());
    return false;
  }
  DealWithMenu(msgType, {}, std::nullopt);
  return true;
}

bool qzrUITradeViewController_iPad::RemoveView(int64_t msgType) {
  if (!pBaseView_) return false;
  if (pBaseView_->nMsgType() == msgType) {
    pBaseView_->OnRefresh();
    return true;
  }
  pBaseView_->removeFromSuperview();
  return false;
}

void qzrUITradeViewController_iPad::DealWithMenu(int64_t msgType, const std::string&,
                                                 const std::optional<std::vector<std::string>>&) {
  if (msgType == kLogoutId) {
    logout();
    return;
  }
  if (QZRUIBaseVCMsg::NeedsFundSuitabilityCheck(msgType)) {
    // A subscription or purchase for a customer the suitability check has not passed: the
    // hub runs the check and opens the form once it passes (only on the customer's tap); the
    // content area stays as it is.
    if (!choosingFirst_) qzrPageHub::OnMsg(msgType, sys::Param(), sys::Param());
    return;
  }
  gfx::Rect frame = pBaseView_ ? pBaseView_->frame() : gfx::Rect();
  const bool narrow = std::find(kNarrowContent.begin(), kNarrowContent.end(), msgType) != kNarrowContent.end();
  frame.size.width = narrow ? kNarrowContentWidth : std::max(0.0, qzrBounds().size.width - kListWidth);
  if (RemoveView(msgType)) return;
  auto view = GetBaseView(msgType, pBaseView_);
  if (!view) {
    // The area stays empty; an empty view keeps its place for the next function.
    pBaseView_ = std::make_shared<qzrBaseTradeView>(frame);
    return;
  }
  pBaseView_ = view;
  view->setFrame(frame);
  view->OnRequestData();
  view->setDelegate(weak_from_this());
  if (auto base = qzrBaseView()) {
    base->addSubview(view);
    base->bringSubviewToFront(view.get());
  }
}

std::shared_ptr<qzrBaseTradeView> qzrUITradeViewController_iPad::GetBaseView(int64_t msgType,
                                                                              const std::shared_ptr<qzrBaseTradeView>&) {
  const TradeContentRow* row = tradeContentRow(msgType);
  if (!row) return nullptr;
  auto view = std::dynamic_pointer_cast<qzrBaseTradeView>(sys::ClassRegistry::shared().create(row->className));
  if (!view) return nullptr;
  view->setNMsgType(msgType);
  if (row->steps & kStepTransferType) {
    if (auto* bank = dynamic_cast<qzrBankDealerView*>(view.get())) bank->setNTransferType(msgType);
  }
  if (row->steps & kStepLeftPane) view->SetLeftViewByPageType();
  if (row->steps & kStepHideRight) view->ShowRightView(false);
  return view;
}

void qzrUITradeViewController_iPad::logout() {
  qzrPageHub::OnMsg(kLogoutId, sys::Param(), sys::Param(int64_t{1}));
  // The customer's own log-out leaves no function to come back to.
  dropContent();
  resumeFunction_ = 0;
  qzrmsg::selectTabIndex(0);
  bIsFirst_ = true;
}
