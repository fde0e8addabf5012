/*
 * Builds the home page's information box: a strip with a full-screen button, three tabs and a
 * "more" button above an information table. A tab press gives the table another category and
 * requests its data for the box's current stock. The other presses go outwards, to the box's
 * delegate or to the page hub as numbered messages. Creation is split in two: initdata makes the
 * parts and sends the first request, datawithframe places them and runs again on each frame
 * change.
 */
#include "shell/qzr_home_page_info_view.h"

#include <optional>

#include "controls/qzr_ui_check_button.h"
#include "core/image_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "web/qzr_info_table_view.h"

// initdata calls shared_from_this, which needs an owning shared_ptr, so it runs here after
// make_shared and cannot move into the constructor.
std::shared_ptr<qzrHomePageInfoView> qzrHomePageInfoView::create() {
  auto box = std::make_shared<qzrHomePageInfoView>();
  box->initdata();
  return box;
}

std::shared_ptr<qzrHomePageInfoView> qzrHomePageInfoView::create(gfx::Rect frame) {
  auto box = std::make_shared<qzrHomePageInfoView>();
  // The base class version only sets the frame; this class's setFrame would also run the layout
  // before any part exists.
  box->qzrHqBaseView::setFrame(frame);
  box->initdata();
  box->datawithframe();
  return box;
}

qzrHomePageInfoView::qzrHomePageInfoView() = default;

qzrHomePageInfoView::~qzrHomePageInfoView() = default;

void qzrHomePageInfoView::setFrame(gfx::Rect frame) {
  qzrHqBaseView::setFrame(frame);
  datawithframe();
}

qzrUISwitch* qzrHomePageInfoView::tabButton(int index) const {
  return index >= 0 && index < 3 ? tabs_[index].get() : nullptr;
}

// Each part is made only if it is missing, so a second call adds no duplicates and sends no second
// request.
void qzrHomePageInfoView::initdata() {
  // The box owns the buttons and the buttons own their actions, so a strong pointer in an action
  // would keep the box alive for good.
  std::weak_ptr<qzrHomePageInfoView> weak = std::static_pointer_cast<qzrHomePageInfoView>(shared_from_this());
  if (!pView_) {
    pView_ = std::make_shared<ui::View>();
    if (auto strip = imageQzrNamed("QZRTabInfoImg.png")) pView_->setBackgroundColor(gfx::Color::patternImage(strip));
  }
  if (!pBtnFullScreen_) {
    pBtnFullScreen_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    pBtnFullScreen_->setBackgroundImage(imageQzrNamed("QZRUpPageImg.png"), ui::ControlStateNormal);
    pBtnFullScreen_->addAction([weak](ui::Control&) {
      if (auto box = weak.lock()) box->OnBtnFullScreen();
    }, ui::ControlEventTouchUpInside);
    pView_->addSubview(pBtnFullScreen_);
  }
  for (int i = 0; i < 3; ++i) {
    if (tabs_[i]) continue;
    auto tab = qzrUISwitch::create();
    tab->switched = false;
    // Both states carry the same title; the selected tab is marked by its background image alone.
    tab->yestitle = kTabs[i].title;
    tab->notitle = kTabs[i].title;
    tab->yesImage = imageQzrNamed("QZRTabSelectBtnImg.png");
    tab->noImage = nullptr;
    tab->fontSize = 14;
    if (auto* label = tab->titleLabel()) {
      label->setFont(gfx::Font::named("HelveticaNeue-Bold", 14));
      label->setAdjustsFontSizeToFitWidth(true);
    }
    // The first tab starts checked to match the table, which is given the first tab's category
    // below.
    tab->setChecked(i == 0);
    tab->addAction([weak, i](ui::Control&) {
      if (auto box = weak.lock()) box->OnBtnTab(i);
    }, ui::ControlEventTouchUpInside);
    tabs_[i] = tab;
    pView_->addSubview(tab);
  }
  if (!pBtnMore_) {
    pBtnMore_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    pBtnMore_->setTitle(std::string("更多"), ui::ControlStateNormal);
    if (auto* label = pBtnMore_->titleLabel()) label->setFont(gfx::Font::named("HelveticaNeue", 13));
    pBtnMore_->addAction([weak](ui::Control&) {
      if (auto box = weak.lock()) box->OnBtnMore();
    }, ui::ControlEventTouchUpInside);
    pView_->addSubview(pBtnMore_);
  }
  if (!pView_->superview()) addSubview(pView_);
  if (!pTableInfoView_) {
    pTableInfoView_ = qzrInfoTableView::create();
    pTableInfoView_->setNTableRowHeight(28);
    pTableInfoView_->setNCellRow(2);
    pTableInfoView_->setNsOp_Type("0");
    pTableInfoView_->setHsString(kTabs[0].category);
    auto self = weak.lock();
    pTableInfoView_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
    pTableInfoView_->setQzrinfodelegate(std::static_pointer_cast<qzrInfoDelegate>(self));
    pTableInfoView_->setNMaxCount(20);
    pTableInfoView_->setNsBackImage("QZRReportContentBG.png");
    addSubview(pTableInfoView_);
    // The request comes last, once the category, row settings and delegates are in place, so the
    // first load already uses them.
    pTableInfoView_->setStockInfo_Request(pStockInfo(), true);
  }
}

