#include "web/qzr_web_view.h"

#include "platform/sys/class_registry.h"

std::shared_ptr<qzrWebView> qzrWebView::initWithFrame(gfx::Rect frame) { return std::make_shared<qzrWebView>(frame); }

qzrWebView::qzrWebView(gfx::Rect frame) : qzrBaseUIWebView(frame) {}

void qzrWebView::setWebURL(std::optional<std::string_view> url) {
  if (url && !url->empty()) {
    nsURL_ = std::string(*url);
    if (nsURL_.rfind("http://", 0) != 0 && nsURL_.rfind("https://", 0) != 0) nsURL_ = "http://" + nsURL_;
  }
  if (nsURL_.empty()) return;
  qzrBaseUIWebView::setWebURL(nsURL_);
}

void qzrWebView::setLocalWebURL(std::string_view url) {
  nsURL_ = std::string(url);
  qzrBaseUIWebView::setLocalWebURL(url);
}

bool qzrWebView::isRootPage() {
  auto d = qzrDelegate();
  return d && d->qzrWebViewIsRoot(*this).value_or(false);
}

void qzrRegisterWebViewClass() {
  sys::ClassRegistry::shared().addBuiltin(
      "qzrWebView",
      [] { return std::static_pointer_cast<sys::Object>(qzrWebView::initWithFrame(gfx::Rect(0, 0, 320, 460))); },
      "qzrBaseUIWebView");
}
