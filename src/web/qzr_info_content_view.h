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
  // The skin's colours again, and an article drawn in the other skin drawn again in this one
  // (a skin change lays every view out).
  void layoutSubviews() override;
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

  // The end of a page the pane gave the web view, and each change of the web view's picture:
  // the article counts as shown once its page has ended and its picture has come.
  void webViewDidFinishLoad(ui::WebView& view) override;
  void didFailLoadWithError(ui::WebView& view, const ui::WebError& error) override;
  void webViewPictureChanged(ui::WebView& view) override;
  // The sign in the middle of the pane from an article's request until the article is drawn,
  // however long the answer and the web engine take.
  ui::ActivityIndicatorView* loadingSign() const { return loadingSign_.get(); }
  // The pane's own background, laid over the web view while no article is drawn there: the
  // page cleared for the next article, or one still being drawn, never shows (a web engine
  // draws an empty page white, which hid the white sign of the dark skin).
  ui::View* cover() const { return cover_.get(); }
  // An article has been asked for and is not yet drawn.
  bool isLoadingArticle() const {
    return article_ == Article::Asked || article_ == Article::Loading || article_ == Article::Drawing;
  }
  // The list the pane's article comes from is waiting for its rows (the owner says so): with
  // no article drawn, the pane shows its loading sign meanwhile instead of staying blank.
  void setAwaitingList(bool awaiting);
  bool awaitingList() const { return awaitingList_; }
  // The loading sign shows: an article is on its way, or the list is, with none drawn.
  bool showsWait() const { return isLoadingArticle() || (awaitingList_ && article_ != Article::Shown); }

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
  // Where the pane's article stands: none asked (or the page cleared), asked and not answered,
  // its page given to the web view (or waiting for the page before it to end), its page ended
  // and its picture on its way, drawn.
  enum class Article { None, Asked, Loading, Drawing, Shown };

  void initdata();
  void step(bool forward);
  // Gives the web view a page, or keeps it until the pane's page on its way has ended, so the
  // end the web view reports is always that of the pane's last page (an empty page's late end
  // once took the sign away while the article was still being loaded).
  void loadPage(std::string html, bool article);
  void pageEnded();
  // Drawing -> Shown once the web view has no picture on its way.
  void noteDrawn();
  // The cover and the loading sign as the article stands.
  void showLoadingSign();

  std::shared_ptr<qzrInfoBase> infoBase_;
  std::shared_ptr<ui::WebView> infoWebView_;
  std::shared_ptr<ui::View> cover_;
  std::shared_ptr<ui::ActivityIndicatorView> loadingSign_;
  Article article_ = Article::None;
  bool awaitingList_ = false;
  bool pageInFlight_ = false;     // a page given to the web view whose end has not come
  bool inFlightIsArticle_ = false;
  struct Page {
    std::string html;
    bool article = false;
  };
  std::optional<Page> nextPage_;  // the page to give once the one in flight has ended
  std::shared_ptr<qzrInfoItem> articleItem_;  // the article given to the web view, if any
  int32_t articleSkin_ = 0;              // the skin its page was made in
  std::string hsString_;
  gfx::Font pFont_;
  std::weak_ptr<qzrInfoTableView> pListView_;
  bool bRequestList_ = true;
  std::optional<std::string> infoContent_;
  std::optional<std::string> menuTitle_;
  std::optional<std::string> menuDate_;
};
