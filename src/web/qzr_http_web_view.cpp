/*
 * Shows web pages in a stack of web views and decides what happens to each link they follow. The
 * stack is two parallel lists, the views and their keys, with the top page last; both must change
 * together. A page to open goes through setWebView, which finds or creates its view, and then
 * through a request that adds a checksum and, for the loopback server, the secret. A followed link
 * passes onPreqzrWebURL, the delegate, onqzrWebURL and onfinishqzrWebURL in that order. Calls to
 * the delegate or into a page can close pages or release the container, so many methods hold a
 * reference to themselves and look at the stack again afterwards.
 */
#include "web/qzr_http_web_view.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "comm/comm_log.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_http_private.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/crypto.h"
#include "platform/sys/file.h"
#include "platform/sys/hooks.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/sys/plist.h"
#include "platform/sys/text.h"
#include "platform/sys/url.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/scroll_view.h"
#include "web/qzr_http_secret.h"

namespace {

constexpr std::string_view kHttpWebActionPrefix = "http://action:";
constexpr std::string_view kHttpWebHtmlKey = qzrHTTPWebView::kHtmlKey;
constexpr int kHttpWebLogErrors = 2;
constexpr int kHttpWebLogTraffic = 4;

bool httpWebStartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The stack key of a URL: with stacking on, the text before its first "?".
std::string httpWebKey(std::string_view url, bool stacking) {
  if (!stacking) return std::string(url);
  return std::string(url.substr(0, url.find('?')));
}

std::string httpWebWithScheme(std::string_view url) {
  if (qzrHasWebScheme(url)) return std::string(url);
  return "http://" + std::string(url);
}

// Writes into the web-file tree, making the folder first (a fresh home has none yet).
std::filesystem::path httpWebFilePath(std::string_view name) {
  std::filesystem::path path = qzrHttpfilepath(name);
  sys::createDirectories(path.parent_path());
  return path;
}

// The text of a value read from a dictionary whose keys are compared ignoring case.
std::string httpWebValueIgnoringCase(const sys::Value& dict, std::string_view key) {
  if (!dict.is_object()) return {};
  // The first matching key with a string value wins; a match of another type is passed over, and
  // no match gives the empty text.
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    if (sys::equalsIgnoreCase(it.key(), key) && it.value().is_string()) return it.value().get<std::string>();
  }
  return {};
}

// Whether the web view offers its scroll view (system version 5 on).
bool httpWebScrollViewReachable() { return ui::Device::current().systemVersionNumber() >= 5; }

// The special links: page messages and the container's actions.
bool httpWebIsSpecialLink(std::string_view url) {
  const std::string lower = sys::toLower(url);
  for (std::string_view special : {"http://action:", "http://tel:", "tel:", "http://stock:"})
    if (httpWebStartsWith(lower, special)) return true;
  return false;
}

}  // namespace

bool qzrHasWebScheme(std::string_view url) {
  const std::string head = sys::asciiLower(url.substr(0, 8));
  return httpWebStartsWith(head, "http://") || httpWebStartsWith(head, "https://");
}

std::shared_ptr<qzrHTTPWebView> qzrHTTPWebView::initWithFrame(gfx::Rect frame) {
  return std::make_shared<qzrHTTPWebView>(frame);
}

qzrHTTPWebView::qzrHTTPWebView(gfx::Rect frame) : ui::View(frame) {}

qzrHTTPWebView::~qzrHTTPWebView() {
  // A web view held elsewhere can outlive the container, so it must lose its delegate here.
  for (auto& web : ayWebView_) web->setDelegate({});
}

// Needs a shared_ptr that already owns the view, so it must not be called from the constructor or
// the destructor. initWithFrame creates the view that way.
std::shared_ptr<qzrHTTPWebView> qzrHTTPWebView::selfPtr() {
  return std::static_pointer_cast<qzrHTTPWebView>(shared_from_this());
}

// The separator belongs to the mark, so a parameter whose name merely ends the same way, as in
// "?myqzrrequestcrc=1", does not count.
bool qzrHTTPWebView::hasCheckParameter(std::string_view url) {
  const std::string lower = sys::toLower(url);
  for (std::string_view mark : {"&qzrrequestcrc=", "?qzrrequestcrc="})
    if (lower.find(mark) != std::string::npos) return true;
  return false;
}

// The sum is taken over the URL as it was before the parameter is added. The parameter also tells
// onfinishqzrWebURL that a loopback address already has its view and may load there.
std::string qzrHTTPWebView::urlWithCheck(std::string_view url) {
  const std::string sum = sys::md5Hex(url);
  const std::string sep = url.find('?') != std::string_view::npos ? "&" : "?";
  return std::string(url) + sep + "QZRREQUESTCRC=" + sum;
}

