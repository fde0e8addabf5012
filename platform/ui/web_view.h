// ui::WebView: shows web pages through a pluggable engine. Every load, and every navigation
// the page makes (a link tap), first asks the delegate's should-start-load with the
// navigation type; NO vetoes it. Scripts are evaluated synchronously and answer text. The
// engine draws the page into the view at its size and scale and takes its taps, drags,
// wheel and typing; where the engine cannot run, the view says so in one line.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class ScrollView;
class WebView;

enum class WebViewNavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

// What a page's navigation asks for: a page in this view, a download (an <a download> link,
// a file the engine would save; never taken, the delegate only hears of it) or a new window
// (target=_blank, window.open; opened in this view when the delegate allows it).
enum class WebNavigationKind { Page, Download, NewWindow };

// The view's answer to a navigation its engine asks about: refused, allowed, or allowed as the
// load the view asked for itself (which the engine may ask about as it begins).
enum class WebNavigationAnswer { Refuse, Allow, OwnLoad };

struct URLRequest {
  URLRequest() = default;
  URLRequest(std::string address) : url(std::move(address)) {}
  std::string url;
  std::string method = "GET";
  std::map<std::string, std::string> headers;
  std::string body;
  double timeoutSeconds = 60;
  // The page the request belongs to (the main document's address).
  std::string mainDocumentURL;
  // A navigation the page shown started itself (a link, a form, a script), not a load the
  // application asked for; the page it came from is the web view's committed page.
  bool pageInitiated = false;
  WebNavigationKind kind = WebNavigationKind::Page;
};

struct WebError {
  long code = 0;
  std::string domain;
  std::string description;
  std::string url;
};

class WebViewDelegate {
public:
  virtual ~WebViewDelegate() = default;
  // Nothing = not implemented (the load goes ahead).
  virtual std::optional<bool> shouldStartLoadWithRequest(WebView&, const URLRequest&, WebViewNavigationType) { return {}; }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void didFailLoadWithError(WebView&, const WebError&) {}
  // The page's picture changed: the engine brought a new one, took it away, or is bringing one
  // (WebView::isDrawingPending()). The view shows what it has at its next drawing.
  virtual void webViewPictureChanged(WebView&) {}
};

// What an engine reports back to its web view (on the main loop). The view's loading and its
// history follow the page's loads as the engine reports them, not the navigations it allows:
// a frame's navigation or a move to an anchor is allowed like the page's own, and never
// becomes a load of the page.
class WebEngineHost {
public:
  virtual ~WebEngineHost() = default;
  // A navigation the engine asks about: the page shown started it (a link, a form, a script,
  // in the page or in one of its frames), unless it is a load the web view itself asked for
  // and the engine has not yet begun (OwnLoad). An allowed page navigation goes on in the
  // engine and changes nothing here until the engine reports that the page began loading it
  // (engineDidStartPage); a new window the view loads itself; a download is refused whatever
  // the delegate says.
  virtual WebNavigationAnswer engineShouldNavigate(const URLRequest& request, WebViewNavigationType type) = 0;
  // The page began loading a document: `own` when it is the load the view asked for, else a
  // navigation of the page itself (of the type it was asked about), which becomes the view's
  // load. An engine that cannot tell about its own loads reports only the page's.
  virtual void engineDidStartPage(const URLRequest& request, WebViewNavigationType type, bool own) = 0;
  // The document of `url` has replaced the one shown: its scripts run from now on.
  // `newEntry`: the page's own navigation makes a page a person goes back to; else it takes
  // the place of the page it came from (a script's navigation while that page loaded, a
  // reload). An engine that cannot tell reports nothing; the finish then counts as the commit.
  virtual void engineDidCommit(const std::string& url, bool newEntry) {}
  // The page moved within its document (an anchor, the history API): no load, no new page.
  // `own` when the view's own load went there, which ends with it.
  virtual void engineDidNavigateWithinPage(const std::string& url, bool own) {}
  virtual void engineDidFinish(const std::string& url) = 0;
  virtual void engineDidFail(const WebError& error) = 0;
  // The load ended with no document of its own (the page stopped it, or its answer had
  // nothing to show, as a 204): the page shown stays.
  virtual void engineDidStopLoad(const std::string& url) {}
  // The page looks different now (drawn anew, or the engine stopped).
  virtual void engineNeedsDisplay() = 0;
  // Page script dialogs: the page waits until the client is done with one (an alert
  // closed, a confirm answered), and the client goes on meanwhile. `closed` / `answer` is
  // called once, later or at once; dropped uncalled, the alert counts as closed and the
  // confirm as answered no.
  virtual void engineAlert(const std::string& message, std::function<void()> closed) = 0;
  virtual void engineConfirm(const std::string& message, std::function<void(bool)> answer) = 0;
  // Whether the view is on screen now (in a window, nothing up to it hidden, the application
  // not in the background): an engine may leave a hidden view's page unloaded until it is drawn.
  virtual bool engineViewShown() const { return true; }
  // A load the engine held while the view was off screen begins now.
  virtual void engineDidBeginLoad() {}
  // Whether the last tap left a text field of the page focused.
  virtual void engineEditingChanged(bool editing) {}
};

