/*
 * Decides whether a root tab may open, switches to it, and runs the left and right side panels
 * around the tab bar. Requests by page type or index go to a strip laid over the platform tab bar,
 * which has this controller as its delegate; didSelectItemAtIndex then tests the logins the page
 * needs before it changes the current stack, the selected index and CurrentVC_. The strip is made
 * on first need by LayoutTabBarItem, and viewDidAppear registers the controller as the root tab
 * bar. The side panels work only once a container holds this controller, and opening one freezes
 * the bar, the strip and the page until it closes.
 */
#include "shell/qzr_ui_base_tab_bar_view_controller.h"

#include <algorithm>
#include <iostream>

#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "framework/qzr_ui_base_vc_other_msg.h"
#include "platform/gfx/color.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "shell/qzr_main_view_controller.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_vb_km_left_view_controller.h"

namespace {

// A request for the first of these IDs also accepts a tab carrying the second; see
// didSelectItemByPageType.
constexpr int32_t kRootTabService = 0x10006;
constexpr int32_t kRootTabServiceAlt = 0x10016;

// False for a null page, so the gates below can pass on the top of an empty stack without testing
// it themselves.
bool rootTabIsClass(ui::ViewController* page, const char* className) {
  return page && isPageOfClass(*page, className);
}

// The text of an options entry; nothing when the options hold no such key.
std::optional<std::string> rootTabOption(const sys::Param& options, const char* key) {
  // Absent and empty are kept apart, since the callers treat them differently: a missing key gives
  // nothing, a null value gives an empty text. Whole numbers become decimal text, so 4799 reads as
  // "4799".
  const sys::Value* dict = options.asValue();
  if (!dict || !dict->is_object()) return std::nullopt;
  auto it = dict->find(key);
  if (it == dict->end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  if (it->is_null()) return std::string();
  return it->dump();
}

// A null stack, as left by a failed cast, and a stack without pages both give null. The shared
// pointer keeps the page alive while the caller works on it.
std::shared_ptr<ui::ViewController> rootTabTopOf(ui::NavigationController* nav) {
  if (!nav || nav->viewControllers().empty()) return nullptr;
  return nav->viewControllers().back();
}

}  // namespace

std::shared_ptr<QZRUIBaseTabBarViewController> QZRUIBaseTabBarViewController::create() {
  return std::make_shared<QZRUIBaseTabBarViewController>();
}

QZRUIBaseTabBarViewController::QZRUIBaseTabBarViewController() {
  if (auto config = QZRCSystermConfig::existingShareClass(); config && config->nDefaultIndex() != 0)
    nDefaultIndex_ = config->nDefaultIndex();
  // A tap on a platform tab item goes to the console, never to the base class.
  tabBar()->setSelectAction([this](std::size_t index) { tabBarDidSelectItem(index); });
}

// Only writes to the console. A tap that reaches the platform bar therefore switches no tab.
void QZRUIBaseTabBarViewController::tabBarDidSelectItem(std::size_t) {
  std::cout << "QZRUIBaseTabBarViewController tabBar didSelectItem" << std::endl;
}

// ---- tab selection

std::optional<bool> QZRUIBaseTabBarViewController::didSelectItemAtIndex(int64_t index, const sys::Param& options) {
  // 1. The stack at the index.
  const auto stacks = viewControllers();
  // False means the tab was not selected. This test also catches the -1 that a page type without a
  // tab produces.
  if (index < 0 || index >= static_cast<int64_t>(stacks.size())) return false;
  auto stack = stacks[static_cast<std::size_t>(index)];
  auto* nav = dynamic_cast<ui::NavigationController*>(stack.get());
  if (!stack) return false;
  auto top = rootTabTopOf(nav);
  // 2. A placeholder gets the real page of its profile entry on top of it (phone only).
  if (!ui::isPad() && nav && top && top->className() == "qzrMainViewController") {
    // The class name alone does not prove the C++ type, so the cast decides whether there is a
    // profile item to build the page from.
    if (auto* placeholder = dynamic_cast<qzrMainPlaceholderViewController*>(top.get())) {
      qzrMainTabFactory::addViewController(placeholder->pPageInfoItem(),
                                           std::static_pointer_cast<ui::NavigationController>(stack));
    }
  }
  // 3.-9. The home page folds back; the gates.
  IsHomePage(top.get());
  // From here to the profile IDs, a gate that refuses returns before the current stack, the
  // selected index and CurrentVC_ are touched, so the customer stays on the tab shown.
  if (IsYuJingNeedSysLogin(top.get())) return false;
  auto config = QZRCSystermConfig::existingShareClass();
  // The setting has to be tested first: IsJYNeedLogin does more than look, as it calls the login
  // functions itself.
  if (config && config->bSelectJYTabbar() && IsJYNeedLogin(top.get())) return false;
  if (IsNeedJYLogin(top.get())) {
    // A caller may name its own login message: "JYType" of "1234" sends message 1234. An empty one
    // refuses the tab without sending anything, and only a missing one leads to the standard
    // message.
    if (auto jyType = rootTabOption(options, "JYType")) {
      if (!jyType->empty()) QZRUIBaseVCMsg::OnMsg(sys::longLongValue(*jyType));
      return false;
    }
    // The tab's index goes with the message: once the login lets it through, the tab the
    // customer tapped is selected.
    QZRUIBaseVCMsg::OnMsg(4799, {}, sys::Param(index));
    return false;
  }
  if (IsNeedSystermLogin(top.get())) return false;
  // This gate and the next only test the login state, so the message that asks for the login is
  // sent here and not inside them.
  if (IsRZRQNeedJYLogin(top.get())) {
    QZRUIBaseVCMsg::OnMsg(4797);
    return false;
  }
  if (IsTQNeedJYLogin(top.get())) {
    QZRUIBaseVCMsg::OnMsg(4798);
    return false;
  }
  // 10. Profile page IDs that stand for hub messages.
  if (auto profile = QZRTabBarProfile::existingShareInstance();
      profile && index < static_cast<int64_t>(profile->ayTabBarItem.size())) {
    // Profile items and stacks share one index: item 2 describes the tab at index 2. A null item
    // counts as page ID 0 and matches none of the cases below.
    const auto& entry = profile->ayTabBarItem[static_cast<std::size_t>(index)];
    const int64_t pageID = entry ? entry->nPageID : 0;
    int64_t message = 0;
    // These tabs act as buttons: 0x10013 sends message 3224 and the selection stays where it was.
    // The IDs 0x1005 to 0x1007 are message numbers themselves, so 0x1005 sends 4101.
    if (pageID == 0x10013) message = 3224;
    else if (pageID == 0x10008) message = 3209;
    else if (pageID == 0x1005 || pageID == 0x1006 || pageID == 0x1007) message = pageID;
    else if (pageID == 0x1002) message = 3223;
    if (message != 0) {
      QZRUIBaseVCMsg::OnMsg(message);
      return false;
    }
  }
  // 11. The stack becomes the current one.
  if (nav) qzrSetCurrentNavigationController(std::static_pointer_cast<ui::NavigationController>(stack));
  // 12. Options for the page of the new tab.
  applyOptions(top.get(), options);
  // 13. The tab-changed flag: the next push animates only when the tab was already selected.
  if (selectedIndex() != index) {
    // Must be read before the new index is set. Going from tab 0 to tab 2 stores 0, and tapping
    // tab 2 again leaves that 0 in place, so OnReturnPreSelect still leads back to tab 0.
    previousIndex_ = selectedIndex();
    setSelectedIndex(static_cast<long>(index));
    qzrUINavigationController::setNoAnimationOnce(true);
  } else {
    qzrUINavigationController::setNoAnimationOnce(false);
  }
  // 14. Every stack's page ID and pages, for the console.
  if (qzrLogMask() & kQzrLogDetails) {
    for (const auto& s : stacks) {
      auto* n = dynamic_cast<ui::NavigationController*>(s.get());
      std::string pages;
      if (n) {
        for (const auto& p : n->viewControllers()) pages += (pages.empty() ? "" : ", ") + p->className();
      }
      std::cout << "pNav  nPageID :" << qzrPageIDOf(n) << "\r\nviewControllers:(" << pages << ")" << std::endl;
    }
  }
  // 15. The top page of the stack, or of the more stack.
  auto current = rootTabTopOf(nav);
  // The top was read anew just above, because a real page may have been pushed over the
  // placeholder since the first reading. The more stack is the fallback when the tab's stack is
  // missing or empty.
  if (!current) current = rootTabTopOf(ui::TabBarController::moreNavigationController());
  // On a phone GetTopViewController answers with this page, and the side panel code falls back to
  // it when no current stack has a page.
  CurrentVC_ = current;
  if (qzrLogMask() & kQzrLogDetails) std::cout << "didSelectViewController" << std::endl;
  // 16. The per-build message object may stop the location service.
  if (auto other = qzrUIBaseVCOtherMsg::getShareInstance()) sys::perform(*other, "qzrNSLocationStop");
  return true;
}

void QZRUIBaseTabBarViewController::applyOptions(ui::ViewController* top, const sys::Param& options) {
  // Selections without options end here; the rest hands values only to a page of the report class.
  if (!options.asValue()) return;
  if (auto menuID = rootTabOption(options, "MenuID"); menuID && rootTabIsClass(top, "QZRUIReportViewController"))
    qzrmsg::set(*top, "setPStrMenID:", *menuID);
  // A "JYType" for a logged-in tablet trade page would ask it for SetJYType:, which that
  // page does not offer; the option is left to the trade page.
  auto search = rootTabOption(options, "SearchStock");
  if (!search || search->empty() || !rootTabIsClass(top, "QZRUIReportViewController")) return;
  auto fields = sys::split(*search, "|");
  // Exactly three fields are needed: "000001|Sample|2" gives code 000001, name Sample and type 2.
  // With any other count the text is ignored.
  if (fields.size() != 3) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(fields[0]);
  stock->setStockName(fields[1]);
  stock->setStockType(static_cast<int32_t>(sys::longLongValue(fields[2])));
  // The caller has already made the tapped tab's stack the current one, so this finds the page now
  // on top of it, which need not be the page passed in.
  auto nav = qzrCurrentNavigationController();
  auto* page = nav ? nav->topViewController() : nullptr;
  if (!page) return;
  // The quote page takes the stock; showing it in its list, detail panel and title view is
  // the page's part.
  qzrmsg::set(*page, "setPStockInfo:", stock);
}

// Finds the first profile item with the page ID and sends its index through the strip. Without a
// profile or without tabs nothing happens.
void QZRUIBaseTabBarViewController::didSelectItemByPageType(int32_t pageType, const sys::Param& options) {
  auto profile = QZRTabBarProfile::existingShareInstance();
  if (!profile || !profile->HaveTabBarItem()) return;
  int64_t index = -1;
  for (std::size_t i = 0; i < profile->ayTabBarItem.size(); ++i) {
    const auto& entry = profile->ayTabBarItem[i];
    if (!entry) continue;
    const auto id = static_cast<int32_t>(entry->nPageID);
    // The match works one way only: a request for 0x10006 takes the first tab with 0x10006 or
    // 0x10016, while a request for 0x10016 needs that very ID.
    if (id == pageType || (pageType == kRootTabService && id == kRootTabServiceAlt)) {
      index = static_cast<int64_t>(i);
      break;
    }
  }
  // A request can come before viewDidAppear has laid out the strip, so it is made here; the next
  // line uses it without a test.
  if (!m_pToolBarView_) LayoutTabBarItem();
  m_pToolBarView_->OnDealToolBarAtIndex(index, options);
  // Opening a side panel switches touches on the bar off, and a tab chosen by code must not leave
  // it that way.
  tabBar()->setUserInteractionEnabled(true);
}

// The index is not checked here; didSelectItemAtIndex refuses one outside the stacks.
void QZRUIBaseTabBarViewController::didSelectItemByIndex(int64_t index, const sys::Param& options) {
  auto profile = QZRTabBarProfile::existingShareInstance();
  if (!profile || !profile->HaveTabBarItem()) return;
  if (!m_pToolBarView_) LayoutTabBarItem();
  m_pToolBarView_->OnDealToolBarAtIndex(index, options);
  tabBar()->setUserInteractionEnabled(true);
}

// Goes to the first tab whatever nDefaultIndex_ holds, and unlike the two requests above does not
// ask for a loaded profile.
void QZRUIBaseTabBarViewController::OnSelectDefault() {
  if (!m_pToolBarView_) LayoutTabBarItem();
  m_pToolBarView_->OnDealToolBarAtIndex(0, sys::Param());
}

bool QZRUIBaseTabBarViewController::OnReturnPreSelect() {
  // The strip's own previous index is the current tab once a selection is done, so the
  // controller keeps the tab it left on its last switch.
  if (previousIndex_ < 0 || previousIndex_ >= static_cast<int64_t>(viewControllers().size())) return false;
  // The switch back stores the tab being left, so repeated calls alternate between two tabs. True
  // means the request was made: a login gate may still have refused it.
  didSelectItemByIndex(previousIndex_);
  return true;
}

// ---- what the page framework asks of the root tab bar

std::vector<std::shared_ptr<ui::NavigationController>> QZRUIBaseTabBarViewController::tabNavigationControllers() const {
  // Controllers that are not navigation stacks are skipped, so a position in this list equals the
  // tab index only when every tab is a stack.
  std::vector<std::shared_ptr<ui::NavigationController>> navs;
  for (const auto& c : viewControllers()) {
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(c)) navs.push_back(std::move(nav));
  }
  return navs;
}

