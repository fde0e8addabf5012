#include "platform/ui/web_view.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/context.h"
#include "platform/sys/shared_instance.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/scroll_view.h"

namespace ui {

namespace {
// The process's own engine: the scripted double unless the program chose another (the
// client chooses the real engine at start).
WebView::EngineFactory& processFactory() {
  static WebView::EngineFactory factory = [] { return std::make_unique<HeadlessWebEngine>(); };
  return factory;
}
// A reset goes back to the process's engine: a factory a test installed may hold that
// test's objects, and its engines would otherwise serve every later test's web views.
WebView::EngineFactory& defaultFactory() {
  static sys::SharedState<WebView::EngineFactory> factory(
      "ui.WebView.defaultFactory", [](WebView::EngineFactory& f) { f = processFactory(); });
  auto& f = factory.get();
  if (!f) f = processFactory();
  return f;
}
constexpr long kCancelled = -999;

// The panels every web view shows its page's dialogs with unless it has its own (the program
// installs them at start; kept across test resets like the process's engine).
struct ProcessScriptPanels {
  WebView::ScriptAlert alert;
  WebView::ScriptConfirm confirm;
};
ProcessScriptPanels& processPanels() {
  static ProcessScriptPanels panels;
  return panels;
}

// The web views alive (main thread): a view above one hidden or shown may take its page
// off the screen or bring it back, which its engine follows.
std::vector<WebView*>& liveWebViews() {
  static std::vector<WebView*> views;
  return views;
}

void hiddenChanged(View& changed) {
  auto& views = liveWebViews();
  for (std::size_t i = 0; i < views.size(); ++i)
    if (views[i]->engine() && views[i]->isDescendantOf(&changed)) views[i]->engine()->viewMayBeShown();
}

// The application went to the background or came back: every page left the screen or came back.
void backgroundChanged() {
  auto& views = liveWebViews();
  for (std::size_t i = 0; i < views.size(); ++i)
    if (views[i]->engine()) views[i]->engine()->viewMayBeShown();
}

}  // namespace

void WebView::setDefaultEngineFactory(EngineFactory factory) {
  defaultFactory() = factory ? std::move(factory) : processFactory();
}

void WebView::setProcessEngineFactory(EngineFactory factory) {
  if (factory) processFactory() = std::move(factory);
  defaultFactory() = processFactory();
}

WebView::WebView() : WebView(gfx::Rect()) {}

WebView::WebView(gfx::Rect frame) : View(frame) {
  scroll_ = std::make_shared<ScrollView>(bounds());
  scroll_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  addSubview(scroll_);
  setBackgroundColor(gfx::Color::white());
  setEngine(defaultFactory()());
  static const bool listening =
      (View::setHiddenListener(hiddenChanged), Application::setBackgroundListener(backgroundChanged), true);
  (void)listening;
  liveWebViews().push_back(this);
}

WebView::~WebView() {
  *alive_ = false;
  auto& views = liveWebViews();
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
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

void WebView::tellDelegateStarted() {
  if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
}

void WebView::start(PendingLoad load) {
  auto keep = weak_from_this().lock();
  if (loading_ && engine_) engine_->stop();
  const Entry entry = load.entry;
  current_ = entry.request;
  current_.pageInitiated = false;
  current_.kind = WebNavigationKind::Page;
  currentHTML_ = entry.isHTML;
  pending_ = std::move(load);
  loading_ = true;
  failed_ = false;
  startHeld_ = engine_ && engine_->holdsLoadsOffScreen() && !engineViewShown();
  if (!startHeld_) tellDelegateStarted();
  if (!engine_) return;
  if (entry.isHTML) {
    engine_->loadHTML(entry.html, entry.request.url);
    return;
  }
  // Only a few are remembered: a load the engine never asks about is long superseded.
  constexpr std::size_t kOwnLoadsKept = 8;
  if (ownLoads_.size() == kOwnLoadsKept) ownLoads_.erase(ownLoads_.begin());
  ownLoads_.push_back(entry.request.url);
  engine_->load(entry.request);
}

void WebView::loadRequest(const URLRequest& request) {
  URLRequest r = request;
  if (r.mainDocumentURL.empty()) r.mainDocumentURL = r.url;
  r.pageInitiated = false;
  if (!ask(r, WebViewNavigationType::Other)) return;
  start({{r, false, {}}});
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  URLRequest r{baseURL.empty() ? "about:blank" : baseURL};
  r.mainDocumentURL = r.url;
  if (!ask(r, WebViewNavigationType::Other)) return;
  start({{r, true, html}});
}

void WebView::stopLoading() {
  if (!loading_) return;
  if (engine_) engine_->stop();
  loading_ = false;
  const std::string stopped = current_.url;
  showCommitted();
  // A load the engine never began was never announced: there is nothing to cancel.
  if (std::exchange(startHeld_, false)) return;
  if (auto d = delegate_.lock()) d->didFailLoadWithError(*this, WebError{kCancelled, "NSURLErrorDomain", "cancelled", stopped});
}

void WebView::reload() {
  if (index_ < 0) return;
  Entry e = history_[static_cast<std::size_t>(index_)];
  e.request.pageInitiated = false;
  if (!ask(e.request, WebViewNavigationType::Reload)) return;
  start({e, PendingLoad::Target::Reload, index_});
}

void WebView::goBack() {
  if (!canGoBack()) return;
  Entry e = history_[static_cast<std::size_t>(index_ - 1)];
  e.request.pageInitiated = false;
  if (!ask(e.request, WebViewNavigationType::BackForward)) return;
  start({e, PendingLoad::Target::Move, index_ - 1});
}

void WebView::goForward() {
  if (!canGoForward()) return;
  Entry e = history_[static_cast<std::size_t>(index_ + 1)];
  e.request.pageInitiated = false;
  if (!ask(e.request, WebViewNavigationType::BackForward)) return;
  start({e, PendingLoad::Target::Move, index_ + 1});
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  return engine_ ? engine_->evaluateScript(script) : std::string();
}

std::string WebView::title() {
  if (engine_)
    if (auto reported = engine_->pageTitle()) return *reported;
  return stringByEvaluatingJavaScriptFromString("document.title");
}

void WebView::setProcessScriptPanels(ScriptAlert alert, ScriptConfirm confirm) {
  processPanels() = {std::move(alert), std::move(confirm)};
}

void WebView::setScriptPanels(ScriptAlert alert, ScriptConfirm confirm) {
  alertPanel_ = std::move(alert);
  confirmPanel_ = std::move(confirm);
}

void WebView::setScriptAlertHandler(std::function<void(const std::string&)> fn) {
  if (!fn) {
    alertPanel_ = nullptr;
    return;
  }
  alertPanel_ = [fn = std::move(fn)](const std::string& message, std::function<void()> closed) {
    fn(message);
    closed();
  };
}

void WebView::setScriptConfirmHandler(std::function<bool(const std::string&)> fn) {
  if (!fn) {
    confirmPanel_ = nullptr;
    return;
  }
  confirmPanel_ = [fn = std::move(fn)](const std::string& message, std::function<void(bool)> answer) {
    answer(fn(message));
  };
}

void WebView::pageAlert(const std::string& message, std::function<void()> closed) {
  // A copy: the panel may outlive this view (a message box stays until the customer closes it).
  const ScriptAlert panel = alertPanel_ ? alertPanel_ : processPanels().alert;
  if (!panel) {
    if (closed) closed();
    return;
  }
  panel(message, std::move(closed));
}

void WebView::pageConfirm(const std::string& message, std::function<void(bool)> answer) {
  const ScriptConfirm panel = confirmPanel_ ? confirmPanel_ : processPanels().confirm;
  if (!panel) {
    if (answer) answer(false);
    return;
  }
  panel(message, std::move(answer));
}

WebNavigationAnswer WebView::engineShouldNavigate(const URLRequest& request, WebViewNavigationType type) {
  auto keep = weak_from_this().lock();
  // A load this view asked for, which the engine reports as it begins: the delegate was
  // asked when it was asked for, and it is no page's navigation.
  if (auto own = std::find(ownLoads_.begin(), ownLoads_.end(), request.url); own != ownLoads_.end()) {
    ownLoads_.erase(ownLoads_.begin(), std::next(own));
    return WebNavigationAnswer::OwnLoad;
  }
  URLRequest r = request;
  if (r.mainDocumentURL.empty()) r.mainDocumentURL = r.url;
  r.pageInitiated = true;
  if (!ask(r, type)) return WebNavigationAnswer::Refuse;
  // The delegate hears of a download, but nothing the page offers is saved.
  if (r.kind == WebNavigationKind::Download) return WebNavigationAnswer::Refuse;
  // A new window opens here, as a link of the page would: the engine opened none.
  if (r.kind == WebNavigationKind::NewWindow) start({{r, false, {}}});
  return WebNavigationAnswer::Allow;
}

void WebView::engineDidStartPage(const URLRequest& request, WebViewNavigationType type, bool own) {
  auto keep = weak_from_this().lock();
  if (own) {
    ownLoads_.clear();
    if (pending_ && pending_->own) pending_->started = true;
    return;
  }
  // The page's own navigation began before a load the view asked for, which replaces it.
  if (pending_ && pending_->own && !pending_->started) return;
  PendingLoad load{{request, false, {}}};
  load.entry.request.pageInitiated = false;
  load.entry.request.kind = WebNavigationKind::Page;
  if (load.entry.request.mainDocumentURL.empty()) load.entry.request.mainDocumentURL = request.url;
  load.own = false;
  load.started = true;
  load.type = type;
  current_ = load.entry.request;
  currentHTML_ = false;
  pending_ = std::move(load);
  loading_ = true;
  failed_ = false;
  startHeld_ = false;
  tellDelegateStarted();
}

bool WebView::engineViewShown() const {
  if (!window() || Application::shared().inBackground()) return false;
  for (const View* v = this; v; v = v->superview())
    if (v->isHidden()) return false;
  return true;
}

void WebView::engineDidBeginLoad() {
  if (std::exchange(startHeld_, false)) tellDelegateStarted();
}

void WebView::enterHistory(bool newEntry) {
  if (!pending_) return;
  const PendingLoad load = std::move(*pending_);
  pending_.reset();
  const long size = static_cast<long>(history_.size());
  if (load.target == PendingLoad::Target::Move) {
    if (load.index >= 0 && load.index < size) index_ = load.index;
    return;
  }
  if (load.target == PendingLoad::Target::Reload && index_ >= 0) return;
  Entry entry = load.entry;
  entry.request.url = current_.url;
  if (!load.own) {
    // The page went back or forward in its own history: to the nearest entry of that
    // address, behind first.
    if (load.type == WebViewNavigationType::BackForward) {
      if (const long found = nearestEntry(entry.request.url); found >= 0) {
        index_ = found;
        return;
      }
    }
    // A page that took the place of the one it came from is no page to go back to.
    if (!newEntry && index_ >= 0) {
      history_[static_cast<std::size_t>(index_)] = std::move(entry);
      return;
    }
  }
  if (index_ + 1 < size) history_.resize(static_cast<std::size_t>(index_ + 1));
  history_.push_back(std::move(entry));
  index_ = static_cast<long>(history_.size()) - 1;
}

long WebView::nearestEntry(const std::string& url) const {
  for (long i = index_ - 1; i >= 0; --i)
    if (history_[static_cast<std::size_t>(i)].request.url == url) return i;
  for (long i = index_ + 1; i < static_cast<long>(history_.size()); ++i)
    if (history_[static_cast<std::size_t>(i)].request.url == url) return i;
  return -1;
}

void WebView::showCommitted() {
  if (!pending_) return;
  pending_.reset();
  if (!hasCommitted_) return;
  current_ = committed_;
  currentHTML_ = committedHTML_;
}

void WebView::engineDidCommit(const std::string& url, bool newEntry) {
  if (!url.empty()) current_.url = url;
  enterHistory(newEntry);
  committed_ = current_;
  committedHTML_ = currentHTML_;
  hasCommitted_ = true;
}

void WebView::engineDidNavigateWithinPage(const std::string& url, bool own) {
  auto keep = weak_from_this().lock();
  if (url.empty()) return;
  committed_.url = url;
  if (own && pending_ && pending_->own) {
    pending_.reset();
    current_.url = url;
    loading_ = false;
    setNeedsDisplay();
    if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
    return;
  }
  if (!pending_) current_.url = url;
}

void WebView::engineDidFinish(const std::string& url) {
  auto keep = weak_from_this().lock();
  loading_ = false;
  if (!url.empty()) current_.url = url;
  // An engine that reports no commit: the finish is it.
  enterHistory(true);
  committed_ = current_;
  committedHTML_ = currentHTML_;
  hasCommitted_ = true;
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::engineDidFail(const WebError& error) {
  auto keep = weak_from_this().lock();
  loading_ = false;
  failed_ = true;
  pending_.reset();
  if (auto d = delegate_.lock()) d->didFailLoadWithError(*this, error);
}

void WebView::engineDidStopLoad(const std::string& url) {
  auto keep = weak_from_this().lock();
  if (!loading_) return;
  loading_ = false;
  failed_ = false;
  showCommitted();
  // As a load the view stops itself: cancelled, with the page shown as it was.
  if (auto d = delegate_.lock()) d->didFailLoadWithError(*this, WebError{kCancelled, "NSURLErrorDomain", "cancelled", url});
}

void WebView::engineNeedsDisplay() {
  auto keep = weak_from_this().lock();
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->webViewPictureChanged(*this);
}

void WebView::layoutSubviews() {
  scroll_->setFrame(bounds());
  if (!engine_) return;
  engine_->setViewSize(bounds().size);
  engine_->viewMayBeShown();
}

void WebView::didMoveToWindow() {
  if (engine_) engine_->viewMayBeShown();
}

std::string WebView::unavailableText() { return "网页无法显示：网页引擎未能启动"; }

std::string WebView::endedText() { return "网页无法显示：网页引擎已退出"; }

std::string WebView::pageEndedText() { return "网页无法显示：网页已停止运行"; }

std::string WebView::pageHungText() { return "网页无法显示：网页没有响应"; }

std::string WebEngine::failureText() const { return hasEnded() ? WebView::endedText() : WebView::unavailableText(); }

void WebView::drawRect(gfx::Context& ctx, gfx::Rect) {
  if (!engine_) return;
  const gfx::Rect b = bounds();
  if (engine_->drawPage(ctx, b)) return;
  if (engine_->unavailableReason().empty()) return;
  // The one line, dark on a light panel of its own so it reads on any background.
  gfx::TextOptions o;
  o.lineBreak = gfx::LineBreakMode::TruncatingTail;
  o.alignment = gfx::TextAlignment::Center;
  const gfx::Font font = gfx::Font::system(14);
  const double lineHeight = 36;
  const gfx::Rect panel{8, std::max(8.0, std::min(60.0, (b.size.height - lineHeight) / 2)), std::max(0.0, b.size.width - 16), lineHeight};
  ctx.setFillColor(gfx::Color::fromHex(0xF4F4F4));
  ctx.fillRect(panel);
  ctx.setFillColor(gfx::Color::fromHex(0x333333));
  ctx.drawText(engine_->failureText(), gfx::Rect{panel.origin.x + 8, panel.origin.y + 9, panel.size.width - 16, 20}, font, o);
}

View* WebView::hitTest(gfx::Point point, const Event* event) {
  View* hit = View::hitTest(point, event);
  // The page takes touches on itself and its scroll view; views laid over it keep theirs.
  if (hit && (hit == this || hit == scroll_.get())) return this;
  return hit;
}

void WebView::touchesBegan(const TouchSet& touches, const Event&) {
  if (touches.empty()) return;
  touchStart_ = touchLast_ = touches.front()->locationInView(this);
  touchDragged_ = false;
}

void WebView::touchesMoved(const TouchSet& touches, const Event&) {
  if (touches.empty() || !engine_) return;
  const gfx::Point p = touches.front()->locationInView(this);
  constexpr double kSlop = 8;
  if (!touchDragged_ && std::abs(p.x - touchStart_.x) < kSlop && std::abs(p.y - touchStart_.y) < kSlop) return;
  touchDragged_ = true;
  // The finger drags the page: it moves against the content.
  engine_->scrollBy({touchLast_.x - p.x, touchLast_.y - p.y});
  touchLast_ = p;
}

void WebView::touchesEnded(const TouchSet& touches, const Event&) {
  if (touches.empty() || !engine_ || touchDragged_) return;
  auto keep = weak_from_this().lock();
  if (const auto editing = engine_->tapAt(touches.front()->locationInView(this))) engineEditingChanged(*editing);
}

void WebView::engineEditingChanged(bool editing) {
  if (editing) {
    pageEditing_ = true;
    becomeFirstResponder();
  } else if (pageEditing_) {
    resignFirstResponder();
    pageEditing_ = false;
  }
}

void WebView::touchesCancelled(const TouchSet&, const Event&) { touchDragged_ = false; }

bool WebView::scrollPage(gfx::Point delta) {
  if (!engine_) return false;
  engine_->scrollBy(delta);
  return true;
}

bool WebView::insertText(const std::string& text) {
  if (!engine_ || !pageEditing_ || text.empty()) return false;
  engine_->insertText(text);
  return true;
}

bool WebView::deleteBackward() {
  if (!engine_ || !pageEditing_) return false;
  engine_->deleteBackward();
  return true;
}

bool WebView::pressReturn() {
  if (!engine_ || !pageEditing_) return false;
  engine_->pressReturn();
  return true;
}

}  // namespace ui