namespace {

// Whether a URL names the running loopback server's own origin (http://127.0.0.1 at its
// port, compared as browsers compare origins); never while it is stopped, or after a start
// that failed: a page of that port is then nobody's page.
bool httpWebIsRunningServer(std::string_view url) {
  const int32_t port = qzrmsg::localServerRunningPort();
  return port > 0 && sys::urlOrigin(url) == sys::UrlOrigin{"http", "127.0.0.1", port};
}

}  // namespace

// Returns the URL unchanged when it has another origin, cannot be parsed or already carries the
// secret, so applying it twice adds nothing. Callers apply it after the checksum, which therefore
// does not cover a secret added here.
std::string qzrHTTPWebView::urlWithSecret(std::string_view url) {
  // Only the server's own origin: a port it does not hold may be another process's.
  if (!httpWebIsRunningServer(url)) return std::string(url);
  const auto parts = sys::parseUrl(url);
  if (!parts) return std::string(url);
  for (const std::string& item : sys::split(parts->query, "&")) {
    if (sys::equalsIgnoreCase(item.substr(0, item.find('=')), kQzrHttpSecretName)) return std::string(url);
  }
  return qzrHTTPAddSecret(url);
}

// Goes by the page now shown in the view, not by the one being requested; a view that has shown
// nothing yet gives false. A page loaded from an HTML string passes without the address test.
bool qzrHTTPWebView::isTrustedPage(const ui::WebView& web) {
  if (!web.hasCommittedPage()) return false;
  return web.committedFromHTMLString() || qzrmsg::isOwnPageAddress(web.committedRequest().url);
}

bool qzrHTTPWebView::isPrivilegedLink(std::string_view url) {
  if (httpWebIsSpecialLink(url)) return true;
  // The final check's own test for the loopback server, then any other way to name it.
  if (sys::toLower(url).find("127.0.0.1:") != std::string::npos) return true;
  return sys::urlTargetsLoopback(url);
}

// ---- loading

void qzrHTTPWebView::setWebURL(std::optional<std::string_view> url) {
  if (!url || url->empty()) return;
  const std::string full = httpWebWithScheme(*url);
  // True means the page was already open and has been brought to the front as it stood; loading it
  // again would throw away its state.
  if (setWebView(full)) return;
  if (auto top = getCurWebView()) setWebViewRequest(*top, full);
}

// Takes the URL as given: no scheme is added and nothing is encoded, unlike the path through
// setWebViewRequest.
void qzrHTTPWebView::setLocalWebURL(std::string_view url) {
  if (url.empty()) return;
  if (setWebView(url)) return;
  if (auto top = getCurWebView()) top->loadRequest(ui::URLRequest{urlWithSecret(urlWithCheck(url))});
}

void qzrHTTPWebView::LoadHtmlData(std::string_view html) {
  if (html.empty()) return;
  skinHtml_ = nullptr;
  // With stacking on, all HTML texts share this one key, so a new text does not add a second HTML
  // page. The result is ignored because the new text must be loaded even into a view that was only
  // brought forward.
  setWebView(kHttpWebHtmlKey);
  if (auto top = getCurWebView()) top->loadHTMLString(std::string(html));
}

void qzrHTTPWebView::setWebViewRequest(ui::WebView& web, std::string_view url) {
  // The sum is made from the URL as given, and the encoded form below carries the same one, so it
  // does not depend on whether encoding was needed.
  const std::string sum = sys::md5Hex(url);
  auto form = [&](std::string_view u) {
    return std::string(u) + (u.find('?') != std::string_view::npos ? "&" : "?") + "QZRREQUESTCRC=" + sum;
  };
  std::string text = form(url);
  // Encoding is a fallback for a text that is not a valid URL. Encoding every URL would encode
  // existing escapes such as "%20" a second time.
  if (!sys::isValidUrl(text)) text = form(qzrencodeURLString(url));
  // A page of the loopback server carries the secret, its capability there.
  text = urlWithSecret(text);
  // Stopping the load can call back into the container, which may drop this view from the stack
  // while it is still in use here.
  auto keep = web.shared_from_this();
  web.stopLoading();
  web.loadRequest(ui::URLRequest{text});
}

