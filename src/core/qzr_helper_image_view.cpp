/*
 * Shows a help picture in a window of its own, once for each key until the bundle version changes.
 * qzrShowHelperView() consults and updates a saved record of shown keys, then showPicture() builds
 * or reuses the window. A finished touch or qzrHelperViewDismiss() leads to qzrDismiss(), which
 * fades the picture out and then releases it with its window. generation_ ties a fade's completion
 * to the showing it was started for.
 */
#include "core/qzr_helper_image_view.h"

#include "core/image_ext.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_ui_support.h"
#include "core/qzr_utility.h"
#include "platform/sys/app_info.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"

namespace {


std::string bundleVersion() { return sys::AppInfo::value("CFBundleVersion"); }

}  // namespace

qzrUIHelperImageView::qzrUIHelperImageView(gfx::Rect frame) : ui::View(frame) {
  setUserInteractionEnabled(true);
  setBackgroundColor(gfx::Color::clear());
  setAlpha(0.8);
}

qzrUIHelperImageView::~qzrUIHelperImageView() = default;

// A record saved under "1.0" is emptied when the bundle version is "1.1", so its pictures may show
// again. A missing record, or one without a version text, is left as it is.
void qzrUIHelperImageView::versionCheck() {
  auto record = qzrLoadDictionaryPlist(kRecordName);
  if (!record) return;
  const sys::Value* version = qzrObjectForKey(*record, kVersionKey);
  if (!version || !version->is_string()) return;
  if (sys::equalsIgnoreCase(version->get<std::string>(), bundleVersion())) return;
  qzrSaveDictionaryPlist(sys::Value::object(), kRecordName);
}

std::shared_ptr<qzrUIHelperImageView> qzrUIHelperImageView::getShareInstance() {
  static sys::SharedInstance<qzrUIHelperImageView> helper(
      "qzrUIHelperImageView",
      [] {
        auto made = std::make_shared<qzrUIHelperImageView>(qzrMainScreenBounds());
        versionCheck();
        return made;
      },
      [](qzrUIHelperImageView& released) {
        if (released.existingWindow()) released.existingWindow()->setHidden(true);
      });
  return helper.get();
}

void qzrUIHelperImageView::qzrShowHelperView(std::string_view imageName, std::string_view key) {
  if (imageName.empty() || key.empty()) return;
  // Must precede the loading below: creating the instance runs versionCheck(), which may empty the
  // saved record.
  auto overlay = getShareInstance();
  sys::Value record = qzrLoadDictionaryPlist(kRecordName).value_or(sys::Value::object());
  if (record.empty()) setQzrObject(record, kVersionKey, bundleVersion());
  if (qzrObjectForKey(record, key)) return;
  setQzrObject(record, key, "1");
  // Saved before the picture appears, so the key counts as shown even if the application ends
  // before the picture is dismissed.
  qzrSaveDictionaryPlist(record, kRecordName);
  overlay->showPicture(imageName, key);
}

void qzrUIHelperImageView::qzrHelperViewDismiss() { getShareInstance()->qzrDismiss(); }

ui::Window* qzrUIHelperImageView::overlaywindow() {
  if (!window_) {
    window_ = std::make_shared<ui::Window>(qzrMainScreenBounds());
    window_->setBackgroundColor(gfx::Color::clear());
    window_->setUserInteractionEnabled(true);
    window_->setWindowLevel(ui::WindowLevelAlert);
    // This object holds the observer through rotation_, so the callback takes only a weak
    // reference; a strong one could keep the object alive.
    std::weak_ptr<qzrUIHelperImageView> weak = std::static_pointer_cast<qzrUIHelperImageView>(shared_from_this());
    rotation_ = sys::NotificationCenter::shared().addObserver(
        ui::ApplicationDidChangeStatusBarOrientationNotification, [weak](const sys::Notification&) {
          if (auto self = weak.lock()) self->handleRoration();
        });
  }
  return window_.get();
}

void qzrUIHelperImageView::showPicture(std::string_view imageName, std::string_view) {
  // A fade-out begun earlier sees a different number when it completes and leaves the new picture
  // in place.
  ++generation_;
  auto keep = shared_from_this();
  ui::Window* window = overlaywindow();
  if (!superview()) window->addSubview(std::static_pointer_cast<ui::View>(keep));
  window->setHidden(false);
  // Undoes the setting made by qzrDismiss() when a window that is still fading out is reused.
  window->setUserInteractionEnabled(true);
  if (!imageView_) {
    imageView_ = std::make_shared<ui::ImageView>(qzrMainScreenBounds());
    window->addSubview(imageView_);
  }
  imageView_->setHidden(false);
  imageView_->setImage(imageQzrNamed(imageName));
  auto* image = imageView_.get();
  ui::animate(kFadeSeconds, [image] { image->setAlpha(1); });
  setNeedsDisplay();
}

void qzrUIHelperImageView::qzrDismiss() {
  if (!window_) return;
  // While the picture fades out, taps already reach the page under it (the K-line's cycle
  // button right after its help closed).
  window_->setUserInteractionEnabled(false);
  const unsigned generation = generation_;
  std::weak_ptr<qzrUIHelperImageView> weak = std::static_pointer_cast<qzrUIHelperImageView>(shared_from_this());
  auto finish = [weak, generation](bool) {
    auto self = weak.lock();
    if (!self || self->generation_ != generation) return;
    // Two dismissals of one showing carry the same generation, so both can get here; the null
    // tests let the second pass.
    if (self->imageView_) self->imageView_->removeFromSuperview();
    self->imageView_.reset();
    self->removeFromSuperview();
    if (self->window_) self->window_->setHidden(true);
    self->window_.reset();
    self->rotation_ = {};
  };
  // Without a picture there is nothing to fade, so the window is released at once.
  if (auto* image = imageView_.get())
    ui::animate(kFadeSeconds, [image] { image->setAlpha(0); }, finish);
  else
    finish(true);
}

void qzrUIHelperImageView::handleRoration() {
  if (window_) window_->setFrame(qzrMainScreenBounds());
}

void qzrUIHelperImageView::touchesEnded(const ui::TouchSet&, const ui::Event&) { qzrDismiss(); }
