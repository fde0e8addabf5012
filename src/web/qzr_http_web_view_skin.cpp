// qzrHTTPWebView's part in a skin change. The loopback server answers a page's "/skin/" files
// from the folder of the skin current at the request, so a page drawn before a change shows the
// other skin until it asks for them again. A page is not reloaded for it: a reload would lose
// what the customer typed, where the page was scrolled and what its scripts built (a form sent
// on the page even reloads as another page, since the engine reports the result as a plain
// load), so the page fetches its skin files again in place, under an address no cache holds.
// HTML text the client made from a skin's page template holds no such state and is made again.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "framework/qzr_msg_host.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/url.h"
#include "web/qzr_http_web_view.h"

namespace {

// Whether a page came from the running loopback server (http://127.0.0.1 at its port).
bool webSkinIsServerPage(const ui::WebView& web) {
  if (!web.hasCommittedPage() || web.committedFromHTMLString()) return false;
  const int32_t port = qzrmsg::localServerRunningPort();
  return port > 0 && sys::urlOrigin(web.committedRequest().url) == sys::UrlOrigin{"http", "127.0.0.1", port};
}

}  // namespace

std::string qzrHTTPWebView::skinFilesScript(int32_t skin) {
  return fmt::format(
      "(function(){{var n=0,e=document.querySelectorAll('link[href],img[src]');"
      "for(var i=0;i<e.length;i++){{var a=e[i].tagName==='LINK'?'href':'src',u;"
      "try{{u=new URL(e[i].getAttribute(a),document.baseURI);}}catch(x){{continue;}}"
      "if(u.origin!==location.origin||u.pathname.toLowerCase().indexOf('/skin/')<0)continue;"
      "u.searchParams.set('qzrskin','{}');e[i].setAttribute(a,u.href);n++;}}"
      "return String(n);}})()",
      skin);
}

void qzrHTTPWebView::LoadSkinHtmlData(std::function<std::string()> make) {
  LoadHtmlData(make ? make() : std::string());
  skinHtml_ = std::move(make);
}

void qzrHTTPWebView::observeSkinChanges() {
  if (skinObserver_.isActive()) return;
  std::weak_ptr<qzrHTTPWebView> weak = selfPtr();
  skinObserver_ = sys::NotificationCenter::shared().addObserver(kQzrNotifiChangeTheme, [weak](const sys::Notification&) {
    if (auto self = weak.lock()) self->followSkinChange();
  });
}

void qzrHTTPWebView::followSkinChange() {
  auto keep = selfPtr();
  const auto pages = ayWebView_;
  for (const auto& web : pages) followSkin(web);
}

void qzrHTTPWebView::followSkin(const std::shared_ptr<ui::WebView>& web) {
  if (web->isLoading()) {
    const bool noted = std::any_of(skinAfterLoad_.begin(), skinAfterLoad_.end(),
                                   [&](const std::weak_ptr<ui::WebView>& w) { return w.lock() == web; });
    if (!noted) skinAfterLoad_.push_back(web);
    return;
  }
  if (webSkinIsServerPage(*web)) {
    web->stringByEvaluatingJavaScriptFromString(skinFilesScript(qzrSkinIndex()));
  } else if (skinHtml_ && web->hasCommittedPage() && web->committedFromHTMLString() && web == webViewWithURL(kHtmlKey)) {
    web->loadHTMLString(skinHtml_());
  }
}

void qzrHTTPWebView::followSkinAfterLoad(ui::WebView& web) {
  bool noted = false;
  std::erase_if(skinAfterLoad_, [&](const std::weak_ptr<ui::WebView>& w) {
    auto page = w.lock();
    if (page.get() == &web) noted = true;
    return !page || page.get() == &web;
  });
  if (!noted) return;
  followSkin(std::static_pointer_cast<ui::WebView>(web.sharedView()));
}
