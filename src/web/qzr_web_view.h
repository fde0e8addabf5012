// qzrWebView: the application's web view. It keeps the stack, link decision and page
// messages of the web container (qzrBaseUIWebView) and remembers the last URL it was given,
// so that setWebURL with nothing loads it again; a URL without "http://" or "https://" gets
// "http://" in front.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/geometry.h"
#include "quotes/qzr_info_panels.h"
#include "web/qzr_http_web_view.h"

class qzrWebView : public qzrBaseUIWebView, public qzrWebPanel {
public:
  static std::shared_ptr<qzrWebView> initWithFrame(gfx::Rect frame);
  // Use initWithFrame; public for make_shared only.
  explicit qzrWebView(gfx::Rect frame);
  std::string className() const override { return "qzrWebView"; }

  // Remembers a non-empty URL (scheme fixed) and loads it; nothing or an empty text loads
  // the last URL again.
  void setWebURL(std::optional<std::string_view> url) override;
  void setLocalWebURL(std::string_view url) override;
  void LoadHtmlData(std::string_view html) override { qzrHTTPWebView::LoadHtmlData(html); }
  const std::string& webURL() const { return nsURL_; }
  // The answer of the owner's qzrWebViewIsRoot (NO without an owner that answers).
  bool isRootPage();

private:
  std::string nsURL_;
};

// Registers the class with the class registry (called by the web library's registration).
void qzrRegisterWebViewClass();