// Makes the right view the top one and returns true when the caller must not load anything. Take
// the stack A, B, C. Asking for C gives false, and the caller loads into C again. Asking for B
// with bNotDelete set gives A, C, B and true; without it the old B is dropped, a new B is created
// on top and the result is false. An unknown key adds a view and gives false.
bool qzrHTTPWebView::setWebView(std::string_view url) {
  if (!bnewviews) {
    // With stacking off one view serves every page; it is created at the first call and keeps the
    // key it was made with.
    if (!ayWebView_.empty()) return false;
    CreateWebView(std::string(url));
    return false;
  }
  const std::string key = httpWebKey(url, true);
  auto it = std::find(ayWebUrl_.begin(), ayWebUrl_.end(), key);
  const auto pos = static_cast<std::size_t>(it - ayWebUrl_.begin());
  if (it == ayWebUrl_.end() || pos >= ayWebView_.size()) {
    CreateWebView(key);
    return false;
  }
  if (pos + 1 == ayWebView_.size()) return false;
  auto web = ayWebView_[pos];
  if (!bNotDelete) {
    // The delegate goes first, so that nothing the dropped page still does reaches the container.
    web->setDelegate({});
    web->removeFromSuperview();
    ayWebView_.erase(ayWebView_.begin() + static_cast<long>(pos));
    ayWebUrl_.erase(ayWebUrl_.begin() + static_cast<long>(pos));
    CreateWebView(key);
    return false;
  }
  // The copy in web keeps the view alive between leaving the lists and being added again at the
  // end.
  ayWebView_.erase(ayWebView_.begin() + static_cast<long>(pos));
  ayWebUrl_.erase(ayWebUrl_.begin() + static_cast<long>(pos));
  ayWebView_.push_back(web);
  ayWebUrl_.push_back(key);
  bringSubviewToFront(web.get());
  // The page is not loaded again, so this script is how it learns that it is on top once more and
  // can refresh itself.
  web->stringByEvaluatingJavaScriptFromString("OnRefreshWebView();");
  const std::string title = web->title();
  if (auto d = delegate_.lock()) d->qzrWebViewWithTitle(*this, title);
  return true;
}

void qzrHTTPWebView::CreateWebView(std::string key) {
  auto web = std::make_shared<ui::WebView>(gfx::Rect(0, 0, bounds().size.width, bounds().size.height));
  web->setDelegate(std::weak_ptr<ui::WebViewDelegate>(selfPtr()));
  web->setScalesPageToFit(bScalesPageToFit);
  web->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  if (auto* scroll = web->scrollView(); scroll && httpWebScrollViewReachable()) scroll->setBounces(bounces);
  // Scroll views inside the first sub-view (older engines nest theirs there).
  if (!web->subviews().empty()) {
    for (const auto& inner : web->subviews().front()->subviews()) {
      if (inner->className() != "UIScrollView") continue;
      if (auto* scroll = dynamic_cast<ui::ScrollView*>(inner.get())) scroll->setBounces(bounces);
    }
  }
  // A set background colour goes before the black option. That option also makes the view
  // non-opaque, which the colour alone does not.
  if (clBackground) {
    web->setBackgroundColor(*clBackground);
  } else if (bblackground) {
    web->setBackgroundColor(gfx::Color::black());
    web->setOpaque(false);
    web->setClearsContextBeforeDrawing(false);
  }
  auto keep = selfPtr();
  observeSkinChanges();
  // The delegate sees the new view before it is added or listed, so getCurWebView still returns
  // the former top during this call.
  if (auto d = delegate_.lock()) d->qzrWebViewAddSubView(*this, *web);
  addSubview(web);
  ayWebView_.push_back(web);
  ayWebUrl_.push_back(std::move(key));
  // Told after both lists have grown, so a delegate that asks canReturnBack gets the answer for
  // the new depth. The delegate is locked afresh because the earlier call may have released it.
  if (auto d = delegate_.lock()) d->qzrWebViewCanGoBack(*this);
}

// ---- going back and closing

int qzrHTTPWebView::rootCount() {
  // No delegate, or one that gives no answer, counts as not being a root. A root container keeps
  // one page that going back does not close.
  auto d = delegate_.lock();
  return d && d->qzrWebViewIsRoot(*this).value_or(false) ? 1 : 0;
}

bool qzrHTTPWebView::canReturnBack() const {
  if (ayWebView_.empty()) return false;
  if (ayWebView_.back()->canGoBack()) return true;
  auto d = delegate_.lock();
  // The delegate's question takes a non-const container, hence the cast. The count must follow the
  // same rule as rootCount, or a back button would be offered that OnReturnBack refuses.
  auto* self = const_cast<qzrHTTPWebView*>(this);
  const std::size_t roots = d && d->qzrWebViewIsRoot(*self).value_or(false) ? 1 : 0;
  return bnewviews && ayWebView_.size() > roots;
}