std::shared_ptr<ui::ViewController> QZRUIBaseTabBarViewController::GetTopViewController() const {
  // A tablet reads the top page from the selected stack at each call. A phone, or a tablet with no
  // valid selection, uses the page remembered by the registered root tab bar, which is null while
  // none is registered.
  if (ui::isPad()) {
    const long selected = selectedIndex();
    const auto& stacks = viewControllers();
    if (selected >= 0 && selected < static_cast<long>(stacks.size())) {
      auto top = rootTabTopOf(dynamic_cast<ui::NavigationController*>(stacks[static_cast<std::size_t>(selected)].get()));
      if (!top) top = rootTabTopOf(ui::TabBarController::moreNavigationController());
      return top;
    }
  }
  auto root = std::dynamic_pointer_cast<QZRUIBaseTabBarViewController>(qzrRootTabBarController());
  return root ? root->CurrentVC() : nullptr;
}

ui::NavigationController* QZRUIBaseTabBarViewController::moreNavigationController() const {
  return ui::TabBarController::moreNavigationController();
}

// True for any page, not just the home page. The selection ignores the result and calls this for
// the "setInfoViewFrame" it sends to the page.
bool QZRUIBaseTabBarViewController::IsHomePage(ui::ViewController* page) {
  if (!page) return false;
  sys::perform(*page, "setInfoViewFrame");
  return true;
}

