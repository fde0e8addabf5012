/*
 * Takes the host's service calls and turns them into a running application. The first call makes
 * one shared object, whose creation steps set up configuration, observers and an empty tab bar,
 * and then puts up the start-up screen. The end of start-up replays the kept call, now past that
 * screen, to build the real root or open a page. Later calls read the host's window and navigation
 * controller afresh and go through the page-type dispatch, which mostly ends in a hub message.
 * Page operations read their arguments from the call kept in QZRAppObj, not from the one passed
 * in.
 */
#include "shell/qzr_app_obj_service.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <utility>

#include "charts/qzr_tech_setting.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_data_base.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "core/qzr_status_bar.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_popup_pages.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "framework/qzr_ui_base_vc_other_msg.h"
#include "platform/net/reachability.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/file.h"
#include "platform/sys/hooks.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/side_panel_controller.h"
#include "platform/ui/window.h"
#include "shell/qzr_app_obj_shell.h"
#include "shell/qzr_app_tab_factory.h"
#include "shell/qzr_init_report_market_menu.h"
#include "shell/qzr_init_view_controller.h"
#include "shell/qzr_main_view_controller.h"
#include "shell/qzr_push_data_obj.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_base_tab_bar_view_controller.h"
#include "shell/qzr_ui_tool_bar_view.h"
#include "shell/qzr_update.h"
#include "web/qzr_comm_request_view.h"
#include "web/qzr_http_server.h"

namespace {

// Both the start type set at creation and the tab whose selection pops the current stack to its
// root.
constexpr int32_t kAppServiceHomeTab = 0x10001;
constexpr int32_t kAppServiceTradeTab = 0x10004;
// The stock count of page type 3594 when the host names none.
constexpr int32_t kAppServiceUserStockCount = 20;
// The tab bar view's index of the page ID the log-out alert's other button selects.
constexpr uint32_t kAppServiceLogoutTabID = 256;
constexpr double kAppServiceMenuBarSeconds = 0.2;

// The parameter keys, in the order they are taken (the dictionary's own order is sorted).
constexpr std::array<const char*, 13> kAppServiceKeyOrder = {
    "APP",      "BlackTitle", "JYACCOUNT", "LOGINACCOUNT", "ZJACCOUNT", "StockInfo", "USERSTOCK",
    "JYLoginHasDtPassword", "menuBarView", "FundCode", "TEST", "PhoneNum", "qzrPushInfo"};

// Page types that send one hub message, after pushing the root tab bar when `pushRoot`.
struct AppServiceShortcut {
  int64_t pageType;
  int64_t message;
  bool pushRoot;
};
// Searched before the switch in dispatchPageType, so a row added here hides a case with the same
// page type there. Page type 3404 pushes the root tab bar and sends 3202; 3408 sends 3302 and
// pushes nothing. The two number ranges overlap without being the same: page type 4013 sends
// message 4014, while page type 4014 itself does nothing.
constexpr AppServiceShortcut kAppServiceShortcuts[] = {
    {3404, 3202, true},   {3408, 3302, false},  {3410, 3203, true},   {3411, 3220, true},
    {3429, 5801, false},  {3430, 5818, false},  {3431, 5810, false},  {3436, 5805, false},
    {3453, 3250, true},   {3464, 3601, false},  {3702, 12302, false}, {3703, 50121, true},
    {3709, 50201, false}, {3822, 3822, false},  {3829, 3829, false},  {3831, 3807, false},
    {3834, 3834, false},  {4011, 4011, false},  {4013, 4014, false},  {4015, 4015, false},
    {4018, 50135, false}, {4019, 50136, false}, {4051, 50122, false}, {4052, 50123, false},
    {4053, 50124, false}, {4065, 50133, false},
};

void appServiceDetail(std::string_view text) {
  if (qzrLogMask() & kQzrLogDetails) std::clog << text << "\n";
}

// A static inside a function is built on first use, so code running during static initialisation
// can ask for it too.
sys::SharedInstance<QZRAppObjService>& appServiceShared() {
  static sys::SharedInstance<QZRAppObjService> s("QZRAppObjService");
  return s;
}

// Kept apart from the service object, since InitData is static and can run without an instance.
bool& appServiceDataReady() {
  static sys::SharedState<bool> ready("QZRAppObjService.initData");
  return ready.get();
}

// A value's text: texts as they are, numbers in decimal, anything else empty.
std::string appServiceText(const sys::Value& value) {
  if (value.is_string()) return value.get<std::string>();
  // Only whole numbers count: 20 gives "20", while 1.5, true and null give an empty text.
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  return {};
}

// Element i of an array value as text ("" when missing).
std::string appServiceElement(const sys::Value& array, std::size_t i) {
  return array.is_array() && i < array.size() ? appServiceText(array[i]) : std::string();
}

// A stock record from "code|name|type"; missing parts stay unset. Nothing for no part.
std::shared_ptr<qzrStockInfo> appServiceStock(const std::string& text) {
  const auto parts = sys::split(text, "|");
  // The text itself is tested as well as the parts, so an empty text gives no record however the
  // split treats it. "A1|Foo|2" gives code A1, name Foo and type 2; "A1" alone gives a record with
  // just the code.
  if (text.empty() || parts.empty()) return nullptr;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(std::string(parts[0]));
  if (parts.size() > 1) stock->setStockName(std::string(parts[1]));
  if (parts.size() > 2) stock->setStockType(sys::intValue(parts[2]));
  return stock;
}

}  // namespace

