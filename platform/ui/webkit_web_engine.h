// ui::WebKitWebEngine: the real engine behind ui::WebView. Pages load, run their scripts and
// draw in qzr-webengine (WebKitGTK in a process of its own), which the first web view put on
// screen starts (a view that loads while hidden waits until it is drawn): a run that shows no
// web page starts nothing and maps no WebKit library. One engine process serves every web
// view of the client; its cookies and storage live in its memory only. The main thread never
// waits on it for more than a frame or two: pictures arrive as events, a script's answer is
// waited for briefly, and an engine that misses a deadline counts as failed and is ended.
// Where it cannot start or has ended, loads fail and the view shows one line saying which;
// the next page starts a new engine (a few times a minute at most).
#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/image.h"
#include "platform/sys/activity.h"
#include "platform/ui/web_view.h"

namespace sys {
struct PipeMessage;
}

namespace ui {

class EngineProcess;

class WebKitWebEngine : public WebEngine {
 public:
  WebKitWebEngine();
  ~WebKitWebEngine() override;

  static WebView::EngineFactory factory();
  // The engine program (default: qzr-webengine beside the running program, else the
  // build's). Views made from then on use an engine process of that program.
  static void setProgramPath(std::string path);
  // The program views start now.
  static std::string programPath();
  // How long an answer (a picture, a script's value) may take before the engine counts as
  // hung and is ended (default 10 s; tests shorten it).
  static void setAnswerDeadline(double seconds);
  // How long a new engine may take to say it is ready before it is ended (default 30 s;
  // tests shorten it).
  static void setStartDeadline(double seconds);
  // Whether the engine process runs, and why not when it does not (it is started if needed).
  static bool available(std::string* reason = nullptr);
  // The engine process's id while one runs, else 0 (tests and tools look at it).
  static pid_t processId();
  // Ends the engine process and everything it started (its whole process group) now and
  // removes its temporary folder; the next page starts a new one. Also done at exit.
  static void endProcess();

  void load(const URLRequest& request) override;
  void loadHTML(const std::string& html, const std::string& baseURL) override;
  void stop() override;
  std::string evaluateScript(const std::string& script) override;
  std::string evaluateScriptWaiting(const std::string& script, double seconds) override;

  void setViewSize(gfx::Size points) override;
  bool drawPage(gfx::Context& context, gfx::Rect rect) override;
  std::string unavailableReason() const override;
  std::string failureText() const override;
  bool hasEnded() const override;
  bool drawingPending() const override;
  bool holdsLoadsOffScreen() const override;
  void viewMayBeShown() override;
  std::optional<std::string> pageTitle() const override { return title_; }
  std::optional<bool> tapAt(gfx::Point point) override;
  void scrollBy(gfx::Point delta) override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void pressReturn() override;

  // The page's picture, taken now: waits (real time) up to `seconds` for it; nullptr when
  // the engine gives none. For tests and tools; views draw the pictures that arrive.
  gfx::ImagePtr snapshot(double seconds = 5);
  // The web process of the page shown, as it named itself; 0 before it did and once it
  // ended (tests look at it).
  pid_t pageProcessId() const { return pageProcess_; }
  // The page's picture as the view draws it, and how many pictures (and bytes of them) have
  // reached the view since it was made (tests and tools look at them).
  gfx::ImagePtr picture() const { return frame_; }
  long picturesReceived() const { return picturesReceived_; }
  long long pictureBytesReceived() const { return pictureBytesReceived_; }

  // ---- from the engine process (main loop)
  void processNavigate(long ticket, URLRequest request, WebViewNavigationType type);
  // The page began loading: the view's own load, or a navigation of the page's.
  void processStarted(const std::string& url, WebViewNavigationType type, bool own);
  void processCommitted(const std::string& url, bool newEntry);
  void processWithinPage(const std::string& url, bool own);
  void processFinished(const std::string& url, const std::string& title);
  void processFailed(const WebError& error);
  void processStopped(const std::string& url);
  void processFrame(long id, const sys::PipeMessage& message);
  void processTitle(const std::string& title) { title_ = title; }
  void processEvaluated(long id, const std::string& value);
  // A page's dialog, which waits until `closed` / `answer` is called (or dropped).
  void processAlert(const std::string& message, std::function<void()> closed);
  void processConfirm(const std::string& message, std::function<void(bool)> answer);
  void processEnded();
  void processWebProcess(pid_t pid) { pageProcess_ = pid; }
  // The page's web process ended (crashed, killed, or ended as not answering: `reason`
  // "unresponsive").
  void processPageEnded(const std::string& reason);

 private:
  struct Pending {
    URLRequest request;
    bool html = false;
    std::string text;
  };
  // Makes the view in the engine process (starting or restarting that when `mayStart`);
  // false when no engine process runs for it.
  bool attach(bool mayStart);
  void begin(Pending pending);
  void failLater(const std::string& url);
  void setLoading(bool loading);
  bool shown() const;
  void requestFrame();
  // Gives up the picture asked for (its late answer is dropped).
  void dropFrameRequest();
  // Draws a frame message's parts over `picture` (the view's picture, or nothing): the whole
  // page replaces it, a part of it is drawn into it. False when the message holds no picture
  // or parts `picture` cannot take (another size, none), which may be left part drawn.
  bool drawFrame(const sys::PipeMessage& message, gfx::ImagePtr& picture) const;
  void changed();
  // The engine draws the page (on screen) or hides it (off screen: WebKit neither draws nor
  // animates it, and the engine's watch leaves it alone).
  void setPageShown(bool shown);
  // The page is gone with its process: no picture, no title, a load under way fails with
  // `line`.
  void dropPage(const std::string& line);

  std::shared_ptr<EngineProcess> process_;  // the engine process this view lives in
  long id_ = 0;
  bool attached_ = false;
  gfx::Size size_{320, 480};
  gfx::ImagePtr frame_;
  bool frameStale_ = true;   // the whole page is to be asked for
  long frameRequest_ = 0;    // the picture asked for and not yet come
  bool frameWaits_ = false;  // that request waits for the page's next change
  bool frameHeld_ = false;   // frame_ holds every part the engine sent (it sends changes since)
  long editRequest_ = 0;   // the last tap's question whether it focused a text field
  bool pageShown_ = true;  // the engine draws the page (it is hidden there while off screen)
  std::optional<sys::Activity::Hold> drawing_;
  std::optional<Pending> pending_;  // a load waiting for the view to be put on screen
  std::optional<std::string> title_;
  std::string pageEnded_;  // the line the view shows since its page's web process ended
  pid_t pageProcess_ = 0;
  long picturesReceived_ = 0;
  long long pictureBytesReceived_ = 0;
  std::optional<sys::Activity::Hold> loading_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
