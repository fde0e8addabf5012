// qzrHTTPWebView: the container of every embedded web page. It keeps a stack of platform web
// views (one per opened local page, keyed by the URL before its "?"), decides for every link
// whether the page may load it (pre-hook with the container actions, the owner's hook, the
// link hook, the final check), marks loopback URLs with the check parameter "QZRREQUESTCRC"
// and reports titles and the back state to its owner.
// qzrBaseUIWebView adds the page messages: telephone, stock and action links to the hub.
// Only trusted pages (this process's loopback server, the application's files, HTML text it
// loads itself) may drive the hub or reach the loopback server through their links; such a
// link of any other page is refused and logged, except its own back or forward to an entry the
// web view holds (the client's page it was reached from).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"

class qzrHTTPWebView;

// Whether a URL begins with "http://" or "https://", the scheme in any letter case.
bool qzrHasWebScheme(std::string_view url);

// Link verdicts: bit 8 decided, bit 1 load.
inline constexpr int kQzrLinkLoad = 5;        // not decided, load
inline constexpr int kQzrLinkRefuse = 10;     // decided, do not load
inline constexpr int kQzrLinkNewLocal = 0;    // not decided, do not load (a new local page)

// The owner of a container; every operation is optional (nothing = not implemented).
class qzrHTTPWebViewDelegate {
public:
  virtual ~qzrHTTPWebViewDelegate() = default;
  // YES when the first stacked view is a root that going back must not close.
  virtual std::optional<bool> qzrWebViewIsRoot(qzrHTTPWebView&) { return std::nullopt; }
  // The back state may have changed.
  virtual void qzrWebViewCanGoBack(qzrHTTPWebView&) {}
  // The current page's title.
  virtual void qzrWebViewWithTitle(qzrHTTPWebView&, const std::string&) {}
  // A new web view is about to be added.
  virtual void qzrWebViewAddSubView(qzrHTTPWebView&, ui::WebView&) {}
  // A page finished (fail NO) or failed (fail YES).
  virtual void qzrWebViewDidFinishLoadFail(qzrHTTPWebView&, bool) {}
  // The owner's link hook, asked after the container actions.
  virtual std::optional<int> qzrWebViewWithMsg(qzrHTTPWebView&, const std::string& /*url*/, const ui::URLRequest&,
                                               ui::WebViewNavigationType) {
    return std::nullopt;
  }
  // The text after "?" of action 10021.
  virtual std::optional<bool> setRiskSign(const std::string&) { return std::nullopt; }
};

class qzrHTTPWebView : public ui::View, public ui::WebViewDelegate {
public:
  // The stack key of the page HTML text is shown in (LoadHtmlData).
  static constexpr std::string_view kHtmlKey = "http://loadhtmldata";

  static std::shared_ptr<qzrHTTPWebView> initWithFrame(gfx::Rect frame);
  // Use initWithFrame; public for make_shared only.
  explicit qzrHTTPWebView(gfx::Rect frame);
  ~qzrHTTPWebView() override;
  std::string className() const override { return "qzrHTTPWebView"; }