bool QZRUIBaseTabBarViewController::IsYuJingNeedSysLogin(ui::ViewController* page) {
  // The class test comes first so that selecting other pages never calls SystermLogin. A true
  // result refuses the tab.
  return rootTabIsClass(page, "qzrYuJingWebViewController") && QZRUIBaseVCMsg::SystermLogin(3701, {}, {});
}

bool QZRUIBaseTabBarViewController::IsJYNeedLogin(ui::ViewController* page) {
  if (!rootTabIsClass(page, "qzrUIFuctionListViewController")) return false;
  // The two results have opposite senses: true from the first or false from the second refuses the
  // tab. The trade login is asked for only when the first gives false.
  return QZRUIBaseVCMsg::SystermLogin(3818, {}, {}) || !QZRUIBaseVCMsg::qzrTradeLogin(3818, {}, {}, 0);
}

bool QZRUIBaseTabBarViewController::IsNeedJYLogin(ui::ViewController* page) {
  // The null test protects the last check below, which dereferences the page. A customer already
  // logged in for stock trading passes at once.
  if (!page || QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock)) return false;
  // The tablet margin page is left out because it depends on another login, tested by
  // IsRZRQNeedJYLogin with a message of its own.
  const bool tabletTrade = rootTabIsClass(page, "qzrUITradeViewController_iPad") &&
                           !rootTabIsClass(page, "qzrUIRZRQTradeViewController_iPad");
  return tabletTrade || rootTabIsClass(page, "qzrLCDTViewController") || getQzrTradeLoginSign(*page) == 1;
}

