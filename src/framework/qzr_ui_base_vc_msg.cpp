/*
 * Sends a numbered message through a chain of handlers until one deals with it. When a login is
 * missing, a gate hands the message ID and both words to a login page and tells the caller to
 * stop. The system gate asks the per-build object first, and that object calls back into the trade
 * gate here, so one message can meet either login page. The page operations choose between modal
 * sheet, push and side panel, and rearrange the navigation stack. The qzrmsg helpers at the end
 * open pages from table rows and classify stock types.
 */
#include "framework/qzr_ui_base_vc_msg.h"

#include "core/qzr_keychain.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_ui_message.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_other_msg.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view.h"

using qzrmsg::IdRange;
using qzrmsg::inRanges;
using Param = sys::Param;

namespace {

// Pages are made from class names and filled through setter names, both plain text, so a misspelt
// one is not caught when compiling.
constexpr const char* kSysLoginPage = "qzrUISysLoginViewController";
constexpr const char* kTradeLoginPage = "qzrUITradeLogindViewController";

// The last page of a page's presented chain, or the page itself when it presents nothing.
ui::ViewController* lastPresented(ui::ViewController* page) {
  // A null page gives null. The test against the page itself stops the loop from running forever
  // on a page that reports itself as presented.
  ui::ViewController* last = page;
  while (last && last->presentedViewController() && last->presentedViewController() != last)
    last = last->presentedViewController();
  return last;
}

// An open side panel has a stack of its own, which is searched in place of the current tab's.
qzrmsg::NavPtr panelOrCurrentNav() {
  if (auto panel = qzrmsg::openPanelNav()) return panel;
  return qzrmsg::currentNav();
}

// Turns a borrowed pointer into an owning one. The page must already be held by a shared_ptr, or
// shared_from_this throws.
std::shared_ptr<ui::ViewController> sharedOf(ui::ViewController* page) {
  if (!page) return nullptr;
  return std::dynamic_pointer_cast<ui::ViewController>(page->shared_from_this());
}

}  // namespace

// ---- dispatch ------------------------------------------------------------------------------

bool QZRUIBaseVCMsg::IsSystermLoginMsg(int64_t id) {
  // The log-outs need no login: the credit log-out without a credit login says there was none
  // (as the trading log-out does), rather than ask for the phone verification first.
  if (id == 3802 || id == 3999 || id == 15499) return false;
  // The three log-out IDs must be ruled out before this point: 3802 and 3999 lie inside this
  // range, and 15499 lies inside 12301 to 20099 below.
  if (id >= 3800 && id <= 4800) return true;
  return inRanges({{12301, 20099}, 10103, 10104, 10105, 3304, 3305, 3306, 3308, 5807, 5808, 5817, 3701, 3606, 3209,
                   3210, 3211, 3224, 3225, 3228},
                  id);
}

void QZRUIBaseVCMsg::OnMsg(int64_t id, const Param& w, const Param& l) {
  // Runs before any step can return, so messages that are dealt with early are seen too. A web
  // action that is unwrapped below passes here twice, as 3100 and again under its own ID.
  qzrmsg::watchMessage(id, w, l);
  if (id == 3100) {
    if (OnAjaxAction(id, w, l)) return;
    // The action text names the real message. Sending that through OnMsg again, rather than
    // straight to a branch, makes it pass the login gate like any other. The parsed parameters
    // replace wParam, or an empty Param when there are none; lParam goes on unchanged.
    auto action = qzrParseActionText(w.asText());
    Param next = action.params.empty() ? Param() : Param(action.params);
    OnMsg(action.nId, next, l);
    return;
  }
  // This comes ahead of the login gate, so an ID dealt with here does not meet the gate below. A
  // handler there that needs a login has to check it itself, as the agreement page (12396) does.
  if (qzrUIBaseVCOtherMsg::OnMsg(id, w, l) != 0) return;
  if (IsSystermLoginMsg(id) && SystermLogin(id, w, l)) return;
  // The whole range ends here whatever the branch answers: 3101 opens a page, while 3102 to 3199
  // do nothing and do not reach the later branches.
  if (id >= 3101 && id <= 3199) {
    OnMenuActionMsg(id, w, l);
    return;
  }
  // Must precede the quote branch, whose range 3200 to 3600 also contains the home and back IDs
  // 3200, 3215 and 3599.
  if (OnMenuMsg(id, w, l)) return;
  if (id >= 10300 && id <= 10500 && OnSysMsg(id, w, l)) return;
  if (inRanges({{3200, 3600}, {12000, 12200}, {10414, 10416}}, id) && OnHQMsg(id, w, l)) return;
  if (OnTradeMsg(id, w, l)) return;
  OnOwnMsg(id, w, l);
}