// ---- shared object and installation

std::shared_ptr<QZRAppObjService> QZRAppObjService::getShareInstance() {
  if (auto service = appServiceShared().peek()) return service;
  // Kept before the creation steps run: what they start may ask for it.
  auto service = std::make_shared<QZRAppObjService>();
  appServiceShared().set(service);
  // Run after construction, not in the constructor, because the creation steps call
  // shared_from_this, which needs an owning shared pointer to exist already.
  service->init();
  return service;
}

std::shared_ptr<QZRAppObjService> QZRAppObjService::existing() { return appServiceShared().peek(); }

// Drops the kept reference only; the object lives on while another owner holds it. The next
// getShareInstance makes a new one and runs the creation steps again.
void QZRAppObjService::freeShareInstance() { appServiceShared().free(); }

void QZRAppObjService::install() {
  // The entry looks the service up at each call instead of capturing it, so the first call creates
  // it and a call after freeShareInstance gets a new one.
  QZRAppObj::setServiceEntry([](QZRAppObj& app, const qzrAppServiceCall& call, std::weak_ptr<sys::Object> delegate) {
    return getShareInstance()->InitWithApp(app, call, std::move(delegate));
  });
  // The end of start-up and the loopback server belong to a launched application only.
  QZRAppObj::setRealRootBuilder([] {
    if (auto service = existing()) service->completeStartup();
  });
  QZRAppObj::setLoopbackServerStarter([] {
    if (existing()) qzrlocalHTTPServer::getShareInstance();
  });
    // A class operation by name: the hub calls it without an instance.
  sys::Hooks::addBuiltin("QZRAppObj", "qzrDownloadFile:", [](sys::Object&, const sys::Param& text) {
    // Unlike the two start-up callbacks above, this one creates the service when there is none. A
    // parameter that is not text becomes an empty string.
    getShareInstance()->qzrDownloadFile(text.isText() ? text.asText() : std::string());
  });
  // The application's own URL handler, for lower libraries (the search field's skin words).
  sys::Hooks::addBuiltin("QZRAppObj", "qzrHandleOpenURL:", [](sys::Object&, const sys::Param& url) {
    QZRAppObjShell::qzrHandleOpenURL(url.isText() ? url.asText() : std::string());
  });
}

// ---- creation

void QZRAppObjService::init() {
  auto app = QZRAppObj::getShareInstance();
  // InitWithApp reads this flag to tell the first call from later ones and clears it once the
  // start-up screen is up.
  app->setInitFlag(true);
  app->setNStartType(kAppServiceHomeTab);
  pCommRequest_ = std::make_shared<qzrCommRequestView>();
  firstStartCopies();
  qzrSetLogMask(kCreationLogMask);
  qzrSetBundleName(kBrandBundle);
  qzrCheckProxyMode();
  watchReachability();
  // The observer's token is stored in this object, so a strong capture could keep the object alive
  // through its own observer. With the weak one a notification after its end does nothing.
  std::weak_ptr<QZRAppObjService> weak = std::static_pointer_cast<QZRAppObjService>(shared_from_this());
  observers_.push_back(sys::NotificationCenter::shared().addObserver(
      kQzrNotifiOpenDocument, [weak](const sys::Notification& n) {
        if (auto self = weak.lock()) self->OnOpenDocument(n);
      }));
  // Configuration comes before the tab bar is made and before the framework services, which read
  // the start type set above.
  InitData();
  if (!rootTabBarController_) rootTabBarController_ = QZRUIBaseTabBarViewController::create();
  ui::Application::shared().setIdleTimerDisabled(true);
  installFrameworkServices();
}

