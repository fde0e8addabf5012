/*
 * Shows one article in a web view. A request through the pane's own engine brings an item, the
 * item's texts are filled into an HTML block and a page template, and the page is given to the web
 * view. Pages go through loadPage one at a time, and article_ records how far the current article
 * has come; showLoadingSign derives the cover and the sign from it, so a change of article_ is
 * followed by that call. The web view and its cover exist only once a frame has been set. Stepping
 * moves the selected row of the list and then requests that row's article.
 */
#include "web/qzr_info_content_view.h"

#include <array>
#include <utility>

#include <strings.h>

#include "core/qzr_skin.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/file.h"
#include "platform/sys/text.h"
#include "web/qzr_info_table_view.h"

namespace {

// The dark block's time is #8E8E8E (5.6:1 on the dark page), not the light block's #696969,
// which reads at 3.4:1 there.
constexpr const char* kInfoArticleDark =
    "<h3 align=center><font color=#C7C7C7 size=4>[-headInfo-]</font></h3><p align=right><font color=#8E8E8E "
    "size=1>[-timeInfo-]</font></p>[-bodyInfo-]";
constexpr const char* kInfoArticleLight =
    "<h3 align=center><font color=#262626 size=4>[-headInfo-]</font></h3><p align=right><font color=#696969 "
    "size=1>[-timeInfo-]</font></p>[-bodyInfo-]";

// Only the pair CR LF is replaced; a lone CR or LF is copied, also a CR that ends the text.
// "a\r\nb" becomes "a<p/>b", and two pairs in a row give two breaks.
std::string infoArticleParagraphs(const std::string& body) {
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
      out += "<p/>";
      ++i;
    } else {
      out += body[i];
    }
  }
  return out;
}

}  // namespace

std::string qzrInfoArticleBlock(bool light) { return light ? kInfoArticleLight : kInfoArticleDark; }

// The output is never scanned again, so a headline that happens to contain "[-bodyInfo-]" stays as
// text and does not pull the body in.
std::string qzrFillInfoArticleBlock(std::string_view block, const std::string& head, const std::string& time,
                                    const std::string& body) {
  const std::array<std::pair<std::string_view, std::string>, 3> marks = {
      std::pair<std::string_view, std::string>{"[-headInfo-]", head},
      {"[-timeInfo-]", time},
      {"[-bodyInfo-]", infoArticleParagraphs(body)}};
  std::string out;
  out.reserve(block.size() + head.size() + time.size() + body.size());
  for (std::size_t i = 0; i < block.size();) {
    bool filled = false;
    for (const auto& [mark, value] : marks) {
      // The length is compared first so that strncasecmp never reads past the end of the view,
      // which need not end in a zero byte.
      if (block.size() - i >= mark.size() && ::strncasecmp(block.data() + i, mark.data(), mark.size()) == 0) {
        out += value;
        i += mark.size();
        filled = true;
        break;
      }
    }
    // No mark starts here, so one byte is copied and the next position tried; UTF-8 characters
    // pass through byte by byte unchanged.
    if (!filled) out += block[i++];
  }
  return out;
}

std::string qzrInfoArticlePage(const qzrInfoItem& item) {
  const bool light = qzrSkinIndex() > 0;
  const std::string block =
      qzrFillInfoArticleBlock(qzrInfoArticleBlock(light), item.InfoTitle, item.InfoTime, item.InfoContent);
  auto path = qzrBundleResourcePath(light ? "qzrhtmlwhite" : "qzrhtmlblack", "html", "plist");
  if (!path) return block;
  auto text = sys::readFile(*path);
  // A template that cannot be read, is empty or is not valid UTF-8 is treated like a missing one:
  // the article still shows, as the bare block.
  if (!text || text->empty() || !sys::isValidUtf8(*text)) return block;
  return qzrFillTemplateMarks(*text, {std::string(), block}).value_or(block);
}

qzrInfoContentView::qzrInfoContentView() {
  // The view's own initialisation stands in for the quote view's: no background of its own.
  setBackgroundColor(gfx::Color::clear());
}

