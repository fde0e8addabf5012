// The application object's rules that need the shell: URLs handed over by other
// applications (with the URL kept during start-up), the skin chosen by a stored colour
// index, the reachability rule (links closed and reconnected) and the trading-login rule
// (trading tab and left side page). QZRAppObj in src/core keeps what lower libraries call.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/qzr_systerm_config.h"
#include "platform/sys/notification_center.h"

struct QZRAppObjShell {
  // The property list and key that keep the chosen skin.
  static constexpr const char* kBgColorFile = "BackgroundColorSet";
  static constexpr const char* kBgColorKey = "BgColorIndex";
  // The configuration key of the application's own URL scheme.
  static constexpr const char* kOwnSchemeKey = kQzrOwnSchemeKey;

  // Writes {"BgColorIndex": value} to "BackgroundColorSet" and applies its integer: 0 the
  // dark skin with the black-title flag, 1 the light skin without it; another value
  // changes nothing. Answers whether the skin was set.
  static bool applyBgColorIndex(const std::string& value);

  // A URL from another application; always true. A foreign scheme is ignored; before
  // start-up has finished the URL is kept (the last one wins) for startupFinished. Then the
  // action text after "://" carries "&&"-separated pairs whose "skinType" (else "ui", any
  // case) sets the skin and posts the theme change; message 3100 gets the action text.
  static bool qzrHandleOpenURL(const std::string& url);
  // Whether the URL's scheme is the configured own scheme (any case).
  static bool isOwnScheme(std::string_view url);
  // Start-up has finished: later URLs are handled at once, and a kept one is handled now.
  static void startupFinished();
  static bool bInitApplication();
  static const std::string& keptURL();

  // The reachability rule, on each change of net::Reachability: losing the network closes
  // every link's socket, a status other than the last reachable one reconnects every link,
  // and the per-build dispatcher is offered "qzrNetWorkChanged:".
  static void reachabilityChanged();
  static int32_t lastReachableStatus();
  // The trading-login rule for "QZRNotifi_ChangeLoginState" ("<type>|<state>"): a stock
  // logout pops the trading tab to its root; the left side page follows the login.
  static void qzrLoginStateChanged(std::string_view change);

  // Observes the reachability and login-state notifications with the two rules; the
  // observers last as long as the tokens.
  static std::vector<sys::ObserverToken> observe();

  // What closes and reconnects every link (the communication objects unless replaced).
  static void setLinkControl(std::function<void()> closeAll, std::function<void()> reconnectAll);
};
