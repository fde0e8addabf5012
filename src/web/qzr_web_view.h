// qzrWebView: the application's web view as the side panel and the stock pages use it: one
// platform web view filling the view, an owner asked whether it counts as a root page,
// addresses given without a scheme loaded as "http://", HTML texts, and the page list,
// scroll, back, root and title operations. The link decisions and the stack of stacked pages come with the web
// container this view is the least of.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"
#include "quotes/qzr_info_panels.h"

class qzrWebView;

// The owner of a web view; every operation optional (nothing = not implemented).
class qzrHTTPWebViewDelegate {
public:
  virtual ~qzrHTTPWebViewDelegate() = default;
  // YES when the page the web view shows counts as a root page.
  virtual std::optional<bool> qzrWebViewIsRoot(qzrWebView&) { return std::nullopt; }
};

class qzrWebView : public ui::View, public qzrWebPanel {
public:
  static std::shared_ptr<qzrWebView> initWithFrame(gfx::Rect frame);
  // Use initWithFrame; public for make_shared only.
  explicit qzrWebView(gfx::Rect frame);
  std::string className() const override { return "qzrWebView"; }

  void setQzrDelegate(std::weak_ptr<qzrHTTPWebViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<qzrHTTPWebViewDelegate> qzrDelegate() const { return delegate_.lock(); }

  // Loads the address ("http://" put in front when it has no scheme); nothing or an empty
  // text loads the last address again.
  void setWebURL(std::optional<std::string_view> url) override;
  // Shows the HTML text (relative references resolve against nothing).
  void LoadHtmlData(std::string_view html) override;
  const std::string& webURL() const { return url_; }
  // The page views, each able to run a script.
  std::vector<std::shared_ptr<ui::WebView>> GetAyWebViews() const;
  void scrollToTop();
  // Back to the first page the view showed.
  void returnRootWebView();
  // One page back; NO when there is none to go back to.
  bool OnReturnBack();
  // The title of the page shown.
  std::string getWebTitle();
  // The answer of the owner's qzrWebViewIsRoot (NO without an owner that answers).
  bool isRootPage();

  void layoutSubviews() override;

  // The address with "http://" put in front when it has no scheme.
  static std::string addressWithScheme(std::string_view url);

private:
  std::shared_ptr<ui::WebView> web_;
  std::weak_ptr<qzrHTTPWebViewDelegate> delegate_;
  std::string url_;
};

// Registers the class with the class registry (called by the web library's registration).
void qzrRegisterWebViewClass();