// Covers a pane that is destroyed without having been removed from its parent; after a removal the
// engine is simply closed a second time.
qzrInfoContentView::~qzrInfoContentView() {
  if (infoBase_) infoBase_->close();
}

// initdata() needs the shared pointer of the view, which does not exist while the constructor
// runs, so it is called here. A pane built by its constructor alone has no swipes.
std::shared_ptr<qzrInfoContentView> qzrInfoContentView::create() {
  auto view = std::make_shared<qzrInfoContentView>();
  view->initdata();
  return view;
}

std::shared_ptr<qzrInfoContentView> qzrInfoContentView::createWithFrame(gfx::Rect frame) {
  auto view = create();
  view->setFrame(frame);
  return view;
}

void qzrInfoContentView::initdata() {
  auto self = std::static_pointer_cast<qzrInfoContentView>(sharedView());
  // The handlers hold the pane weakly: the pane holds its recognizers, and a strong pointer back
  // would keep it alive for good.
  std::weak_ptr<qzrInfoContentView> weak = self;
  auto make = [&](unsigned direction) {
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->direction = direction;
    swipe->addTarget(std::weak_ptr<void>(self), [weak](ui::GestureRecognizer& r) {
      if (auto view = weak.lock()) view->OnMoveLeftOrRight(r);
    });
    addGestureRecognizer(swipe);
    return swipe;
  };
  setSwipeLeft(make(ui::SwipeDirectionLeft));
  setSwipeRight(make(ui::SwipeDirectionRight));
  bRequestList_ = true;
}

void qzrInfoContentView::removeFromSuperview() {
  if (infoBase_) infoBase_->close();
  qzrHqBaseView::removeFromSuperview();
}

// The first call builds the web view and the cover, later calls only resize them. Both are made
// together, so code that has found infoWebView_ set may use cover_ as well.
void qzrInfoContentView::setFrame(gfx::Rect frame) {
  qzrHqBaseView::setFrame(frame);
  const gfx::Rect inside(0, 0, frame.size.width, frame.size.height);
  if (infoWebView_) {
    infoWebView_->setFrame(inside);
    cover_->setFrame(inside);
    return;
  }
  infoWebView_ = std::make_shared<ui::WebView>(inside);
  infoWebView_->setMultipleTouchEnabled(false);
  infoWebView_->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorZX());
  infoWebView_->setOpaque(false);
  infoWebView_->setScalesPageToFit(true);
  infoWebView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(
      std::static_pointer_cast<qzrInfoContentView>(sharedView())));
  // The empty page counts as a page in flight: an article that arrives before it has ended waits
  // in nextPage_.
  loadPage("", false);
  addSubview(infoWebView_);
  // Taps go through to the page beneath; the pane's swipes stay its own.
  cover_ = std::make_shared<ui::View>(inside);
  cover_->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorZX());
  cover_->setUserInteractionEnabled(false);
  cover_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // Added after the web view so that it lies above it.
  addSubview(cover_);
  showLoadingSign();
}

void qzrInfoContentView::setAwaitingList(bool awaiting) {
  if (awaiting == awaitingList_) return;
  awaitingList_ = awaiting;
  showLoadingSign();
}

// Safe to call in any state, also before a frame is set. The sign is made at the first wait and
// kept afterwards; with no wait and no sign there is nothing to do.
void qzrInfoContentView::showLoadingSign() {
  if (cover_) cover_->setHidden(article_ == Article::Shown);
  const bool shown = showsWait();
  if (!shown && !loadingSign_) return;
  if (!loadingSign_) {
    loadingSign_ = std::make_shared<ui::ActivityIndicatorView>(qzrSkinIndex() > 0 ? ui::ActivityIndicatorStyle::Gray
                                                                                  : ui::ActivityIndicatorStyle::White);
    loadingSign_->setUserInteractionEnabled(false);
    loadingSign_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                                      ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
    addSubview(loadingSign_);
  }
  const gfx::Size size = loadingSign_->sizeThatFits({});
  const gfx::Rect b = bounds();
  // Centred anew at each call: a sign 20 wide in a pane 300 wide starts at x = 140. Between calls
  // the flexible margins keep it in the middle.
  loadingSign_->setFrame(gfx::Rect(b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height));
  // A request made before the first setFrame creates the sign before the web view and the cover,
  // which are then added above it; without this step they would hide it.
  bringSubviewToFront(loadingSign_.get());
  if (shown) loadingSign_->startAnimating();
  else loadingSign_->stopAnimating();
}

