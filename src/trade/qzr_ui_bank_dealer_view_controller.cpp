/*
 * Hosts the bank transfer form below a title bar whose text follows the page id. Each appearance
 * runs the layout again, because the id arrives after the page is constructed; the form is made in
 * the first run and only re-framed in later ones. Tool bar clicks go to the form before the page
 * base.
 */
#include "trade/qzr_ui_bank_dealer_view_controller.h"

#include <algorithm>

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "platform/ui/device.h"
#include "platform/ui/view.h"

// A localized name wins over the built-in titles; one that is missing or empty falls through to
// the tests by kind.
std::string qzrUIBankDealerViewController::TitleForKind(int64_t kind) {
  if (auto localized = qzrLocalizedFunctionName(kind); localized && !localized->empty()) return *localized;
  if (qzrBankDealerView::IsBankToDealer(kind)) return "银行转证券";
  if (qzrBankDealerView::IsDealerToBank(kind)) return "证券转银行";
  if (qzrBankDealerView::IsBalance(kind)) return "银行余额";
  return {};
}

void qzrUIBankDealerViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
}

void qzrUIBankDealerViewController::LoadLayoutView() {
  const std::string title = TitleForKind(nMsgType());
  setNsTitle(title);
  // A tablet's title bar shows the title only with its centre field (0x1000) set.
  onSetQzrTitleView(title, ui::isPad() ? 257 | 0x1000 : 257);
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  // Never negative, even when the title bar ends below the bounds.
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top));
  if (!pBankDealerView_) {
    pBankDealerView_ = std::make_shared<qzrBankDealerView>();
    pBankDealerView_->setDelegate(weak_from_this());
    // The page id serves as both message type and transfer type, and is read only when the form is
    // made; a later change of id alters the title but not the form.
    pBankDealerView_->setNMsgType(nMsgType());
    pBankDealerView_->setNTransferType(nMsgType());
    if (auto base = qzrBaseView()) base->addSubview(pBankDealerView_);
    else view()->addSubview(pBankDealerView_);
    pBankDealerView_->setFrame(frame);
  } else {
    pBankDealerView_->setFrame(frame);
  }
  // Overridden as empty in this class, so no bar is added and the frame above leaves no room for
  // one.
  CreateToolBar();
  if (auto bar = qzrTitleView()) {
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
    // The configuration may not exist yet; the fourth button is then left as it is.
    auto config = QZRCSystermConfig::existingShareClass();
    if (config && config->bNSearchFuncJY())
      if (auto* fourth = bar->fourthBtn()) fourth->setHidden(true);
  }
}

bool qzrUIBankDealerViewController::OnToolbarMenuClick(ui::View* sender) {
  if (pBankDealerView_ && pBankDealerView_->OnToolbarMenuClick(sender)) return true;
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

bool qzrUIBankDealerViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}