void QZRAppObjService::firstStartCopies() {
  // The web folders and the stock database are copied on workers (once, into a new home),
  // off the path to balancing; their readers wait for them.
  std::vector<std::string> folders = {"service", "pub"};
  if (auto config = QZRCSystermConfig::getShareClass()) {
    const auto it = config->pDict().find(kBrandWebFoldersKey);
    if (it != config->pDict().end() && it->is_array()) {
      // Empty names are dropped and a setting that is not an array adds none. A brand list of "a",
      // "" and 5 gives service, pub, a, 5, sjkh.
      for (const auto& folder : *it) {
        const std::string name = appServiceText(folder);
        if (!name.empty()) folders.push_back(name);
      }
    }
  }
  folders.push_back("sjkh");
  QZRAppObj::qzrCopyWebFoldersInBackground(kBrandBundle, std::move(folders));
  // The callback captures nothing, so it may run after the service has been freed.
  qzrPrepareStockDataBaseInBackground([](bool ready) {
    if (!ready && (qzrLogMask() & kQzrLogErrors)) std::cerr << "no stock database\n";
  });
}

void QZRAppObjService::watchReachability() {
  // The observers are registered before the status is posted below, or they would miss that first
  // report. When a monitor already exists the method stops after this step and posts nothing.
  for (auto& token : QZRAppObjShell::observe()) observers_.push_back(std::move(token));
  if (net::Reachability::shared()) return;
  std::string host;
  if (auto config = QZRCSystermConfig::existingShareClass()) host = sys::dictText(config->pDict(), kReachabilityHostKey);
  auto monitor = net::Reachability::makeShared(host);
  // The monitor reports its status once as it starts, as the platform's notifier does, so
  // the rule knows the last reachable status before the network is first lost.
  sys::NotificationCenter::shared().post(net::kReachabilityChangedNotification,
                                         sys::Param(static_cast<int64_t>(monitor->currentReachabilityStatus())));
}

void QZRAppObjService::InitData() {
  if (appServiceDataReady()) return;
  // Set before the work, so a call made from inside one of these steps returns at once instead of
  // starting them again.
  appServiceDataReady() = true;
  QZRCSystermConfig::initShareClass();
  qzrTechSetting::getInstance().setBackgroundColor(gfx::Color::fromHex(0x202020));
  QZRServerListDeal::initShareClass();
}

void QZRAppObjService::installFrameworkServices() {
  qzrSetStartPageType(static_cast<int32_t>(QZRAppObj::getShareInstance()->nStartType()));
  // The handler asks for the existing object at each use instead of holding this one, so it does
  // nothing once the service is freed and serves a later one without being installed again.
  qzrSetMenuBarHandler([](bool hidden, bool animated) {
    if (auto self = existing()) self->setMenuBarHidden(hidden, animated);
  });
  // Status-bar banners at position 1 sit on the page on screen.
  qzrStatusBar::setCurrentPageViewProvider([]() -> ui::View* {
    auto nav = qzrCurrentNavigationController();
    auto* top = nav ? nav->topViewController() : nullptr;
    return top ? top->view().get() : nullptr;
  });
  QZRAppObj::setBKHOpen(true);
}

// ---- the service entry

sys::Value QZRAppObjService::callValue(const char* key) const {
  const auto& values = QZRAppObj::getShareInstance()->dictCallParam().values;
  const auto it = values.find(key);
  return it != values.end() ? *it : sys::Value();
}

void QZRAppObjService::skinStep() {
  auto config = QZRCSystermConfig::getShareClass();
  // An empty theme is stored as "0" in the configuration too, so the file and the configuration
  // agree.
  if (config->themeColor().empty()) config->setThemeColor("0");
  // Runs once per launch key: the file is written when it does not hold the value yet (each
  // write is an atomic replace with its sync), then read back; saving in the background, the
  // value handed to the write is used.
  const sys::Value wanted{{QZRAppObjShell::kBgColorKey, config->themeColor()}};
  auto stored = qzrLoadDictionaryPlist(QZRAppObjShell::kBgColorFile);
  if (!stored || *stored != wanted) {
    // The direct write is the fallback both when saving in the background is off and when the
    // later write is not accepted. The value is read back only after a direct write, since a
    // background one may not be on disk yet.
    if (sys::savesInBackground() &&
        qzrWriteDocumentFileLater(wanted, std::string(QZRAppObjShell::kBgColorFile) + ".plist")) {
      stored = wanted;
    } else {
      qzrSaveDictionaryPlist(wanted, QZRAppObjShell::kBgColorFile);
      stored = qzrLoadDictionaryPlist(QZRAppObjShell::kBgColorFile);
    }
  }
  // No value here means the file could not be read back; the skin stays as it is.
  if (!stored) return;
  const int index = sys::intValue(sys::dictText(*stored, QZRAppObjShell::kBgColorKey));
  // Other values are stored but not applied: a theme of "2" is written to the file and leaves the
  // skin index unchanged.
  if (index == 0 || index == 1) qzrSetSkinIndex(index);
}

