// Process-wide services of the application that the communication layer calls: the network
// activity indicator and icon badge, the log-volume value of the mobile-number login, the
// quote refresh interval of the chart settings, and the device facts sent in request
// headers. Each has a plain default so the layer works alone; the shell, the chart
// settings and the device profile point them at the real source.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Network activity indicator: shown while requests are out (a count of show calls is kept
// for tests and for a status view).
void qzrSetNetworkActivityIndicatorVisible(bool visible);
bool qzrNetworkActivityIndicatorVisible();

// The application's icon badge number.
void qzrSetApplicationIconBadgeNumber(int64_t number);
int64_t qzrApplicationIconBadgeNumber();

// The log-volume value: -1 when none.
int32_t qzrLogVolume();
void qzrSetLogVolume(int32_t value);

// The quote refresh interval in seconds (the chart settings' nRequestTimer); 5 until a
// source is set. A value below 1 turns the periodic refresh off.
int32_t qzrRequestTimerInterval();
void qzrSetRequestTimerSource(std::function<int32_t()> source);

// Device facts for the request headers.
struct QzrDeviceFacts {
  std::string machine;        // hardware machine identifier (uname's machine field)
  std::string systemVersion;  // the system's version text
  std::string identifier;     // the device identifier for this installation
  bool isTablet = false;      // the user-interface idiom is the tablet idiom
};
// The facts: a set source when there is one, else uname, the kernel release, a per-install
// identifier kept in the user defaults ("qzrDeviceIdentifier", 32 hex digits) and phone.
QzrDeviceFacts qzrDeviceFacts();
void qzrSetDeviceFactsSource(std::function<QzrDeviceFacts()> source);

// The host used when the server list has no address for a link type (a setting).
std::string qzrDefaultServerHost();
void qzrSetDefaultServerHost(std::string host);