// Goes back inside the top page's own history first and closes the page only when that is used up.
// The result is true when a page is still there to show.
bool qzrHTTPWebView::OnReturnBack() {
  if (ayWebView_.empty()) return false;
  auto keep = selfPtr();
  auto top = ayWebView_.back();
  if (top->canGoBack()) {
    webViewDidCloseActiveIndicator(top.get());
    top->goBack();
    return true;
  }
  // With a single page, a root container stops here (1 <= 1) and keeps it. Any other container
  // goes on (1 > 0), takes the page off the lists, tells the delegate and returns false below.
  if (!bnewviews || ayWebView_.size() <= static_cast<std::size_t>(rootCount())) return false;
  webViewDidCloseActiveIndicator(top.get());
  // The back script is run directly further down; a flag left set would make the next finished
  // load run it again.
  bGoBack = false;
  // The closing page can name the script for the page beneath it, so this must be read before the
  // view goes. An empty answer leaves the former script in force.
  if (const std::string script = top->stringByEvaluatingJavaScriptFromString(
          "document.getElementById('GoBackOnLoad').value");
      !script.empty())
    strJsGoBack = script;
  // The last view leaves the lists only: it stays visible and keeps its delegate, since there is
  // no page beneath to show.
  if (ayWebView_.size() >= 2) {
    top->setHidden(true);
    top->setDelegate({});
    top->removeFromSuperview();
  }
  ayWebView_.pop_back();
  ayWebUrl_.pop_back();
  if (auto d = delegate_.lock()) d->qzrWebViewCanGoBack(*this);
  // Tested after the delegate call, which may itself have closed pages.
  if (ayWebView_.empty()) return false;
  ayWebView_.back()->stringByEvaluatingJavaScriptFromString(strJsGoBack);
  reportTopTitle();
  return true;
}

void qzrHTTPWebView::reportTopTitle() {
  if (ayWebView_.empty()) return;
  const std::string title = ayWebView_.back()->title();
  if (auto d = delegate_.lock()) d->qzrWebViewWithTitle(*this, title);
}

// The stack must not be empty, since back() and pop_back() need an element; callers test this
// first. The local reference keeps the view alive until it has left its parent.
void qzrHTTPWebView::removeTopView(bool clearDelegate) {
  auto top = ayWebView_.back();
  top->setHidden(true);
  if (clearDelegate) top->setDelegate({});
  top->removeFromSuperview();
  ayWebView_.pop_back();
  ayWebUrl_.pop_back();
}

// Closes the top page whatever its own history holds and without the root rule, so the stack can
// become empty. The page is not asked for a new back script; the one already stored is run. Does
// nothing with stacking off.
void qzrHTTPWebView::closeCurHTTPWebView() {
  if (!bnewviews || ayWebView_.empty()) return;
  auto keep = selfPtr();
  removeTopView(true);
  if (auto d = delegate_.lock()) d->qzrWebViewCanGoBack(*this);
  if (ayWebView_.empty()) return;
  const std::string title = getWebTitle();
  if (auto d = delegate_.lock()) d->qzrWebViewWithTitle(*this, title);
  bGoBack = false;
  ayWebView_.back()->stringByEvaluatingJavaScriptFromString(strJsGoBack);
}

void qzrHTTPWebView::closeAllHTTPWebView() {
  while (!ayWebView_.empty()) {
    // The delegate is cleared before the load is stopped, so the cancelled load is not reported to
    // the container as a failure.
    ayWebView_.back()->setDelegate({});
    ayWebView_.back()->stopLoading();
    removeTopView(true);
  }
}

// Closes everything above the bottom page. The delegate is told once, after the last removal, and
// not for each page closed.
void qzrHTTPWebView::returnRootWebViewEx(bool runBackScript) {
  auto keep = selfPtr();
  while (ayWebView_.size() >= 2) removeTopView(true);
  bGoBack = false;
  if (auto d = delegate_.lock()) d->qzrWebViewCanGoBack(*this);
  if (ayWebView_.empty()) return;
  if (runBackScript) ayWebView_.back()->stringByEvaluatingJavaScriptFromString(strJsGoBack);
  reportTopTitle();
}

