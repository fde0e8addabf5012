/*
 * Finds or makes the page for a class, show kind and show type, and runs the navigation stacks
 * those pages live on. Each page's kind and type sit in a side table, and a request is matched
 * against them to decide whether an open page can serve it. Pushes and single pops are first
 * offered to the web-data object, which can take them over by answering with a navigation
 * controller. A process-wide history lists the pushed pages across controllers and has to be kept
 * in step when pages leave a stack. The shell registers its tab bar, controllers and handlers here
 * before the lookups can reach them.
 */
#include "framework/qzr_navigation.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/qzr_web_data_target.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/format.h"
#include "platform/sys/hooks.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"

namespace {

// ---- page identity, kept beside the page (the platform's controllers carry no extra
// values); entries of pages that have gone are dropped as new ones come in.
struct Identity {
  // An unset field differs from a stored one: the number getters read it as 0, and the type getter
  // returns nothing.
  std::optional<std::string> showKind;
  std::optional<std::string> showType;
  std::optional<std::string> tradeLoginSign;
};

struct IdentityTable {
  std::mutex mutex;
  // Ordering by owner keeps a key's place valid after its page has gone, and a new page at the
  // same address does not pick up the old entry.
  std::map<std::weak_ptr<const sys::Object>, Identity, std::owner_less<>> entries;

  void purge() {
    for (auto it = entries.begin(); it != entries.end();) it = it->first.expired() ? entries.erase(it) : std::next(it);
  }
};

IdentityTable& identities() {
  // The function given here empties the entries under the lock and leaves the mutex itself alone.
  static sys::SharedState<IdentityTable> table("qzr_navigation.identities", [](IdentityTable& t) {
    std::lock_guard lock(t.mutex);
    t.entries.clear();
  });
  return table.get();
}

template <class Fn>
void editIdentity(ui::ViewController& page, Fn&& fn) {
  // In a page's constructor no shared_ptr holds it yet, so an identity set there would be lost.
  std::weak_ptr<const sys::Object> key = page.weak_from_this();
  if (key.expired()) return;  // a page not held by a shared_ptr carries no identity
  auto& table = identities();
  std::lock_guard lock(table.mutex);
  table.purge();
  // fn runs with the lock held and must not call another identity function, because the mutex is
  // not recursive. A page without an entry gets an empty one here.
  fn(table.entries[key]);
}

std::optional<Identity> readIdentity(const ui::ViewController& page) {
  std::weak_ptr<const sys::Object> key = page.weak_from_this();
  if (key.expired()) return std::nullopt;
  auto& table = identities();
  std::lock_guard lock(table.mutex);
  auto it = table.entries.find(key);
  if (it == table.entries.end()) return std::nullopt;
  // A copy goes out, so the caller can read it after the lock is released.
  return it->second;
}

// ---- process-wide navigation state
struct NavigationState {
  // These are owning pointers: a page stays alive while it is listed, even after it has left its
  // stack.
  std::vector<std::shared_ptr<ui::ViewController>> history;
  bool noAnimationOnce = false;
  // The weak pointers leave ownership with the shell; the getters below return null once the
  // object has gone.
  std::weak_ptr<qzrRootTabBar> rootTabBar;
  std::weak_ptr<ui::NavigationController> current;
  std::weak_ptr<ui::NavigationController> host;
  std::weak_ptr<ui::NavigationControllerDelegate> delegate;
  int32_t startPageType = kQzrShowKindHome;
  std::function<void(bool, bool)> menuBarHandler;
};

NavigationState& navigationState() {
  static sys::SharedState<NavigationState> s("qzr_navigation.state");
  return s.get();
}

// Offers a hook to the web-data object; the answer when it is a navigation controller.
std::shared_ptr<ui::NavigationController> offerForController(std::string_view hook, std::vector<sys::Param> args) {
  auto target = qzrWebDataHookTarget();
  auto answer = sys::perform(*target, hook, std::move(args));
  // An unanswered hook and an answer that is not a navigation controller both give null, which
  // callers take as "go on yourself".
  if (!answer) return nullptr;
  return answer->asObject<ui::NavigationController>();
}

// A type that is a name reads as 0 here. That suffices for the push, which only asks whether the
// type is -3.
int showTypeValue(const std::optional<std::string>& type) {
  return qzrShowTypeNumber(type ? std::optional<std::string_view>(*type) : std::nullopt).value_or(0);
}

}  // namespace

