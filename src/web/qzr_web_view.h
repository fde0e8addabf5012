// qzrWebView: the application's web view. It keeps the stack, link decision and page
// messages of the web container (qzrBaseUIWebView) and adds what the application's pages
// need: it remembers the last URL it was given (setWebURL with nothing loads it again; a URL
// without "http://" or "https://" gets "http://" in front), fills placeholders in links into
// the partner site with the local values the settings allow, hands the risk questionnaire's
// score to its owner, and carries out the tool-bar actions of the inbox and favourites
// pages (clearing the inbox is a request on the trading link).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "core/qzr_message_box.h"
#include "platform/gfx/geometry.h"
#include "quotes/qzr_info_panels.h"
#include "web/qzr_http_web_view.h"

class qzrWebView;
class qzrWebViewLinkRelay;

// What the owner of a qzrWebView may answer besides the container's protocol.
class qzrWebViewDelegate : public qzrHTTPWebViewDelegate {
public:
  // The tool-bar button 6818 ("签署") was pressed; nothing = not implemented.
  virtual std::optional<bool> DealToolClick(qzrWebView&) { return std::nullopt; }
  // Whether the owner takes the risk questionnaire's score (DoSendFXCP).
  virtual bool answersDoSendFXCP() const { return false; }
  virtual void DoSendFXCP(int64_t /*score*/) {}
};

// Tool-bar tags the web view handles itself.
inline constexpr long kQzrWebToolSign = 6818;
inline constexpr long kQzrWebToolClear = 6803;
inline constexpr long kQzrWebToolClose = 1234;
// The risk questionnaire page's tag.
inline constexpr long kQzrWebRiskQuestionnaireTag = 1122;
// The clearing boxes: favourites, inbox.
inline constexpr int32_t kQzrWebClearCollectBox = 4369;
inline constexpr int32_t kQzrWebClearInBoxBox = 4370;
// Page types of the inbox and favourites.
inline constexpr int32_t kQzrWebTypeInBox = 5;
inline constexpr int32_t kQzrWebTypeCollect = 6;

class qzrWebView : public qzrBaseUIWebView,
                   public qzrWebPanel,
                   public QZRUIMessageBoxDelegate,
                   public qzrSocketDataDelegate {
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
  // Pages stacked after a skin change take the new skin's page background too.
  void followSkinChange() override;
  const std::string& webURL() const { return nsURL_; }
  // The answer of the owner's qzrWebViewIsRoot (NO without an owner that answers).
  bool isRootPage();

  // Page type set by the owner (5 inbox, 6 favourites).
  int32_t nWebType = 0;
  bool bQianShu = false;
  int32_t requestCounter() const { return nqzrReqNo_; }

  // The container's decision, then the partner-site and questionnaire rules.
  std::optional<bool> shouldStartLoadWithRequest(ui::WebView& web, const ui::URLRequest& request,
                                                 ui::WebViewNavigationType type) override;

  // Tool-bar tags 6818, 6803 and 1234: YES when handled here.
  bool OnToolbarMenuClick(long tag);
  void ClearCollect(bool confirmed);
  void ClearInBox(bool confirmed);
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  // On a tablet the box is a system alert carrying the box's tag.
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  // The trading link's answers: NO when not for this view's latest request.
  using qzrSocketDataDelegate::OnCommNotify;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Whether the view is among the trading link's listeners now.
  bool listensOnTradeLink() const;

  void willMoveToWindow(ui::Window* newWindow) override;

private:
  // Partner-site rule: the URL to load instead (the present load refused), or nothing.
  std::optional<std::string> partnerSiteURL(const std::string& url);
  void leaveTradeLink();
  std::shared_ptr<qzrWebView> webSelf();

  std::string nsURL_;
  int32_t nqzrReqNo_ = 0;
  QzrListenerKey key_;
  std::shared_ptr<qzrWebViewLinkRelay> relay_;
  std::string partnerFilled_;  // the last partner URL this view filled, loaded as it is
};

// Registers the class with the class registry (called by the web library's registration).
void qzrRegisterWebViewClass();