// ---- login gates ---------------------------------------------------------------------------

bool QZRUIBaseVCMsg::SystermLogin(int64_t id, const Param& w, const Param& l,
                                  const std::shared_ptr<sys::Object>& delegate, bool isServer) {
  // The message is packed into one object because the per-build gate takes it that way; the login
  // page below gets the ID and the two words separately.
  auto held = std::make_shared<QZRUIMessage>();
  held->setM_nMsgType(static_cast<uint64_t>(id));
  held->setM_wParam(w);
  held->setM_lParam(l);
  // An answer of -1 means a login page has been asked for and the message must stop. Any other
  // answer goes on to the second check, on the stored mobile number.
  if (qzrUIBaseVCOtherMsg::getShareInstance()->qzrSystermLogin(held.get(), delegate, isServer) == -1) return true;

  qzrUserData::getShareClass();
  // Without a configuration, or when it asks for no registration, the second check is skipped and
  // the message goes on.
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config || !config->bNeedRegist()) return false;
  std::string mobile;
  if (auto stored = qzrKeyChain::load(qzrKeyChainMobileCodeName()); stored && stored->is_string())
    mobile = stored->get<std::string>();
  // Both conditions are needed: a stored number of at least 11 UTF-16 units and the system login.
  // A missing or non-text keychain entry leaves the number empty, which fails the length test.
  if (sys::utf16Length(mobile) >= 11 && QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem)) return false;

  auto page = qzrmsg::createPage(kSysLoginPage);
  if (!page) return false;
  setVcShowKind(*page, kQzrTabPresented);
  // 10301 is the login page's own message type. The message that waits for the login is handed
  // over separately on the next line.
  qzrmsg::set(*page, "setNMsgType:", 10301);
  qzrmsg::set(*page, "setMsgID:MsgInfo:LPARAM:", id, w, l);
  qzrmsg::set(*page, "setDelegate:", delegate ? Param(delegate) : Param());
  qzrmsg::set(*page, "setBIsServer:", isServer);
  if (qzrmsg::isPad()) {
    if (auto top = qzrmsg::topPage()) qzrmsg::popoverWithoutArrow(*top, page, qzrmsg::centreRect(*top, {500, 500}));
  } else {
    IPadPushViewController(qzrmsg::currentNav(), page);
  }
  qzrmsg::applyMarketLoginTitle(*page);
  return true;
}

bool QZRUIBaseVCMsg::SystermLogin(int64_t id, const Param& w, const Param& l) {
  return SystermLogin(id, w, l, nullptr, false);
}

bool QZRUIBaseVCMsg::qzrTradeLogin(int64_t id, const Param& w, const Param& l, uint64_t type,
                                   const std::shared_ptr<sys::Object>& delegate) {
  // The login type travels in lRev1, so a hook that receives just this object still knows which
  // login is wanted.
  auto held = std::make_shared<QZRUIMessage>();
  held->setM_nMsgType(static_cast<uint64_t>(id));
  held->setM_wParam(w);
  held->setM_lParam(l);
  held->setM_lRev1(type);
  // The per-build object has no trade-login hook in this build; one added later is asked here.
  if (auto answer = sys::perform(*qzrUIBaseVCOtherMsg::getShareInstance(), "qzrTradeLogin:", {Param(held)});
      answer && static_cast<int32_t>(answer->asInt()) == -1)
    return false;

  // Each login type has its own bit in the login state. Type 1, for example, tests
  // kQzrLoginMargin. A type not listed leaves the bit at 0, which no login can satisfy, so the
  // login page is asked for.
  uint64_t bit = 0;
  switch (type) {
    case 0: bit = kQzrLoginStock; break;
    case 1: bit = kQzrLoginMargin; break;
    case 2: bit = 0x4; break;
    case 3: bit = 0x10; break;
    case 10: bit = 0x80000; break;
    default: break;
  }
  if (bit && QZRUserInfoDeal::IsHaveTradeLogin(bit)) return true;

  bool isNew = true;
  auto page = qzrmsg::findOrCreate(kTradeLoginPage, kQzrTabPresented, "10401", isNew, true);
  if (!page) return false;
  qzrmsg::set(*page, "setNMsgType:", 10401);
  qzrmsg::set(*page, "setNLoginType:", static_cast<int64_t>(type));
  qzrmsg::set(*page, "setQzrDelegate:", delegate ? Param(delegate) : Param());
  qzrmsg::set(*page, "setMsgID:MsgInfo:LPARAM:", id, w, l);
  // On the tablet the pop-over is shown for a found page as well as a new one; on the phone a
  // found page is not presented a second time.
  if (qzrmsg::isPad()) {
    if (auto top = qzrmsg::topPage()) qzrmsg::popoverWithoutArrow(*top, page, qzrmsg::centreRect(*top, {500, 500}));
  } else if (isNew) {
    IPadPushViewController(qzrmsg::currentNav(), page);
  }
  // The answer stays false even though the page is up: the login is not there yet, and the caller
  // must stop. The page holds the ID and both words of the interrupted message.
  return false;
}

