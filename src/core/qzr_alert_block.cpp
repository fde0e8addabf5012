#include "core/qzr_alert_block.h"

#include <memory>

#include "core/qzr_associated.h"
#include "platform/sys/shared_instance.h"

namespace {

// The view's stand-in as its own delegate: the attached block and the delegate it had.
class BlockDelegate : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
public:
  QzrAlertBlock block;
  std::weak_ptr<ui::AlertViewDelegate> previousAlert;
  std::weak_ptr<ui::ActionSheetDelegate> previousSheet;

  void clickedButtonAtIndex(ui::AlertView& alert, long index) override {
    if (!block) return;
    // The copy keeps the function and its captures alive while it runs, even if the block calls
    // qzrconfig and so replaces the stored one.
    auto keep = block;
    keep(index);
    alert.setDelegate(previousAlert);
  }
  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override {
    if (!block) return;
    auto keep = block;
    keep(index);
    sheet.setDelegate(previousSheet);
  }
};

using AttachedDelegates = QzrAssociated<ui::View, std::shared_ptr<BlockDelegate>>;

AttachedDelegates& attached() {
  static sys::SharedState<AttachedDelegates> table("qzrAlertBlock", [](AttachedDelegates& t) { t.clear(); });
  return table.get();
}

// The stand-in of the view, made (and the current delegate kept) on first use.
template <class V, class D>
std::shared_ptr<BlockDelegate> standIn(V& view, std::weak_ptr<D> BlockDelegate::*previous) {
  if (auto* existing = attached().get(view)) return *existing;
  auto made = std::make_shared<BlockDelegate>();
  made.get()->*previous = view.delegate();
  attached().set(view, made);
  return made;
}

}  // namespace

void qzrconfig(ui::AlertView& alert, QzrAlertBlock block) {
  if (!block) return;
  auto d = standIn(alert, &BlockDelegate::previousAlert);
  alert.setDelegate(std::static_pointer_cast<ui::AlertViewDelegate>(d));
  d->block = std::move(block);
}

void qzrconfig(ui::ActionSheet& sheet, QzrAlertBlock block) {
  if (!block) return;
  auto d = standIn(sheet, &BlockDelegate::previousSheet);
  sheet.setDelegate(std::static_pointer_cast<ui::ActionSheetDelegate>(d));
  d->block = std::move(block);
}

void qzrshowWithCompletionHandler(ui::AlertView& alert, QzrAlertBlock block) {
  // Attached before showing, here and in the sheet functions below, so that the block is in place
  // when the first click arrives.
  qzrconfig(alert, std::move(block));
  alert.show();
}

void qzrshowInView(ui::ActionSheet& sheet, ui::View* view, QzrAlertBlock block) {
  qzrconfig(sheet, std::move(block));
  sheet.showInView(view);
}

void qzrshowFromToolbar(ui::ActionSheet& sheet, ui::View* toolbar, QzrAlertBlock block) {
  qzrconfig(sheet, std::move(block));
  sheet.showFromToolbar(toolbar);
}

void qzrshowFromTabBar(ui::ActionSheet& sheet, ui::View* tabBar, QzrAlertBlock block) {
  qzrconfig(sheet, std::move(block));
  sheet.showFromTabBar(tabBar);
}

void qzrshowFromRect(ui::ActionSheet& sheet, gfx::Rect rect, ui::View* inView, bool animated,
                     QzrAlertBlock block) {
  qzrconfig(sheet, std::move(block));
  sheet.showFromRect(rect, inView, animated);
}

void qzrshowFromBarButtonItem(ui::ActionSheet& sheet, const ui::BarButtonItem* item, bool animated,
                              QzrAlertBlock block) {
  qzrconfig(sheet, std::move(block));
  sheet.showFromBarButtonItem(item, animated);
}