bool QZRAppObjService::InitWithApp(QZRAppObj& app, const qzrAppServiceCall& call, std::weak_ptr<sys::Object> delegate) {
  // Each call starts without the credentials and menu bar of the one before, so a call that names
  // neither ends up with neither. This happens even when the call is then refused.
  QZRAppObj::releaseHostCredentials();
  pMenuBarView_.reset();
  if (call.empty()) {
    appServiceDetail("APP not Find");
    return false;
  }

  // The keys in the table's order, then any others; the skin step after each.
  std::vector<std::string> keys(kAppServiceKeyOrder.begin(), kAppServiceKeyOrder.end());
  for (const auto& [key, v] : call.objects) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  for (const auto& [key, v] : call.values.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  const std::vector<qzrAppServiceEntry>* appArray = nullptr;
  sys::Value jyAccount;
  sys::Value zjAccount;
  for (const std::string& key : keys) {
    const auto object = call.objects.find(key);
    const auto value = call.values.find(key);
    const bool present = object != call.objects.end() || value != call.values.end();
    if (!present) continue;
    // Null when the key came only with objects, as menuBarView may; the value branches below then
    // see an empty list.
    const sys::Value v = value != call.values.end() ? *value : sys::Value();
    if (key == "APP") {
      // The four entries are, in order, the window, the navigation controller, the host object and
      // the page type.
      if (object == call.objects.end() || object->second.size() != 4) {
        appServiceDetail("APP params count != 4");
        return false;
      }
      // Points into the caller's call, so it is valid only while this method runs and must not be
      // kept.
      appArray = &object->second;
    } else if (key == "BlackTitle") {
      const std::string first = appServiceElement(v, 0);
      // The bare key, or an empty list, means true. A list starting with "0" gives false and one
      // starting with "1" gives true.
      qzrSetBlackTitle(v.is_array() && !v.empty() ? sys::intValue(first) != 0 : true);
    } else if (key == "JYACCOUNT") {
      // Held back until the loop ends, because a ZJACCOUNT key may still cancel it.
      jyAccount = v;
    } else if (key == "LOGINACCOUNT") {
      sys::Value credentials = sys::Value::object();
      // An element's position picks its key, so this order must match the host's list. Empty
      // elements are left out instead of being stored as empty texts.
      const char* names[] = {QZRAppObj::kLogAccount, QZRAppObj::kLogPWD, QZRAppObj::kLogComPWD, QZRAppObj::kLogDtPWD};
      for (std::size_t i = 0; i < std::size(names); ++i) {
        const std::string element = appServiceElement(v, i);
        if (!element.empty()) credentials[names[i]] = element;
      }
      QZRAppObj::setHostCredentials(std::move(credentials));
    } else if (key == "ZJACCOUNT") {
      zjAccount = v;
      // With both account keys present, the JYACCOUNT value is dropped along with the credentials
      // LOGINACCOUNT has just set. Without a filled JYACCOUNT list those credentials stay.
      if (jyAccount.is_array() && !jyAccount.empty()) {
        jyAccount = sys::Value();
        QZRAppObj::releaseHostCredentials();
      }
    } else if (key == "JYLoginHasDtPassword") {
      QZRAppObj::setBJYLoginHasDtPassword(sys::intValue(appServiceElement(v, 0)) != 0);
    } else if (key == "menuBarView") {
      if (object != call.objects.end() && !object->second.empty()) {
        pMenuBarView_ = std::dynamic_pointer_cast<ui::View>(object->second.front().object);
      }
    }
    // "StockInfo", "USERSTOCK" and "qzrPushInfo" are read from the kept call later;
    // "FundCode", "TEST", "PhoneNum" and unknown keys change nothing.
    skinStep();
  }

  // Found only after the loop, so the other keys have taken effect by now and the refusal does not
  // undo them.
  if (!appArray) {
    appServiceDetail("APP not Find");
    return false;
  }
  window_ = std::dynamic_pointer_cast<ui::Window>((*appArray)[0].object);
  if (!window_) {
    appServiceDetail("window == NULL");
    return false;
  }
  window_->setBackgroundColor(gfx::Color::black());
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>((*appArray)[1].object);
  if (!nav) {
    appServiceDetail("navigationController == NULL");
    return false;
  }
  hostNav_ = nav;
  qzrSetHostNavigationController(hostNav_);
  // The host object is required, but it becomes the navigation delegate only if it implements that
  // interface.
  const auto& host = (*appArray)[2].object;
  if (!host) {
    appServiceDetail("app == NULL");
    return false;
  }
  if (auto navDelegate = std::dynamic_pointer_cast<ui::NavigationControllerDelegate>(host)) {
    qzrSetNavigationDelegate(navDelegate);
  }

  const std::string account = appServiceElement(jyAccount, 0);
  if (!account.empty()) {
    // Compared before the new account is stored, ignoring case: "ab1" after "AB1" keeps the trade
    // login, while "ab2" resets its state to 0.
    if (sys::toLower(account) != sys::toLower(app.nsOrder_nsJyAccount())) {
      QZRUserInfoDeal::SetTradeLogState(0, kQzrLoginStock);
    }
    app.setNsOrder_nsJyAccount(account);
    QZRAppObj::setHostCredentials(sys::Value{{QZRAppObj::kLogAccount, account}});
  }
  // Used only when the third element is exactly "Card", as in "acc", "pw", "Card". An empty
  // account or password leaves the setting it would fill untouched.
  if (zjAccount.is_array() && zjAccount.size() >= 3 && appServiceElement(zjAccount, 2) == "Card") {
    if (auto card = appServiceElement(zjAccount, 0); !card.empty()) QZRAppObj::setCardAccount(card);
    if (auto password = appServiceElement(zjAccount, 1); !password.empty()) QZRAppObj::setCardPassword(password);
  }

  // The first call puts up the start-up screen, which runs start-up.
  if (app.getInitFlag() && sys::ClassRegistry::shared().has("QZRInitViewController")) {
    auto screen = QZRInitViewController::create();
    window_->setRootViewController(screen);
    window_->makeKeyAndVisible();
    startupScreen_ = screen;
    screen->OpenInit(true);
    app.setInitFlag(false);
    return true;
  }

  // An entry that carries an object counts as having no page type, and the call is answered false
  // although window and host are already taken over.
  const std::string pageType = (*appArray)[3].object ? std::string() : (*appArray)[3].text;
  if (pageType.empty()) return false;
  const int64_t n = sys::longLongValue(pageType);
  // The old stack's view leaves the screen and the stack stops being current before a new root or
  // page is chosen.
  if (auto current = qzrCurrentNavigationController()) {
    current->view()->removeFromSuperview();
    qzrSetCurrentNavigationController({});
  }
  // Handled before the tabs are filled below, because the real root builds its own set of tabs.
  if (n == kStartPageType) {
    qzrAppObjStart();
    return true;
  }
  fillPhoneTabsWhenEmpty();
  qzrSetCurrentNavigationController(hostNav_);
  dispatchPageType(n);
  return true;
}

// Lets a page type be served before the real root was built: the tab bar made at creation is
// empty, and pages opened through it need tabs. Tabs already present are left alone.
void QZRAppObjService::fillPhoneTabsWhenEmpty() {
  auto& root = rootTabBarController_;
  if (!root->viewControllers().empty()) return;
  auto tabs = qzrMainTabFactory::makeTabBarViewController();
  root->setViewControllers({tabs.begin(), tabs.end()});
  root->setCustomizableViewControllers({});
  auto config = QZRCSystermConfig::existingShareClass();
  // A negative default counts as the first tab, so -1 becomes 0, and the corrected index is
  // written back to the configuration.
  const int32_t index = config ? std::max(0, config->nDefaultIndex()) : 0;
  root->didSelectItemByIndex(index);
  if (config) config->setNDefaultIndex(index);
}

// ---- page types

void QZRAppObjService::dispatchPageType(int64_t n) {
  for (const auto& row : kAppServiceShortcuts) {
    if (row.pageType != n) continue;
    if (row.pushRoot) pushRootTabBar();
    QZRUIBaseVCMsg::OnMsg(row.message);
    return;
  }
  switch (n) {
    // Accepted without doing anything; InitWithApp still answers true for them.
    case 9000:
    case 4014: return;
    case 3401: qzrSearchStockInfo(); return;
    case 3594: qzrGetUserStockData(); return;
    case 3603: qzrResetComPass(); return;
    case 3701: qzrOpenTrade(); return;
    case 3801: qzrTradeLogin(); return;
    case 3802: qzrTradeLogOut(); return;
    default: break;
  }
  // Without a StockInfo value the hub gets an empty parameter, not a pointer to null.
  const sys::Value stocks = callValue("StockInfo");
  const sys::Param w = stocks.is_null() ? sys::Param() : sys::Param(std::make_shared<sys::Value>(stocks));
  QZRUIBaseVCMsg::OnMsg(n, w, sys::Param(1));
}

void QZRAppObjService::qzrSearchStockInfo() {
  const sys::Value list = callValue("StockInfo");
  // The first element is not read, so a list needs two to name a stock. From "x", "A1|Foo|2", "B2"
  // the message carries A1 as its stock and both A1 and B2 under "View".
  if (!list.is_array() || list.size() < 2) return;
  auto stock = appServiceStock(appServiceText(list[1]));
  // An empty second element still sends the message, with a blank record; empty elements are left
  // out of the view list.
  if (!stock) stock = qzrStockInfo::create();
  pushRootTabBar();
  sys::Value view = sys::Value::array();
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (auto entry = appServiceStock(appServiceText(list[i]))) view.push_back(entry->GetStockDict());
  }
  QZRUIBaseVCMsg::OnMsg(3300, sys::Param(stock), sys::Param(std::make_shared<sys::Value>(sys::Value{{"View", view}})));
}

