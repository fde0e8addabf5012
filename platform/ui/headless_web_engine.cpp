/*
 * Loads pages without a real browser and answers a few document queries by searching the raw HTML
 * text, with no DOM behind them. A load, a tapped link or an HTML string first tells the host that
 * a page started, then takes a new generation number and posts its result to the main loop, where
 * deliver() accepts it only if that number is still current. An accepted page replaces html_ and
 * url_, which the title, text, element value and script methods read afterwards. Those queries
 * therefore see the last page delivered, not one still loading.
 */
#include "platform/ui/headless_web_engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/net/url_loader.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/queue.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"

namespace ui {

namespace {

std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n;");
  return s.substr(a, b - a + 1);
}

// Decodes just the six entities listed and leaves others as they stand. "&amp;" comes last so that
// its result is not decoded again: "&amp;lt;" ends as the text "&lt;", whereas decoding the
// ampersand first would turn it into "<".
std::string decodeEntities(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (auto& [from, to] : entities) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
      s.replace(at, std::strlen(from), to);
      // Stepping past the replacement keeps it from being matched again: "&amp;amp;" becomes
      // "&amp;" and stays so, where a search from the same place would reduce it to "&".
      at += std::strlen(to);
    }
  }
  return s;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isWordChar(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isQuote(char c) { return c == '"' || c == '\''; }

std::size_t skipBlanks(std::string_view s, std::size_t at) {
  while (at < s.size() && isBlank(s[at])) ++at;
  return at;
}

// The first quoted value of a "value" attribute (or one ending in "-value") in a tag's
// attribute text; empty when there is none.
std::string attributeValue(std::string_view attrs) {
  // Each failed check moves on to the next "value" in the text, so an attribute without a quoted
  // value does not end the search. For type="text" value = 'a&amp;b' the result is "a&b".
  for (std::size_t at = sys::findIgnoringAsciiCase(attrs, "value", 0); at != std::string::npos;
       at = sys::findIgnoringAsciiCase(attrs, "value", at + 1)) {
    // A word character just before rejects names such as "myvalue", while the hyphen in
    // "data-value" passes. The test on at keeps the look back inside the text.
    if (at > 0 && isWordChar(attrs[at - 1])) continue;
    std::size_t i = skipBlanks(attrs, at + 5);
    if (i >= attrs.size() || attrs[i] != '=') continue;
    i = skipBlanks(attrs, i + 1);
    if (i >= attrs.size() || !isQuote(attrs[i])) continue;
    // The value ends at the same kind of quote that opened it, so "it's" in double quotes is read
    // whole.
    const std::size_t end = attrs.find(attrs[i], i + 1);
    if (end == std::string::npos) continue;
    return decodeEntities(std::string(attrs.substr(i + 1, end - i - 1)));
  }
  return {};
}

// The id of a "document.getElementById('x').value" script, if it is one.
std::optional<std::string> elementIdOfValueScript(std::string_view script) {
  constexpr std::string_view kCall = "document.getElementById(";
  if (script.substr(0, kCall.size()) != kCall) return std::nullopt;
  std::size_t i = skipBlanks(script, kCall.size());
  if (i >= script.size() || !isQuote(script[i])) return std::nullopt;
  const std::size_t end = script.find_first_of("\"'", i + 1);
  if (end == std::string::npos || end == i + 1) return std::nullopt;
  if (script.substr(skipBlanks(script, end + 1)) != ").value") return std::nullopt;
  return std::string(script.substr(i + 1, end - i - 1));
}

// What the engine may reach: files, and HTTP only on the loopback address (the client's
// own server), never through a proxy. Pages are read for titles and form values, so larger
// ones are refused.
net::UrlLoadOptions engineLoadOptions(double timeoutSeconds) {
  net::UrlLoadOptions options;
  options.schemes = {"http", "https", "file"};
  options.hosts = net::UrlHosts::Loopback;
  options.maxRedirects = 0;
  // Fractions of a second survive down to the millisecond: 1.5 becomes 1500, and anything finer is
  // cut off.
  options.totalTimeout = std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000));
  options.maxBodyBytes = 16 * 1024 * 1024;
  options.acceptCompressed = true;
  options.proxy.mode = net::UrlProxy::Mode::None;
  options.cookies = HeadlessWebEngine::cookieJar();
  return options;
}

}  // namespace

std::shared_ptr<net::UrlCookieJar> HeadlessWebEngine::cookieJar() {
  static sys::SharedInstance<net::UrlCookieJar> jar("ui.HeadlessWebEngine.cookieJar");
  return jar.get();
}

