#include "platform/ui/web_view.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/context.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/url.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/scroll_view.h"

namespace ui {

namespace {
WebView::EngineFactory headlessFactory() {
  return [] { return std::make_unique<HeadlessWebEngine>(); };
}
// A reset goes back to the headless engine: a factory a test installed may hold that test's
// objects, and its engines would otherwise serve every later test's web views.
WebView::EngineFactory& defaultFactory() {
  static sys::SharedState<WebView::EngineFactory> factory(
      "ui.WebView.defaultFactory", [](WebView::EngineFactory& f) { f = headlessFactory(); });
  auto& f = factory.get();
  if (!f) f = headlessFactory();
  return f;
}
constexpr long kCancelled = -999;

struct HiddenQueryParameters {
  std::mutex mutex;
  std::vector<std::string> names;
};
sys::SharedState<HiddenQueryParameters>& hiddenQueryParameters() {
  static sys::SharedState<HiddenQueryParameters> state("ui.WebView.hiddenQueryParameters",
                                                       [](HiddenQueryParameters& p) {
                                                         std::lock_guard lock(p.mutex);
                                                         p.names.clear();
                                                       });
  return state;
}

// The address as drawn: the hidden parameters left out.
std::string drawnAddress(std::string url) {
  auto& hidden = hiddenQueryParameters().get();
  std::lock_guard lock(hidden.mutex);
  for (const auto& name : hidden.names) url = sys::urlWithoutQueryParameter(url, name);
  return url;
}
}  // namespace

void WebView::hideQueryParameterWhenDrawn(std::string name) {
  auto& hidden = hiddenQueryParameters().get();
  std::lock_guard lock(hidden.mutex);
  if (std::find(hidden.names.begin(), hidden.names.end(), name) == hidden.names.end())
    hidden.names.push_back(std::move(name));
}

void WebView::setDefaultEngineFactory(EngineFactory factory) {
  defaultFactory() = factory ? std::move(factory) : headlessFactory();
}

WebView::WebView() : WebView(gfx::Rect()) {}

WebView::WebView(gfx::Rect frame) : View(frame) {
  scroll_ = std::make_shared<ScrollView>(bounds());
  scroll_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  addSubview(scroll_);
  setBackgroundColor(gfx::Color::white());
  setEngine(defaultFactory()());
}

WebView::~WebView() {
  *alive_ = false;
  if (engine_) engine_->setHost(nullptr);
}

void WebView::setEngine(std::unique_ptr<WebEngine> engine) {
  if (engine_) engine_->setHost(nullptr);
  engine_ = std::move(engine);
  if (engine_) engine_->setHost(this);
}

bool WebView::ask(const URLRequest& request, WebViewNavigationType type) {
  if (auto d = delegate_.lock()) {
    if (auto answer = d->shouldStartLoadWithRequest(*this, request, type); answer && !*answer) return false;
  }
  return true;
}

void WebView::start(const URLRequest& request, bool html, const std::string& htmlText) {
  auto keep = weak_from_this().lock();
  if (loading_ && engine_) engine_->stop();
  current_ = request;
  current_.pageInitiated = false;
  currentHTML_ = html;
  loading_ = true;
  if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
  if (!engine_) return;
  if (html) engine_->loadHTML(htmlText, request.url);
  else engine_->load(request);
}

void WebView::loadRequest(const URLRequest& request) {
  URLRequest r = request;
  if (r.mainDocumentURL.empty()) r.mainDocumentURL = r.url;
  r.pageInitiated = false;
  if (!ask(r, WebViewNavigationType::Other)) return;
  if (index_ + 1 < static_cast<long>(history_.size())) history_.resize(static_cast<std::size_t>(index_ + 1));
  history_.push_back({r, false, {}});
  index_ = static_cast<long>(history_.size()) - 1;
  start(r, false, {});
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  URLRequest r{baseURL.empty() ? "about:blank" : baseURL};
  r.mainDocumentURL = r.url;
  if (!ask(r, WebViewNavigationType::Other)) return;
  if (index_ + 1 < static_cast<long>(history_.size())) history_.resize(static_cast<std::size_t>(index_ + 1));
  history_.push_back({r, true, html});
  index_ = static_cast<long>(history_.size()) - 1;
  start(r, true, html);
}

void WebView::stopLoading() {
  if (!loading_) return;
  if (engine_) engine_->stop();
  loading_ = false;
  if (auto d = delegate_.lock()) d->didFailLoadWithError(*this, WebError{kCancelled, "NSURLErrorDomain", "cancelled", current_.url});
}

void WebView::reload() {
  if (index_ < 0) return;
  Entry e = history_[static_cast<std::size_t>(index_)];
  e.request.pageInitiated = false;
  if (!ask(e.request, WebViewNavigationType::Reload)) return;
  start(e.request, e.isHTML, e.html);
}

void WebView::goBack() {
  if (!canGoBack()) return;
  Entry e = history_[static_cast<std::size_t>(index_ - 1)];
  e.request.pageInitiated = false;
  if (!ask(e.request, WebViewNavigationType::BackForward)) return;
  --index_;
  start(e.request, e.isHTML, e.html);
}

void WebView::goForward() {
  if (!canGoForward()) return;
  Entry e = history_[static_cast<std::size_t>(index_ + 1)];
  e.request.pageInitiated = false;
  if (!ask(e.request, WebViewNavigationType::BackForward)) return;
  ++index_;
  start(e.request, e.isHTML, e.html);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  return engine_ ? engine_->evaluateScript(script) : std::string();
}

void WebView::pageAlert(const std::string& message) {
  if (alertHandler_) alertHandler_(message);
}

bool WebView::pageConfirm(const std::string& message) {
  return confirmHandler_ ? confirmHandler_(message) : false;
}

bool WebView::engineShouldNavigate(const URLRequest& request, WebViewNavigationType type) {
  URLRequest r = request;
  if (r.mainDocumentURL.empty()) r.mainDocumentURL = r.url;
  r.pageInitiated = true;
  if (!ask(r, type)) return false;
  if (index_ + 1 < static_cast<long>(history_.size())) history_.resize(static_cast<std::size_t>(index_ + 1));
  history_.push_back({r, false, {}});
  index_ = static_cast<long>(history_.size()) - 1;
  start(r, false, {});
  return true;
}

void WebView::engineDidFinish(const std::string& url) {
  auto keep = weak_from_this().lock();
  loading_ = false;
  if (!url.empty()) current_.url = url;
  committed_ = current_;
  committedHTML_ = currentHTML_;
  hasCommitted_ = true;
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::engineDidFail(const WebError& error) {
  auto keep = weak_from_this().lock();
  loading_ = false;
  if (auto d = delegate_.lock()) d->didFailLoadWithError(*this, error);
}

void WebView::layoutSubviews() { scroll_->setFrame(bounds()); }

void WebView::drawRect(gfx::Context& ctx, gfx::Rect) {
  // Headless: the page's title, its address and its text stand in for the page.
  auto* headless = dynamic_cast<HeadlessWebEngine*>(engine_.get());
  if (!headless) return;
  gfx::Rect b = bounds();
  // Text in a shade that reads on the view's own background.
  const gfx::Color& back = backgroundColor();
  const bool darkBack = !back.isPattern() && back.a > 0 && (0.299 * back.r + 0.587 * back.g + 0.114 * back.b) < 0.5;
  gfx::TextOptions o;
  o.lineBreak = gfx::LineBreakMode::TruncatingTail;
  double y = 8;
  if (const std::string title = headless->documentTitle(); !title.empty()) {
    ctx.setFillColor(darkBack ? gfx::Color::grey(0.85) : gfx::Color::grey(0.2));
    ctx.drawText(title, gfx::Point{8, y}, b.size.width - 16, gfx::Font::boldSystem(15), o);
    y += 22;
  }
  if (!current_.url.empty() && current_.url != "about:blank") {
    ctx.setFillColor(gfx::Color::grey(0.5));
    ctx.drawText(drawnAddress(current_.url), gfx::Point{8, y}, b.size.width - 16, gfx::Font::system(11), o);
    y += 22;
  }
  const std::string text = headless->documentText();
  if (text.empty() || b.size.height - y - 8 <= 0) return;
  ctx.setFillColor(darkBack ? gfx::Color::grey(0.78) : gfx::Color::grey(0.15));
  gfx::TextOptions wrap;
  wrap.lineBreak = gfx::LineBreakMode::WordWrap;
  ctx.drawText(text, gfx::Rect{8, y, b.size.width - 16, b.size.height - y - 8}, gfx::Font::system(15), wrap);
}

}  // namespace ui
