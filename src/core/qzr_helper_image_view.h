// qzrUIHelperImageView: a full-screen help picture shown the first time a page opens, once
// per installation and again after each application update. Shown keys are kept in the
// record file Documents/"qzrUIHelperRcord.plist.plist" with the bundle version under
// "qzrVersion". A tap anywhere fades the picture out.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/notification_center.h"
#include "platform/ui/view.h"

namespace ui {
class ImageView;
class Window;
}  // namespace ui

class qzrUIHelperImageView : public ui::View {
public:
  static constexpr const char* kRecordName = "qzrUIHelperRcord.plist";
  static constexpr const char* kVersionKey = "qzrVersion";
  static constexpr double kFadeSeconds = 0.4;

  explicit qzrUIHelperImageView(gfx::Rect frame);
  ~qzrUIHelperImageView() override;
  std::string className() const override { return "qzrUIHelperImageView"; }

  // The shared overlay, made once per process; making it runs the version check (a record
  // started under another bundle version is emptied).
  static std::shared_ptr<qzrUIHelperImageView> getShareInstance();
  // Shows the picture when the key has no entry in the record yet, and records the key.
  // Empty names do nothing. The version check runs before the record is read.
  static void qzrShowHelperView(std::string_view imageName, std::string_view key);
  static void qzrHelperViewDismiss();

  // Shows the named picture in the overlay's window (the key is not used).
  void showPicture(std::string_view imageName, std::string_view key);
  void qzrDismiss();
  void handleRoration();
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  const std::string& nsImageName() const { return nsImageName_; }
  void setNsImageName(std::string v) { nsImageName_ = std::move(v); }
  const std::string& nsClassName() const { return nsClassName_; }
  void setNsClassName(std::string v) { nsClassName_ = std::move(v); }
  ui::Window* overlaywindow();
  ui::Window* existingWindow() const { return window_.get(); }
  ui::ImageView* pImageView() const { return imageView_.get(); }

private:
  static void versionCheck();

  std::string nsImageName_;
  std::string nsClassName_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::ImageView> imageView_;
  sys::ObserverToken rotation_;
  unsigned generation_ = 0;
};
