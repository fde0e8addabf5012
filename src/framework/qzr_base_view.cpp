/*
 * Clears a page's tool bars, closes keyboards by walking the view tree when a touch ends, and
 * passes "back" to a weakly held owner, which is called only for operations it reports it
 * implements.
 */
#include "framework/qzr_base_view.h"

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/hooks.h"

std::shared_ptr<QZRUIBaseViewDelegate> qzrDelegateFor(const std::shared_ptr<sys::Object>& owner, qzrOwnerOp op) {
  auto d = std::dynamic_pointer_cast<QZRUIBaseViewDelegate>(owner);
  return d && d->responds(op) ? d : nullptr;
}

void qzrBaseViewUIView::addToolBar(std::shared_ptr<ui::View> toolBar) { ayToolBar_.push_back(std::move(toolBar)); }

void qzrBaseViewUIView::removeAllToolBar() {
  // addToolBar lists whatever pointer it is given, null included, hence the check before each bar
  // leaves its superview.
  for (const auto& bar : ayToolBar_) {
    if (bar) bar->removeFromSuperview();
  }
  ayToolBar_.clear();
}

void QZRUIBaseView::touchesEnded(const ui::TouchSet&, const ui::Event&) { OnCloseKeybord(this); }

bool QZRUIBaseView::OnCloseKeybord(ui::View* view) {
  if (!view) return false;
  view->resignFirstResponder();
  // A copy: resigning may change the tree (a keyboard accessory going away).
  auto subviews = view->subviews();
  for (const auto& sub : subviews) OnCloseKeybord(sub.get());
  return false;
}

bool QZRUIBaseView::OnToolbarMenuClick(ui::View*) { return false; }

void QZRUIBaseView::OnReturnBack() {
  auto owner = pDelegate();
  if (!owner) return;
  if (auto d = qzrDelegateFor(owner, qzrOwnerOp::OnReturnBack)) {
    d->OnReturnBack();
    return;
  }
  // Reached when the owner gave no delegate for this operation; a base page is then called
  // directly, which spares the lookup by name.
  if (auto* page = dynamic_cast<QZRUIBaseViewController*>(owner.get())) {
    page->OnReturnBack();
    return;
  }
  sys::perform(*owner, "OnReturnBack");  // an owner of a higher layer that answers by name
}
