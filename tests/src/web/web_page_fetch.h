// Web pages for the headless engine in page tests: every address is a small document whose
// text is its path and whose title is the path too (or none), loaded synchronously, so a
// test sees the page load and report its title at once.
#pragma once
#include <memory>
#include <string>

#include "platform/sys/url.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/web_view.h"

namespace qzrtest {

inline ui::HeadlessWebEngine::FetchResult pageTitledByPath(const ui::URLRequest& r, bool titled = true) {
  ui::HeadlessWebEngine::FetchResult res;
  std::string path = r.url;
  if (auto parts = sys::parseUrl(r.url)) path = parts->path;
  res.ok = true;
  res.status = 200;
  res.finalURL = r.url;
  const std::string title = titled ? "<title>" + path + "</title>" : std::string();
  res.body = "<html><head>" + title + "</head><body><p>" + path + "</p></body></html>";
  return res;
}

// Every web view made from now on loads through `fetch` at once; nullptr undoes it.
inline void useSynchronousPages(ui::HeadlessWebEngine::Fetcher fetch) {
  ui::WebView::setDefaultEngineFactory([fetch] {
    auto engine = std::make_unique<ui::HeadlessWebEngine>(fetch);
    engine->setSynchronous(true);
    return engine;
  });
}
inline void useTitledPages() {
  useSynchronousPages([](const ui::URLRequest& r) { return pageTitledByPath(r); });
}

}  // namespace qzrtest
