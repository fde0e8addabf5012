// The application object's documents: the document page is presented for a saved document,
// and the file is previewed in it (pDocumentVC); the end of the preview deletes the file.
#include <algorithm>
#include <memory>
#include <string>

#include "core/qzr_app_obj.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_popup_pages.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/sys/file.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view.h"
#include "shell/qzr_app_obj_service.h"

namespace {

std::shared_ptr<ui::ViewController> sharedPage(ui::ViewController* page) {
  if (!page) return nullptr;
  return std::dynamic_pointer_cast<ui::ViewController>(page->shared_from_this());
}

// The current stack's top page, or the last page presented over it.
std::shared_ptr<ui::ViewController> frontPage() {
  auto nav = qzrCurrentNavigationController();
  ui::ViewController* page = nav ? nav->topViewController() : nullptr;
  while (page && page->presentedViewController()) page = page->presentedViewController();
  return sharedPage(page);
}

void deleteDocument(const std::string& path) {
  // A path handed in by a notification must never remove a file elsewhere.
  if (path.empty() || !qzrIsDeletableDocumentPath(path)) return;
  sys::removePath(path);
}

}  // namespace

void QZRAppObjService::OnOpenDocument(const sys::Notification& notification) {
  auto page = qzrUIDocumentViewController::getShareInstance();
  QZRUIBaseVCMsg::IPadPushViewController(qzrCurrentNavigationController(), page);
  // The hub does not present over a page presented already; the document is shown all the
  // same, over the last such page.
  if (!page->presentingViewController()) {
    if (auto front = frontPage(); front && front != page) QZRUIBaseVCMsg::IPadPushViewController(front, page);
  }
  page->OpenDocument(notification);
  if (!notification.object.isText()) return;
  const std::string path = notification.object.asText();
  QZRAppObj::getShareInstance()->setNsFilePath(path);
  presentDocumentPreview(path);
}

void QZRAppObjService::presentDocumentPreview(const std::string& path) {
  auto app = QZRAppObj::getShareInstance();
  auto before = app->pDocumentVC();
  auto controller = ui::DocumentInteractionController::interactionControllerWithURL(path);
  controller->setName(qzrDocumentDisplayName(path));
  controller->setDelegate(std::shared_ptr<ui::DocumentInteractionControllerDelegate>(
      shared_from_this(), static_cast<ui::DocumentInteractionControllerDelegate*>(this)));
  app->setPDocumentVC(controller);
  app->setNsFilePath(path);
  // The earlier preview ends as a replaced one: its file goes unless it is this document's.
  if (before) before->dismissPreviewAnimated(false);
  if (!controller->presentPreviewAnimated(true)) documentPreviewEnded();
}

void QZRAppObjService::documentPreviewEnded() {
  auto app = QZRAppObj::getShareInstance();
  const std::string path = app->nsFilePath();
  app->setPDocumentVC(nullptr);
  app->setNsFilePath({});
  deleteDocument(path);
}

std::shared_ptr<ui::ViewController> QZRAppObjService::documentInteractionControllerViewControllerForPreview(
    ui::DocumentInteractionController&) {
  return frontPage();
}

std::shared_ptr<ui::View> QZRAppObjService::documentInteractionControllerViewForPreview(
    ui::DocumentInteractionController& controller) {
  auto page = documentInteractionControllerViewControllerForPreview(controller);
  return page ? page->view() : nullptr;
}

std::optional<gfx::Rect> QZRAppObjService::documentInteractionControllerRectForPreview(
    ui::DocumentInteractionController& controller) {
  auto page = documentInteractionControllerViewControllerForPreview(controller);
  if (!page) return std::nullopt;
  gfx::Rect rect = page->view()->bounds();
  // A base page keeps its title bar (and its back button) above the document.
  if (auto base = std::dynamic_pointer_cast<QZRUIBaseViewController>(page)) {
    const double top = std::min(base->titleBarBottom(), rect.size.height);
    rect.origin.y += top;
    rect.size.height -= top;
  }
  return rect;
}

void QZRAppObjService::documentInteractionControllerDidEndPreview(ui::DocumentInteractionController& controller) {
  auto app = QZRAppObj::getShareInstance();
  if (app->pDocumentVC().get() == &controller) {
    documentPreviewEnded();
    return;
  }
  // A preview replaced by a newer document: its file goes, unless the newer one reuses it.
  const std::string path = controller.URL().string();
  if (path != app->nsFilePath()) deleteDocument(path);
}