bool QZRUIBaseTabBarViewController::IsNeedSystermLogin(ui::ViewController* page) {
  if (!rootTabIsClass(page, "QZRZXKFViewController_iPad") && !rootTabIsClass(page, "qzrUIOnLineServiceCenterViewController"))
    return false;
  // Reached only for the two service pages, so other tabs do not trigger this login.
  return QZRUIBaseVCMsg::SystermLogin(0x80000, {}, {});
}

bool QZRUIBaseTabBarViewController::IsRZRQNeedJYLogin(ui::ViewController* page) {
  // Tests the margin login and not the stock login, so being logged in for stock trading alone
  // does not open this page.
  return !QZRUserInfoDeal::IsTradeLogin(kQzrLoginMargin) && rootTabIsClass(page, "qzrUIRZRQTradeViewController_iPad");
}

bool QZRUIBaseTabBarViewController::IsTQNeedJYLogin(ui::ViewController* page) {
  return !QZRUserInfoDeal::IsTradeLogin(kQzrLoginStock) && rootTabIsClass(page, "qzrUITQViewController");
}

// ---- layout and orientation

void QZRUIBaseTabBarViewController::LayoutTabBarItem() {
  // Safe to repeat: the first call makes the strip and later ones fit it to the bar. It relies on
  // shared_from_this, so it cannot run from the constructor, before a shared pointer owns the
  // controller.
  ui::TabBar* bar = tabBar();
  const gfx::Rect bounds = bar->bounds();
  if (m_pToolBarView_) {
    m_pToolBarView_->setFrame(bounds);
  } else {
    m_pToolBarView_ = QZRUIToolBarView::create();
    m_pToolBarView_->setFrame(bounds);
    m_pToolBarView_->setBackgroundColor(gfx::Color::clear());
    m_pToolBarView_->setPDelegate(std::dynamic_pointer_cast<sys::Object>(shared_from_this()));
    // Counts only when the strip is made; later layouts leave its selection alone.
    m_pToolBarView_->setNSelected(nDefaultIndex_);
    // The strip follows every change of the tab bar's size: a turn lays the strip out before
    // the tab bar takes the new screen's width, and a page shown sideways without the bar
    // (the landscape chart) leaves it hidden at the sideways width until the screen is
    // upright again.
    m_pToolBarView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    bar->addSubview(m_pToolBarView_);
  }
  QZRUIToolBarView::setSharedToolBarView(m_pToolBarView_);
  auto barRef = bar->sharedView();
  // Has to be read before the bar is removed from the list. Read afterwards it would be false each
  // time, and every layout would have the container set up its gesture views again.
  const bool wasCarried = std::find(ayViews_.begin(), ayViews_.end(), barRef) != ayViews_.end();
  ayViews_.erase(std::remove(ayViews_.begin(), ayViews_.end(), barRef), ayViews_.end());
  // Removing and then appending keeps the bar in the list exactly once, at its end, however often
  // the layout runs.
  ayViews_.push_back(barRef);
  // The container installs its pan on these views when it asks for them; the first layout
  // comes after the container's own, so it is asked again once the tab bar joins.
  if (!wasCarried) RefreshAddCustomsViews();
}

