// qzrWebViewController: the page that shows one web view (qzrWebView) under the page's title
// bar and above an optional 44-point bottom tool bar: a remote URL, a page of the loopback
// server, or HTML text wrapped in the skin's page template. The hub opens it for its web
// pages and hands it the URL, the page type and the title; the page type chooses the title
// treatment and the tool-bar buttons. An owner (the base page's qzrDelegate) that answers
// the web view's owner operations (DealToolClick, DoSendFXCP, setRiskSign) gets them.
//
// QzrViewController: a small test page (hub 3101) that loads any page of the loopback server
// typed into an address field.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/value.h"
#include "platform/ui/view_controller.h"
#include "web/qzr_web_view.h"

class QZRUIBaseTitleView;
namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui

class qzrWebViewController : public QZRUIBaseViewController, public qzrWebViewDelegate {
public:
  static constexpr const char* kClassName = "qzrWebViewController";
  // Page types with a meaning here.
  static constexpr int32_t kTypeService = 1;   // online service: close button, title type 1
  static constexpr int32_t kTypeExpress = 3;   // the express news
  static constexpr int32_t kTypeHtml = 4;      // HTML text
  static constexpr int32_t kTypeInBox = 5;
  static constexpr int32_t kTypeCollect = 6;
  static constexpr int32_t kTypeFull = 8;      // no tool bar, close button
  static constexpr int32_t kTypePlain = 9;     // title type 1
  static constexpr int32_t kTypeSign = 10;     // 签署 / 取消
  // The message type whose title bar carries the "功能" button, and the one whose back
  // button always closes the page.
  static constexpr int64_t kMsgFunctionButton = 13414;
  static constexpr int64_t kMsgAlwaysClose = 3221;
  static constexpr double kToolBarHeight = 44;

  // The tool bar on; title type 4097 on a tablet, 257 on a phone.
  qzrWebViewController();
  std::string className() const override { return kClassName; }

  // ---- what the hub sets
  int32_t nWebType() const { return nWebType_; }
  void setNWebType(int32_t type) { nWebType_ = type; }
  int32_t nHasToolbar() const { return nHasToolbar_; }
  void setNHasToolbar(int32_t flag) { nHasToolbar_ = flag; }
  int32_t nTitleType() const { return nTitleType_; }
  void setNTitleType(int32_t type) { nTitleType_ = type; }
  const sys::Value& dictWebParams() const { return dictWebParams_; }
  void setDictWebParams(sys::Value params) { dictWebParams_ = std::move(params); }
  long ViewTag() const { return viewTag_; }
  void setViewTag(long tag) { viewTag_ = tag; }
  bool bQianShu() const { return bQianShu_; }
  void setBQianShu(bool v) { bQianShu_ = v; }

  // The URL to show, or for an HTML page the finished HTML text.
  const std::string& nsURL() const { return nsURL_; }
  // A non-empty text becomes the URL ("http://" in front unless it has a scheme); the web
  // view, once made, gets the text as given (nothing reloads its last URL).
  void setWebURL(std::optional<std::string> url);
  // A page of the loopback server, loaded with the check parameter.
  void setLocalWebURL(const std::string& url);
  // Page type 4: the text in the skin's template (title first, text second) becomes the page;
  // after a skin change the page is made again in the new skin's template.
  void LoadHtmlData(const std::string& html);
  // A non-empty title is shown; an empty one shows the configuration's main title.
  void setTitle(std::string title) override;

  // The web view, made on the first layout (owned by the base view).
  std::shared_ptr<qzrWebView> pWebView() const { return pWebView_.lock(); }
  // YES when the web view holds a page.
  bool IsHaveWebView() const;
  // Replaces the web view by a fresh empty one with the same frame, page type and owner.
  void CleanWebURL();
  // The title bar's "设置" button: hub 3227; the "功能" button: hub 13401.
  void OnSetButton(ui::View* sender) override;
  void OnFunction();
  bool responds(qzrOwnerOp op) const override;

  // ---- page protocol
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // Also where a skin change reaches the page: the web view's background follows it.
  void LoadLayoutView() override;
  void CreateToolBar() override;
  // 6818, 6803 and 1234 go to the web view first; other tags to the base page.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // Back within the web pages; else (or always for message type 3221) the page closes.
  void OnReturnBack() override;

