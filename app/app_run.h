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
#include <thread>
#include <vector>

#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/value.h"

class qzrAppDelegate;
class QZRInitViewController;
struct QzrAppOptions;
namespace ui {
class ViewController;
class Window;
}  // namespace ui

// Exit status of a run whose home could not be written: it ran, and kept nothing.
inline constexpr int kQzrReadOnlyHomeStatus = 4;

// Checks once, before the run, that the home can keep the client's files
// (sys::Home::writeProblem). When it cannot, one line on standard error says so and the
// reason is answered (the runs show it in a message box and end with
// kQzrReadOnlyHomeStatus); empty when the home can be written.
const std::string& qzrHomeWriteProblem();
// A run's exit status with the home's problem in it: a run that would end with 0 ends with
// kQzrReadOnlyHomeStatus when the home could not be written.
int qzrRunStatus(int status);

struct QzrAppRunSettings {
  bool tablet = false;
  // Why the home cannot be written (qzrHomeWriteProblem); empty when it can.
  std::string homeProblem;
  std::string openURL;                 // handed over right after the launch when not empty
  std::optional<sys::Value> push;      // the push that launched the application
  std::filesystem::path shots;         // the pictures' folder; empty: no pictures
  double firstTabDelay = 1.5;          // from the real root to the first tab's picture, seconds
  // The launch opens the drawing libraries and loads the fonts on a worker first, so that
  // start-up's first picture or text on the main thread finds them ready (the program's runs;
  // tests keep their fixed metrics and leave it off).
  bool prepareDrawing = false;
};

// "host:port, host:port, ..." ("no address" for none).
std::string qzrJoinAddresses(const std::vector<std::string>& addresses);
// What to look at when no server answered at these addresses: the back end, when all of
// them are on this machine (the demo set-up), else the network and the configured servers.
std::string qzrNoServerHint(const std::vector<std::string>& addresses);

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
  // Start-up ended with no server answering (the start-up screen told the user so).
  bool noServerAnswered() const { return noServer_; }
  // Every address a link tried during the run ("host:port", balancing included), in the
  // order first seen.
  const std::vector<std::string>& triedAddresses() const { return tried_; }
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
  std::vector<std::string> tried_;
  std::vector<std::filesystem::path> pictures_;
  bool startupFinished_ = false;
  bool rootBuilt_ = false;
  bool firstTabTaken_ = false;
  bool webUrlSaid_ = false;
  bool noServer_ = false;
  bool ended_ = false;
  double startedAt_ = 0;
  int alive_ = 0;  // the owner of delayed work on the main loop
};

// Hands SIGINT and SIGTERM to the main loop: a thread waits for the handler's semaphore and
// posts `raised` there, so nothing polls for the signal. One per run.
class QzrSignalWatch {
public:
  QzrSignalWatch(sys::MainLoop& loop, std::function<void()> raised);
  QzrSignalWatch(const QzrSignalWatch&) = delete;
  QzrSignalWatch& operator=(const QzrSignalWatch&) = delete;
  ~QzrSignalWatch();
  // Ends the watching thread (a later signal only sets the flag).
  void finish();
  // "SIGINT" or "SIGTERM" once one arrived, else nullptr.
  static const char* signalName();

private:
  std::thread thread_;
};

// The headless run of qzr-mobile: a QzrAppRun until --seconds are over or SIGINT/SIGTERM
// arrives, then its end. Answers the exit status (2 when the push file is unreadable,
// kQzrReadOnlyHomeStatus when the home could not be written).
int qzrRunHeadless(const QzrAppOptions& options);