void QZRUIBaseTabBarViewController::loadView() {
  ui::TabBarController::loadView();
  // Set again after the base class has loaded its view, so the action is on whichever bar is in
  // place then.
  tabBar()->setSelectAction([this](std::size_t index) { tabBarDidSelectItem(index); });
}

void QZRUIBaseTabBarViewController::viewDidAppear(bool animated) {
  ui::TabBarController::viewDidAppear(animated);
  LayoutTabBarItem();
  if (auto* more = ui::TabBarController::moreNavigationController()) more->setNavigationBarHidden(true, false);
  // Until this has run, code that looks for the root tab bar does not find this controller; on a
  // phone GetTopViewController depends on it.
  qzrSetRootTabBarController(std::dynamic_pointer_cast<qzrRootTabBar>(shared_from_this()));
}

void QZRUIBaseTabBarViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o,
                                                                              double duration) {
  ui::TabBarController::willAnimateRotationToInterfaceOrientation(o, duration);
  LayoutTabBarItem();
}

unsigned QZRUIBaseTabBarViewController::supportedInterfaceOrientations() const {
  return ui::isPad() ? 24u : 30u;
}

bool QZRUIBaseTabBarViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  if (ui::isPad()) return o == ui::InterfaceOrientation::LandscapeRight || o == ui::InterfaceOrientation::LandscapeLeft;
  // On a phone the page on top of the current stack decides. With no page to ask, only the two
  // portrait orientations are allowed.
  auto nav = qzrCurrentNavigationController();
  auto top = nav ? nav->topViewController() : nullptr;
  if (!top) return o == ui::InterfaceOrientation::Portrait || o == ui::InterfaceOrientation::PortraitUpsideDown;
  return top->shouldAutorotateToInterfaceOrientation(o);
}

// ---- side panels (phone)

