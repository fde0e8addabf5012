// One run of the client as a user starts it: the device profile, the window and the
// application delegate made in code, the launch through the delegate (with the push that
// launched the application and a URL handed over right after), start-up against the
// configured servers and the real root that replaces the start-up screen. Headless, it
// prints each start-up step and tip, each link's state changes and the real root, and writes
// pictures of the start-up screen and of the first tab.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/notification_center.h"
#include "platform/sys/value.h"

class qzrAppDelegate;
class QZRInitViewController;
struct QzrAppOptions;
namespace ui {
class ViewController;
class Window;
}  // namespace ui

struct QzrAppRunSettings {
  bool tablet = false;
  std::string openURL;                 // handed over right after the launch when not empty
  std::optional<sys::Value> push;      // the push that launched the application
  std::filesystem::path shots;         // the pictures' folder; empty: no pictures
  double firstTabDelay = 1.5;          // from the real root to the first tab's picture, seconds
  // The launch opens the drawing libraries and loads the fonts on a worker first, so that
  // start-up's first picture or text on the main thread finds them ready (the program's runs;
  // tests keep their fixed metrics and leave it off).
  bool prepareDrawing = false;
};

// Reads the push of --push-json: a JSON object; nothing (and *error) otherwise.
std::optional<sys::Value> qzrReadPushJson(const std::filesystem::path& file, std::string* error);

// The settings of a run from the command line; nothing (and *error) when the push file
// cannot be read.
std::optional<QzrAppRunSettings> qzrAppRunSettings(const QzrAppOptions& options, const std::filesystem::path& home,
                                                   std::string* error);

class QzrAppRun {
public:
  using Say = std::function<void(const std::string&)>;
  QzrAppRun(QzrAppRunSettings settings, Say say);
  ~QzrAppRun();
  QzrAppRun(const QzrAppRun&) = delete;
  QzrAppRun& operator=(const QzrAppRun&) = delete;

  // The drawing set-up on a worker when asked for, the device profile, then the launch
  // through the delegate (qzrLaunchApplication) with the options: the push under the
  // remote-notification key, the URL under the URL key (handed to the delegate as well, as
  // the platform does after a launch by URL). Main thread.
  void launch();
  // Ends the run: the pictures not taken yet are taken, the application terminates (the
  // delegate, the will-terminate notification, the hook), the delegate releases the shared
  // objects in its order and the window goes.
  void end();

  // Start-up has finished (the start-up screen's end) / the real root is the window's root.
  bool startupFinished() const { return startupFinished_; }
  bool rootBuilt() const { return rootBuilt_; }
  // The pictures written so far, in order.
  const std::vector<std::filesystem::path>& pictures() const { return pictures_; }
  const std::shared_ptr<ui::Window>& window() const { return window_; }
  const std::shared_ptr<qzrAppDelegate>& delegate() const { return delegate_; }
  // The picture of the start-up screen and of the first tab.
  std::filesystem::path startupPicture() const;
  std::filesystem::path firstTabPicture() const;

private:
  void lookAtRoot();
  void watchStartupScreen();
  void sayLinks();
  void sayWebUrl();
  void onStartupFinished();
  void onRootBuilt();
  void takePicture(const std::filesystem::path& path, const std::string& what);
  std::string deviceName() const { return settings_.tablet ? "tablet" : "phone"; }

  QzrAppRunSettings settings_;
  Say say_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<qzrAppDelegate> delegate_;
  std::weak_ptr<QZRInitViewController> screen_;
  std::vector<sys::ObserverToken> observers_;
  std::vector<std::string> linkLines_;
  std::vector<std::filesystem::path> pictures_;
  bool startupFinished_ = false;
  bool rootBuilt_ = false;
  bool firstTabTaken_ = false;
  bool webUrlSaid_ = false;
  bool ended_ = false;
  double startedAt_ = 0;
  int alive_ = 0;  // the owner of delayed work on the main loop
};

// The headless run of qzr-mobile: a QzrAppRun until --seconds are over or SIGINT/SIGTERM
// arrives, then its end. Answers the exit status (2 when the push file is unreadable).
int qzrRunHeadless(const QzrAppOptions& options);
