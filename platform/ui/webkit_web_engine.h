// ui::WebKitWebEngine: the real engine behind ui::WebView. Pages load, run their scripts and
// draw in qzr-webengine (WebKitGTK in a process of its own), which the first engine that
// loads starts: a run that shows no web page starts nothing and maps no WebKit library.
// One engine process serves every web view of the client; its cookies and storage live in
// its memory only. Where it cannot start (program, library or display missing), every load
// fails at once and the view shows one line saying so; the client goes on.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/image.h"
#include "platform/sys/activity.h"
#include "platform/ui/web_view.h"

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
  // Whether the engine process runs, and why not when it does not (it is started if needed).
  static bool available(std::string* reason = nullptr);

  void load(const URLRequest& request) override;
  void loadHTML(const std::string& html, const std::string& baseURL) override;
  void stop() override;
  std::string evaluateScript(const std::string& script) override;

  void setViewSize(gfx::Size points) override;
  bool drawPage(gfx::Context& context, gfx::Rect rect) override;
  std::string unavailableReason() const override;
  bool tapAt(gfx::Point point) override;
  void scrollBy(gfx::Point delta) override;
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void pressReturn() override;

  // The page's latest picture, taken now (nullptr when the engine cannot give one).
  gfx::ImagePtr snapshot();

  // ---- from the engine process (main loop)
  void processNavigate(long ticket, const URLRequest& request, WebViewNavigationType type);
  void processCommitted(const std::string& url);
  void processFinished(const std::string& url);
  void processFailed(const WebError& error);
  void processDamaged();
  void processAlert(const std::string& message);
  bool processConfirm(const std::string& message);
  void processEnded();

 private:
  // Makes the view in the engine process on first use; false when the process cannot run.
  bool attach();
  void failLater(const std::string& url);
  void setLoading(bool loading);

  EngineProcess* process_ = nullptr;  // the engine process this view lives in, once attached
  long id_ = 0;
  bool attached_ = false;
  gfx::Size size_{320, 480};
  gfx::ImagePtr frame_;
  bool frameStale_ = true;
  std::optional<sys::Activity::Hold> loading_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