void QZRAppObjService::qzrGetUserStockData() {
  const sys::Value count = callValue("USERSTOCK");
  const int32_t n = count.is_null() ? kAppServiceUserStockCount : sys::intValue(appServiceText(count));
  QZRInitReportMarketMenu::getShareInstance()->RequestUserBlockStock(n);
}

void QZRAppObjService::qzrResetComPass() {
  // Taken from the kept call instead of the stored credentials, which InitWithApp may have
  // released. The message is sent even when the account is empty.
  const std::string account = appServiceElement(callValue("LOGINACCOUNT"), 0);
  QZRUIBaseVCMsg::OnMsg(55005, sys::Param(account), sys::Param(QZRAppObj::getShareInstance()));
}

void QZRAppObjService::qzrOpenTrade() {
  didSelectItemByPageType(kAppServiceTradeTab);
  pushRootTabBar();
  if (auto current = qzrCurrentNavigationController()) current->popToRootViewControllerAnimated(false);
}

void QZRAppObjService::qzrTradeLogin() {
  // The hub message is the fallback for when the direct login answers false.
  if (!QZRUIBaseVCMsg::SystermLogin(10401, {}, {})) QZRUIBaseVCMsg::OnMsg(10401);
}

void QZRAppObjService::qzrTradeLogOut() {
  QZRUserInfoDeal::SetTradeLogState(0, kQzrLoginStock);
  qzrmsg::classCall("qzrJYLoginInfo", "SetLoginAllOut");
}