std::shared_ptr<ui::SidePanelController> QZRUIBaseTabBarViewController::makeSidePanelContainer() {
  // This controller becomes both the content and the delegate of the container, which is how the
  // sidePanel calls below reach it. The container goes to the caller; later uses look it up
  // through revealSideViewController.
  auto self = std::static_pointer_cast<QZRUIBaseTabBarViewController>(shared_from_this());
  auto container = ui::SidePanelController::create(self);
  container->setDelegate(std::static_pointer_cast<ui::SidePanelControllerDelegate>(self));
  container->setBouncesWhenOpening(false);
  container->setPanInteractionsWhenClosed(ui::SidePanelInteractionNavigationBar);
  return container;
}

// Null while no container holds this controller, so each user here tests the result.
ui::SidePanelController* QZRUIBaseTabBarViewController::revealSideViewController() const {
  return ui::sidePanelControllerOf(*this);
}

void QZRUIBaseTabBarViewController::initSideViewController() {
  auto sideStack = [](const std::shared_ptr<qzr_vb_km_LeftViewController>& page) {
    auto nav = qzrUINavigationController::create(page);
    nav->setNavigationBarHidden(true, false);
    return nav;
  };
  // Pages and stacks that exist are kept, so a repeated call does not lose what the panels show.
  if (!leftVC_) leftVC_ = qzr_vb_km_LeftViewController::create(true);
  if (!pLeftNav_) pLeftNav_ = sideStack(leftVC_);
  if (!rightVC_) rightVC_ = qzr_vb_km_LeftViewController::create(false);
  if (!pRightNav_) pRightNav_ = sideStack(rightVC_);
  if (auto* container = revealSideViewController()) {
    for (auto side : {ui::SidePanelRight, ui::SidePanelLeft, ui::SidePanelTop, ui::SidePanelBottom})
      container->changeOffset(kSideOffset, side, false);
  }
  std::weak_ptr<QZRUIBaseTabBarViewController> weak =
      std::static_pointer_cast<QZRUIBaseTabBarViewController>(shared_from_this());
  // The hub closes the open panel through the container.
  qzrmsg::setSidePanelPop([weak](bool animated) {
    // The handler stays with the hub and may outlive this controller, so it holds it weakly and
    // does nothing once the controller or its container is gone.
    auto self = weak.lock();
    if (auto* container = self ? self->revealSideViewController() : nullptr) container->popViewControllerAnimated(animated);
  });
  auto& loop = sys::MainLoop::shared();
  // Drops loads still waiting from an earlier call, so that each side is queued once. The address
  // of preloadOwner_ serves as the key shared by both loads and this cancel.
  loop.cancelDelayed(&preloadOwner_);
  loop.postAfter(kPreloadSeconds, [weak] {
    if (auto self = weak.lock()) self->preloadLeft();
  }, &preloadOwner_);
  loop.postAfter(kPreloadSeconds, [weak] {
    if (auto self = weak.lock()) self->preloadRight();
  }, &preloadOwner_);
}

void QZRUIBaseTabBarViewController::preloadLeft() {
  auto* container = revealSideViewController();
  // Hands the stack to the container ahead of the first opening. Without a stack or container it
  // does nothing, and ShowLeftVC tries again when the panel is wanted.
  if (pLeftNav_ && container) container->preloadViewController(pLeftNav_, ui::SidePanelLeft, kSideOffset);
}

void QZRUIBaseTabBarViewController::preloadRight() {
  auto* container = revealSideViewController();
  if (pRightNav_ && container) container->preloadViewController(pRightNav_, ui::SidePanelRight, kSideOffset);
}

void QZRUIBaseTabBarViewController::ShowLeftVC() {
  auto* container = revealSideViewController();
  if (!pLeftNav_ || !container) return;
  // Asked before the delayed preload ran: the page is handed over now.
  if (!container->viewControllerForSide(ui::SidePanelLeft)) preloadLeft();
  // Touches are blocked before the panel moves, so that no tab can be tapped during the slide.
  tabBar()->setUserInteractionEnabled(false);
  if (m_pToolBarView_) m_pToolBarView_->setUserInteractionEnabled(false);
  // When the container declines and is still closed, no closing call will follow to restore the
  // touches, so they are restored here. If a panel is already open, they stay blocked.
  if (!container->openSide(ui::SidePanelLeft, true) && container->wasClosed()) {
    tabBar()->setUserInteractionEnabled(true);
    if (m_pToolBarView_) m_pToolBarView_->setUserInteractionEnabled(true);
  }
}

