#include "web/qzr_web_view.h"

#include <algorithm>
#include <cctype>

#include "platform/sys/class_registry.h"
#include "platform/sys/text.h"
#include "platform/ui/scroll_view.h"

namespace {

// A scheme is letters, digits, "+", "-" and "." after a first letter, then "://", or one
// of the schemes that have no "//".
bool webViewHasScheme(std::string_view url) {
  if (url.find("://") != std::string_view::npos) {
    const std::string_view scheme = url.substr(0, url.find("://"));
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front()))) return false;
    return std::all_of(scheme.begin(), scheme.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
  }
  for (std::string_view s : {"about:", "data:", "javascript:", "file:", "tel:", "mailto:"}) {
    if (url.size() >= s.size() && sys::equalsIgnoreCase(url.substr(0, s.size()), s)) return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<qzrWebView> qzrWebView::initWithFrame(gfx::Rect frame) { return std::make_shared<qzrWebView>(frame); }

qzrWebView::qzrWebView(gfx::Rect frame) : ui::View(frame) {
  web_ = std::make_shared<ui::WebView>(gfx::Rect(0, 0, frame.size.width, frame.size.height));
  web_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  addSubview(web_);
}

std::string qzrWebView::addressWithScheme(std::string_view url) {
  if (url.empty() || webViewHasScheme(url)) return std::string(url);
  return "http://" + std::string(url);
}

void qzrWebView::setWebURL(std::optional<std::string_view> url) {
  if (url && !url->empty()) url_ = addressWithScheme(*url);
  if (url_.empty()) return;
  web_->loadRequest(url_);
}

void qzrWebView::LoadHtmlData(std::string_view html) { web_->loadHTMLString(std::string(html)); }

std::vector<std::shared_ptr<ui::WebView>> qzrWebView::GetAyWebViews() const { return {web_}; }

void qzrWebView::scrollToTop() {
  if (auto* scroll = web_->scrollView()) scroll->setContentOffset({0, 0}, false);
}

void qzrWebView::returnRootWebView() {
  while (web_->canGoBack()) web_->goBack();
}

bool qzrWebView::OnReturnBack() {
  if (!web_->canGoBack()) return false;
  web_->goBack();
  return true;
}

std::string qzrWebView::getWebTitle() { return web_->title(); }

bool qzrWebView::isRootPage() {
  auto d = delegate_.lock();
  return d && d->qzrWebViewIsRoot(*this).value_or(false);
}

void qzrWebView::layoutSubviews() { web_->setFrame(gfx::Rect(0, 0, bounds().size.width, bounds().size.height)); }

void qzrRegisterWebViewClass() {
  sys::ClassRegistry::shared().addBuiltin(
      "qzrWebView",
      [] { return std::static_pointer_cast<sys::Object>(qzrWebView::initWithFrame(gfx::Rect(0, 0, 320, 460))); },
      "UIView");
}
