// Every notification name the application posts or observes, each written once. The
// platform's own names (keyboard, text input, application, reachability) are in platform/.
#pragma once

// Theme and skin: every base page recolours itself.
inline constexpr const char* kQzrNotifiChangeTheme = "QZRNotifi_ChangeTheme";
// A login state changed: "<mask>|<state>".
inline constexpr const char* kQzrNotifiChangeLoginState = "QZRNotifi_ChangeLoginState";
// After a logout: trade grids reload ({"ShowAll": "1"}).
inline constexpr const char* kQzrNotifiCheckTradeGrid = "QZRNotifi_CheckTradeGrid";
// A script for the home page's shortcuts after a stock login.
inline constexpr const char* kQzrNotifiChangeShortCut = "QZRNotifi_ChangeShortCut";
// A web page's server request went out (object "ShowIndicator=1") or ended (no object):
// pages show or hide their busy indicator.
inline constexpr const char* kQzrNotifiOnFinishLoad = "QZRNotifi_OnFinishLoad";
inline constexpr const char* kQzrShowIndicator = "ShowIndicator=1";
// The document page shows the file the notification's object names.
inline constexpr const char* kQzrNotifiOpenDocument = "QZRNotifi_OpenDocument";
// A link failed to reach its server: the server list moves on to the next address.
inline constexpr const char* kQzrNotifiOnGetServerAddPort = "QZRNotifi_OnGetServerAddPort";
// The server list chose a new address for a link type (decimal text).
inline constexpr const char* kQzrNotifiOnSetServerAddPort = "QZRNotifi_OnSetServerAddPort";
// The server refused the user's login on a link.
inline constexpr const char* kQzrNotifiCheckUserLoginFail = "QZRNotifi_CheckUserLoginFail";
// A page's more menu hid: the tab bar restores the previous tab's highlight.
inline constexpr const char* kQzrNotifiHiddenMoreView = "QZRNotifi_HiddenMoreView";
// A web page rewrote the tab status file (object: the query text): the tab bar reloads it.
inline constexpr const char* kQzrNotifiChangeTabBarStatus = "QZRNotifi_ChangeTabBarStatus";
// New push messages are waiting.
inline constexpr const char* kQzrGetPushMessage = "qzrGetPushMessage";
// A fixed-investment plan was opened or changed at the server: the plan lists ask again.
inline constexpr const char* kQzrNotifiFundPlansChanged = "QZRNotifi_FundPlansChanged";
// A start-up step's notice (object: what finished or failed, e.g. "QZROnInitReportMarketInfo",
// "QZRSysOnConnectFail_<link type>"); the start-up screen advances on it.
inline constexpr const char* kQzrOnInitFinish = "QZR_OnInitFinish";
// Start-up has finished (object "FinishInit"): the push object sends the device token.
inline constexpr const char* kQzrOnSendDeviceToken = "QZR_OnSendDeviceToken";
// A property-string control asks for the page's keyboard, or lets it go.
inline constexpr const char* kQzrShowKeyBoard = "QZR_ShowKeyBoard";
inline constexpr const char* kQzrHideKeyBoard = "QZR_HideKeyBoard";