HeadlessWebEngine::HeadlessWebEngine() : HeadlessWebEngine(&HeadlessWebEngine::fetch) {}

HeadlessWebEngine::HeadlessWebEngine(Fetcher fetcher) : fetcher_(std::move(fetcher)) {}

HeadlessWebEngine::~HeadlessWebEngine() { *alive_ = false; }

// Uses the same options as a real fetch, so the answer cannot drift from what fetch() asks for.
// The zero timeout plays no part because nothing is loaded here.
bool HeadlessWebEngine::isAllowedURL(const std::string& url) { return net::urlAllowed(url, engineLoadOptions(0)); }

HeadlessWebEngine::FetchResult HeadlessWebEngine::fetch(const URLRequest& request) {
  net::UrlRequest load;
  load.url = request.url;
  // Any method other than exactly "POST" is sent as a GET.
  load.method = request.method == "POST" ? net::UrlRequest::Method::Post : net::UrlRequest::Method::Get;
  load.headers.assign(request.headers.begin(), request.headers.end());
  // As a browser marks a load nobody's page started (the application's own).
  if (!request.headers.count("Sec-Fetch-Site")) load.headers.emplace_back("Sec-Fetch-Site", "none");
  load.body = request.body;
  net::UrlResult loaded = net::fetch(load, engineLoadOptions(request.timeoutSeconds));
  FetchResult r;
  // With redirects turned off, the address asked for is also the final one.
  r.finalURL = request.url;
  r.status = loaded.status;
  if (loaded.ok()) {
    r.ok = true;
    r.body = std::move(loaded.body);
    return r;
  }
  // A URL the options refuse is reported like an unknown host, so the page's host sees an ordinary
  // load error. The other failures keep the loader's own message and differ in the code, with -1
  // for kinds that have no entry below.
  if (loaded.error == net::UrlErrorKind::Refused) {
    r.error = {-1003, "NSURLErrorDomain", "A server with the specified hostname could not be found.", request.url};
    return r;
  }
  const long code = loaded.error == net::UrlErrorKind::TimedOut          ? -1001
                    : loaded.error == net::UrlErrorKind::CouldNotConnect  ? -1004
                    : loaded.error == net::UrlErrorKind::FileNotReadable  ? -1100
                                                                          : -1;
  r.error = {code, "NSURLErrorDomain", loaded.message, request.url};
  return r;
}

// The host is told before the fetch begins, and unlike tapLink() it is not asked for permission.
void HeadlessWebEngine::load(const URLRequest& request) {
  if (host_) host_->engineDidStartPage(request, WebViewNavigationType::Other, true);
  fetchPage(request);
}

void HeadlessWebEngine::fetchPage(const URLRequest& request) {
  // Taking a new number makes any load still under way stale, so its result is dropped in
  // deliver(). The URL is recorded before fetching, so loadedURLs() also lists loads that fail or
  // are replaced.
  unsigned generation = ++generation_;
  loads_.push_back(request.url);
  // The engine may be destroyed while a fetch runs. Its alive_ member is the only lasting owner of
  // the flag, so the weak pointer expires with the engine, and the posted task checks that before
  // it touches any member through this.
  std::weak_ptr<bool> alive = alive_;
  auto deliverLater = [this, alive, generation](FetchResult result) {
    sys::MainLoop::shared().post([this, alive, generation, result = std::move(result)]() mutable {
      if (alive.expired()) return;
      deliver(generation, std::move(result));
    });
  };
  // Only the fetch blocks here. Delivery is still posted, so the host hears of the end after
  // load() has returned, as in the asynchronous case.
  if (synchronous_) {
    deliverLater(fetcher_(request));
    return;
  }
  // The worker gets its own copies of the fetcher and the request, because reading the member from
  // the other thread could outlive the engine.
  Fetcher fetcher = fetcher_;
  sys::Queue::global()->async([fetcher, request, deliverLater] { deliverLater(fetcher(request)); });
}

void HeadlessWebEngine::loadHTML(const std::string& html, const std::string& baseURL) {
  if (host_) host_->engineDidStartPage(URLRequest{baseURL.empty() ? "about:blank" : baseURL}, WebViewNavigationType::Other, true);
  // Shares the counter with fetchPage(), so an HTML string replaces a fetch in progress and the
  // reverse. It is not added to loadedURLs().
  unsigned generation = ++generation_;
  FetchResult r;
  r.ok = true;
  r.status = 200;
  r.body = html;
  r.finalURL = baseURL.empty() ? "about:blank" : baseURL;
  std::weak_ptr<bool> alive = alive_;
  sys::MainLoop::shared().post([this, alive, generation, r]() {
    if (alive.expired()) return;
    deliver(generation, r);
  });
}