  void setQzrDelegate(std::weak_ptr<qzrHTTPWebViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<qzrHTTPWebViewDelegate> qzrDelegate() const { return delegate_.lock(); }

  // Settings (defaults: stacking on, no reuse below the top, no bounce, black background).
  bool bnewviews = true;
  bool bNotDelete = false;
  bool bounces = false;
  bool bblackground = true;
  std::optional<gfx::Color> clBackground;
  bool bScalesPageToFit = false;
  std::string strJsGoBack = "GoBackOnLoad();";
  bool bGoBack = false;

  // Loads a page, "http://" put in front unless it begins with "http://" or "https://";
  // nothing or an empty text does nothing here.
  virtual void setWebURL(std::optional<std::string_view> url);
  // Loads a page of the loopback server with the check parameter, without the scheme fix.
  virtual void setLocalWebURL(std::string_view url);
  // Shows HTML text the application made itself.
  void LoadHtmlData(std::string_view html);
  // Shows HTML text made for the current skin (a skin's page template filled), and makes it
  // again in the new skin after a skin change while the page still shows it.
  void LoadSkinHtmlData(std::function<std::string()> make);
  // YES when the stack already shows the page and nothing is to be loaded; else makes or
  // picks the top view that is to load it.
  bool setWebView(std::string_view url);
  void CreateWebView(std::string key);
  // Loads the URL with the check parameter (percent-encoded once when it is not a valid URL).
  void setWebViewRequest(ui::WebView& web, std::string_view url);

  virtual bool OnReturnBack();
  bool canReturnBack() const;
  void closeCurHTTPWebView();
  void closeAllHTTPWebView();
  void returnRootWebView() { returnRootWebViewEx(true); }
  void returnRootWebViewEx(bool runBackScript);
  bool closeHttpWebViewWithOut(const ui::WebView* keep);

  // Runs the URL-decoded script in the top page.
  std::string qzrStringByEvaluatingJavaScriptFromString(std::string_view script);
  std::string getWebTitle();
  std::shared_ptr<ui::WebView> getCurWebView() const;
  std::optional<std::string> getCurWebViewUrl() const;
  std::shared_ptr<ui::WebView> webViewWithURL(std::string_view url) const;
  void stopLoad();
  void scrollToTop();
  void RefreshWebView(long index);
  bool IsHaveWebView() const { return !ayWebView_.empty(); }
  std::vector<std::shared_ptr<ui::WebView>> GetAyWebViews() const { return ayWebView_; }
  const std::vector<std::string>& GetAyWebUrls() const { return ayWebUrl_; }
  void qzrSetNextUrl(bool) {}

  // Link hooks: (web view, URL text, request, navigation type) -> verdict.
  int onPreqzrWebURL(ui::WebView* web, const std::string& url, const ui::URLRequest& request,
                     ui::WebViewNavigationType type);
  virtual int onqzrWebURL(ui::WebView* web, const std::string& url, const ui::URLRequest& request,
                          ui::WebViewNavigationType type);
  int onfinishqzrWebURL(ui::WebView* web, const std::string& url, const ui::URLRequest& request,
                        ui::WebViewNavigationType type);
  // The indicator-off action.
  void webViewDidCloseActiveIndicator(ui::WebView* web);

  // The platform web view's callbacks.
  std::optional<bool> shouldStartLoadWithRequest(ui::WebView& web, const ui::URLRequest& request,
                                                 ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(ui::WebView& web) override;
  void webViewDidFinishLoad(ui::WebView& web) override;
  void didFailLoadWithError(ui::WebView& web, const ui::WebError& error) override;

  void layoutSubviews() override;

  // The skin changed (the container follows "QZRNotifi_ChangeTheme" from its first page on):
  // every stacked page of the loopback server fetches its skin files again, which the server
  // takes from the new skin's folder, and a page of HTML text made for the skin is made again;
  // a page still loading does so once its load has ended. A page keeps everything else (what
  // the customer typed, where it is scrolled, what its scripts built), and other pages
  // (outside sites, files, HTML text given as it is) are left as they are.
  virtual void followSkinChange();
  // The script that fetches a page's skin files again: each link and picture of the page's own
  // origin with "/skin/" in its path gets "qzrskin=<skin>" in its query, a new address no cache
  // holds. It answers how many it changed.
  static std::string skinFilesScript(int32_t skin);

  // The URL with "&" (or "?") "QZRREQUESTCRC=" and the MD5 of the URL appended.
  static std::string urlWithCheck(std::string_view url);
  // The URL with the loopback server's secret appended when it points at that server
  // (127.0.0.1 at its port) while it listens, and carries no secret yet; other URLs
  // unchanged.
  static std::string urlWithSecret(std::string_view url);
  // Whether the page a web view shows may drive the hub and the loopback server: a page
  // served by this process's loopback server while it listens (http://127.0.0.1 at its
  // port), a file under the application's resource or home folder, or HTML text the
  // application loaded itself.
  static bool isTrustedPage(const ui::WebView& web);
  // Whether a link acts on the hub or the loopback server: "http://action:", "http://tel:",
  // "tel:" and "http://stock:" links, and links to any loopback address.
  static bool isPrivilegedLink(std::string_view url);
  // Whether the URL holds the check parameter ("&" or "?" then "QZRREQUESTCRC=", any case).
  static bool hasCheckParameter(std::string_view url);

protected:
  // The decision order with the URL text given (the 1901 and 3413 actions pass theirs on).
  void passLinkOn(ui::WebView* web, const std::string& url, const ui::URLRequest& request,
                  ui::WebViewNavigationType type);
  std::shared_ptr<qzrHTTPWebView> selfPtr();

private:
  int rootCount();
  void removeTopView(bool clearDelegate);
  void reportTopTitle();
  void observeSkinChanges();
  // One page follows the skin: at once, or after its load when it is loading.
  void followSkin(const std::shared_ptr<ui::WebView>& web);
  // A load ended (finished or failed): the page follows a skin change made while it loaded.
  void followSkinAfterLoad(ui::WebView& web);

  std::weak_ptr<qzrHTTPWebViewDelegate> delegate_;
  std::vector<std::shared_ptr<ui::WebView>> ayWebView_;
  std::vector<std::string> ayWebUrl_;
  sys::ObserverToken skinObserver_;
  // Makes the HTML page of the current skin (LoadSkinHtmlData).
  std::function<std::string()> skinHtml_;
  // Pages that were loading when the skin changed.
  std::vector<std::weak_ptr<ui::WebView>> skinAfterLoad_;
};

// Adds the page messages: "tel:" and "http://tel:" to hub 3217, "http://stock:" to 3300,
// "http://action:" to 3100 with the container (10021 to the owner's setRiskSign:).
class qzrBaseUIWebView : public qzrHTTPWebView {
public:
  static std::shared_ptr<qzrBaseUIWebView> initWithFrame(gfx::Rect frame);
  explicit qzrBaseUIWebView(gfx::Rect frame) : qzrHTTPWebView(frame) {}
  std::string className() const override { return "qzrBaseUIWebView"; }

  int onqzrWebURL(ui::WebView* web, const std::string& url, const ui::URLRequest& request,
                  ui::WebViewNavigationType type) override;
};

// Registers qzrHTTPWebView and qzrBaseUIWebView with the hub-called hooks setWebURL: and
// qzrStringByEvaluatingJavaScriptFromString: (called by the web library's registration).
void qzrRegisterHTTPWebViewClasses();
