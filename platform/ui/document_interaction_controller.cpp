/*
 * Shows a document inside a page that the delegate picks, and takes it away again. Presenting asks
 * for page, view and rectangle in turn and gives up before changing anything when page or view is
 * missing. A set preview_ is what marks a preview as shown.
 */
#include "platform/ui/document_interaction_controller.h"

#include "platform/ui/document_preview_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace ui {

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::interactionControllerWithURL(
    std::filesystem::path file) {
  return std::make_shared<DocumentInteractionController>(std::move(file));
}

DocumentInteractionController::~DocumentInteractionController() {
  // A controller that goes while previewing takes its view along; nobody is told.
  if (preview_) preview_->removeFromSuperview();
}

bool DocumentInteractionController::presentPreviewAnimated(bool) {
  if (preview_) return true;
  auto d = delegate();
  if (!d) return false;
  auto page = d->documentInteractionControllerViewControllerForPreview(*this);
  if (!page) return false;
  std::shared_ptr<View> holder = d->documentInteractionControllerViewForPreview(*this);
  if (!holder) holder = page->view();
  if (!holder) return false;
  const gfx::Rect rect = d->documentInteractionControllerRectForPreview(*this).value_or(holder->bounds());
  d->documentInteractionControllerWillBeginPreview(*this);
  preview_ = std::make_shared<DocumentPreviewView>(rect);
  preview_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  holder->addSubview(preview_);
  page_ = page;
  preview_->loadFile(file_, name());
  return true;
}

void DocumentInteractionController::dismissPreviewAnimated(bool) {
  if (!preview_) return;
  // The delegate may drop the last outside reference to this controller in its end callback; the
  // local one keeps it alive until the call returns.
  auto keep = shared_from_this();
  preview_->removeFromSuperview();
  // Cleared before the delegate is told, so a dismissal from inside the callback finds nothing to
  // end.
  preview_.reset();
  page_.reset();
  if (auto d = delegate()) d->documentInteractionControllerDidEndPreview(*this);
}

}  // namespace ui