void qzrHomePageInfoView::datawithframe() {
  // In a box 320 wide the tabs start at 30, 110 and 190 and end at 270, and the "more" button
  // takes 290 to 320. The table gets the height left under the strip.
  const double w = frame().size.width, h = frame().size.height;
  if (pView_) pView_->setFrame(gfx::Rect(0, 0, w, kStripHeight));
  if (pBtnFullScreen_) pBtnFullScreen_->setFrame(gfx::Rect(0, 0, 30, kStripHeight));
  for (int i = 0; i < 3; ++i)
    if (tabs_[i]) tabs_[i]->setFrame(gfx::Rect(30 + 80 * i, 0, 80, kStripHeight));
  if (pBtnMore_) pBtnMore_->setFrame(gfx::Rect(w - 30, 0, 30, kStripHeight));
  if (pTableInfoView_) pTableInfoView_->setFrame(gfx::Rect(0, kStripHeight, w, h - kStripHeight));
}

// Asks again for the current stock and leaves the category as the last chosen tab set it.
void qzrHomePageInfoView::RequestData() {
  if (pTableInfoView_) pTableInfoView_->setStockInfo_Request(pStockInfo(), true);
}

void qzrHomePageInfoView::OnBtnTab(int index) {
  if (index < 0 || index >= 3) return;
  if (pTableInfoView_) {
    // The category has to be set before the request, or the table would load the previous tab's
    // data.
    pTableInfoView_->setHsString(kTabs[index].category);
    pTableInfoView_->setStockInfo_Request(pStockInfo(), true);
  }
  for (int i = 0; i < 3; ++i)
    if (tabs_[i]) tabs_[i]->setChecked(i == index);
}

void qzrHomePageInfoView::OnBtnFullScreen() {
  ++nClickCount_;
  // Odd clicks mean full screen and even ones the normal size: the first click gives true, the
  // second false. The state lives only in this counter, so a size change made elsewhere does not
  // alter it.
  const bool full = nClickCount_ % 2 != 0;
  if (pBtnFullScreen_)
    pBtnFullScreen_->setBackgroundImage(imageQzrNamed(full ? "QZRDownpPageImg.png" : "QZRUpPageImg.png"),
                                        ui::ControlStateNormal);
  if (auto d = delegate_.lock()) d->qzrHomePageInfoView_fullscreen(*this, full);
}

void qzrHomePageInfoView::OnBtnMore() { qzrPageHub::OnMsg(3601, sys::Param(), sys::Param()); }

void qzrHomePageInfoView::SetInfoItem(ui::View& sender, const std::shared_ptr<qzrInfoItem>& item) {
  // Only items from the box's own table are passed on; a null item or another sender is ignored.
  // The message carries the table along with the item.
  if (!item || &sender != pTableInfoView_.get()) return;
  qzrPageHub::OnMsg(3602, sys::Param(std::static_pointer_cast<sys::Object>(item)),
                    sys::Param(std::static_pointer_cast<sys::Object>(pTableInfoView_)));
}

void qzrHomePageInfoView::reloadAllData() {
  // Redraws the rows from the data already held, without a new request.
  if (pTableInfoView_ && pTableInfoView_->tableView()) pTableInfoView_->tableView()->reloadData();
}