void HeadlessWebEngine::deliver(unsigned generation, FetchResult result) {
  if (generation != generation_) return;  // stopped or replaced meanwhile
  // A failed load leaves the previous page and its address in place, so later queries still answer
  // from them.
  if (!result.ok) {
    if (host_) host_->engineDidFail(result.error);
    return;
  }
  // The page and address are stored before the host is called, so it can already run scripts
  // against the new page from engineDidFinish.
  html_ = std::move(result.body);
  url_ = result.finalURL;
  if (host_) host_->engineDidFinish(url_);
}

// A fetch already running is not interrupted; its result no longer matches the generation and is
// discarded without a call to the host.
void HeadlessWebEngine::stop() { ++generation_; }

std::string HeadlessWebEngine::documentTitle() const {
  // The search leaves out the ">" so that a title tag with attributes is found too. A missing tag
  // end or closing tag gives an empty title.
  const std::size_t open = sys::findIgnoringAsciiCase(html_, "<title", 0);
  if (open == std::string::npos) return {};
  const std::size_t textStart = html_.find('>', open);
  if (textStart == std::string::npos) return {};
  const std::size_t close = sys::findIgnoringAsciiCase(html_, "</title>", textStart + 1);
  if (close == std::string::npos) return {};
  // Entities are decoded before trimming, so a "&nbsp;" at either end goes away as a blank.
  return trim(decodeEntities(html_.substr(textStart + 1, close - textStart - 1)));
}

namespace {

// Tags whose start or end breaks the text into a new line.
bool breaksLine(std::string_view name) {
  static const std::string_view kBlocks[] = {"p", "br", "div", "h1", "h2", "h3", "h4", "h5", "h6",
                                             "li", "tr", "table", "ul", "ol", "blockquote", "pre"};
  for (auto block : kBlocks)
    if (name == block) return true;
  return false;
}

}  // namespace