  // The tool-bar texts ("title|tag") of a page type on this device.
  static std::vector<std::string> toolBarTexts(int32_t webType, bool pad);
  // The page the HTML text becomes: the template of the skin filled with the title and the
  // text, or the bare text when the template is missing or does not hold two marks.
  static std::string htmlPage(const std::string& title, const std::string& html);

  // ---- the web view's owner
  std::optional<bool> qzrWebViewIsRoot(qzrHTTPWebView&) override;
  void qzrWebViewWithTitle(qzrHTTPWebView& web, const std::string& title) override;
  std::optional<bool> DealToolClick(qzrWebView& web) override;
  bool answersDoSendFXCP() const override;
  void DoSendFXCP(int64_t score) override;
  std::optional<bool> setRiskSign(const std::string& sign) override;

protected:
  std::shared_ptr<qzrWebViewController> webPageSelf();
  // The owner when it answers the web view's owner operations.
  std::shared_ptr<qzrWebViewDelegate> webOwner() const;
  // The owner when it is no qzrWebViewDelegate but answers the name (an owner in a library
  // above the web library), else nothing.
  std::shared_ptr<sys::Object> namedOwner(std::string_view name) const;
  // The web view's frame under the title bar and above the tool bar.
  gfx::Rect webViewFrame() const;
  // Shows a title in the title bar (the configuration's main title for an empty one).
  void showTitle(const std::string& title);
  // Makes the web view with the frame, this page as its owner, the page's tag, flag and
  // type, and adds it to the base view.
  void makeWebView(gfx::Rect frame);
  // Shows the page's HTML text in the skin's template, made again after a skin change.
  void showHtml(qzrWebView& web);

private:
  void setFunctionButton();

  std::weak_ptr<qzrWebView> pWebView_;
  qzrSkinColour webBackground_{&qzrThemeColor::qzrThemeBackgroundColor};
  std::string nsURL_;
  std::string html_;  // the text of an HTML page, before its template
  int32_t nWebType_ = 0;
  int32_t nHasToolbar_ = 1;
  int32_t nTitleType_ = 257;
  long viewTag_ = 0;
  bool bQianShu_ = false;
  sys::Value dictWebParams_;
};

class QzrViewController : public ui::ViewController, public qzrHTTPWebViewDelegate, public QZRUIBaseViewDelegate {
public:
  static constexpr const char* kClassName = "QzrViewController";
  static constexpr const char* kTitle = "设置地址";
  static constexpr const char* kDefaultPage = "kmlcajax/kh/kh_warmtip.htm";
  // The title bar with the status-bar strip its buttons sit under, as on every page.
  static constexpr double kTitleHeight = 64;

  std::string className() const override { return kClassName; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void layoutSubviews();
  // 确定: the field's page (on the loopback server unless it begins with "http://").
  void OnLoad();
  // 返回: back in the web view, else the web view hidden, else the page closed (hub 3599).
  void OnBack();
  // The web view hidden and the title back to "设置地址".
  void OnSetButton(ui::View* sender = nullptr) override;
  // The title bar's back button is 返回.
  void OnReturnBack() override { OnBack(); }
  bool responds(qzrOwnerOp op) const override {
    return op == qzrOwnerOp::OnReturnBack || op == qzrOwnerOp::OnSetButton;
  }

  std::shared_ptr<QZRUIBaseTitleView> titleView() const { return titleView_; }
  ui::Label* addressLabel() const { return addressLabel_.get(); }
  ui::TextField* addressField() const { return addressField_.get(); }
  ui::Button* loadButton() const { return loadButton_.get(); }
  ui::Button* backButton() const { return backButton_.get(); }
  std::shared_ptr<qzrBaseUIWebView> webView() const { return webView_; }

  // Title reports go straight to the title view.
  void qzrWebViewWithTitle(qzrHTTPWebView& web, const std::string& title) override;

private:
  std::shared_ptr<QZRUIBaseTitleView> titleView_;
  std::shared_ptr<ui::Label> addressLabel_;
  std::shared_ptr<ui::TextField> addressField_;
  std::shared_ptr<ui::Button> loadButton_;
  std::shared_ptr<ui::Button> backButton_;
  std::shared_ptr<qzrBaseUIWebView> webView_;
};

// Registers both pages and their by-name hooks (called by the web library's registration).
void qzrRegisterWebViewControllerClasses();
