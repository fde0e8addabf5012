// ui::DocumentInteractionController: the preview of one document file inside a page. Its
// delegate names the page the preview belongs to, the view it goes in and the rectangle it
// fills there (the page's view and that view's bounds when the delegate leaves them open);
// the preview is a DocumentPreviewView in that place. Ending it removes the view and tells
// the delegate once.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/geometry.h"

namespace ui {

class DocumentInteractionController;
class DocumentPreviewView;
class View;
class ViewController;

class DocumentInteractionControllerDelegate {
public:
  virtual ~DocumentInteractionControllerDelegate() = default;
  // The page the preview belongs to; without one there is no preview.
  virtual std::shared_ptr<ViewController> documentInteractionControllerViewControllerForPreview(
      DocumentInteractionController&) = 0;
  // The view the preview goes in (nothing: the page's view).
  virtual std::shared_ptr<View> documentInteractionControllerViewForPreview(DocumentInteractionController&) {
    return nullptr;
  }
  // The rectangle it fills in that view (nothing: the view's bounds).
  virtual std::optional<gfx::Rect> documentInteractionControllerRectForPreview(DocumentInteractionController&) {
    return std::nullopt;
  }
  virtual void documentInteractionControllerWillBeginPreview(DocumentInteractionController&) {}
  virtual void documentInteractionControllerDidEndPreview(DocumentInteractionController&) {}
};

class DocumentInteractionController : public std::enable_shared_from_this<DocumentInteractionController> {
public:
  static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(std::filesystem::path file);
  explicit DocumentInteractionController(std::filesystem::path file) : file_(std::move(file)) {}
  ~DocumentInteractionController();
  DocumentInteractionController(const DocumentInteractionController&) = delete;
  DocumentInteractionController& operator=(const DocumentInteractionController&) = delete;

  const std::filesystem::path& URL() const { return file_; }
  // The document's name as the preview shows it: the file's name unless one is set.
  std::string name() const { return name_.empty() ? file_.filename().string() : name_; }
  void setName(std::string name) { name_ = std::move(name); }
  void setDelegate(std::weak_ptr<DocumentInteractionControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<DocumentInteractionControllerDelegate> delegate() const { return delegate_.lock(); }

  // Puts the preview in place and starts loading the file; false (and nothing shown) when
  // the delegate names no page, or the page or view has none to hold it. A preview shown
  // already stays as it is (true).
  bool presentPreviewAnimated(bool animated);
  // Takes the preview away and tells the delegate it ended; nothing when none is shown.
  void dismissPreviewAnimated(bool animated);
  bool isPreviewing() const { return preview_ != nullptr; }
  const std::shared_ptr<DocumentPreviewView>& previewView() const { return preview_; }
  // The page the shown preview belongs to (nothing when none is shown or the page went).
  std::shared_ptr<ViewController> presentingViewController() const { return page_.lock(); }

private:
  std::filesystem::path file_;
  std::string name_;
  std::weak_ptr<DocumentInteractionControllerDelegate> delegate_;
  std::shared_ptr<DocumentPreviewView> preview_;
  std::weak_ptr<ViewController> page_;
};

}  // namespace ui
