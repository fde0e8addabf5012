#include "web/qzr_stock_f10_view_controller.h"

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
  LoadLayoutView();
  OnRefreshData();
}

void qzrStockF10ViewController::LoadLayoutView() {
  const gfx::Rect bounds = qzrBounds();
  if (bounds.isNull() || bounds.isEmpty()) return;
  onSetQzrTitleView(std::string("F10"), 4097);
  if (auto bar = qzrTitleView()) {
    bar->setBHasCloseBtn(true);
    bar->setFrame(gfx::Rect(0, 0, kWidth, 34));
  }
  auto content = qzrBaseView();
  if (!content) return;
  auto self = std::static_pointer_cast<qzrStockF10ViewController>(shared_from_this());
  const gfx::Rect listFrame(0, 34, 200, kHeight - 34);
  const gfx::Rect textFrame(200, 34, 400, kHeight - 34);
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
  if (qzrContentInfoView_) {
    qzrContentInfoView_->setFrame(textFrame);
    return;
  }
  qzrContentInfoView_ = qzrInfoContentView::createWithFrame(textFrame);
  qzrContentInfoView_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
  content->addSubview(qzrContentInfoView_);
  std::weak_ptr<qzrStockF10ViewController> weak = self;
  auto makeButton = [&](const char* title, double x, void (qzrStockF10ViewController::*op)()) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::System);
    button->setTintColor(qzrThemeColor::qzrThemeTintColor());
    button->setFrame(gfx::Rect(x, 630, 80, 35));
    button->setTitle(std::string(title), ui::ControlStateNormal);
    button->addTarget(
        std::weak_ptr<void>(self), title,
        [weak, op](ui::Control&) {
          if (auto page = weak.lock()) ((*page).*op)();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(button);
  };
  makeButton("上一条", 400, &qzrStockF10ViewController::OnBtnPre);
  makeButton("下一条", 500, &qzrStockF10ViewController::OnBtnNext);
}

void qzrStockF10ViewController::OnRefreshData() {
  if (!qzrTableInfoView_) return;
  qzrTableInfoView_->setStockInfo_HsString(pStockInfo(), std::nullopt);
  qzrTableInfoView_->setStockInfo_Request(pStockInfo(), true);
  qzrTableInfoView_->aySubMenuData().clear();
}

void qzrStockF10ViewController::OnBtnPre() {
  if (!qzrContentInfoView_) return;
  const auto& engine = qzrContentInfoView_->infoBase();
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
    engine->nStartPos = 1;
    engine->nMaxCount = 1;
  }
  qzrContentInfoView_->setBRequestList(false);
  qzrContentInfoView_->setStockInfo_HsString(pStockInfo(), item->IndexID);
  qzrContentInfoView_->setStockInfo_Request(pStockInfo(), true);
}

void qzrRegisterStockF10PageClass() {
  sys::ClassRegistry::shared().addBuiltin(
      qzrStockF10ViewController::kClassName,
      [] { return std::static_pointer_cast<sys::Object>(std::make_shared<qzrStockF10ViewController>()); },
      "QZRUIBaseViewController");
}