bool qzrHTTPWebView::closeHttpWebViewWithOut(const ui::WebView* keepView) {
  bool found = false;
  // Runs from the end because an erase shifts only the entries behind it, which have been visited
  // already: with three views the order is 2, 1, 0. If keepView is not in the stack, every view is
  // closed and the result is false.
  for (std::size_t i = ayWebView_.size(); i-- > 0;) {
    if (ayWebView_[i].get() == keepView) {
      found = true;
      continue;
    }
    auto web = ayWebView_[i];
    web->setHidden(true);
    web->setDelegate({});
    web->removeFromSuperview();
    ayWebView_.erase(ayWebView_.begin() + static_cast<long>(i));
    ayWebUrl_.erase(ayWebUrl_.begin() + static_cast<long>(i));
  }
  return found;
}

// ---- scripts and other operations

std::string qzrHTTPWebView::qzrStringByEvaluatingJavaScriptFromString(std::string_view script) {
  if (script.empty() || ayWebView_.empty()) return {};
  // Scripts may arrive URL-encoded, so the decoded form is both run and stored.
  const std::string decoded = qzrdecodeURLStringOrText(script);
  const std::string result = ayWebView_.back()->stringByEvaluatingJavaScriptFromString(decoded);
  if (qzrCommLogOn(kHttpWebLogTraffic)) qzrCommLog(kHttpWebLogTraffic, result);
  // A script that names this text-size property is also kept in a file. The name is looked for in
  // the script as given, before decoding.
  if (script.find("webkitTextSizeAdjust") != std::string_view::npos)
    sys::writeFileAtomic(httpWebFilePath("qzrFontSize"), decoded);
  return result;
}

std::string qzrHTTPWebView::getWebTitle() { return ayWebView_.empty() ? std::string() : ayWebView_.back()->title(); }

std::shared_ptr<ui::WebView> qzrHTTPWebView::getCurWebView() const {
  return ayWebView_.empty() ? nullptr : ayWebView_.back();
}

// This is the stack key and not the address loaded: it lacks the checksum added at loading and,
// with stacking on, the query.
std::optional<std::string> qzrHTTPWebView::getCurWebViewUrl() const {
  if (ayWebUrl_.empty()) return std::nullopt;
  return ayWebUrl_.back();
}

std::shared_ptr<ui::WebView> qzrHTTPWebView::webViewWithURL(std::string_view url) const {
  const std::string full = httpWebWithScheme(url);
  for (std::size_t i = 0; i < ayWebUrl_.size() && i < ayWebView_.size(); ++i)
    if (ayWebUrl_[i] == full) return ayWebView_[i];
  return nullptr;
}

void qzrHTTPWebView::stopLoad() {
  if (auto top = getCurWebView()) top->stopLoading();
}

void qzrHTTPWebView::scrollToTop() {
  auto top = getCurWebView();
  if (!top) return;
  // Before system version 5 the web view has no scroll-view accessor: its first sub-view is
  // the scroll view when it has at least two.
  ui::ScrollView* scroll = nullptr;
  if (httpWebScrollViewReachable()) scroll = top->scrollView();
  else if (top->subviews().size() >= 2) scroll = dynamic_cast<ui::ScrollView*>(top->subviews().front().get());
  if (!scroll) return;
  scroll->setContentOffset({0, 0}, false);
  // The web view (the scroll view's delegate) is told, as a tap on the status bar would.
  if (auto d = scroll->delegate()) d->scrollViewDidScrollToTop(*scroll);
}

void qzrHTTPWebView::RefreshWebView(long index) {
  auto keep = selfPtr();
  if (ayWebView_.empty()) return;
  if (index == -1) {
    // Copies are walked because a load can call back and change the stack in the middle of the
    // loop.
    const auto views = ayWebView_;
    const auto keys = ayWebUrl_;
    for (std::size_t i = 0; i < views.size() && i < keys.size(); ++i) setWebViewRequest(*views[i], keys[i]);
    return;
  }
  // An index outside the stack falls back to the bottom page: with three views 2 is the top, while
  // 5 and -2 both mean 0.
  std::size_t i = index >= 0 && static_cast<std::size_t>(index) < ayWebView_.size() ? static_cast<std::size_t>(index) : 0;
  auto web = ayWebView_[i];
  const std::string key = ayWebUrl_[i];
  // The HTML key is not an address that could be requested, so the view reloads what it holds.
  if (key == kHttpWebHtmlKey) {
    web->reload();
    return;
  }
  setWebViewRequest(*web, key);
}

void qzrHTTPWebView::layoutSubviews() {
  // Covered pages are resized too, so that going back after a rotation shows a page of the right
  // size.
  for (auto& web : ayWebView_) {
    web->setFrame(gfx::Rect(0, 0, bounds().size.width, bounds().size.height));
    if (auto* scroll = web->scrollView(); scroll && httpWebScrollViewReachable()) scroll->setBounces(bounces);
  }
}