// ---- page identity

void setVcShowKind(ui::ViewController& page, int32_t kind) {
  editIdentity(page, [&](Identity& id) { id.showKind = std::to_string(kind); });
}

int32_t getVcShowKind(const ui::ViewController& page) {
  auto id = readIdentity(page);
  return id && id->showKind ? sys::intValue(*id->showKind) : 0;
}

void setVcShowType(ui::ViewController& page, std::optional<std::string_view> type) {
  // A missing type is stored as "(null)", which qzrShowTypeNumber reads as 0, the same as an empty
  // one.
  editIdentity(page, [&](Identity& id) { id.showType = type ? std::string(*type) : std::string("(null)"); });
}

std::optional<std::string> getVcShowType(const ui::ViewController& page) {
  auto id = readIdentity(page);
  return id ? id->showType : std::nullopt;
}

void setQzrTradeLoginSign(ui::ViewController& page, int32_t sign) {
  editIdentity(page, [&](Identity& id) { id.tradeLoginSign = std::to_string(sign); });
}

int32_t getQzrTradeLoginSign(const ui::ViewController& page) {
  auto id = readIdentity(page);
  return id && id->tradeLoginSign ? sys::intValue(*id->tradeLoginSign) : 0;
}

// Missing, empty and "(null)" give 0, "-2" gives -2, and a name such as "abc" gives nothing.
// Callers must keep "nothing" apart from 0, because 0 matches widely in isKindofVcKind.
std::optional<int> qzrShowTypeNumber(std::optional<std::string_view> type) {
  if (!type || type->empty() || *type == "(null)") return 0;
  std::size_t i = 0;
  while (i < type->size() && ((*type)[i] == ' ' || (*type)[i] == '\t')) ++i;
  if (i < type->size() && ((*type)[i] == '+' || (*type)[i] == '-')) ++i;
  // The first character after blanks and one sign decides whether the text is a number.
  if (i >= type->size() || (*type)[i] < '0' || (*type)[i] > '9') return std::nullopt;
  return sys::intValue(*type);
}

bool isPageOfClass(const ui::ViewController& page, std::string_view className) {
  const std::string own = page.className();
  return own == className || sys::ClassRegistry::shared().isSubclassOf(own, className);
}

bool isKindofVcKind(const ui::ViewController& page, int32_t kind, std::optional<std::string_view> type) {
  if (getVcShowKind(page) != kind) return false;
  // A type that is a name (not a number) is compared as a name: reading it as 0 would make
  // every named page match every request.
  const std::optional<int> given = qzrShowTypeNumber(type);
  const auto own = getVcShowType(page);
  const std::optional<int> mine = qzrShowTypeNumber(own ? std::optional<std::string_view>(*own) : std::nullopt);
  // This test comes before the wildcards, so -1 on either side refuses the match even against 0 or
  // -2.
  if (given == -1 || mine == -1) return false;
  if (given == 0) return true;
  // A page with type 0 or -2 serves any request still in play, and a request for -2 takes any such
  // page.
  if (mine == 0 || given == -2 || mine == -2) return true;
  // What is left is compared as text, numbers included: a request for "3842" does not match a page
  // of type "10403".
  return own && type && sys::equalsIgnoreCase(*own, *type);
}

void SetHidesBottomBarWhenPushed(ui::ViewController& page, bool flag) {
  page.setHidesBottomBarWhenPushed(flag);
  // The page's own toolbar is told as well, for pages that have one to hide.
  if (auto* hiding = dynamic_cast<qzrToolbarHidingPage*>(&page)) hiding->SetToolbarHiddens(flag);
}

// ---- qzrUINavigationController

qzrUINavigationController::qzrUINavigationController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root)) {}

std::shared_ptr<qzrUINavigationController> qzrUINavigationController::create(std::shared_ptr<ui::ViewController> root) {
  // pushViewController leaves pages of type -3 out of the history, so this mark keeps root pages
  // from being listed.
  if (root) setVcShowType(*root, "-3");
  auto nav = std::make_shared<qzrUINavigationController>(std::move(root));
  if (ui::Device::current().systemVersionNumber() >= 7) {
    sys::perform(*qzrWebDataHookTarget(), "qzrInitWithRootViewController:", {sys::Param(nav)});
  }
  // The delegate is read once, at creation; a delegate registered later goes to controllers made
  // after it.
  nav->setDelegate(navigationState().delegate);
  return nav;
}