bool QZRUIBaseVCMsg::qzrTradeLogin(int64_t id, const Param& w, const Param& l, uint64_t type) {
  return qzrTradeLogin(id, w, l, type, nullptr);
}

// Without a type the ordinary stock login, type 0, is asked for.
bool QZRUIBaseVCMsg::qzrTradeLogin(int64_t id, const Param& w, const Param& l) { return qzrTradeLogin(id, w, l, 0); }

// ---- menu and system messages --------------------------------------------------------------

bool QZRUIBaseVCMsg::OnMenuActionMsg(int64_t id, const Param&, const Param&) {
  // OnMsg ignores this answer and stops for the whole range, so another ID added to the range has
  // to be handled here.
  if (id != 3101) return false;
  auto page = qzrmsg::createPage("QzrViewController");
  if (page) qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
  return true;
}

bool QZRUIBaseVCMsg::OnMenuMsg(int64_t id, const Param&, const Param&) {
  if (id == 3200 || id == 3215 || id == 10001) {
    if (qzrmsg::currentNav()) {
      // The history is rebuilt to match the home tab. The current navigation controller is asked
      // for again after the tab is chosen, because the one tested above may belong to the tab
      // being left.
      qzrmsg::historyClear();
      qzrmsg::didSelectNavController(kQzrTabHome);
      if (auto nav = qzrmsg::currentNav())
        for (auto& page : nav->viewControllers()) qzrmsg::historyAppend(page);
    }
    return true;
  }
  if (id == 3599 || id == 10002) {
    if (auto nav = qzrmsg::currentNav()) {
      // The top page's pop-over is closed while that page is still on the stack. The history loses
      // a page only when the pop really returned one.
      if (auto* top = nav->topViewController()) qzrmsg::popoverDismiss(*top);
      if (auto popped = nav->popViewControllerAnimated(true)) qzrmsg::historyRemove(popped.get());
    }
    return true;
  }
  return false;
}

bool QZRUIBaseVCMsg::OnSysMsg(int64_t id, const Param&, const Param&) {
  // The ID picks the configuration key that holds the service page's path. 10320 and 10327 share
  // one key; an empty setting falls back to the default path below.
  const char* key = nullptr;
  switch (id) {
    case 10316: key = "qzrOnlineHot"; break;
    case 10320:
    case 10327: key = "qzrOnlineCJWT"; break;
    case 10321: key = "qzrOnline"; break;
    case 10420: key = "qzrOnlineMy"; break;
    default: return false;
  }
  std::string path = qzrmsg::configText(key);
  if (path.empty()) path = "/serviceajax/index.htm";
  std::string url = qzrmsg::localHttpUrl(path);
  bool isNew = true;
  auto page = qzrmsg::findOrCreate("qzrWebViewController", kQzrTabService, "1", isNew, true);
  if (!page) return false;
  qzrmsg::set(*page, "setNMsgType:", id);
  qzrmsg::set(*page, "setNWebType:", 1);
  qzrmsg::set(*page, "setTitle:", "在线客服");
  qzrmsg::set(*page, "setWebURL:", url);
  // A size of zero or less is taken relative to the top page's frame: on a frame of 1024 by 768,
  // {-200, 0} gives 824 by 768. The phone ignores the size and pushes the page if it is new.
  qzrmsg::showPage(page, qzrmsg::Show::Popover, {-200, 0}, isNew);
  return true;
}

