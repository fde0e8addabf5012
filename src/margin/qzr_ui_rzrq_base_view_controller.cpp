/*
 * Lays out a margin page: a title bar, one hosted form below it and an optional bottom tool bar.
 * viewDidLoad runs LoadLayoutView, which may be run again later: the first pass makes the form
 * through the subclass's MakeForm, and later passes only give it a new frame. The page holds the
 * form weakly, so form_ has to be locked at each use. Tool-bar taps go to the form, then to the
 * page's own tags, then to the base class.
 */
#include "margin/qzr_ui_rzrq_base_view_controller.h"

#include <algorithm>

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "platform/sys/format.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "trade/qzr_base_trade_view.h"

namespace {

bool rzrqPageBottomTool() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bShowbottomTool();
}

}  // namespace

void qzrUIRZRQBaseViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

std::string qzrUIRZRQBaseViewController::GetTitle(int64_t id) const {
  if (auto name = qzrLocalizedFunctionName(id); name && !name->empty()) return *name;
  return FixedTitle(id);
}

int32_t qzrUIRZRQBaseViewController::TitleBarType() const {
  // A tablet's title bar shows the title only with its centre field (0x1000) set.
  return ui::isPad() ? TitleType() | kPadTitleCentre : TitleType();
}

gfx::Rect qzrUIRZRQBaseViewController::FormFrame() const {
  const gfx::Rect b = qzrBounds();
  auto title = qzrTitleView();
  const double titleHeight = title ? title->frame().size.height : 0;
  double height = b.size.height - titleHeight;
  if (ReservesBottomTool()) height -= kBottomToolHeight;
  // With bounds of 320 x 480 at the origin, a 44-point title bar and the bottom tool reserved, the
  // form starts at y 44 and is 480 - 44 - 44 = 392 high. Bars taller than the page give height 0,
  // not a negative one.
  return gfx::Rect(b.origin.x, b.origin.y + titleHeight, b.size.width, std::max(0.0, height));
}

bool qzrUIRZRQBaseViewController::ReservesBottomTool() const {
  // The same test as in BuildsBottomTool. A subclass that changes one must consider the other, or
  // the bar covers the form or leaves an empty strip.
  return rzrqPageBottomTool() && (!BottomToolOnPhoneOnly() || !ui::isPad());
}

void qzrUIRZRQBaseViewController::LoadLayoutView() {
  const std::string title = sys::sprintf("%@", GetTitle(nMsgType()));
  setNsTitle(title);
  onSetQzrTitleView(title, TitleBarType());
  recordContentRect();
  // Comes after the title bar is set, because FormFrame reads that bar's height.
  const gfx::Rect frame = FormFrame();
  if (auto form = form_.lock()) {
    form->setFrame(frame);
  } else if (auto base = qzrBaseView()) {
    // Without a base view, or when MakeForm returns null, form_ stays empty and the next layout
    // tries again.
    auto made = MakeForm();
    if (made) {
      made->setDelegate(weak_from_this());
      // The ID goes in before the frame, since a form may build its definition from it at the
      // first frame.
      made->setNMsgType(nMsgType());
      made->setFrame(frame);
      base->addSubview(made);
      form_ = made;
      FormMade(*made);
    }
  }
  if (auto bar = qzrTitleView()) {
    auto config = QZRCSystermConfig::existingShareClass();
    if (config && config->bNSearchFuncJY()) {
      if (auto* fourth = bar->fourthBtn()) fourth->setHidden(true);
    }
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
  CreateToolBar();
}

// A page whose bottom tool is the phone's alone builds none on a tablet, where its form's own
// buttons do the work: one row of them, not two.
bool qzrUIRZRQBaseViewController::BuildsBottomTool() const {
  return rzrqPageBottomTool() && (!BottomToolOnPhoneOnly() || !ui::isPad());
}

void qzrUIRZRQBaseViewController::CreateToolBar() {
  if (!BuildsBottomTool()) return;
  QZRUIBaseViewController::CreateToolBar();
  std::weak_ptr<qzrUIRZRQBaseViewController> weak =
      std::static_pointer_cast<qzrUIRZRQBaseViewController>(shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  if (auto set = ToolBarSet()) {
    qzrUIBarButtonItem::GetToolBarItemByKey(*set, weak, action, toolBar().get());
  } else {
    qzrUIBarButtonItem::GetToolBarItemByArray(ToolBarItems(), weak, action, toolBar().get());
  }
}

bool qzrUIRZRQBaseViewController::OnToolbarMenuClick(ui::View* sender) {
  if (auto form = form_.lock(); form && form->OnToolbarMenuClick(sender)) return true;
  if (sender && OnPageToolbarTag(*sender)) return true;
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

bool qzrUIRZRQBaseViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return (RotatesOnPad() && ui::isPad()) || o == ui::InterfaceOrientation::Portrait;
}