void qzrUINavigationController::pushViewController(std::shared_ptr<ui::ViewController> page, bool animated) {
  auto self = std::static_pointer_cast<qzrUINavigationController>(shared_from_this());
  // A navigation controller in answer means the push has been dealt with, so neither the history
  // nor the one-time flag is touched here.
  if (offerForController("qzrPushViewController:nav:", {sys::Param(page), sys::Param(self)})) return;
  if (!page) return;
  if (showTypeValue(getVcShowType(*page)) != -3) {
    // Removing before appending keeps a page listed once, at the end, when it is pushed again.
    historyRemove(page.get());
    historyAppend(page);
  }
  const bool once = navigationState().noAnimationOnce;
  ui::NavigationController::pushViewController(page, animated && !once);
  // The flag covers one push: it is used up even when that push was not to be animated anyway.
  navigationState().noAnimationOnce = false;
}

std::shared_ptr<ui::ViewController> qzrUINavigationController::popViewControllerAnimated(bool animated) {
  auto self = std::static_pointer_cast<qzrUINavigationController>(shared_from_this());
  // The pop moves to the controller the hook names. If that one is also of this class, it offers
  // the hook again with itself as the argument.
  if (auto other = offerForController("qzrPopViewControllerAnimated:", {sys::Param(self)})) {
    return other->popViewControllerAnimated(animated);
  }
  auto popped = ui::NavigationController::popViewControllerAnimated(animated);
  sys::perform(*qzrWebDataHookTarget(), "qzrShouldDealLeftViewController:", {sys::Param(self)});
  // popped still holds the page, so dropping it from the history cannot destroy it before it is
  // returned.
  if (popped) historyRemove(popped.get());
  return popped;
}

std::vector<std::shared_ptr<ui::ViewController>> qzrUINavigationController::popToViewController(ui::ViewController* page,
                                                                                              bool animated) {
  auto self = std::static_pointer_cast<qzrUINavigationController>(shared_from_this());
  if (auto other = offerForController("qzrPopViewControllerAnimated:", {sys::Param(self)})) {
    return other->popToViewController(page, animated);
  }
  auto popped = ui::NavigationController::popToViewController(page, animated);
  sys::perform(*qzrWebDataHookTarget(), "qzrShouldDealLeftViewController:", {sys::Param(self)});
  return popped;
}

std::vector<std::shared_ptr<ui::ViewController>> qzrUINavigationController::popToRootViewControllerAnimated(bool animated) {
  auto self = std::static_pointer_cast<qzrUINavigationController>(shared_from_this());
  // Unlike the other pops, going back to the root is not offered to the hook first.
  auto popped = ui::NavigationController::popToRootViewControllerAnimated(animated);
  sys::perform(*qzrWebDataHookTarget(), "qzrShouldDealLeftViewController:", {sys::Param(self)});
  for (auto& page : popped) historyRemove(page.get());
  return popped;
}

void qzrUINavigationController::OnPush(const sys::Notification* notification) {
  if (!notification) return;
  auto page = notification->object.asObject<ui::ViewController>();
  if (!page) return;
  bool animated = true;
  // Only an entry named "animated", in any letter case, is read. 0 or "0" turns the animation off;
  // 1, an empty text, null or no entry leaves it on.
  const sys::Value& info = notification->userInfo();
  if (info.is_object()) {
    for (auto it = info.begin(); it != info.end(); ++it) {
      if (!sys::equalsIgnoreCase(it.key(), "animated")) continue;
      const sys::Value& v = it.value();
      std::string text = v.is_string() ? v.get<std::string>() : v.is_null() ? std::string() : v.dump();
      if (!text.empty() && sys::intValue(text) != 1) animated = false;
      break;
    }
  }
  // Calling the base class directly skips both the hook and the history.
  ui::NavigationController::pushViewController(page, animated);
}

std::vector<std::shared_ptr<ui::ViewController>>& qzrUINavigationController::history() { return navigationState().history; }

