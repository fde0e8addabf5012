#include "fund/qzr_ui_fund_base_view_controller.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "fund/qzr_fund_base_trade_view.h"
#include "platform/sys/format.h"
#include "platform/sys/value.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "platform/ui/popover_controller.h"

namespace {

bool fundPageBottomTool() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bShowbottomTool();
}

}  // namespace

void qzrUIFundBaseViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

bool qzrFundPopoverWillAppear(QZRUIBaseViewController& page, std::optional<gfx::Size> size) {
  auto* popover = page.popoverController();
  if (!popover) return false;
  if (size) popover->setPopoverContentSize(*size);
  // The page was laid out before the pop-over gave it its size.
  return true;
}

bool qzrFundPopoverDidAppear(QZRUIBaseViewController& page, std::optional<gfx::Size> wanted) {
  auto* popover = page.popoverController();
  if (!popover || !popover->isPopoverVisible()) return false;
  // A size set while the pop-over was still appearing takes effect now that it shows, and the
  // page keeps to the pop-over (the base page sizes a page to the screen area).
  const gfx::Size size = wanted.value_or(popover->popoverContentSize());
  if (popover->panelFrame().size != size) popover->setPopoverContentSize(size);
  // The panel may be cut to stay clear of the status bar and the tab bar: the page fills it.
  if (auto* v = page.viewIfLoaded()) v->setFrame(gfx::Rect(gfx::Point(), popover->panelFrame().size));
  return true;
}

void qzrFundPopoverFill(QZRUIBaseViewController& page) {
  if (auto* popover = page.popoverController(); popover && popover->isPopoverVisible()) {
    if (auto base = page.qzrBaseView(); base && page.viewIfLoaded()) base->setFrame(page.viewIfLoaded()->bounds());
  }
}

bool qzrFundInTabletPopover(const QZRUIBaseViewController& page) {
  return ui::isPad() && page.popoverController() != nullptr;
}

int32_t qzrFundTitleType(const QZRUIBaseViewController& page, int32_t ordinary) {
  return qzrFundInTabletPopover(page) ? kFundPopoverTitleType : ordinary;
}

void qzrUIFundBaseViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  if (qzrFundPopoverWillAppear(*this, PopoverContentSize())) LoadLayoutView();
}

void qzrUIFundBaseViewController::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  if (qzrFundPopoverDidAppear(*this, PopoverContentSize())) LoadLayoutView();
}

void qzrUIFundBaseViewController::setNMsgType(int64_t msgType) {
  const bool changed = msgType != nMsgType();
  QZRUIBaseViewController::setNMsgType(msgType);
  auto form = form_.lock();
  if (!changed || !form) return;
  form->removeFromSuperview();
  form_.reset();
  CurStockCode_.clear();
  if (isViewLoaded()) LoadLayoutView();
}

void qzrUIFundBaseViewController::setCurStockCode(std::string code) {
  CurStockCode_ = std::move(code);
  auto form = form_.lock();
  if (!form || CurStockCode_.empty() || !FormTakesPreset()) return;
  form->setCurStockCode(CurStockCode_);
  form->SetDefaultData();
}

std::string qzrUIFundBaseViewController::GetTitle(int64_t id) const {
  if (auto name = qzrLocalizedFunctionName(id); name && !name->empty()) return *name;
  return FixedTitle(id);
}

gfx::Rect qzrUIFundBaseViewController::FormFrame() const {
  const gfx::Rect b = qzrBounds();
  auto title = qzrTitleView();
  const double titleHeight = title ? title->frame().size.height : 0;
  double height = b.size.height - titleHeight;
  if (fundPageBottomTool() && ReservesBottomTool()) height -= kBottomToolHeight;
  // In a tablet pop-over the form's row of order buttons (its trade tool bar along its foot)
  // stands clear of the pop-over's rounded edge, not on it.
  if (qzrFundInTabletPopover(*this)) height -= kPopoverFootMargin;
  return gfx::Rect(b.origin.x, b.origin.y + titleHeight, b.size.width, std::max(0.0, height));
}

void qzrUIFundBaseViewController::LoadLayoutView() {
  // In a pop-over the content fills the pop-over.
  qzrFundPopoverFill(*this);
  const std::string title = sys::sprintf("%@", GetTitle(nMsgType()));
  setNsTitle(title);
  recordContentRect();
  onSetQzrTitleView(TitleBarText(title), TitleBarType());
  if (auto bar = qzrTitleView(); bar && TitleHasCloseButton()) {
    bar->setBHasCloseBtn(true);
    // Set again so the bar lays itself out with the close button.
    bar->setFrame(bar->frame());
  }
  const gfx::Rect frame = FormFrame();
  // A page definition lays its controls out for the width it is built at, so a form whose
  // width changes (a tablet page laid out before its pop-over sized it) is made again.
  if (auto form = form_.lock(); form && form->frame().size.width != frame.size.width) {
    form->removeFromSuperview();
    form_.reset();
  }
  if (auto form = form_.lock()) {
    form->setFrame(frame);
  } else if (auto base = qzrBaseView()) {
    if (auto made = MakeForm()) {
      if (FormTakesMsgType()) made->setNMsgType(nMsgType());
      made->setDelegate(weak_from_this());
      made->setFrame(frame);
      if (FormTakesPreset()) {
        if (!CurStockCode_.empty()) made->setCurStockCode(CurStockCode_);
        made->SetDefaultData();
      }
      base->addSubview(made);
      form_ = made;
      FormMade(*made);
    }
  }
  if (auto bar = qzrTitleView()) {
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
  CreateToolBar();
  if (auto bar = qzrTitleView(); bar && HidesFourthButton()) {
    auto config = QZRCSystermConfig::existingShareClass();
    if (config && config->bNSearchFuncJY()) {
      if (auto* fourth = bar->fourthBtn()) fourth->setHidden(true);
    }
  }
}

void qzrUIFundBaseViewController::CreateToolBar() {
  if (!HasToolBar() || !fundPageBottomTool()) return;
  std::weak_ptr<qzrUIFundBaseViewController> weak =
      std::static_pointer_cast<qzrUIFundBaseViewController>(shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  if (!BottomButtonRow()) {
    QZRUIBaseViewController::CreateToolBar();
    // The base places a tablet's bar under the page's last view (here the title bar, over
    // the form); a fund page keeps it along the bottom, in the 44 points the form leaves.
    if (auto bar = toolBar(); bar && ui::isPad()) {
      if (auto base = qzrBaseView(); base && viewIfLoaded())
        bar->setFrame(gfx::Rect(0, base->frame().maxY() - kBottomToolHeight, viewIfLoaded()->frame().size.width,
                                kBottomToolHeight));
    }
    qzrUIBarButtonItem::GetToolBarItemByKey(std::string_view(kToolBarSet), weak, action, toolBar().get());
    return;
  }
  auto config = QZRCSystermConfig::existingShareClass();
  auto base = qzrBaseView();
  if (!config || !base) return;
  const sys::Value& dict = config->pDict();
  const std::vector<std::string> texts = dict.is_object() && dict.contains(kToolBarSet)
                                             ? qzrUIBarButtonItem::textsOf(dict.at(kToolBarSet))
                                             : std::vector<std::string>();
  if (!texts.empty()) qzrUIBarButtonItem::getTradeBottomItemByArray(texts, weak, action, *base);
}

bool qzrUIFundBaseViewController::OnToolbarMenuClick(ui::View* sender) {
  if (auto form = form_.lock(); form && form->OnToolbarMenuClick(sender)) return true;
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}
