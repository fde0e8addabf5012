/*
 * Keeps one current stock and shows its news list or one of two charts under a row of buttons.
 * setFrame() lays out what exists and makes the news list; SetStock() copies the stock, serves the
 * view on show and lets GreatButtonArray() decide whether the buttons change. A button's tag
 * carries its kind, from which OnButton() picks the view, making a chart on first use. A hidden
 * chart may hold an older stock until its button is pressed, when showRequested() hands it the
 * current one. The pane must be owned by a shared pointer before views or buttons are made, since
 * they are given self().
 */
#include "quotes/qzr_ui_bottom_set_view.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/image_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/param.h"
#include "platform/ui/control.h"

namespace {

constexpr const char* kBottomPaneBackground = "QZRBottomBG.png";
constexpr const char* kBottomPaneButton = "QZRBottomBtn.png";
constexpr const char* kBottomPaneButtonOn = "QZRBottomBtn_on.png";
// The index codes whose pane offers the exchange's BBD chart.
constexpr const char* kBottomPaneShIndex = "1A0001";
constexpr const char* kBottomPaneSzIndex = "2A01";
constexpr int64_t kBottomPaneArticleMsg = 3602;

struct BottomPaneTitle {
  const char* title;
  int kind;
};
// Turns a title into the kind behind its button's tag. A title used in GreatButtonArray() needs a
// row here: without one its tag would be 200 - 1 = 199, which OnButton() ignores.
constexpr BottomPaneTitle kBottomPaneTitles[] = {
    {"最新要闻", QZRUIBottomSetView::kNews},         {"上证BBD", QZRUIBottomSetView::kShBBD},
    {"深证BBD", QZRUIBottomSetView::kSzBBD},         {"资金流向", QZRUIBottomSetView::kFundFlows},
    {"大单监控", QZRUIBottomSetView::kLargeOrders},
};

// No stock and a stock without a code both give empty text, so callers can compare codes without a
// null check.
std::string bottomPaneCode(const std::shared_ptr<qzrStockInfo>& stock) {
  return stock ? stock->stockCode().value_or(std::string()) : std::string();
}

// Ordinary stocks and the market types counted with them: the pane offers their order flows.
bool bottomPaneStockType(int32_t type) {
  // As unsigned, a negative type is a large number and fails the first test: -1 has 0xF000 in the
  // masked bits and is refused. The mask looks at four bits only, so 0x1005 and 0x21005 both pass.
  const auto t = static_cast<uint32_t>(type);
  return t < 70 || t == 210 || t == 211 || (t & 0xF000) == 0x1000;
}

}  // namespace

std::shared_ptr<QZRUIBottomSetView> QZRUIBottomSetView::create(gfx::Rect frame) {
  auto pane = std::make_shared<QZRUIBottomSetView>(frame);
  // Repeated after construction because making the news list needs shared_from_this(), which does
  // not work inside the constructor.
  pane->setFrame(frame);
  return pane;
}

QZRUIBottomSetView::QZRUIBottomSetView(gfx::Rect frame)
    : QZRUIBaseView(frame), pPreStock_(qzrStockInfo::create()), pStock_(qzrStockInfo::create()) {}

QZRUIBottomSetView::~QZRUIBottomSetView() {
  // The views it made listen to the quote link; they leave it with the pane.
  for (qzrHqBaseView* view : {pInfoView_.get(), static_cast<qzrHqBaseView*>(pFundFlowsView_.get()),
                              static_cast<qzrHqBaseView*>(pLargeView_.get())}) {
    if (view) view->onSetViewRequest(false);
  }
}

std::shared_ptr<QZRUIBottomSetView> QZRUIBottomSetView::self() {
  return std::static_pointer_cast<QZRUIBottomSetView>(shared_from_this());
}

gfx::Rect QZRUIBottomSetView::contentFrame() const {
  const gfx::Rect B = bounds();
  // The height stops at 0 for a pane lower than the button row: 300 gives 264, 20 gives 0.
  return gfx::Rect(B.origin.x, kButtonRowHeight, B.size.width, std::max(0.0, B.size.height - kButtonRowHeight));
}