// ---- the link decision

void qzrHTTPWebView::webViewDidCloseActiveIndicator(ui::WebView* web) {
  // The busy indicator is switched by a made-up action link. It goes straight to onqzrWebURL, past
  // the delegate and the other steps; here that does nothing, while qzrBaseUIWebView passes
  // "10049?show=2" to the hub.
  static const ui::URLRequest off{"http://action:10049?show=2"};
  onqzrWebURL(web, off.url, off, ui::WebViewNavigationType::Other);
}

// Runs a link that no web view is waiting on, so the answers are ignored and bit 8 does not end
// the sequence as it does in shouldStartLoadWithRequest. onPreqzrWebURL is left out, as it is the
// caller.
void qzrHTTPWebView::passLinkOn(ui::WebView* web, const std::string& url, const ui::URLRequest& request,
                                ui::WebViewNavigationType type) {
  if (auto d = delegate_.lock()) d->qzrWebViewWithMsg(*this, url, request, type);
  onqzrWebURL(web, url, request, type);
  onfinishqzrWebURL(web, url, request, type);
  webViewDidCloseActiveIndicator(web);
}

int qzrHTTPWebView::onPreqzrWebURL(ui::WebView* web, const std::string& url, const ui::URLRequest& request,
                                   ui::WebViewNavigationType type) {
  const std::string lower = sys::toLower(url);
  if (!httpWebStartsWith(lower, kHttpWebActionPrefix)) return kQzrLinkLoad;
  // The prefix is tested on the lower-cased copy but cut from the original, so the parameters keep
  // their case.
  const qzrActionText action = qzrParseActionText(std::string_view(url).substr(kHttpWebActionPrefix.size()));
  switch (action.nId) {
    case 1901: {
      const sys::Value dict = qzrNSMutableDictionarySeparatedByString(action.params, "&&", true);
      // Written before the notification goes out, so an observer that reads the file finds the new
      // state.
      sys::writePlist(httpWebFilePath("qzrTabbarStatusFile"), dict);
      sys::NotificationCenter::shared().post("QZRNotifi_ChangeTabBarStatus", sys::Param(action.params));
      // The action link itself is refused; an address in its "url" value is then handled as a link
      // of its own.
      if (const std::string next = httpWebValueIgnoringCase(dict, "url"); !next.empty()) {
        ui::URLRequest r{next};
        r.mainDocumentURL = next;
        passLinkOn(web, next, r, type);
      }
      return kQzrLinkRefuse;
    }
    case 3413: {
      const sys::Value dict = qzrNSMutableDictionarySeparatedByString(action.params, "&&", true);
      const std::string content = httpWebValueIgnoringCase(dict, "content");
      // Without a text there is nothing to ask, and the link goes on to the later steps.
      if (content.empty()) return kQzrLinkLoad;
      // The message can be answered after the container or the page has been closed, and the
      // callback must keep neither alive. Without the container nothing happens; without the page
      // the link is passed on with a null view.
      std::weak_ptr<qzrHTTPWebView> weakSelf = selfPtr();
      std::weak_ptr<ui::WebView> weakWeb =
          web ? std::dynamic_pointer_cast<ui::WebView>(web->shared_from_this()) : std::shared_ptr<ui::WebView>();
      qzrShowMessageWithButtons(
          content, httpWebValueIgnoringCase(dict, "title"), {}, 3,
          [weakSelf, weakWeb](int64_t button) {
            auto self = weakSelf.lock();
            if (!self || button != 0) return;
            auto page = weakWeb.lock();
            // The confirmed link carries no parameters: the later steps learn that button 0 was
            // chosen, not what was asked.
            const std::string confirmed = "http://action:3413/?";
            ui::URLRequest r{confirmed};
            r.mainDocumentURL = confirmed;
            self->passLinkOn(page.get(), confirmed, r, ui::WebViewNavigationType::Other);
          },
          true);
      return kQzrLinkRefuse;
    }
    // The top page is closed, yet the link goes on, so the delegate and onqzrWebURL still receive
    // the action. The caller holds the web view that asked, which may be the one just closed.
    case 1964:
      closeCurHTTPWebView();
      return kQzrLinkLoad;
    default:
      return kQzrLinkLoad;
  }
}

int qzrHTTPWebView::onqzrWebURL(ui::WebView*, const std::string&, const ui::URLRequest&, ui::WebViewNavigationType) {
  return kQzrLinkLoad;
}