// ---- showing and closing pages -------------------------------------------------------------

int32_t QZRUIBaseVCMsg::qzrPushViewContrller(const PagePtr& page, bool animated, int32_t fullScreen) {
  // The answer is 1 even for a null page, so it does not tell whether anything was shown.
  if (!page) return 1;
  bool panelOpen = qzrmsg::sideToClose() != 0;
  // The left panel's page pushes it (widening the panel to the whole screen); a panel
  // without such a page takes it on its stack.
  auto pushOnPanel = [&] {
    qzrmsg::setHidesBottomBar(*page, true);
    auto root = qzrRootTabBarController();
    if (auto leftPage = root ? root->leftVC() : nullptr;
        leftPage && qzrmsg::isPageOfClass(*leftPage, "qzr_vb_km_LeftViewController") &&
        qzrmsg::call(*leftPage, "qzrPushViewController:animated:", page, static_cast<int64_t>(animated))) {
      return;
    }
    if (auto left = qzrmsg::leftPanelNav()) qzrmsg::pushPage(left, page, animated);
  };
  // With the panel open, both branches do the same. The full-screen flag matters when it is
  // closed: the bottom bar is then hidden for the page. The animation flag reaches pages pushed on
  // the panel; the tab's own stack is pushed without animation.
  if (fullScreen >= 1) {
    if (panelOpen) {
      pushOnPanel();
    } else {
      qzrmsg::setHidesBottomBar(*page, true);
      qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
    }
  } else if (panelOpen) {
    pushOnPanel();
  } else {
    qzrmsg::sidePanelPop(!animated);
    qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
  }
  return 1;
}

void QZRUIBaseVCMsg::IPadPushViewController(const PagePtr& presenter, const PagePtr& page) {
  // Nothing is shown while the side panel is open and still takes touches.
  if (!qzrmsg::sidePanelClosed() && !qzrmsg::sidePanelIgnoresTouch()) return;
  if (!page) return;
  page->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
  page->setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
  if (!presenter) return;
  if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(presenter)) {
    ui::ViewController* top = nav->topViewController();
    ui::ViewController* last = top ? lastPresented(top) : nullptr;
    // The parent is the last page of the chain already presented, or null when the controller has
    // no top page.
    if (qzrmsg::isBasePage(*page)) qzrmsg::setParentVC(*page, last);
    // A top page that already presents something does not get a second sheet, although the new
    // page's parent has been set by now.
    if (top && top->presentedViewController()) return;
    nav->presentViewController(page, false);
    return;
  }
  presenter->presentViewController(page, false);
}

// The short forms fill in what they leave out: no animation and an empty completion.
void QZRUIBaseVCMsg::IPadPopViewController(const PagePtr& target) { IPadPopViewControllerEx(target, false, {}); }
void QZRUIBaseVCMsg::IPadPopViewController(const PagePtr& target, std::function<void()> completion) {
  IPadPopViewControllerEx(target, false, std::move(completion));
}
void QZRUIBaseVCMsg::IPadPopViewController(const PagePtr& target, bool animated) {
  IPadPopViewControllerEx(target, animated, {});
}