void QZRUIBaseTabBarViewController::ShowRightVC() {
  auto* container = revealSideViewController();
  if (!pRightNav_ || !container) return;
  if (!container->viewControllerForSide(ui::SidePanelRight)) preloadRight();
  // Nothing is blocked beforehand on this side; sidePanelWillOpen does that for either panel.
  container->openSide(ui::SidePanelRight, true);
}

void QZRUIBaseTabBarViewController::LoadWebURL(std::string_view url, bool bLeft) {
  // The address is dropped without notice when initSideViewController has not yet made the page.
  if (const auto& page = bLeft ? leftVC_ : rightVC_) page->LoadWebURL(url);
}

void QZRUIBaseTabBarViewController::RefreshAddCustomsViews() {
  // Makes the container ask again for its pan views, which it gets from sidePanelPanGestureViews
  // as the current ayViews_.
  if (auto* container = revealSideViewController()) container->refreshGestureViews();
}

int32_t QZRUIBaseTabBarViewController::getSideToClose() const {
  auto* container = revealSideViewController();
  return container ? static_cast<int32_t>(container->sideToClose()) : 0;
}

bool QZRUIBaseTabBarViewController::wasClosed() const {
  auto* container = revealSideViewController();
  // No container counts as closed, so callers see the same answer as with a container at rest.
  return !container || container->wasClosed();
}

bool QZRUIBaseTabBarViewController::IgnoredTouch() const {
  auto* container = revealSideViewController();
  return container && container->ignoredTouch();
}

std::shared_ptr<ui::ViewController> QZRUIBaseTabBarViewController::leftVC() const { return leftVC_; }
std::shared_ptr<ui::ViewController> QZRUIBaseTabBarViewController::rightVC() const { return rightVC_; }

std::vector<std::shared_ptr<ui::View>> QZRUIBaseTabBarViewController::sidePanelPanGestureViews(ui::SidePanelController&) {
  return ayViews_;
}

std::optional<unsigned> QZRUIBaseTabBarViewController::sidePanelDirectionsAllowedForPanning(ui::SidePanelController&,
                                                                                          ui::View&) {
  // Any value other than right, including the 0 given without a container, allows the left side.
  return getSideToClose() == ui::SidePanelRight ? ui::SidePanelRight : ui::SidePanelLeft;
}

namespace {

// The page on screen: the top page of the current stack, or the controller's current page.
std::shared_ptr<ui::ViewController> rootTabPageOnScreen(const QZRUIBaseTabBarViewController& bar) {
  // The page is returned as a shared pointer so that it survives the calls made on it while a
  // panel opens or closes.
  if (auto nav = qzrCurrentNavigationController()) {
    if (auto* top = nav->topViewController())
      return std::dynamic_pointer_cast<ui::ViewController>(top->shared_from_this());
  }
  return bar.CurrentVC();
}

}  // namespace

void QZRUIBaseTabBarViewController::sidePanelWillOpen(ui::SidePanelController&, ui::ViewController&, ui::SidePanelSide) {
  tabBar()->setUserInteractionEnabled(false);
  if (m_pToolBarView_) m_pToolBarView_->setUserInteractionEnabled(false);
  if (auto top = rootTabPageOnScreen(*this)) {
    auto v = top->view();
    v->setUserInteractionEnabled(false);
    // Remembered because another page may be on top by the time the panel closes, and this view
    // would then stay frozen. The weak reference lets the page go meanwhile.
    frozenPage_ = v;
    // The page stays on its stack, so it is told by hand that it is covered; sidePanelWillClose
    // sends the matching viewWillAppear.
    top->viewDidDisappear(false);
  }
  if (leftVC_) leftVC_->qzrScrollToTop();
}

void QZRUIBaseTabBarViewController::sidePanelWillClose(ui::SidePanelController&, ui::ViewController&, ui::SidePanelSide) {
  tabBar()->setUserInteractionEnabled(true);
  if (m_pToolBarView_) m_pToolBarView_->setUserInteractionEnabled(true);
  // The view frozen at opening is released first, then the page now on screen, which may be a
  // different one. A frozen view that no longer exists is skipped.
  if (auto frozen = frozenPage_.lock()) frozen->setUserInteractionEnabled(true);
  frozenPage_.reset();
  if (auto top = rootTabPageOnScreen(*this)) {
    top->view()->setUserInteractionEnabled(true);
    top->viewWillAppear(false);
  }
}
