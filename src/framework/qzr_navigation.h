// Page navigation: the navigation controller of every tab (qzrUINavigationController) with
// the process-wide page history, the identity every page carries (show kind, show type,
// trade-login sign), the find-or-create functions through which the message hub opens
// pages, the parameter-text parser, and the few services of the application shell that
// navigation relies on (current navigation controller, root tab bar, side panel).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"
#include "platform/ui/navigation_controller.h"

// ---- show kinds: the page IDs of the tabs
inline constexpr int32_t kQzrShowKindCurrent = 0x10000;  // whatever stack is showing
inline constexpr int32_t kQzrShowKindHome = 0x10001;
inline constexpr int32_t kQzrShowKindMarket = 0x10002;
inline constexpr int32_t kQzrShowKindInfo = 0x10003;
inline constexpr int32_t kQzrShowKindTrade = 0x10004;
inline constexpr int32_t kQzrShowKindService = 0x10006;
inline constexpr int32_t kQzrShowKindServiceAlt = 0x10016;  // a service tab may carry this ID
inline constexpr int32_t kQzrShowKindPopover = 0x10007;     // shown in a tablet pop-over

// ---- page identity, kept on any page controller as texts (UIViewController(qzrPrivate))

// The show kind (0 when never set).
void setVcShowKind(ui::ViewController& page, int32_t kind);
int32_t getVcShowKind(const ui::ViewController& page);
// The show type text; setting none stores "(null)", whose integer value is 0. Nothing when
// never set.
void setVcShowType(ui::ViewController& page, std::optional<std::string_view> type);
std::optional<std::string> getVcShowType(const ui::ViewController& page);
// Trade-login sign: 1 = the page needs a trading login (0 when never set).
void setQzrTradeLoginSign(ui::ViewController& page, int32_t sign);
int32_t getQzrTradeLoginSign(const ui::ViewController& page);
// The number a show type stands for: 0 for none, an empty text or "(null)"; the leading
// decimal number of a text that starts with one; nothing for a name (a text without a
// leading number), which only matches an equal name.
std::optional<int> qzrShowTypeNumber(std::optional<std::string_view> type);
// The matching rule: same kind, and types that match (-1 never, 0 / -2 / unset any, else
// equal ignoring case).
// Kind test by class name: the class itself, or a registered subclass of it.
bool isPageOfClass(const ui::ViewController& page, std::string_view className);

bool isKindofVcKind(const ui::ViewController& page, int32_t kind, std::optional<std::string_view> type);
// Sets the platform's hide-bottom-bar-when-pushed flag, then tells the page's
// SetToolbarHiddens with the same flag (pages without one ignore it).
void SetHidesBottomBarWhenPushed(ui::ViewController& page, bool flag);

// A page that shows or hides its own tool bar with the bottom bar (the base page does).
class qzrToolbarHidingPage {
public:
  virtual ~qzrToolbarHidingPage() = default;
  virtual void SetToolbarHiddens(bool hidden) = 0;
};

// ---- the navigation controller of every tab

class qzrUINavigationController : public ui::NavigationController {
public:
  // initWithRootViewController: the root takes show type "-3", then the web-data object is
  // offered "qzrInitWithRootViewController:" with the new controller.
  static std::shared_ptr<qzrUINavigationController> create(std::shared_ptr<ui::ViewController> root);
  // Use create(); the constructor is public for make_shared only.
  explicit qzrUINavigationController(std::shared_ptr<ui::ViewController> root);
  std::string className() const override { return "qzrUINavigationController"; }

  int32_t nPageID() const { return nPageID_; }
  void setNPageID(int32_t v) { nPageID_ = v; }

  // Offers the page to the web-data object's push hook first (an answer that is a
  // navigation controller takes it); enters it in the history unless it is a tab root;
  // pushes without animation when the one-shot no-animation flag is set, and clears it.
  void pushViewController(std::shared_ptr<ui::ViewController> page, bool animated) override;
  // Offers the pop hook first; the popped page leaves the history.
  std::shared_ptr<ui::ViewController> popViewControllerAnimated(bool animated) override;
  // The history is not changed.
  std::vector<std::shared_ptr<ui::ViewController>> popToViewController(ui::ViewController* page,
                                                                      bool animated) override;
  // Every popped page leaves the history (no hook is offered before).
  std::vector<std::shared_ptr<ui::ViewController>> popToRootViewControllerAnimated(bool animated) override;
  // A push asked for by notification: the page is the notification's object; "animated" in
  // the user info (any letter case), when present, non-empty and not 1, turns animation off.
  // Hooks, history and the no-animation flag are not used.
  void OnPush(const sys::Notification* notification);

  // The page history: pages pushed through any controller of this class, oldest first,
  // each at most once, tab roots never. Other parts trim and refill it.
  static std::vector<std::shared_ptr<ui::ViewController>>& history();
  static void historyRemove(const ui::ViewController* page);
  static void historyAppend(std::shared_ptr<ui::ViewController> page);
  static bool historyContains(const ui::ViewController* page);

  // The one-shot no-animation flag: set by the root tab bar when a tab selection changed
  // the selected tab; the next push is not animated and clears it.
  static bool noAnimationOnce();
  static void setNoAnimationOnce(bool v);

private:
  int32_t nPageID_ = 0;
};

