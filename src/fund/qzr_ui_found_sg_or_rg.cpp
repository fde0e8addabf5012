#include "fund/qzr_ui_found_sg_or_rg.h"

#include "framework/qzr_base_view.h"
#include "fund/qzr_fund_kinds.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/device.h"
#include "platform/ui/popover_controller.h"

namespace {

// The tablet's form-sheet title type (with its centre title) and the phone's ordinary one.
constexpr int32_t kFoundPadTitleType = 4097;
constexpr int32_t kFoundPhoneTitleType = 257;

}  // namespace

std::string qzrUIFoundSGOrRG::FixedTitle(int64_t id) const {
  const qzrFundRGSGKind* kind = qzrFundRGSGKindOf(id);
  return kind ? kind->title : std::string();
}

int32_t qzrUIFoundSGOrRG::TitleBarType() const { return ui::isPad() ? kFoundPadTitleType : kFoundPhoneTitleType; }

bool qzrUIFoundSGOrRG::TitleHasCloseButton() const { return ui::isPad(); }

std::shared_ptr<qzrFundBaseTradeView> qzrUIFoundSGOrRG::MakeForm() { return std::make_shared<qzrUIFundTradeRGSGView>(); }

void qzrUIFoundSGOrRG::FormMade(qzrFundBaseTradeView& form) {
  if (auto* rgsg = dynamic_cast<qzrUIFundTradeRGSGView*>(&form)) rgsg->fundCustomerInqireLevel();
}

bool qzrUIFoundSGOrRG::HasToolBar() const { return !ui::isPad(); }

std::shared_ptr<qzrUIFundTradeRGSGView> qzrUIFoundSGOrRG::pFundTradeRGSG() const {
  return std::dynamic_pointer_cast<qzrUIFundTradeRGSGView>(pForm());
}

void qzrUIFoundSGOrRG::LoadLayoutView() {
  // In a pop-over the content fills the pop-over.
  if (auto* popover = popoverController(); popover && popover->isPopoverVisible()) {
    if (auto base = qzrBaseView(); base && viewIfLoaded()) base->setFrame(viewIfLoaded()->bounds());
  }
  qzrUIFundBaseViewController::LoadLayoutView();
}

void qzrUIFoundSGOrRG::viewDidAppear(bool animated) {
  qzrUIFundBaseViewController::viewDidAppear(animated);
  auto* popover = popoverController();
  if (!popover || !popover->isPopoverVisible()) return;
  // A size set while the pop-over was still appearing takes effect now that it shows, and the
  // page keeps to the pop-over (the base page sizes a page to the screen area).
  const gfx::Size size(kPopoverWidth, kPopoverHeight);
  if (popover->panelFrame().size != size) popover->setPopoverContentSize(size);
  if (auto* v = viewIfLoaded()) v->setFrame(gfx::Rect(gfx::Point(), size));
  LoadLayoutView();
}

void qzrUIFoundSGOrRG::viewWillAppear(bool animated) {
  qzrUIFundBaseViewController::viewWillAppear(animated);
  auto* popover = popoverController();
  if (!popover) return;
  popover->setPopoverContentSize(gfx::Size(kPopoverWidth, kPopoverHeight));
  // The page was laid out before the pop-over gave it its size.
  LoadLayoutView();
}

bool qzrUIFoundSGOrRG::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}

void qzrUIFoundSGOrRG::registerHooks() {
  sys::Hooks::addBuiltin<qzrUIFoundSGOrRG>(
      "qzrUIFoundSGOrRG", "setCurStockCode:",
      [](qzrUIFoundSGOrRG& page, const sys::Param& code) { page.setCurStockCode(code.asText()); });
}