// ---- layout -------------------------------------------------------------------------------

void QZRUIBottomSetView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  // The base class takes the frame first, since contentFrame() and the background measure
  // bounds().
  QZRUIBaseView::setFrame(frame);
  const gfx::Rect content = contentFrame();
  // A list that could not be made leaves pInfoView_ null, so each later layout tries again.
  if (!pInfoView_) makeNewsList();
  else pInfoView_->setFrame(content);
  for (ui::View* view : {static_cast<ui::View*>(pFundFlowsView_.get()), static_cast<ui::View*>(pLargeView_.get())}) {
    if (!view) continue;
    view->setFrame(content);
    view->setNeedsDisplay();
  }
  setClipsToBounds(true);
  if (!uImageView_) {
    uImageView_ = std::make_shared<ui::ImageView>(imageQzrNamed(kBottomPaneBackground));
    // At index 0 the background lies behind the buttons and the content views.
    insertSubview(uImageView_, 0);
  }
  uImageView_->setFrame(gfx::Rect(0, 0, bounds().size.width, kButtonRowHeight));
}

void QZRUIBottomSetView::makeNewsList() {
  auto made = std::dynamic_pointer_cast<qzrHqBaseView>(sys::ClassRegistry::shared().create(kQzrInfoListClass));
  auto* list = dynamic_cast<qzrInfoListPanel*>(made.get());
  // The object must be both a quote view and an information list. Otherwise both members stay null
  // and the pane goes on without news; infoList_ points into the object that pInfoView_ owns, so
  // the two are set together.
  if (!made || !list) return;
  pInfoView_ = made;
  infoList_ = list;
  pInfoView_->setFrame(contentFrame());
  auto me = self();
  // These pointers share the pane's ownership count but point at the base class each setter takes.
  pInfoView_->setQzrdelegate(std::shared_ptr<qzrHqBaseViewDelegate>(me, static_cast<qzrHqBaseViewDelegate*>(this)));
  infoList_->setInfoListOwner(std::shared_ptr<qzrInfoListOwner>(me, static_cast<qzrInfoListOwner*>(this)));
  infoList_->setHsString(kNewsListId);
  addSubview(pInfoView_);
}

// ---- stock --------------------------------------------------------------------------------

void QZRUIBottomSetView::SetStock(const std::shared_ptr<qzrStockInfo>& stock) {
  const std::string code = bottomPaneCode(stock);
  // The code alone decides: the current code with another name or type changes nothing.
  if (code.empty() || code == bottomPaneCode(pStock_)) return;
  // A copy: the views served keep the record they were given.
  pStock_ = qzrStockInfo::create();
  pStock_->setStockCode(code);
  pStock_->setStockName(stock->stockName());
  pStock_->setStockType(stock->stockType());
  if (visible(pInfoView_.get()) && infoList_) {
    infoList_->setHsString(kNewsListId);
    infoList_->setStockInfo_Request(pStock_, true);
  } else if (visible(pFundFlowsView_.get())) {
    // Width and point count go in before the stock, so the chart has them when its request starts.
    pFundFlowsView_->setFLeftWidth(fLeftWidth_);
    pFundFlowsView_->setNMaxCount(nMaxCount_);
    pFundFlowsView_->setStockInfo(pStock_, 1);
  } else if (visible(pLargeView_.get())) {
    pLargeView_->setStockInfo(pStock_, 1);
  }
  // Comes after pStock_ is replaced, because the row is chosen by comparing it with pPreStock_. It
  // may also bring the news list back in place of a chart.
  GreatButtonArray();
}

int QZRUIBottomSetView::GetViewTypeByBtnName(std::string_view title) {
  for (const auto& row : kBottomPaneTitles)
    if (title == row.title) return row.kind;
  return -1;
}