void QZRUIBaseVCMsg::IPadPopViewControllerEx(const PagePtr& given, bool animated, std::function<void()> completion) {
  // No target means the current navigation controller. If there is none either, the call ends here
  // and the completion is not run.
  PagePtr n = given ? given : PagePtr(qzrmsg::currentNav());
  if (!n) return;
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(n);
  // The target: the end of the presented chain of a navigation controller's top page, or the
  // given object itself.
  PagePtr target = n;
  if (nav) {
    auto* top = nav->topViewController();
    // Taking the end of the chain closes just the uppermost sheet. With top page A presenting B,
    // and B presenting C, the target is C, and B stays.
    if (top && top->presentedViewController()) target = sharedOf(lastPresented(top));
    PagePtr owner = top ? sharedOf(top) : qzrmsg::appTopViewController();
    // A base page closes its own pop-over; the hub closes one it showed over another page.
    if (owner) qzrmsg::popoverDismiss(*owner);
  } else if (n->className() == "QZRUIBaseViewController") {
    // Given directly, only a page of exactly the base class closes its pop-over.
    qzrmsg::popoverDismiss(*n);
  }
  // A top page that is not a base page, or no top page at all, gets the navigation bar and the
  // menu bar shown again.
  if (auto current = qzrmsg::currentNav()) {
    auto* top = current->topViewController();
    if (!top || !qzrmsg::isBasePage(*top)) {
      current->setNavigationBarHidden(false);
      qzrmsg::setMenuBarHidden(false, true);
    }
  }
  // A presenter dismisses what it presents; a presented page that presents nothing is
  // dismissed by its presenter; with neither nothing closes.
  if (target) target->dismissViewControllerAnimated(animated, std::move(completion));
}

QZRUIBaseVCMsg::PagePtr QZRUIBaseVCMsg::CheckCurrentViewContrllers(std::string_view className) {
  auto nav = panelOrCurrentNav();
  if (!nav) return nullptr;
  // This is a copy; the controller's stack changes only through setStack.
  auto stack = nav->viewControllers();
  if (stack.size() <= 1) {
    if (!stack.empty() && qzrmsg::isPageOfClass(*stack.back(), className)) return stack.back();
    return nullptr;
  }
  for (std::size_t i = stack.size(); i-- > 0;) {
    if (!qzrmsg::isPageOfClass(*stack[i], className)) continue;
    // The root page stays where it is when other pages lie above it, and the caller gets null. For
    // a stack A, B, C: asking for C returns C, asking for B leaves A, C and returns null, and
    // asking for A changes nothing.
    if (i == 0) return nullptr;
    PagePtr page = stack[i];
    qzrmsg::historyRemove(page.get());
    qzrmsg::historyAppend(page);
    if (i == stack.size() - 1) return page;
    stack.erase(stack.begin() + static_cast<long>(i));
    qzrmsg::setStack(nav, std::move(stack));
    return nullptr;
  }
  return nullptr;
}

void QZRUIBaseVCMsg::CheckWebViewControllers(int64_t webType) {
  auto nav = panelOrCurrentNav();
  if (!nav) return;
  auto stack = nav->viewControllers();
  // A lone page is left alone, so the removal below cannot empty the stack.
  if (stack.size() < 2) return;
  for (std::size_t i = stack.size(); i-- > 0;) {
    auto& page = *stack[i];
    if (!qzrmsg::isPageOfClass(page, "qzrWebViewController")) continue;
    auto type = qzrmsg::call(page, "nWebType");
    if (!type || type->asInt() != webType) continue;
    // Only the uppermost web page of this type is taken out. The loop has to end here, since the
    // local stack has been moved away.
    stack.erase(stack.begin() + static_cast<long>(i));
    qzrmsg::setStack(nav, std::move(stack));
    return;
  }
}

// Looks without changing anything: the uppermost match comes back, the root included, but a stack
// of fewer than two pages gives null. An open side panel is not searched.
QZRUIBaseVCMsg::PagePtr QZRUIBaseVCMsg::GetSameClassViewController(std::string_view className) {
  auto nav = qzrmsg::currentNav();
  if (!nav || nav->viewControllers().size() < 2) return nullptr;
  auto& stack = nav->viewControllers();
  for (std::size_t i = stack.size(); i-- > 0;)
    if (qzrmsg::isPageOfClass(*stack[i], className)) return stack[i];
  return nullptr;
}

// ---- rows ----------------------------------------------------------------------------------