void qzrUINavigationController::historyRemove(const ui::ViewController* page) {
  auto& h = navigationState().history;
  // Pages are compared by address, and a page that is not listed changes nothing. This may release
  // the last reference, so a caller that still needs the page must hold its own.
  h.erase(std::remove_if(h.begin(), h.end(), [&](const auto& p) { return p.get() == page; }), h.end());
}

void qzrUINavigationController::historyAppend(std::shared_ptr<ui::ViewController> page) {
  if (page) navigationState().history.push_back(std::move(page));
}

bool qzrUINavigationController::historyContains(const ui::ViewController* page) {
  const auto& h = navigationState().history;
  return std::any_of(h.begin(), h.end(), [&](const auto& p) { return p.get() == page; });
}

bool qzrUINavigationController::noAnimationOnce() { return navigationState().noAnimationOnce; }
void qzrUINavigationController::setNoAnimationOnce(bool v) { navigationState().noAnimationOnce = v; }

// ---- parameter text

std::optional<sys::Value> GetDictFromParam(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view x = *text;
  // "3303/?a=1&&b=2" is read from "a=1"; a text without "?" is read from its start.
  if (auto q = x.find('?'); q != std::string_view::npos) x = x.substr(q + 1);
  // Nothing after the "?" gives no dictionary, while a text without a usable pair gives an empty
  // one.
  if (x.empty()) return std::nullopt;
  sys::Value dict = sys::Value::object();
  for (const std::string& piece : sys::split(x, "&&")) {
    auto eq = piece.find('=');
    if (piece.empty() || eq == std::string::npos) continue;
    // The first "=" divides the piece, so "u=a=b" gives "a=b" for "u". A repeated key keeps its
    // last value.
    dict[piece.substr(0, eq)] = piece.substr(eq + 1);
  }
  return dict;
}

// ---- shell services

std::shared_ptr<ui::ViewController> qzrRootTabBar::GetTopViewController() const {
  auto nav = qzrCurrentNavigationController();
  if (!nav || !nav->topViewController()) return nullptr;
  // The controller hands out a plain pointer; this turns it into a shared one, so the caller keeps
  // the page alive.
  return std::static_pointer_cast<ui::ViewController>(nav->topViewController()->shared_from_this());
}

std::shared_ptr<qzrRootTabBar> qzrRootTabBarController() { return navigationState().rootTabBar.lock(); }
void qzrSetRootTabBarController(std::weak_ptr<qzrRootTabBar> tabBar) { navigationState().rootTabBar = std::move(tabBar); }

int32_t qzrSideToClose() {
  auto root = qzrRootTabBarController();
  // Without a tab bar the answer is 0, the value for which qzrFindOrCreateViewControllerEx
  // searches the open pages.
  return root ? root->getSideToClose() : 0;
}

std::shared_ptr<ui::NavigationController> qzrCurrentNavigationController() { return navigationState().current.lock(); }
void qzrSetCurrentNavigationController(std::weak_ptr<ui::NavigationController> nav) { navigationState().current = std::move(nav); }
std::shared_ptr<ui::NavigationController> qzrHostNavigationController() { return navigationState().host.lock(); }
void qzrSetHostNavigationController(std::weak_ptr<ui::NavigationController> nav) { navigationState().host = std::move(nav); }
void qzrSetNavigationDelegate(std::weak_ptr<ui::NavigationControllerDelegate> delegate) {
  navigationState().delegate = std::move(delegate);
}
int32_t qzrStartPageType() { return navigationState().startPageType; }
void qzrSetStartPageType(int32_t pageType) { navigationState().startPageType = pageType; }

void qzrSetMenuBarHidden(bool hidden, bool animated) {
  // Until a handler is registered the request has no effect.
  if (navigationState().menuBarHandler) navigationState().menuBarHandler(hidden, animated);
}
void qzrSetMenuBarHandler(std::function<void(bool, bool)> handler) { navigationState().menuBarHandler = std::move(handler); }

void qzrRootTabBar::didSelectItemByIndex(int64_t index, const sys::Param& options) {
  auto tabs = tabNavigationControllers();
  // An index outside the tabs is ignored. A valid one is turned into the page ID of its
  // controller, because selection goes by page type and not by position.
  if (index < 0 || index >= static_cast<int64_t>(tabs.size())) return;
  didSelectItemByPageType(qzrPageIDOf(tabs[static_cast<std::size_t>(index)].get()), options);
}