// Needs infoWebView_. At most one page waits, and a newer one replaces it: with the empty page in
// flight, article A waits, and if B comes before the end, A is never loaded.
void qzrInfoContentView::loadPage(std::string html, bool article) {
  if (pageInFlight_) {
    nextPage_ = Page{std::move(html), article};
    return;
  }
  // Set before the page is handed over, so that an end reported from within the call would already
  // be counted.
  pageInFlight_ = true;
  inFlightIsArticle_ = article;
  infoWebView_->loadHTMLString(html);
}

void qzrInfoContentView::pageEnded() {
  // An end of no page of the pane's (a link followed in the article) changes nothing.
  if (!pageInFlight_) return;
  pageInFlight_ = false;
  if (nextPage_) {
    Page next = std::move(*nextPage_);
    // Emptied before loading, otherwise the end of the next page would find it still waiting and
    // load it again. The article's state does not move here, because the page that ended has been
    // replaced.
    nextPage_.reset();
    loadPage(std::move(next.html), next.article);
    return;
  }
  // Both tests are needed. A new request can set Asked while the previous article's page is still
  // loading, and the end of that old page must not count as progress of the new article.
  if (inFlightIsArticle_ && article_ == Article::Loading) article_ = Article::Drawing;
  // The picture may already be complete when the page ends, so this is checked at once and not
  // left to a later picture change.
  noteDrawn();
  showLoadingSign();
}

void qzrInfoContentView::noteDrawn() {
  if (article_ == Article::Drawing && !infoWebView_->isDrawingPending()) article_ = Article::Shown;
}

void qzrInfoContentView::webViewDidFinishLoad(ui::WebView&) { pageEnded(); }

// A failed load is an end too; otherwise pageInFlight_ would stay set and the waiting page would
// never be loaded.
void qzrInfoContentView::didFailLoadWithError(ui::WebView&, const ui::WebError&) { pageEnded(); }

void qzrInfoContentView::webViewPictureChanged(ui::WebView&) {
  // Pictures drawn in other states, such as those of the empty page, say nothing about the
  // article.
  if (article_ != Article::Drawing) return;
  noteDrawn();
  showLoadingSign();
}

void qzrInfoContentView::setStockInfo_HsString(const std::shared_ptr<qzrStockInfo>& stock,
                                               const std::optional<std::string>& id) {
  setPStockInfo(stock);
  if (id && !id->empty()) hsString_ = *id;
  if (!infoWebView_) return;
  // The page is cleared; an article asked for is still awaited.
  if (article_ != Article::Asked) article_ = Article::None;
  // With the item dropped, a later change of skin cannot bring the old article back onto the
  // cleared page.
  articleItem_.reset();
  loadPage("", false);
  showLoadingSign();
}

// Everything the engine needs is set before GetMenu sends the request, including the stock kept by
// setStockInfo_HsString.
void qzrInfoContentView::setStockInfo_Request(const std::shared_ptr<qzrStockInfo>&, bool) {
  if (!infoBase_) infoBase_ = qzrInfoBase::create();
  auto& engine = *infoBase_;
  engine.setPDelegate(std::static_pointer_cast<qzrInfoDelegate>(std::static_pointer_cast<qzrInfoContentView>(sharedView())));
  // SetInfoData uses the first row alone, so one row is enough.
  engine.nMaxCount = 1;
  engine.setPStockInfo(pStockInfo());
  engine.hSString = hsString_;
  engine.acquireDate(menuDate_);
  engine.nIsMenu = 0;
  engine.bRequestList = bRequestList_;
  engine.setMenu(menuTitle_, infoContent_);
  // Set before sending, so that an answer arriving within the call is not put back to Asked
  // afterwards.
  article_ = Article::Asked;
  engine.GetMenu(hsString_);
  showLoadingSign();
}