// ---- the parameter text of a message (NSDictionary(QZRPrivate))

// The text after the first "?" (all of it without one), split at "&&" into key=value pairs
// (the key up to the first "=", a single "&" stays in the value, no URL decoding); nothing
// for no text, an empty text or one that ends at its first "?".
std::optional<sys::Value> GetDictFromParam(std::optional<std::string_view> text);

// ---- what navigation asks of the application shell

// The root tab bar as the shell offers it: its tabs' navigation controllers and the
// side-panel container of the phone layout. The shell's tab-bar controller implements it.
class qzrRootTabBar {
public:
  virtual ~qzrRootTabBar() = default;
  // The navigation controllers of the tabs, in tab order.
  virtual std::vector<std::shared_ptr<ui::NavigationController>> tabNavigationControllers() const = 0;
  // Selects the tab of a page type; the current navigation controller then is that tab's.
  // The options are nothing or a dictionary ("MenuID", "JYType", "SearchStock", ...) handed
  // to the page of the new tab.
  virtual void didSelectItemByPageType(int32_t pageType, const sys::Param& options) = 0;
  // Selects the tab at an index of the tab strip, as a tap on its button does; the default
  // selects the index's stack by its page type.
  virtual void didSelectItemByIndex(int64_t index, const sys::Param& options);
  // The top page of the selected tab.
  virtual std::shared_ptr<ui::ViewController> GetTopViewController() const;
  // The platform's "more" navigation controller, when the tab bar has one.
  virtual ui::NavigationController* moreNavigationController() const { return nullptr; }
  // Side-panel container: 4 right panel open, 2 left open, 0 none.
  virtual int32_t getSideToClose() const { return 0; }
  virtual bool wasClosed() const { return getSideToClose() == 0; }
  virtual bool IgnoredTouch() const { return false; }
  // The pages of the side panels.
  virtual std::shared_ptr<ui::ViewController> leftVC() const { return nullptr; }
  virtual std::shared_ptr<ui::ViewController> rightVC() const { return nullptr; }
  // Opens the left side panel (the menu page's contact button); nothing without panels.
  virtual void ShowLeftVC() {}
  // Opens the right side panel (an information page, after LoadWebURL); nothing without.
  virtual void ShowRightVC() {}
  // Loads an address into the left (bLeft) or right side panel's page.
  virtual void LoadWebURL(std::string_view url, bool bLeft) {}
};

// The root tab bar (none before start-up finishes).
std::shared_ptr<qzrRootTabBar> qzrRootTabBarController();
void qzrSetRootTabBarController(std::weak_ptr<qzrRootTabBar> tabBar);
// The side that the side panel has open (0 without a root tab bar).
int32_t qzrSideToClose();

// The navigation controller of the selected tab or open side panel; the page on screen is
// its top page.
std::shared_ptr<ui::NavigationController> qzrCurrentNavigationController();
void qzrSetCurrentNavigationController(std::weak_ptr<ui::NavigationController> nav);
// The navigation controller made by the application delegate.
std::shared_ptr<ui::NavigationController> qzrHostNavigationController();
void qzrSetHostNavigationController(std::weak_ptr<ui::NavigationController> nav);
// The delegate every tab's navigation controller gets (the application delegate).
void qzrSetNavigationDelegate(std::weak_ptr<ui::NavigationControllerDelegate> delegate);
// The page type of the start tab (the application object's nStartType).
int32_t qzrStartPageType();
void qzrSetStartPageType(int32_t pageType);
// Moves the host-supplied bottom menu bar out of or into view; nothing without a handler.
void qzrSetMenuBarHidden(bool hidden, bool animated);
void qzrSetMenuBarHandler(std::function<void(bool hidden, bool animated)> handler);

// The phone main view controller's class operations.
struct qzrMainViewController {
  // The tab's navigation controller whose nPageID is the ID (for 0x10006 also 0x10016); for
  // 0x10000, 0x10007 and when none matches, the current navigation controller.
  static std::shared_ptr<ui::NavigationController> getNavController(int32_t pageID);
  // Asks the root tab bar, when there is one, to select the tab of that page type.
  static void didSelectNavController(int32_t pageType, const sys::Param& options = {});
};

// The page ID of a navigation controller (0 for one that is not a qzrUINavigationController).
int32_t qzrPageIDOf(const ui::NavigationController* nav);

// ---- find or create

// The page to show: unless a side panel is open, switches to the tab of the kind and takes
// a page of the class (or a subclass) from that tab's stack, top down to the page above the
// root, whose kind and type match. Found and kept (keep, or the stock detail page): moved to
// the top, isNew NO. Found and not kept: dropped from stack and history, and a new one made.
// A new page is the spare for "QZRUserStockDetailViewController" when one is given, else a
// new instance of the class made through the class registry, with kind and type set on it.
// Nothing only when the class registry cannot make the class.
std::shared_ptr<ui::ViewController> qzrFindOrCreateViewControllerEx(std::string_view className, int32_t kind,
                                                                    std::optional<std::string_view> type,
                                                                    bool* isNew, bool keep,
                                                                    std::shared_ptr<ui::ViewController> spare);
std::shared_ptr<ui::ViewController> qzrFindOrCreateViewController(std::string_view className, int32_t kind,
                                                                  std::optional<std::string_view> type, bool* isNew,
                                                                  bool keep);
