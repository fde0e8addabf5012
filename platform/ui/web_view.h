// ui::WebView: shows web pages through a pluggable engine. Every load, and every navigation
// the page makes (a link tap), first asks the delegate's should-start-load with the
// navigation type; NO vetoes it. Scripts are evaluated synchronously and answer text.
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
};

// What an engine reports back to its web view (on the main loop).
class WebEngineHost {
public:
  virtual ~WebEngineHost() = default;
  // A navigation the page itself starts; false = refused.
  virtual bool engineShouldNavigate(const URLRequest& request, WebViewNavigationType type) = 0;
  virtual void engineDidFinish(const std::string& url) = 0;
  virtual void engineDidFail(const WebError& error) = 0;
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

  // A query parameter that drawn addresses leave out (a secret the address carries).
  static void hideQueryParameterWhenDrawn(std::string name);

  // The engine new web views get (the headless engine unless replaced).
  static void setDefaultEngineFactory(EngineFactory factory);
  void setEngine(std::unique_ptr<WebEngine> engine);
  WebEngine* engine() const { return engine_.get(); }

  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  void loadRequest(const URLRequest& request);
  void loadRequest(const std::string& url) { loadRequest(URLRequest{url}); }
  void loadHTMLString(const std::string& html, const std::string& baseURL = {});
  void stopLoading();
  void reload();
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < static_cast<long>(history_.size()); }
  void goBack();
  void goForward();
  bool isLoading() const { return loading_; }
  // The request of the page shown (or loading).
  const URLRequest& request() const { return current_; }
  // The page shown: the last load that finished (one still loading does not count), and
  // whether it came from loadHTMLString (the application's own text). Nothing before a
  // first load finished.
  bool hasCommittedPage() const { return hasCommitted_; }
  const URLRequest& committedRequest() const { return committed_; }
  bool committedFromHTMLString() const { return committedHTML_; }
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  std::string title() { return stringByEvaluatingJavaScriptFromString("document.title"); }

  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool v) { scalesPageToFit_ = v; }
  ScrollView* scrollView() const { return scroll_.get(); }

  // Page script dialogs: alert shows a message; confirm answers yes or no at once.
  void setScriptAlertHandler(std::function<void(const std::string&)> fn) { alertHandler_ = std::move(fn); }
  void setScriptConfirmHandler(std::function<bool(const std::string&)> fn) { confirmHandler_ = std::move(fn); }
  void pageAlert(const std::string& message);
  bool pageConfirm(const std::string& message);

  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  bool engineShouldNavigate(const URLRequest& request, WebViewNavigationType type) override;
  void engineDidFinish(const std::string& url) override;
  void engineDidFail(const WebError& error) override;
  bool ask(const URLRequest& request, WebViewNavigationType type);
  void start(const URLRequest& request, bool html, const std::string& htmlText);

  struct Entry {
    URLRequest request;
    bool isHTML = false;
    std::string html;
  };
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
  bool loading_ = false;
  bool scalesPageToFit_ = false;
  std::function<void(const std::string&)> alertHandler_;
  std::function<bool(const std::string&)> confirmHandler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