void QZRUIBottomSetView::GreatButtonArray() {
  const std::string code = bottomPaneCode(pStock_);
  const std::string preCode = bottomPaneCode(pPreStock_);
  // The titles of the two index codes depend on the code, not just the type, so the row is rebuilt
  // on the way in and on the way out. Going from 1A0001 to a stock of the same type would
  // otherwise keep the 上证BBD button.
  const bool indexCode = code == kBottomPaneShIndex || code == kBottomPaneSzIndex || preCode == kBottomPaneShIndex ||
                         preCode == kBottomPaneSzIndex;
  // The row is built at least once: an empty previous record has type 0, which a stock of
  // type 0 would otherwise match for good.
  if (rowBuilt_ && pPreStock_->stockType() == pStock_->stockType() && !indexCode) return;
  rowBuilt_ = true;
  // This is the stock the row was last built for. The early return above leaves it alone, so it
  // can be older than the stock just replaced.
  pPreStock_ = qzrStockInfo::create();
  pPreStock_->setStockCode(pStock_->stockCode());
  pPreStock_->setStockName(pStock_->stockName());
  pPreStock_->setStockType(pStock_->stockType());
  // The superview holds the buttons too; clearing the vector alone would leave them on screen.
  for (auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();

  const int32_t type = pStock_->stockType();
  std::vector<std::string> titles = {"最新要闻"};
  if (bottomPaneStockType(type)) {
    if (code == kBottomPaneShIndex) {
      titles.emplace_back("上证BBD");
    } else if (code == kBottomPaneSzIndex) {
      // The index codes are tested before the type, so an index gets its one chart instead of the
      // two order-flow buttons. Types 16 and 32 keep the news alone.
      titles.emplace_back("深证BBD");
    } else if (type != 16 && type != 32) {
      titles.emplace_back("大单监控");
      titles.emplace_back("资金流向");
    }
  }
  auto me = self();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                               gfx::Rect(kButtonWidth * static_cast<double>(i), 3, kButtonWidth, 30));
    button->setBackgroundImage(imageQzrNamed(kBottomPaneButton), ui::ControlStateNormal);
    button->setTitle(titles[i], ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::system(15));
    // The tag follows the title, not the place: an ordinary stock's row reads 200, 204, 203 from
    // left to right.
    button->setTag(kButtonTagBase + GetViewTypeByBtnName(titles[i]));
    button->addTarget(me, &QZRUIBottomSetView::OnButton, ui::ControlEventTouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
  }
  // A row with news alone has no button for a chart, so a chart still on show gives way to the
  // list. Longer rows leave the view on show as it is.
  if (titles.size() == 1) showOnly(pInfoView_.get());
}

// ---- buttons ------------------------------------------------------------------------------

void QZRUIBottomSetView::showOnly(ui::View* shown) {
  for (ui::View* view : {static_cast<ui::View*>(pInfoView_.get()), static_cast<ui::View*>(pFundFlowsView_.get()),
                         static_cast<ui::View*>(pLargeView_.get())}) {
    if (view && view != shown) view->setHidden(true);
  }
  // With null all three views end up hidden.
  if (shown) shown->setHidden(false);
}

void QZRUIBottomSetView::showRequested(qzrHqBaseView& view, bool asksWhenShown) {
  // A view that asks by itself when it is shown (the fund-flow chart) takes the stock first
  // while hidden, so one request goes out either way.
  const bool wasHidden = view.isHidden();
  if (wasHidden) view.setPStockInfo(pStock_);
  showOnly(&view);
  // A hidden fund-flow chart skips this call, having asked when shown; a hidden monitor, or either
  // view when already on show, asks here.
  if (!wasHidden || !asksWhenShown) view.setStockInfo(pStock_, 1);
}

