/*
 * Hosts the change-password form between the title bar and an optional bottom tool bar. The layout
 * runs when the view loads, making the form on the first run and only re-framing it after that.
 * The configuration decides whether the bottom bar exists, and the form's height and CreateToolBar
 * ask the same helper so that they agree. The form gets tool bar clicks first and is cleared
 * whenever the page leaves the screen.
 */
#include "trade/qzr_ui_change_pw_view_controller.h"

#include <algorithm>
#include <vector>

#include "core/qzr_base_exten.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"

namespace {

// The page base's bottom tool bar.
constexpr double kChangePWBottomBar = 44;

// No configuration object counts as no tool bar.
bool changePWBottomTool() {
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bShowbottomTool();
}

}  // namespace

void qzrUIChangePWViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUIChangePWViewController::LoadLayoutView() {
  std::string title = qzrLocalizedFunctionName(nMsgType()).value_or("");
  // A missing name and an empty one both end in the form's own box title.
  if (title.empty()) title = qzrChangePWView::kBoxTitle;
  setNsTitle(title);
  onSetQzrTitleView(title, kTitleType);
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  double height = b.size.height - top;
  // With bounds 568 high and a title bar ending at 64, the form gets 504, or 460 above a tool bar.
  if (changePWBottomTool()) height -= kChangePWBottomBar;
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, height));
  if (pChangeView_) {
    pChangeView_->setFrame(frame);
  } else {
    // Virtual, so a derived page can supply its own form; it runs from viewDidLoad, when the
    // derived object is complete.
    pChangeView_ = MakeChangeView();
    pChangeView_->setDelegate(weak_from_this());
    pChangeView_->setNMsgType(nMsgType());
    pChangeView_->setFrame(frame);
    if (auto base = qzrBaseView()) base->addSubview(pChangeView_);
    else view()->addSubview(pChangeView_);
    // Only for a new form, after it is framed and added; a later layout leaves the entries alone.
    pChangeView_->SetDefaultData();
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

void qzrUIChangePWViewController::CreateToolBar() {
  if (!changePWBottomTool()) return;
  // The base call comes first, since the items below are put into toolBar().
  QZRUIBaseViewController::CreateToolBar();
  // Weak, so the bar items do not keep the page alive.
  std::weak_ptr<qzrUIChangePWViewController> weak =
      std::static_pointer_cast<qzrUIChangePWViewController>(shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  qzrUIBarButtonItem::GetToolBarItemByArray({"修改|6801", "返回|3599"}, weak, action, toolBar().get());
}

bool qzrUIChangePWViewController::OnToolbarMenuClick(ui::View* sender) {
  if (pChangeView_ && pChangeView_->OnToolbarMenuClick(sender)) return true;
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

void qzrUIChangePWViewController::viewWillDisappear(bool animated) {
  QZRUIBaseViewController::viewWillDisappear(animated);
  // Also runs when another page merely covers this one; the same form then returns emptied.
  if (pChangeView_) pChangeView_->ClearData();
}

bool qzrUIChangePWViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}
