// Process-wide services of the application that the communication layer calls: the network
// activity indicator and icon badge (the platform application), the log-volume value of the
// mobile-number login, the quote refresh interval of the chart settings, and the device
// facts sent in request headers (the platform's device profile).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Network activity indicator of the platform application; set on the main thread (a call
// from another thread is handed to it).
void qzrSetNetworkActivityIndicatorVisible(bool visible);
bool qzrNetworkActivityIndicatorVisible();

// The application's icon badge number; set on the main thread like the indicator.
void qzrSetApplicationIconBadgeNumber(int64_t number);
int64_t qzrApplicationIconBadgeNumber();

// The log-volume value: -1 when none.
int32_t qzrLogVolume();
void qzrSetLogVolume(int32_t value);

// The quote refresh interval in seconds: the chart settings' nRequestTimer, read at every
// call. A value below 1 turns the periodic refresh off.
int32_t qzrRequestTimerInterval();

// Device facts for the request headers.
struct QzrDeviceFacts {
  std::string machine;        // hardware machine identifier (uname's machine field)
  std::string systemVersion;  // the system's version text
  std::string identifier;     // the device identifier for this installation
  bool isTablet = false;      // the user-interface idiom is the tablet idiom
};
// The facts: uname's machine field, the device profile's system version and idiom, and a
// per-install identifier kept in the user defaults ("qzrDeviceIdentifier", 32 hex digits).
// Tests may set a source of their own; nullptr goes back to the real facts.
QzrDeviceFacts qzrDeviceFacts();
void qzrSetDeviceFactsSource(std::function<QzrDeviceFacts()> source);

// The host used when the server list has no address for a link type (a setting).
std::string qzrDefaultServerHost();
void qzrSetDefaultServerHost(std::string host);