int qzrHTTPWebView::onfinishqzrWebURL(ui::WebView* web, const std::string& url, const ui::URLRequest&,
                                      ui::WebViewNavigationType type) {
  if (httpWebIsSpecialLink(url)) return kQzrLinkRefuse;
  if (hasCheckParameter(url) || url.find("127.0.0.1:") == std::string::npos) {
    // The back script has to wait until the page is there; webViewDidFinishLoad runs it and clears
    // the flag.
    if (type == ui::WebViewNavigationType::BackForward) bGoBack = true;
    return kQzrLinkLoad;
  }
  if (qzrCommLogOn(kHttpWebLogErrors)) qzrCommLog(kHttpWebLogErrors, "New WebView");
  webViewDidCloseActiveIndicator(web);
  setWebURL(url);
  return kQzrLinkNewLocal;
}

std::optional<bool> qzrHTTPWebView::shouldStartLoadWithRequest(ui::WebView& web, const ui::URLRequest& request,
                                                               ui::WebViewNavigationType type) {
  // Any step below may close this page or release the container, and both are still used
  // afterwards.
  auto keep = selfPtr();
  auto keepWeb = web.shared_from_this();
  if (qzrCommLogOn(kHttpWebLogTraffic)) qzrCommLog(kHttpWebLogTraffic, request.url);
  std::string url = request.mainDocumentURL.empty() ? request.url : request.mainDocumentURL;
  if (!url.empty() && url.back() == '/') url.pop_back();
  // A page that is not the application's own drives neither the hub nor the loopback server.
  // Its back or forward to a page this view itself holds (the client's page it came from)
  // opens no address of the page's choosing and goes on as the back arrow would.
  const bool ownHistory = type == ui::WebViewNavigationType::BackForward && web.historyHolds(request.url) &&
                          web.historyHolds(request.mainDocumentURL.empty() ? request.url : request.mainDocumentURL);
  // Both addresses are tested because they can differ: a request from a frame has its own URL but
  // the surrounding page's main document.
  if (request.pageInitiated && (isPrivilegedLink(url) || isPrivilegedLink(request.url)) && !isTrustedPage(web) &&
      !ownHistory) {
    qzrCommLogAlways("web container: refused a link of an outside page: " + url + " (shown: " +
                     (web.hasCommittedPage() ? web.committedRequest().url : std::string("nothing")) + ")");
    return false;
  }
  int verdict = onPreqzrWebURL(&web, url, request, type);
  // Bit 8 in a verdict ends the decision at once, and bit 1 is then the answer: 9 loads and 8
  // refuses, while 1 or 0 leaves it to the next step. After the last step bit 1 alone counts. A
  // delegate that gives no answer changes nothing.
  if (verdict & 8) return (verdict & 1) != 0;
  if (auto d = delegate_.lock()) {
    if (auto answer = d->qzrWebViewWithMsg(*this, url, request, type); answer && (*answer & 8)) return (*answer & 1) != 0;
  }
  verdict = onqzrWebURL(&web, url, request, type);
  if (verdict & 8) return (verdict & 1) != 0;
  verdict = onfinishqzrWebURL(&web, url, request, type);
  if (!(verdict & 1)) return false;
  webViewDidCloseActiveIndicator(&web);
  return true;
}

void qzrHTTPWebView::webViewDidStartLoad(ui::WebView& web) {
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);
  static const ui::URLRequest on{"http://action:10049?show=1"};
  onqzrWebURL(&web, on.url, on, ui::WebViewNavigationType::Other);
}

void qzrHTTPWebView::webViewDidFinishLoad(ui::WebView& web) {
  auto keep = selfPtr();
  webViewDidCloseActiveIndicator(&web);
  // A covered page can finish late, and its title must not replace that of the page on top.
  if (!ayWebView_.empty() && ayWebView_.back().get() == &web) {
    const std::string title = web.title();
    if (auto d = delegate_.lock()) d->qzrWebViewWithTitle(*this, title);
  }
  if (auto d = delegate_.lock()) {
    d->qzrWebViewDidFinishLoadFail(*this, false);
    d->qzrWebViewCanGoBack(*this);
  }
  if (bGoBack) {
    // Cleared before the script runs, so a load which that script starts does not run it once
    // more.
    bGoBack = false;
    const std::string result = web.stringByEvaluatingJavaScriptFromString(strJsGoBack);
    if (qzrCommLogOn(kHttpWebLogTraffic)) qzrCommLog(kHttpWebLogTraffic, result);
  }
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  followSkinAfterLoad(web);
}

