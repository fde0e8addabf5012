// qzrInfoContentView: one article, requested through its own engine and shown in a plain
// platform web view built from a small HTML block and the brand's page template. Swipes and
// the article page's buttons step to the previous and next article of the list it came from.
// The web view is not a web container: links in an article never reach the message hub.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/web_view.h"
#include "web/qzr_info_base.h"

class qzrInfoTableView;

// The article block of the skin (dark or light headline colour).
std::string qzrInfoArticleBlock(bool light);
// Fills "[-headInfo-]", "[-timeInfo-]" and "[-bodyInfo-]" (any letter case) in one pass, the
// body with every CR LF made a paragraph break "<p/>".
std::string qzrFillInfoArticleBlock(std::string_view block, const std::string& head, const std::string& time,
                                    const std::string& body);
// The page shown for an article item: its block in the page template of the skin
// ("qzrhtmlblack" / "qzrhtmlwhite"), or the bare block when the template is missing or does
// not hold exactly two marks.
std::string qzrInfoArticlePage(const qzrInfoItem& item);

class qzrInfoContentView : public qzrHqBaseView, public qzrInfoDelegate, public ui::WebViewDelegate {
public:
  static std::shared_ptr<qzrInfoContentView> create();
  static std::shared_ptr<qzrInfoContentView> createWithFrame(gfx::Rect frame);
  qzrInfoContentView();
  ~qzrInfoContentView() override;
  std::string className() const override { return "qzrInfoContentView"; }

  // The web view fills the view (made on first use).
  void setFrame(gfx::Rect frame) override;
  // Keeps the stock; a non-empty id becomes hsString; clears the page.
  void setStockInfo_HsString(const std::shared_ptr<qzrStockInfo>& stock, const std::optional<std::string>& id);
  // Requests the article of hsString (the arguments are not read).
  void setStockInfo_Request(const std::shared_ptr<qzrStockInfo>& stock = nullptr, bool request = true);
  void setDate(std::optional<std::string> date) { menuDate_ = std::move(date); }
  void setMenu(std::optional<std::string> title, std::optional<std::string> content) {
    menuTitle_ = std::move(title);
    infoContent_ = std::move(content);
  }
  // Shows the first row as the article.
  void SetInfoData(const qzrInfoItems& rows) override;
  // The next / previous article of the list.
  void onNextInfo();
  void onPreInfo();
  // A left swipe is "next", a right swipe "previous".
  void OnMoveLeftOrRight(ui::GestureRecognizer& recognizer);

  // Leaves the quote link (the engine's listener) with the view.
  void removeFromSuperview() override;

  // The article page has loaded (or failed) in the web view: the loading sign goes.
  void webViewDidFinishLoad(ui::WebView& view) override;
  void didFailLoadWithError(ui::WebView& view, const ui::WebError& error) override;
  // The sign in the middle of the pane from an article's request until its page is shown
  // (the pane stays empty meanwhile, for seconds while the web engine starts).
  ui::ActivityIndicatorView* loadingSign() const { return loadingSign_.get(); }
  bool isLoadingArticle() const { return articleAwaited_ || pageLoading_; }

  const std::shared_ptr<qzrInfoBase>& infoBase() const { return infoBase_; }
  ui::WebView* infoWebView() const { return infoWebView_.get(); }
  const std::string& hsString() const { return hsString_; }
  void setHsString(std::string v) { hsString_ = std::move(v); }
  const gfx::Font& pFont() const { return pFont_; }
  void setPFont(gfx::Font f) { pFont_ = std::move(f); }
  std::shared_ptr<qzrInfoTableView> pListView() const { return pListView_.lock(); }
  void setPListView(std::weak_ptr<qzrInfoTableView> list) { pListView_ = std::move(list); }
  bool bRequestList() const { return bRequestList_; }
  void setBRequestList(bool v) { bRequestList_ = v; }
  const std::optional<std::string>& infoContent() const { return infoContent_; }
  const std::optional<std::string>& menuTitle() const { return menuTitle_; }
  const std::optional<std::string>& menuDate() const { return menuDate_; }

private:
  void initdata();
  void step(bool forward);
  void showLoadingSign();

  std::shared_ptr<qzrInfoBase> infoBase_;
  std::shared_ptr<ui::WebView> infoWebView_;
  std::shared_ptr<ui::ActivityIndicatorView> loadingSign_;
  bool articleAwaited_ = false;  // asked, not yet answered
  bool pageLoading_ = false;     // answered, its page not yet loaded
  std::string hsString_;
  gfx::Font pFont_;
  std::weak_ptr<qzrInfoTableView> pListView_;
  bool bRequestList_ = true;
  std::optional<std::string> infoContent_;
  std::optional<std::string> menuTitle_;
  std::optional<std::string> menuDate_;
};
