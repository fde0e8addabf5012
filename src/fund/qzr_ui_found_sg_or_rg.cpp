/*
 * Answers what the base fund page asks, so that the base does the layout while title bar, close
 * button, tool bar and rotation here turn on the device. The base makes the form through MakeForm
 * and hands it back to FormMade once it is filled and placed.
 */
#include "fund/qzr_ui_found_sg_or_rg.h"

#include "framework/qzr_base_view.h"
#include "fund/qzr_fund_kinds.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/device.h"

namespace {

// The tablet's form-sheet title type (with its centre title) and the phone's ordinary one.
constexpr int32_t kFoundPadTitleType = 4097;
constexpr int32_t kFoundPhoneTitleType = 257;

}  // namespace

std::string qzrUIFoundSGOrRG::FixedTitle(int64_t id) const {
  const qzrFundRGSGKind* kind = qzrFundRGSGKindOf(id);
  return kind ? kind->title : std::string();
}

// Goes by the device alone, whereas the base's own answer also needs a pop-over controller.
int32_t qzrUIFoundSGOrRG::TitleBarType() const { return ui::isPad() ? kFoundPadTitleType : kFoundPhoneTitleType; }

bool qzrUIFoundSGOrRG::TitleHasCloseButton() const { return ui::isPad(); }

std::shared_ptr<qzrFundBaseTradeView> qzrUIFoundSGOrRG::MakeForm() { return std::make_shared<qzrUIFundTradeRGSGView>(); }

// Runs for each form the base makes, so also after a changed message ID or form width has replaced
// the old one.
void qzrUIFoundSGOrRG::FormMade(qzrFundBaseTradeView& form) {
  if (auto* rgsg = dynamic_cast<qzrUIFundTradeRGSGView*>(&form)) rgsg->fundCustomerInqireLevel();
}

bool qzrUIFoundSGOrRG::HasToolBar() const { return !ui::isPad(); }

std::shared_ptr<qzrUIFundTradeRGSGView> qzrUIFoundSGOrRG::pFundTradeRGSG() const {
  return std::dynamic_pointer_cast<qzrUIFundTradeRGSGView>(pForm());
}

std::optional<gfx::Size> qzrUIFoundSGOrRG::PopoverContentSize() const { return gfx::Size(kPopoverWidth, kPopoverHeight); }

bool qzrUIFoundSGOrRG::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}

void qzrUIFoundSGOrRG::registerHooks() {
  sys::Hooks::addBuiltin<qzrUIFoundSGOrRG>(
      "qzrUIFoundSGOrRG", "setCurStockCode:",
      [](qzrUIFoundSGOrRG& page, const sys::Param& code) { page.setCurStockCode(code.asText()); });
}