void qzrHTTPWebView::didFailLoadWithError(ui::WebView& web, const ui::WebError& error) {
  auto keep = selfPtr();
  if (qzrCommLogOn(kHttpWebLogTraffic))
    qzrCommLog(kHttpWebLogTraffic, "webView didFailLoadWithError:\r\n" + error.description + " " + error.url);
  webViewDidCloseActiveIndicator(&web);
  if (auto d = delegate_.lock()) d->qzrWebViewDidFinishLoadFail(*this, true);
  // The page gone back to did not arrive; a flag left set would run the back script in the next
  // page that loads.
  bGoBack = false;
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  followSkinAfterLoad(web);
}

// ---- qzrBaseUIWebView

std::shared_ptr<qzrBaseUIWebView> qzrBaseUIWebView::initWithFrame(gfx::Rect frame) {
  return std::make_shared<qzrBaseUIWebView>(frame);
}

// Turns special links into calls to the hub or the delegate and refuses them, as none is a page to
// load. Prefixes are matched on the lower-cased copy, but numbers, codes and parameters are cut
// from the original text.
int qzrBaseUIWebView::onqzrWebURL(ui::WebView*, const std::string& url, const ui::URLRequest&,
                                  ui::WebViewNavigationType) {
  const std::string lower = sys::toLower(url);
  for (std::string_view tel : {"http://tel:", "tel:"}) {
    if (httpWebStartsWith(lower, tel)) {
      const std::string number = url.substr(tel.size());
      qzrPageHub::OnMsg(3217, sys::Param(number), sys::Param(static_cast<int64_t>(number.size())));
      return kQzrLinkRefuse;
    }
  }
  if (constexpr std::string_view stock = "http://stock:"; httpWebStartsWith(lower, stock)) {
    const std::string code = url.substr(stock.size());
    // A link without a code is refused without telling the hub.
    if (code.empty()) return kQzrLinkRefuse;
    auto info = qzrStockInfo::create();
    info->setStockCode(code);
    qzrPageHub::OnMsg(3300, sys::Param(info), sys::Param(static_cast<int64_t>(0)));
    return kQzrLinkRefuse;
  }
  if (httpWebStartsWith(lower, kHttpWebActionPrefix)) {
    const std::string rest = url.substr(kHttpWebActionPrefix.size());
    if (rest.empty()) return kQzrLinkRefuse;
    // atoll stops at the first character that is not a digit, so "10021?abc" gives 10021 and the
    // sign "abc". Without a "?" the sign is set to the empty text.
    if (std::atoll(rest.c_str()) == 10021) {
      const auto q = rest.find('?');
      const std::string sign = q == std::string::npos ? std::string() : rest.substr(q + 1);
      if (auto d = qzrDelegate()) d->setRiskSign(sign);
      return kQzrLinkRefuse;
    }
    auto keep = selfPtr();
    // The hub gets the text behind the prefix, such as "10049?show=1", together with this
    // container.
    qzrPageHub::OnMsg(3100, sys::Param(rest), sys::Param(keep));
    return kQzrLinkRefuse;
  }
  return kQzrLinkLoad;
}

// ---- registration

void qzrRegisterHTTPWebViewClasses() {
  auto& registry = sys::ClassRegistry::shared();
  // An object made by name starts with this fixed frame; layoutSubviews fits the web views to
  // whatever size it is given later.
  registry.addBuiltin(
      "qzrHTTPWebView",
      [] { return std::static_pointer_cast<sys::Object>(qzrHTTPWebView::initWithFrame(gfx::Rect(0, 0, 320, 460))); },
      "UIView");
  registry.addBuiltin(
      "qzrBaseUIWebView",
      [] { return std::static_pointer_cast<sys::Object>(qzrBaseUIWebView::initWithFrame(gfx::Rect(0, 0, 320, 460))); },
      "qzrHTTPWebView");
  sys::Hooks::addBuiltin<qzrHTTPWebView>("qzrBaseUIWebView", "setWebURL:", [](qzrHTTPWebView& v, const sys::Param& url) {
    // A missing value becomes nullopt, which setWebURL ignores, so such a call leaves the current
    // page alone.
    if (url.isNone()) v.setWebURL(std::nullopt);
    else v.setWebURL(url.asText());
  });
  sys::Hooks::addBuiltin<qzrHTTPWebView>(
      "qzrBaseUIWebView", "qzrStringByEvaluatingJavaScriptFromString:",
      [](qzrHTTPWebView& v, const sys::Param& script) { return sys::Param(v.qzrStringByEvaluatingJavaScriptFromString(script.asText())); });
}