class WebEngine {
public:
  virtual ~WebEngine() = default;
  void setHost(WebEngineHost* host) { host_ = host; }
  // Starts fetching; reports through the host when done.
  virtual void load(const URLRequest& request) = 0;
  virtual void loadHTML(const std::string& html, const std::string& baseURL) = 0;
  virtual void stop() = 0;
  virtual std::string evaluateScript(const std::string& script) = 0;
  // The same, its answer waited for up to `seconds` of real time, behind any script still
  // running, where evaluateScript gives up after a moment (a tool reading a page's state).
  virtual std::string evaluateScriptWaiting(const std::string& script, double seconds) { return evaluateScript(script); }

  // The page's picture and input; an engine that draws nothing keeps these defaults.
  virtual void setViewSize(gfx::Size points) {}
  // Draws the page into `rect` (the view's bounds); false when there is nothing to draw.
  virtual bool drawPage(gfx::Context& context, gfx::Rect rect) { return false; }
  // Why the engine cannot show pages (one line for the view); empty while it can.
  virtual std::string unavailableReason() const { return {}; }
  // The engine ran and has ended (killed, crashed, stopped answering), as against never started.
  virtual bool hasEnded() const { return false; }
  // The one line a view shows in place of its page while unavailableReason() is not empty.
  virtual std::string failureText() const;
  // A picture of the page is on its way (the view will be drawn again when it comes).
  virtual bool drawingPending() const { return false; }
  // The view may have come on screen or left it (moved into or out of a window, laid out, a
  // view above it hidden or shown): a load waiting for that may start, and an engine that
  // treats pages off screen otherwise may follow.
  virtual void viewMayBeShown() {}
  // Whether a load asked for while the view is off screen waits until it is shown; such an
  // engine tells its host when it begins the load (engineDidBeginLoad).
  virtual bool holdsLoadsOffScreen() const { return false; }
  // The title the engine reported for the page shown; nothing = ask the page by script.
  virtual std::optional<std::string> pageTitle() const { return std::nullopt; }
  // A tap at a point of the view; true when it left a text field of the page focused. Nothing:
  // the engine tells its host later (engineEditingChanged), when the page has answered.
  virtual std::optional<bool> tapAt(gfx::Point point) { return false; }
  // Scrolls the page by a distance in points (positive: towards its end).
  virtual void scrollBy(gfx::Point delta) {}
  // Typing into the page's focused field.
  virtual void insertText(const std::string& text) {}
  virtual void deleteBackward() {}
  virtual void pressReturn() {}

protected:
  WebEngineHost* host_ = nullptr;
};

class WebView : public View, private WebEngineHost {
public:
  using EngineFactory = std::function<std::unique_ptr<WebEngine>()>;
  WebView();
  explicit WebView(gfx::Rect frame);
  ~WebView() override;
  std::string className() const override { return "UIWebView"; }

  // The engine new web views get until the next test reset (the process's engine unless
  // replaced).
  static void setDefaultEngineFactory(EngineFactory factory);
  // The process's engine, which resets go back to: the scripted double unless the program
  // chooses another at start (qzr-mobile: the WebKit engine).
  static void setProcessEngineFactory(EngineFactory factory);
  void setEngine(std::unique_ptr<WebEngine> engine);
  WebEngine* engine() const { return engine_.get(); }

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  void loadRequest(const URLRequest& request);
  void loadRequest(const std::string& url) { loadRequest(URLRequest{url}); }
  void loadHTMLString(const std::string& html, const std::string& baseURL = {});
  void stopLoading();
  void reload();
  // The history holds the pages shown, one entry for each page a person goes back to: a load
  // enters it when its document comes, and what never brought one of its own (a frame's
  // navigation, an anchor, a load stopped or answered with nothing) stays out. Back and
  // forward load the neighbouring entry.
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < static_cast<long>(history_.size()); }
  void goBack();
  void goForward();
  // Whether the history holds a page of `url` besides the one shown: where the page's own
  // back or forward to that address goes.
  bool historyHolds(const std::string& url) const { return nearestEntry(url) >= 0; }
  // Loading: a load asked for, or one the page began, not yet finished, failed or stopped. A
  // load the engine holds until the view is shown does not count, and its delegate hears of
  // it only when it begins.
  bool isLoading() const { return loading_ && !startHeld_; }
  // The request of the page loading, else of the page shown (a failed load's, until the next).
  const URLRequest& request() const { return current_; }
  // The page shown: the last document the engine committed (one still being fetched does
  // not count; with an engine that reports no commit, the last load that finished), and
  // whether it came from loadHTMLString (the application's own text). Nothing before a
  // first commit.
  bool hasCommittedPage() const { return hasCommitted_; }
  const URLRequest& committedRequest() const { return committed_; }
  bool committedFromHTMLString() const { return committedHTML_; }
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  std::string title();
  // The last load failed (and none started since).
  bool loadFailed() const { return failed_; }
  // The engine is still bringing the page's picture.
  bool isDrawingPending() const { return engine_ && engine_->drawingPending(); }

  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool v) { scalesPageToFit_ = v; }
  ScrollView* scrollView() const { return scroll_.get(); }

  // Page script dialogs. A panel is given the page's message and what to call when the
  // customer is done with it (an alert closed; a confirm answered, true for OK); the page
  // waits until then, the client goes on. A view uses its own panels, else the process's
  // (the client's message box, installed at start-up); without either an alert shows nothing
  // and a confirm answers no.
  using ScriptAlert = std::function<void(const std::string& message, std::function<void()> closed)>;
  using ScriptConfirm = std::function<void(const std::string& message, std::function<void(bool)> answer)>;
  static void setProcessScriptPanels(ScriptAlert alert, ScriptConfirm confirm);
  void setScriptPanels(ScriptAlert alert, ScriptConfirm confirm);
  // This view's own panels that are done at once: an alert handled, a confirm answered.
  void setScriptAlertHandler(std::function<void(const std::string&)> fn);
  void setScriptConfirmHandler(std::function<bool(const std::string&)> fn);
  void pageAlert(const std::string& message, std::function<void()> closed);
  void pageConfirm(const std::string& message, std::function<void(bool)> answer);

  void layoutSubviews() override;
  void didMoveToWindow() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

  // Input: the page takes the view's touches (a tap, or a drag that scrolls it) and, while a
  // field of the page is focused, the typing.
  View* hitTest(gfx::Point point, const Event* event) override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  bool canBecomeFirstResponder() const override { return pageEditing_; }
  bool usesKeyboard() const override { return pageEditing_; }
  void resignedFromPage() { pageEditing_ = false; }
  // A wheel or drag distance for the page (positive: towards its end); false without an engine.
  bool scrollPage(gfx::Point delta);
  bool insertText(const std::string& text);
  bool deleteBackward();
  bool pressReturn();

  // The one line a web view shows where its engine cannot run, and where it ran and ended.
  static std::string unavailableText();
  static std::string endedText();
  // The page's own process died, or was ended as it stopped answering.
  static std::string pageEndedText();
  static std::string pageHungText();

