// qzrUIProgressView: the one wait indicator of the application, a dark rounded panel in
// the middle of the key window with a spinner and up to two lines of white text. Shown and
// hidden by class operations callable from any thread (the work is queued on the main loop
// in call order); a tap anywhere cancels the wait and tells the delegate.
#pragma once
#include <memory>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class qzrUIProgressView;

// Told when the user cancels the wait by a tap.
class qzrUIProgressViewDelegate {
public:
  virtual ~qzrUIProgressViewDelegate() = default;
  virtual void qzrUIProgressViewCancel(qzrUIProgressView& indicator) = 0;
};

class qzrUIProgressView : public ui::View {
public:
  static constexpr const char* kDefaultMessage = "请稍候...";

  // Queued on the main loop: makes the shared indicator over the key window when there is
  // none, sets the delegate and message, shows it and lays it out.
  static void showWithMsg(std::string message, std::weak_ptr<qzrUIProgressViewDelegate> delegate);
  static void showWithMsg(std::string message);
  // Queued on the main loop: the shared indicator, when there is one, is hidden, taken out
  // of its window and forgotten, its delegate dropped.
  static void hidden();
  // The shared indicator (main thread; nullptr when none).
  static std::shared_ptr<qzrUIProgressView> shared();

  explicit qzrUIProgressView(gfx::Rect frame);
  ~qzrUIProgressView() override;
  std::string className() const override { return "qzrUIProgressView"; }

  // The turn for the interface orientation, animated on request.
  void setTransformForCurrentOrientation(bool animate);

  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  // A tap: the indicator turns transparent and the delegate hears the cancel, once.
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  ui::Label* pLabel() const { return pLabel_.get(); }
  ui::ActivityIndicatorView* pIndicator() const { return pIndicator_.get(); }
  const std::string& nsShowMsg() const { return nsShowMsg_; }
  gfx::Size szSize() const { return szSize_; }
  const gfx::AffineTransform& rotationTransform() const { return rotationTransform_; }
  std::shared_ptr<qzrUIProgressViewDelegate> qzrdelegate() const { return qzrdelegate_.lock(); }
  // The panel in the indicator's bounds, as drawn.
  gfx::Rect panelRect() const;

private:
  std::shared_ptr<ui::Label> pLabel_;
  gfx::AffineTransform rotationTransform_;
  std::shared_ptr<ui::ActivityIndicatorView> pIndicator_;
  int32_t nMargin_ = 20;
  gfx::Size szSize_;
  bool fontsAwaited_ = false;  // a worker makes the font metrics; laid out again then
  std::string nsShowMsg_ = kDefaultMessage;
  std::weak_ptr<qzrUIProgressViewDelegate> qzrdelegate_;
};