void QZRAppObjService::pushRootTabBar() {
  // Before a first accepted call there is no host stack, and the push is silently skipped.
  if (!hostNav_ || !rootTabBarController_) return;
  const auto& stack = hostNav_->viewControllers();
  // A controller is on a stack once: a second push would corrupt the stack.
  if (std::find(stack.begin(), stack.end(), rootTabBarController_) != stack.end()) return;
  hostNav_->pushViewController(rootTabBarController_, false);
}

void QZRAppObjService::ShowMain() { pushRootTabBar(); }

void QZRAppObjService::qzrAppObjOnReturnBack() {
  if (rootTabBarController_) rootTabBarController_->OnReturnPreSelect();
}

void QZRAppObjService::didSelectItemByIndex(int64_t index, const sys::Param& options) {
  if (rootTabBarController_) rootTabBarController_->didSelectItemByIndex(index, options);
}

void QZRAppObjService::didSelectItemByPageType(int32_t pageID, const sys::Param& options) {
  if (!rootTabBarController_) return;
  rootTabBarController_->didSelectItemByPageType(pageID, options);
  // The home tab pops by itself; other tabs pop only on request. Selecting 0x10004 keeps its stack
  // unless the options hold "qzrPopToRoot" with 1.
  bool popToRoot = pageID == kAppServiceHomeTab;
  if (const auto* dict = options.asValue(); dict && dict->is_object()) {
    popToRoot = popToRoot || sys::intValue(sys::dictTextOrInteger(*dict, "qzrPopToRoot")) == 1;
  }
  if (!popToRoot) return;
  if (auto current = qzrCurrentNavigationController()) current->popToRootViewControllerAnimated(false);
}