int32_t qzrPageIDOf(const ui::NavigationController* nav) {
  // A null pointer or a controller of another class gives 0.
  auto* q = dynamic_cast<const qzrUINavigationController*>(nav);
  return q ? q->nPageID() : 0;
}

std::shared_ptr<ui::NavigationController> qzrMainViewController::getNavController(int32_t pageID) {
  // These two kinds mean the controller in use, so the tabs are not searched. Other kinds fall
  // back to it too when no tab has their ID.
  if (pageID != kQzrShowKindCurrent && pageID != kQzrShowKindPopover) {
    if (auto root = qzrRootTabBarController()) {
      for (auto& nav : root->tabNavigationControllers()) {
        const int32_t id = qzrPageIDOf(nav.get());
        // The null test matters although the ID is already known: a null tab reads as ID 0 and
        // would otherwise match a request for 0.
        if (nav && (id == pageID || (pageID == kQzrShowKindService && id == kQzrShowKindServiceAlt))) return nav;
      }
    }
  }
  return qzrCurrentNavigationController();
}

void qzrMainViewController::didSelectNavController(int32_t pageType, const sys::Param& options) {
  if (auto root = qzrRootTabBarController()) root->didSelectItemByPageType(pageType, options);
}

// ---- find or create

std::shared_ptr<ui::ViewController> qzrFindOrCreateViewControllerEx(std::string_view className, int32_t kind,
                                                                    std::optional<std::string_view> type,
                                                                    bool* isNew, bool keep,
                                                                    std::shared_ptr<ui::ViewController> spare) {
  auto& registry = sys::ClassRegistry::shared();
  // Set before any search, so the flag is false only when an open page is reused; it stays true
  // even when no page could be made.
  if (isNew) *isNew = true;
  // With another value the open pages are not searched and no tab is selected.
  if (qzrSideToClose() == 0) {
    auto nav = qzrMainViewController::getNavController(kind);
    // The tab is selected before the search, so it changes even if no page is found or made.
    qzrMainViewController::didSelectNavController(qzrPageIDOf(nav.get()));
    if (nav) {
      auto stack = nav->viewControllers();
      std::shared_ptr<ui::ViewController> found;
      // Runs from the top page down and stops before index 0, so the root is not a candidate. With
      // three pages it looks at 2 and then 1, and an empty stack ends it at once.
      for (std::size_t i = stack.size(); i-- > 1;) {
        auto& page = stack[i];
        if (isPageOfClass(*page, className) && isKindofVcKind(*page, kind, type)) {
          found = page;
          break;
        }
      }
      if (found) {
        std::vector<std::shared_ptr<ui::ViewController>> rest;
        for (auto& page : stack) {
          if (page != found) rest.push_back(page);
        }
        // Without keep the old page leaves the stack and the history, and a new one is made below.
        // The class named here is reused even without keep.
        if (!keep && !isPageOfClass(*found, "qzrUIFenShiViewController_iphone")) {
          qzrUINavigationController::historyRemove(found.get());
          nav->setViewControllers(std::move(rest), false);
        } else {
          // The found page moves to the top and the others keep their order: A, B, C, D with B
          // found becomes A, C, D, B. Nothing above it is popped.
          rest.push_back(found);
          nav->setViewControllers(std::move(rest), false);
          if (isNew) *isNew = false;
          return found;
        }
      }
    }
  }
  // The spare page serves this one class and is returned as it is, without a new kind or type.
  if (spare && sys::equalsIgnoreCase(className, "QZRUserStockDetailViewController")) return spare;
  auto page = std::dynamic_pointer_cast<ui::ViewController>(registry.create(className));
  // An unregistered class and an object that is not a view controller both end here, so callers
  // must expect null.
  if (!page) return nullptr;
  // The identity can be stored now because page is held by a shared_ptr. Later searches depend on
  // it: a page without one has kind 0.
  setVcShowKind(*page, kind);
  setVcShowType(*page, type);
  return page;
}

std::shared_ptr<ui::ViewController> qzrFindOrCreateViewController(std::string_view className, int32_t kind,
                                                                  std::optional<std::string_view> type, bool* isNew,
                                                                  bool keep) {
  return qzrFindOrCreateViewControllerEx(className, kind, type, isNew, keep, nullptr);
}
