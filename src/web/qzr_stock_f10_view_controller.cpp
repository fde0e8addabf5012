/*
 * Runs a two-pane viewer in which a list of entries drives a text view beside it. Loading the page
 * builds both panes and then sends the list's request; a row chosen in the list comes back through
 * SetInfoItem, which points the text view at that entry and requests it. The step buttons move the
 * same request engine, the one owned by the text view, so its nStartPos is the single record of
 * where the reader is.
 */
#include "web/qzr_stock_f10_view_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "framework/qzr_base_title_view.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/class_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "web/qzr_info_content_view.h"
#include "web/qzr_info_table_view.h"

void qzrStockF10ViewController::viewDidLoad() {
  setPreferredContentSize(gfx::Size(kWidth, kHeight));
  QZRUIBaseViewController::viewDidLoad();
  // The layout has to come first: OnRefreshData sends nothing while the list has not been made.
  LoadLayoutView();
  OnRefreshData();
}

void qzrStockF10ViewController::LoadLayoutView() {
  const gfx::Rect bounds = qzrBounds();
  if (bounds.isNull() || bounds.isEmpty()) return;
  // The pop-over's size at most, else the page's own (a phone's screen): the title bar of the
  // usual height (its status-bar strip included), the item list on the left third, the text
  // beside it and the row of 上一条/下一条 under the text.
  const double width = std::min(kWidth, bounds.size.width);
  const double height = std::min(kHeight, bounds.size.height);
  constexpr double kBarHeight = 64, kButtonRow = 44;
  onSetQzrTitleView(std::string("F10"), 4097);
  if (auto bar = qzrTitleView()) {
    bar->setBHasCloseBtn(true);
    bar->setFrame(gfx::Rect(0, 0, width, kBarHeight));
  }
  auto content = qzrBaseView();
  if (!content) return;
  auto self = std::static_pointer_cast<qzrStockF10ViewController>(shared_from_this());
  // At the full 600 x 680 the list is 200 wide and 616 high, the text 400 wide and 572 high, and
  // the buttons start at 640.5. The lower bounds of 0 keep a very short page from giving negative
  // heights.
  const double listWidth = std::floor(width / 3);
  const double below = std::max(0.0, height - kBarHeight);
  const gfx::Rect listFrame(0, kBarHeight, listWidth, below);
  const gfx::Rect textFrame(listWidth, kBarHeight, width - listWidth, std::max(0.0, below - kButtonRow));
  const double buttonTop = height - kButtonRow + (kButtonRow - 35) / 2;
  if (prevButton_) prevButton_->setFrame(gfx::Rect(width - 180, buttonTop, 80, 35));
  if (nextButton_) nextButton_->setFrame(gfx::Rect(width - 90, buttonTop, 80, 35));
  if (qzrTableInfoView_) {
    qzrTableInfoView_->setFrame(listFrame);
  } else {
    qzrTableInfoView_ = qzrInfoTableView::createWithFrame(listFrame);
    qzrTableInfoView_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
    qzrTableInfoView_->setQzrinfodelegate(std::static_pointer_cast<qzrInfoDelegate>(self));
    qzrTableInfoView_->setNMinShowRow(21);
    qzrTableInfoView_->setNMaxCount(100);
    qzrTableInfoView_->setNsBackImage("QZRZXListbg.png");
    content->addSubview(qzrTableInfoView_);
  }
  // The buttons are made together with the text view, so leaving here on later calls keeps them
  // from being added twice; they were already moved above.
  if (qzrContentInfoView_) {
    qzrContentInfoView_->setFrame(textFrame);
    return;
  }
  qzrContentInfoView_ = qzrInfoContentView::createWithFrame(textFrame);
  qzrContentInfoView_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
  content->addSubview(qzrContentInfoView_);
  // The page owns the buttons, so a handler holding the page strongly would form a cycle and keep
  // it alive. With the weak pointer, a tap after the page has gone does nothing.
  std::weak_ptr<qzrStockF10ViewController> weak = self;
  auto makeButton = [&](const char* title, double x, void (qzrStockF10ViewController::*op)()) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::System);
    button->setTintColor(qzrThemeColor::qzrThemeTintColor());
    button->setFrame(gfx::Rect(x, buttonTop, 80, 35));
    button->setTitle(std::string(title), ui::ControlStateNormal);
    button->addTarget(
        std::weak_ptr<void>(self), title,
        [weak, op](ui::Control&) {
          if (auto page = weak.lock()) ((*page).*op)();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(button);
    return button;
  };
  prevButton_ = makeButton("上一条", width - 180, &qzrStockF10ViewController::OnBtnPre);
  nextButton_ = makeButton("下一条", width - 90, &qzrStockF10ViewController::OnBtnNext);
}

void qzrStockF10ViewController::OnRefreshData() {
  if (!qzrTableInfoView_) return;
  // Without an id the list keeps its hsString and takes only the stock.
  qzrTableInfoView_->setStockInfo_HsString(pStockInfo(), std::nullopt);
  qzrTableInfoView_->setStockInfo_Request(pStockInfo(), true);
  qzrTableInfoView_->aySubMenuData().clear();
}

void qzrStockF10ViewController::OnBtnPre() {
  if (!qzrContentInfoView_) return;
  const auto& engine = qzrContentInfoView_->infoBase();
  // Positions count from 1: from 3 the step goes to 2, and at 1 the message appears. A text view
  // without an engine gets the message too.
  if (!engine || engine->nStartPos <= 1) {
    showMessageBox(kFirstItem, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return;
  }
  engine->nMaxCount = 1;
  engine->nStartPos -= 1;
  qzrContentInfoView_->setStockInfo_Request(pStockInfo(), true);
}

void qzrStockF10ViewController::OnBtnNext() {
  if (!qzrContentInfoView_) return;
  const auto& engine = qzrContentInfoView_->infoBase();
  // nHaveMax is the last position allowed: with 5, a step from 4 goes to 5 and the next tap shows
  // the message.
  if (!engine || engine->nStartPos >= engine->nHaveMax) {
    showMessageBox(kLastItem, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return;
  }
  engine->nMaxCount = 1;
  engine->nStartPos += 1;
  qzrContentInfoView_->setStockInfo_Request(pStockInfo(), true);
}

void qzrStockF10ViewController::SetInfoItem(ui::View& sender, const std::shared_ptr<qzrInfoItem>& item) {
  if (&sender != qzrTableInfoView_.get() || !qzrContentInfoView_ || !item) return;
  if (const auto& engine = qzrContentInfoView_->infoBase()) {
    // The engine still holds the position reached in the previous entry, so it goes back to 1
    // before the new request.
    engine->nStartPos = 1;
    engine->nMaxCount = 1;
  }
  qzrContentInfoView_->setBRequestList(false);
  // The id must be in place before the request below.
  qzrContentInfoView_->setStockInfo_HsString(pStockInfo(), item->IndexID);
  qzrContentInfoView_->setStockInfo_Request(pStockInfo(), true);
}

// The factory uses make_shared because LoadLayoutView calls shared_from_this, which needs a page
// owned by a shared pointer.
void qzrRegisterStockF10PageClass() {
  sys::ClassRegistry::shared().addBuiltin(
      qzrStockF10ViewController::kClassName,
      [] { return std::static_pointer_cast<sys::Object>(std::make_shared<qzrStockF10ViewController>()); },
      "QZRUIBaseViewController");
}