namespace qzrmsg {

bool inRanges(std::initializer_list<IdRange> ranges, int64_t id) {
  for (auto& r : ranges)
    if (r.contains(id)) return true;
  return false;
}

bool inRanges(const std::vector<IdRange>& ranges, int64_t id) {
  for (auto& r : ranges)
    if (r.contains(id)) return true;
  return false;
}

// The first matching row wins, so the order of rows decides where ranges overlap. The pointer
// refers into the given vector and is valid only as long as that vector is unchanged.
const PageRow* findRow(const std::vector<PageRow>& rows, int64_t id) {
  for (auto& row : rows)
    if (inRanges(row.ids, id)) return &row;
  return nullptr;
}

gfx::Rect centreRect(ui::ViewController& top, gfx::Size size) {
  auto view = top.view();
  gfx::Rect frame = view->frame();
  // Zero or a negative number means the frame's size less that amount; a positive number is used
  // as it is.
  if (size.width <= 0) size.width += frame.size.width;
  if (size.height <= 0) size.height += frame.size.height;
  gfx::Rect b = view->bounds();
  return gfx::Rect{{b.midX(), b.midY()}, size};
}

void showPage(const std::shared_ptr<ui::ViewController>& page, Show show, gfx::Size popover, bool isNew) {
  if (!page) return;
  switch (show) {
    case Show::Popover:
      if (isPad()) {
        if (auto top = topPage()) popoverWithoutArrow(*top, page, centreRect(*top, popover));
        return;
      }
      [[fallthrough]];
    case Show::Push:
      // A page that was found rather than made is not pushed again.
      if (isNew) pushPage(currentNav(), page, false);
      return;
    case Show::PopoverAlways:
      if (auto top = topPage()) popoverWithoutArrow(*top, page, centreRect(*top, popover));
      return;
    case Show::Modal:
      QZRUIBaseVCMsg::IPadPushViewController(currentNav(), page);
      return;
  }
}

bool openRow(const PageRow& row, int64_t id, const sys::Param& w, const sys::Param& l) {
  // The row's own type text is the key under which a page is found again; without one the message
  // ID serves, which keeps apart the pages of different IDs in the same row.
  std::string type = row.showType.empty() ? std::to_string(id) : row.showType;
  bool isNew = true;
  auto page = findOrCreate(row.className, row.showKind, type, isNew, row.keep);
  if (!page) return false;
  RowCall call{id, w, l, *page, isNew};
  // Setup runs after the message type is set, so a row can replace it, and before the page is
  // shown.
  if (row.setMsgType) set(*page, "setNMsgType:", id);
  if (row.setup) row.setup(call);
  // On the phone a row may say what happens to a page found again, in place of showing it. Rows
  // shown as PopoverAlways skip this and are shown as usual.
  if (!isNew && !isPad() && row.foundOnPhone && row.show != Show::PopoverAlways) {
    row.foundOnPhone(call);
  } else {
    showPage(page, row.show, row.popover, isNew);
  }
  if (row.afterShow) row.afterShow(call);
  return true;
}

std::shared_ptr<qzrStockInfo> stockOf(const sys::Param& p) { return p.asObject<qzrStockInfo>(); }

// Empty text stands for a parameter that is no stock as well as for a stock without a code.
std::string stockCodeOf(const sys::Param& p) {
  auto stock = stockOf(p);
  if (!stock || !stock->stockCode()) return {};
  return *stock->stockCode();
}

bool isInfoStockType(int32_t t) {
  if (t == 0x10 || t == 0x20 || t == 0x5A) return false;
  // Within the 0x1000 family, a non-zero third digit together with a last digit of 0 or E is
  // refused: 0x1100 fails, while 0x1101 and 0x1000 pass. This must come before the next line,
  // which accepts the whole family.
  if ((t & 0xF000) == 0x1000 && (t & 0x0F00) != 0 && ((t & 0xF) == 0 || (t & 0xF) == 0xE)) return false;
  // Clearing the lowest bit lets one comparison match both 0xD2 and 0xD3, the 210 and 211 of
  // isTradeStockType.
  return t < 0x46 || (t & ~1) == 0xD2 || (t & 0xF000) == 0x1000;
}

bool isTradeStockType(int32_t t) {
  // Type 0 has to be accepted first, because the last line refuses a final hex digit of 0.
  if (t == 0) return true;
  if (!(t <= 69 || t == 210 || t == 211 || (t & 0xF000) == 0x1000)) return false;
  if (t == 16 || t == 32 || t == 51 || t == 52) return false;
  // Stricter than the information check: 0x1000 passes there but ends in 0 and is refused here,
  // while 0x1101 passes both.
  return (t & 0xF) != 0 && (t & 0xF) != 14;
}

std::string configText(std::string_view key) {
  auto config = QZRCSystermConfig::existingShareClass();
  if (!config) return {};
  return sys::dictText(config->pDict(), key);
}

}  // namespace qzrmsg
