// ui::HeadlessWebEngine: the scripted web engine of unit tests that need no real engine
// (qzr-mobile shows pages with ui::WebKitWebEngine). It fetches file URLs
// and HTTP on the loopback address (net::fetch, gzip inflated), keeps the cookies those
// servers set in one process-wide jar (per host and port), reads the page enough to
// answer "document.title" and "document.getElementById('x').value", records every other
// script, and lets tests tap a link (a navigation that goes through should-start-load).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/url_loader.h"
#include "platform/ui/web_view.h"

namespace ui {

class HeadlessWebEngine : public WebEngine {
public:
  struct FetchResult {
    bool ok = false;
    long status = 0;
    std::string body;
    std::string finalURL;
    WebError error;
  };
  using Fetcher = std::function<FetchResult(const URLRequest&)>;

  HeadlessWebEngine();
  explicit HeadlessWebEngine(Fetcher fetcher);
  ~HeadlessWebEngine() override;

  // The built-in fetcher: file URLs, and http / https to 127.0.0.1, localhost or ::1 only,
  // with no proxy and no redirects.
  static FetchResult fetch(const URLRequest& request);
  // The cookies of every headless web view, kept per origin for the life of the process.
  static std::shared_ptr<net::UrlCookieJar> cookieJar();
  static bool isAllowedURL(const std::string& url);

  // Fetch on the calling thread (results still arrive on the main loop); for tests.
  void setSynchronous(bool v) { synchronous_ = v; }

  void load(const URLRequest& request) override;
  void loadHTML(const std::string& html, const std::string& baseURL) override;
  void stop() override;
  std::string evaluateScript(const std::string& script) override;

  // ---- test side
  // A link tap in the page shown: asks the web view (should-start-load) with a request
  // marked as the page's own navigation; true when it loads.
  bool tapLink(const std::string& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked);
  // Canned answer for a script the engine does not understand.
  void setScriptAnswer(const std::string& script, std::string answer) { answers_[script] = std::move(answer); }
  const std::vector<std::string>& scripts() const { return scripts_; }
  const std::vector<std::string>& loadedURLs() const { return loads_; }
  const std::string& document() const { return html_; }
  const std::string& documentURL() const { return url_; }
  std::string documentTitle() const;
  // The page's text as a reader sees it: the body without tags, scripts and styles, blanks
  // run together, a line break for each paragraph, heading, list item or line break.
  std::string documentText() const;
  // The value of the element with the id (value attribute; a text area's text), if any.
  std::optional<std::string> elementValue(const std::string& id) const;

private:
  void fetchPage(const URLRequest& request);
  void deliver(unsigned generation, FetchResult result);

  Fetcher fetcher_;
  bool synchronous_ = false;
  unsigned generation_ = 0;
  std::string html_;
  std::string url_;
  std::vector<std::string> scripts_;
  std::vector<std::string> loads_;
  std::map<std::string, std::string> answers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
