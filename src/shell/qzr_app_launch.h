// The launch of the application, as the platform starts it: a window of the device's
// screen, the application delegate made in code and set as the platform application's
// delegate, and its launch with the launch options.
#pragma once
#include <memory>
#include <optional>

#include "platform/sys/value.h"

class qzrAppDelegate;

// Launch-options keys: the push that launched the application and a URL handed over at
// launch.
inline constexpr const char* kQzrLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char* kQzrLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";

// Launches: the delegate's didFinishLaunchingWithOptions (the application object is made
// and puts up the start-up screen), then a launch URL goes to handleOpenURL as the platform
// does (kept until start-up has finished). The main loop runs the rest of start-up. The
// delegate holds the window; the caller keeps the delegate for the run.
std::shared_ptr<qzrAppDelegate> qzrLaunchApplication(const std::optional<sys::Value>& launchOptions = std::nullopt);