void qzrInfoContentView::SetInfoData(const qzrInfoItems& rows) {
  // Without a first item the page and the state stay as they are.
  if (rows.empty() || !rows.front()) return;
  article_ = infoWebView_ ? Article::Loading : Article::None;
  articleItem_ = rows.front();
  articleSkin_ = qzrSkinIndex();
  if (infoWebView_) loadPage(qzrInfoArticlePage(*articleItem_), true);
  showLoadingSign();
}

void qzrInfoContentView::layoutSubviews() {
  qzrHqBaseView::layoutSubviews();
  if (!infoWebView_) return;
  // Only a colour that changed is set: a web view set anew is drawn anew.
  const gfx::Color page = qzrThemeColor::qzrThemeBackgroundColorZX();
  if (infoWebView_->backgroundColor() != page) infoWebView_->setBackgroundColor(page);
  if (cover_->backgroundColor() != page) cover_->setBackgroundColor(page);
  const auto style = qzrSkinIndex() > 0 ? ui::ActivityIndicatorStyle::Gray : ui::ActivityIndicatorStyle::White;
  if (loadingSign_ && loadingSign_->style() != style) loadingSign_->setStyle(style);
  // Nothing is redrawn when the page already has the current skin, was cleared, or belongs to an
  // article about to be replaced by the one asked for.
  if (!articleItem_ || articleSkin_ == qzrSkinIndex() || article_ == Article::None || article_ == Article::Asked) return;
  // Recorded before loading, so the next layout pass does not load the same page again. The state
  // goes back to Loading, which covers the old colours until the new page is drawn.
  articleSkin_ = qzrSkinIndex();
  article_ = Article::Loading;
  loadPage(qzrInfoArticlePage(*articleItem_), true);
  showLoadingSign();
}

void qzrInfoContentView::step(bool forward) {
  auto list = pListView_.lock();
  if (!list) return;
  const auto& rows = list->ayInfoData();
  // With no neighbour to go to, a list of fewer than two rows is left alone without a message.
  if (rows.size() < 2) return;
  const int64_t selected = list->nSelectRow();
  if (forward) {
    if (selected >= static_cast<int64_t>(rows.size()) - 1) {
      showMessageBox(*this, "当前已经是最后一条资讯!", 1, std::weak_ptr<QZRUIMessageBoxDelegate>());
      return;
    }
    list->setNSelectRow(selected + 1);
  } else {
    // Also taken when no row is selected (-1): row 0 is marked and the message shown. Forward from
    // -1 goes to row 0 instead.
    if (selected < 1) {
      list->setNSelectRow(0);
      showMessageBox(*this, "当前已经是第一条资讯!", 1, std::weak_ptr<QZRUIMessageBoxDelegate>());
      return;
    }
    list->setNSelectRow(selected - 1);
  }
  const auto& item = rows[static_cast<std::size_t>(list->nSelectRow())];
  hsString_ = item->IndexID;
  // The page is cleared and the old item dropped first; the request then reads the id kept in
  // hsString_.
  setStockInfo_HsString(pStockInfo(), hsString_);
  setStockInfo_Request(pStockInfo(), true);
}

void qzrInfoContentView::onNextInfo() { step(true); }
void qzrInfoContentView::onPreInfo() { step(false); }

void qzrInfoContentView::OnMoveLeftOrRight(ui::GestureRecognizer& recognizer) {
  // The recognizer's own direction tells the two swipes apart, as both share this handler; other
  // kinds of recognizer are ignored.
  auto* swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&recognizer);
  if (!swipe) return;
  if (swipe->direction == ui::SwipeDirectionLeft) onNextInfo();
  else if (swipe->direction == ui::SwipeDirectionRight) onPreInfo();
}