void QZRUIBottomSetView::OnButton(ui::View* sender) {
  if (!sender) return;
  for (auto& button : buttons_) {
    button->setBackgroundImage(imageQzrNamed(button.get() == sender ? kBottomPaneButtonOn : kBottomPaneButton),
                               ui::ControlStateNormal);
  }
  const long tag = sender->tag();
  const gfx::Rect content = contentFrame();
  auto me = self();
  auto owner = std::shared_ptr<qzrHqBaseViewDelegate>(me, static_cast<qzrHqBaseViewDelegate*>(this));
  // Tags 201 to 203 share one chart, which is handed the stock and the layout values but not the
  // kind.
  if (tag >= kButtonTagBase + kShBBD && tag <= kButtonTagBase + kFundFlows) {
    if (!pFundFlowsView_) {
      pFundFlowsView_ = QZRUIFundFlowsView::create(content);
      pFundFlowsView_->setQzrdelegate(owner);
      // Hidden before it is added, so that showRequested() takes the path for a hidden view and
      // gives it the stock before it appears.
      pFundFlowsView_->setHidden(true);
      addSubview(pFundFlowsView_);
    } else {
      pFundFlowsView_->setFrame(content);
    }
    pFundFlowsView_->setNMaxCount(nMaxCount_);
    pFundFlowsView_->setFLeftWidth(fLeftWidth_);
    showRequested(*pFundFlowsView_, true);
  } else if (tag == kButtonTagBase + kLargeOrders) {
    if (!pLargeView_) {
      pLargeView_ = qzrLargeMonitorView::create(content);
      pLargeView_->setQzrdelegate(owner);
      pLargeView_->setHidden(true);
      addSubview(pLargeView_);
    } else {
      pLargeView_->setFrame(content);
    }
    showRequested(*pLargeView_, false);
  } else if (tag == kButtonTagBase + kNews) {
    if (!pInfoView_) makeNewsList();
    else pInfoView_->setFrame(content);
    showOnly(pInfoView_.get());
  }
}

void QZRUIBottomSetView::onSetViewRequest(bool request) {
  // Hidden views are told as well, not just the one on show.
  for (qzrHqBaseView* view : {pInfoView_.get(), static_cast<qzrHqBaseView*>(pFundFlowsView_.get()),
                              static_cast<qzrHqBaseView*>(pLargeView_.get())}) {
    if (view) view->onSetViewRequest(request);
  }
}

void QZRUIBottomSetView::setNMaxCount(int32_t count) {
  // Kept even without a chart; OnButton() and SetStock() hand it over later. setFLeftWidth() works
  // the same way.
  nMaxCount_ = count;
  if (pFundFlowsView_) {
    pFundFlowsView_->setNMaxCount(count);
    pFundFlowsView_->setNeedsDisplay();
  }
}

void QZRUIBottomSetView::setFLeftWidth(float width) {
  fLeftWidth_ = width;
  if (pFundFlowsView_) {
    pFundFlowsView_->setFLeftWidth(width);
    pFundFlowsView_->setNeedsDisplay();
  }
}

// ---- callbacks ----------------------------------------------------------------------------

void QZRUIBottomSetView::SetInfoItem(ui::View& list, const std::shared_ptr<sys::Object>& item) {
  // Compared by address, so only this pane's own list can open the article page.
  if (&list != pInfoView_.get() || !item) return;
  qzrPageHub::OnMsg(kBottomPaneArticleMsg, sys::Param(item),
                    sys::Param(std::static_pointer_cast<sys::Object>(pInfoView_)));
}

void QZRUIBottomSetView::MoveFenshiCurLine(gfx::Point point) {
  // The cast gives null for no owner or one without this interface, and the cursor move is then
  // dropped.
  if (auto owner = std::dynamic_pointer_cast<qzrHqBaseViewDelegate>(pDelegate())) owner->MoveFenshiCurLine(point);
}

void QZRUIBottomSetView::ShowFenshiCurLine(bool show, gfx::Point point) {
  if (auto owner = std::dynamic_pointer_cast<qzrHqBaseViewDelegate>(pDelegate())) owner->ShowFenshiCurLine(show, point);
}