private:
  struct Entry {
    URLRequest request;
    bool isHTML = false;
    std::string html;
  };
  // A load under way, until its document comes: the entry it makes (a new page, the entry
  // `index` a move in the history goes to, or the entry shown again by a reload), whether the
  // view asked for it and whether the engine reported its start.
  struct PendingLoad {
    enum class Target { NewPage, Move, Reload };
    Entry entry;
    Target target = Target::NewPage;
    long index = -1;
    bool own = true;
    bool started = false;
    WebViewNavigationType type = WebViewNavigationType::Other;
  };

  WebNavigationAnswer engineShouldNavigate(const URLRequest& request, WebViewNavigationType type) override;
  void engineDidStartPage(const URLRequest& request, WebViewNavigationType type, bool own) override;
  void engineDidCommit(const std::string& url, bool newEntry) override;
  void engineDidNavigateWithinPage(const std::string& url, bool own) override;
  void engineDidBeginLoad() override;
  void engineDidFinish(const std::string& url) override;
  void engineDidFail(const WebError& error) override;
  void engineDidStopLoad(const std::string& url) override;
  void engineNeedsDisplay() override;
  void engineAlert(const std::string& message, std::function<void()> closed) override {
    pageAlert(message, std::move(closed));
  }
  void engineConfirm(const std::string& message, std::function<void(bool)> answer) override {
    pageConfirm(message, std::move(answer));
  }
  bool engineViewShown() const override;
  void engineEditingChanged(bool editing) override;
  void didResignFirstResponder() override { pageEditing_ = false; }
  bool ask(const URLRequest& request, WebViewNavigationType type);
  // The view loads `load` itself: it becomes the load under way (the delegate's did-start)
  // and goes to the engine.
  void start(PendingLoad load);
  // The load under way brought its document: its entry goes into the history.
  void enterHistory(bool newEntry);
  // The entry of `url` nearest the one shown, behind first; -1 when there is none.
  long nearestEntry(const std::string& url) const;
  // Back to the page shown, after a load that brought no document of its own.
  void showCommitted();
  void tellDelegateStarted();

  std::unique_ptr<WebEngine> engine_;
  std::weak_ptr<WebViewDelegate> delegate_;
  std::shared_ptr<ScrollView> scroll_;
  std::vector<Entry> history_;
  long index_ = -1;
  URLRequest current_;
  bool currentHTML_ = false;
  URLRequest committed_;
  bool committedHTML_ = false;
  bool hasCommitted_ = false;
  std::optional<PendingLoad> pending_;
  // Loads this view asked the engine for that the engine has not yet begun (oldest first):
  // the engine may ask about them as if the page had started them.
  std::vector<std::string> ownLoads_;
  bool loading_ = false;
  bool startHeld_ = false;  // the engine holds the load until the view is shown
  bool failed_ = false;
  bool scalesPageToFit_ = false;
  bool pageEditing_ = false;
  // The finger on the page: where it went down and last was, and whether it dragged.
  gfx::Point touchStart_;
  gfx::Point touchLast_;
  bool touchDragged_ = false;
  ScriptAlert alertPanel_;
  ScriptConfirm confirmPanel_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