// Walks the page once, handling a tag, a blank or a run of other characters at each step.
// "<p>Hello  <b>big</b> world</p><p>Next</p>" gives "Hello big world", a line break and "Next":
// the b tags add nothing, and the end of one paragraph and the start of the next share one break.
std::string HeadlessWebEngine::documentText() const {
  const std::string_view html = html_;
  std::string text;
  bool pendingBlank = false;
  // Adds at most one break in a row and none at the start, and removes spaces before it, so nested
  // blocks leave no empty lines.
  auto addBreak = [&] {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && text.back() != '\n') text += '\n';
    pendingBlank = false;
  };
  std::size_t i = 0;
  // Text before the body's start (the head) is not shown when the page has a body.
  if (std::size_t body = sys::findIgnoringAsciiCase(html, "<body", 0); body != std::string::npos) i = body;
  while (i < html.size()) {
    if (html[i] == '<') {
      const std::size_t end = html.find('>', i + 1);
      // A "<" that no ">" follows ends the text there.
      if (end == std::string::npos) break;
      std::size_t n = i + 1;
      const bool closing = n < end && html[n] == '/';
      if (closing) ++n;
      // Digits belong to the name so that h1 to h6 are recognised. Something like "<!doctype
      // html>" gets an empty name and is simply dropped.
      std::size_t nameEnd = n;
      while (nameEnd < end && (isAsciiLetter(html[nameEnd]) || (html[nameEnd] >= '0' && html[nameEnd] <= '9'))) ++nameEnd;
      const std::string name = sys::asciiLower(html.substr(n, nameEnd - n));
      std::size_t next = end + 1;
      // The content of these elements is skipped along with the tags. Without this a script's code
      // would show up as text, as would the title on a page that has no body tag.
      if (!closing && (name == "script" || name == "style" || name == "head" || name == "title")) {
        const std::size_t close = sys::findIgnoringAsciiCase(html, "</" + name, next);
        next = close == std::string::npos ? html.size() : html.find('>', close) + 1;
        // When the closing tag has no ">", find() returns npos and adding one wraps to 0. Going on
        // from 0 would start the page over without end, so it is turned into the end of the page.
        if (next == 0) next = html.size();
      } else if (breaksLine(name)) {
        addBreak();
      }
      i = next;
      continue;
    }
    if (isBlank(html[i])) {
      // A blank is only remembered here and written when more text follows on the same line, so
      // runs collapse to one space and lines do not begin with one.
      pendingBlank = !text.empty() && text.back() != '\n';
      ++i;
      continue;
    }
    const std::size_t stop = std::min(html.find('<', i), html.size());
    std::size_t runEnd = i;
    while (runEnd < stop && !isBlank(html[runEnd])) ++runEnd;
    if (pendingBlank) text += ' ';
    pendingBlank = false;
    // Decoding happens after the run has been cut out, so "&lt;b&gt;" appears as the text "<b>"
    // and is not taken for a tag.
    text += decodeEntities(std::string(html.substr(i, runEnd - i)));
    i = runEnd;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::optional<std::string> HeadlessWebEngine::elementValue(const std::string& id) const {
  const std::string_view html = html_;
  // The first opening tag carrying the id (an "id" attribute, or one ending in "-id"),
  // with either quote style; names and the id compare ignoring case.
  for (std::size_t open = html.find('<'); open != std::string::npos; open = html.find('<', open + 1)) {
    std::size_t nameEnd = open + 1;
    while (nameEnd < html.size() && isAsciiLetter(html[nameEnd])) ++nameEnd;
    const std::size_t tagEnd = html.find('>', nameEnd);
    if (nameEnd == open + 1 || tagEnd == std::string::npos) continue;
    std::size_t close = std::string::npos;  // the tag's '>'
    // Looks backwards through the tag, from before its first ">" to the end of its name, for an id
    // attribute. The word character test rejects names such as "grid".
    for (std::size_t at = tagEnd; at-- > nameEnd && close == std::string::npos;) {
      if (!sys::startsWithIgnoringAsciiCase(html, at, "id") || isWordChar(html[at - 1])) continue;
      std::size_t i = skipBlanks(html, at + 2);
      if (i >= html.size() || html[i] != '=') continue;
      i = skipBlanks(html, i + 1);
      if (i >= html.size() || !isQuote(html[i]) || !sys::startsWithIgnoringAsciiCase(html, i + 1, id)) continue;
      i += 1 + id.size();
      // A quote must follow the id at once, so looking for "user" does not match id="username".
      if (i >= html.size() || !isQuote(html[i])) continue;
      close = html.find('>', i + 1);
    }
    if (close == std::string::npos) continue;
    const std::string name = sys::asciiLower(html.substr(open + 1, nameEnd - open - 1));
    if (name == "textarea") {
      const std::size_t end = sys::findIgnoringAsciiCase(html, "</textarea", close + 1);
      // A text area without a closing tag takes the rest of the page as its value.
      return decodeEntities(std::string(html.substr(close + 1, end == std::string::npos ? std::string::npos : end - close - 1)));
    }
    // An element found without a value gives an empty string, while nullopt means that no tag has
    // the id. evaluateScript() returns an empty string for both.
    return attributeValue(html.substr(nameEnd, close - nameEnd));
  }
  return std::nullopt;
}

std::string HeadlessWebEngine::evaluateScript(const std::string& script) {
  std::string s = trim(script);
  // Scripts the engine understands are answered first, so they are not recorded and a canned
  // answer for them is not used.
  if (s == "document.title") return documentTitle();
  if (s == "document.location.href" || s == "window.location.href" || s == "location.href") return url_;
  if (auto id = elementIdOfValueScript(s)) return elementValue(*id).value_or("");
  // Recording and lookup use the script as passed, not the trimmed copy, so a canned answer must
  // match it exactly, blanks and semicolon included.
  scripts_.push_back(script);
  if (auto it = answers_.find(script); it != answers_.end()) return it->second;
  return {};
}

bool HeadlessWebEngine::tapLink(const std::string& url, WebViewNavigationType type) {
  if (!host_) return false;
  URLRequest r{url};
  // As a browser marks a page's own navigation; the page is named only to its own origin.
  const auto from = sys::urlOrigin(url_);
  // The test of from keeps two URLs that both lack an origin from counting as the same origin.
  const bool sameOrigin = from && from == sys::urlOrigin(url);
  r.headers["Sec-Fetch-Site"] = sameOrigin ? "same-origin" : "cross-site";
  if (sameOrigin) r.headers["Referer"] = url_;
  // The question comes before anything changes: a refused tap starts no page, fetches nothing and
  // leaves a load in progress alone.
  if (host_->engineShouldNavigate(r, type) == WebNavigationAnswer::Refuse) return false;
  // The page's navigation: every one a tap makes here is the page's own load.
  host_->engineDidStartPage(r, type, false);
  fetchPage(r);
  return true;
}

}  // namespace ui