// ---- the real root

void QZRAppObjService::qzrAppObjStart() {
  auto& root = rootTabBarController_;
  auto config = QZRCSystermConfig::existingShareClass();
  const int32_t index = config ? std::max(0, config->nDefaultIndex()) : 0;
  if (ui::isPad()) {
    auto tabs = qzrAppTabFactory::makeTabBarViewController();
    root->setViewControllers({tabs.begin(), tabs.end()});
    root->setCustomizableViewControllers({});
    root->didSelectItemAtIndex(index, {});
    if (config) config->setNDefaultIndex(index);
    window_->setRootViewController(root);
    root->view()->setHidden(false);
  } else {
    // The tabs and the side-panel container are made once; a later start only puts the same
    // container back as the window's root.
    if (!phoneRootBuilt_) {
      phoneRootBuilt_ = true;
      auto tabs = qzrMainTabFactory::makeTabBarViewController();
      root->setViewControllers({tabs.begin(), tabs.end()});
      root->setCustomizableViewControllers({});
      root->didSelectItemByIndex(index);
      if (config) config->setNDefaultIndex(index);
      root->view()->setHidden(false);
      // The side pages get their offsets from the container, so it comes first.
      revealSide_ = root->makeSidePanelContainer();
      root->initSideViewController();
    }
    window_->setRootViewController(revealSide_);
  }
  // Registered before the window is shown and the start tab is selected, so code run by either can
  // already find the root tab bar.
  qzrSetRootTabBarController(std::static_pointer_cast<qzrRootTabBar>(root));
  window_->makeKeyAndVisible();
  const auto start = static_cast<int32_t>(QZRAppObj::getShareInstance()->nStartType());
  qzrMainViewController::didSelectNavController(start);
  qzrMainViewController::didSelectNavController(start);
  qzrGetPushDetailInfo({});
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

void QZRAppObjService::completeStartup() {
  auto app = QZRAppObj::getShareInstance();
  auto delegate = QZRAppObj::hostDelegate();
  // The start-up screen has cleared the init flag, so the same call now reaches its page type;
  // with 3400 that builds the real root. The answer is not looked at, and the steps below run
  // either way.
  InitWithApp(*app, app->dictCallParam(), delegate);
  // Start-up is over: a URL kept meanwhile is handled now.
  QZRAppObjShell::startupFinished();
  QZRUserInfoDeal::SaveAndLoadLogin(true, 0);
  showDisclaimer();
  // The update check and the location request use only objects that already exist; neither is
  // created for this.
  if (auto update = qzrUpdate::existing()) update->CheckUpdate();
  if (auto request = QZRInitReportMarketMenu::existingShareInstance()) request->RequestLocation();
}

bool QZRAppObjService::bInitApplication() const { return QZRAppObjShell::bInitApplication(); }

std::shared_ptr<ui::ViewController> QZRAppObjService::startupScreen() const { return startupScreen_.lock(); }

void QZRAppObjService::showDisclaimer() {
  const auto flag = qzrLoadDictionaryPlist(kDisclaimerFlagFile);
  if (flag && sys::boolValue(sys::dictTextOrInteger(*flag, kDisclaimerFlagKey))) return;
  std::string text;
  if (auto path = sys::Resources::find("MZTK", "txt", "")) text = sys::readFile(*path).value_or(std::string());
  if (!text.empty()) {
    // The alert is held by a member of this object, so the delegate is handed over as a weak
    // pointer to avoid an ownership cycle.
    std::weak_ptr<ui::AlertViewDelegate> self = std::static_pointer_cast<QZRAppObjService>(shared_from_this());
    disclaimerAlert_ = std::make_shared<ui::AlertView>("免责条款", text, self, std::string("确定"));
    disclaimerAlert_->setTag(kDisclaimerTag);
    disclaimerAlert_->show();
  }
  // Written as the alert is shown, not when it is answered, so closing the application with the
  // alert open does not bring it back. It is written even when the text is missing or empty.
  qzrSaveDictionaryPlist(sys::Value{{kDisclaimerFlagKey, "1"}}, kDisclaimerFlagFile);
}

int64_t QZRAppObjService::getDefaultStartIndex() {
  const auto set = qzrLoadDictionaryPlist("qzrstartpageset");
  const int64_t index = set ? sys::longLongValue(sys::dictTextOrInteger(*set, "qzrstartpage")) : 0;
  return index != 0 ? index : -1;
}

// ---- rules

void QZRAppObjService::qzrGetPushDetailInfo(const std::string& text) {
  std::string t = text;
  // An empty text asks for the launch push. Each level is checked because the push comes from
  // outside: a missing "aps" object or "att" entry simply ends the request.
  if (t.empty()) {
    const sys::Value push = callValue("qzrPushInfo");
    if (!push.is_object() || !push.contains("aps") || !push["aps"].is_object()) return;
    const auto& aps = push["aps"];
    if (!aps.contains("att")) return;
    t = appServiceText(aps["att"]);
  }
  // "a|b" is requested and "a" is not. The split only tests the form; the whole text goes to the
  // request.
  if (t.empty() || sys::split(t, "|").size() < 2) return;
  qzrPushDataObj::getShareInstance()->qzrRequestDetailOfPushInfo(t);
}

void QZRAppObjService::setMenuBarHidden(bool hidden, bool animated) {
  if (!pMenuBarView_ || !window_) return;
  const gfx::Rect bounds = window_->frame();
  gfx::Rect frame = pMenuBarView_->frame();
  // With a window 800 high and a bar 50 high, the bar sits at 750 when shown and at 800, just
  // below the edge, when hidden. A bar already in place is left alone, so no empty animation runs.
  const double y = hidden ? bounds.size.height : bounds.size.height - frame.size.height;
  if (frame.origin.y == y) return;
  frame.origin.y = y;
  if (!animated) {
    pMenuBarView_->setFrame(frame);
    return;
  }
  ui::AnimationOptions options;
  options.duration = kAppServiceMenuBarSeconds;
  options.curve = ui::AnimationCurve::Linear;
  // The animation holds its own reference, because the next service call may reset pMenuBarView_
  // before the callback runs.
  auto bar = pMenuBarView_;
  ui::animate(options, [bar, frame] { bar->setFrame(frame); });
}

void QZRAppObjService::qzrDownloadFile(const std::string& text) {
  // The member has a general type, so it is checked here and replaced when it is empty or holds
  // another kind of object.
  auto view = std::dynamic_pointer_cast<qzrCommRequestView>(pCommRequest_);
  if (!view) {
    view = std::make_shared<qzrCommRequestView>();
    pCommRequest_ = view;
  }
  view->DownloadFile(text);
}

// ---- alert and message-box answers

void QZRAppObjService::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (alert.tag() == kDisclaimerTag) {
    // Only the first button records the consent and saves the user record.
    if (index == 0) {
      qzrUserData::getShareClass()->setNMZTKFlag(1);
      QZRUserInfoDeal::SaveAndLoadLogin(false, 0);
    }
    // Compared by address so that only the alert being answered is released. This may destroy it,
    // so the reference must not be used afterwards.
    if (disclaimerAlert_.get() == &alert) disclaimerAlert_.reset();
    return;
  }
  if (alert.tag() != kTradeLogoutTag) return;
  // The log-out goes through the hub for either button, and the bar returns to its first item. The
  // first button then shows the message, even without a bar; another one selects the item with the
  // log-out tab's ID.
  QZRUIBaseVCMsg::OnMsg(3802);
  auto bar = QZRUIToolBarView::sharedToolBarView();
  if (bar) bar->OnDealToolBarAtIndex(0, {});
  if (index == 0) {
    qzrShowMessage("账号退出成功!");
  } else if (bar) {
    bar->OnDealToolBarAtIndex(bar->GetTabItemIndexByID(kAppServiceLogoutTabID), {});
  }
}

void QZRAppObjService::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  if (box.tag() != kTradeLogoutTag) return;
  // This answer logs out directly instead of sending message 3802. The first button confirms with
  // a message; another one runs the login check, whose result is only logged.
  qzrTradeLogOut();
  if (index == 0) {
    qzrShowMessage("账号退出成功!");
    return;
  }
  const bool loggedIn = qzrUIBaseVCOtherMsg::CheckSysAndTradeLogin(0, {}, {}) != 0;
  if (qzrLogMask() & kQzrLogTraffic) std::clog << (loggedIn ? "已登录" : "未登录") << "\n";
}
