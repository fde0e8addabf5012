// qzrUIButton: a push button configured by a property string, with an optional image part
// laid out as one group with the title. A completed tap is reported to the delegate as
// OnButtonClick, after OnCheckData when the check flag is on. A disabled button takes no tap
// and is drawn faded.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "controls/qzr_control_contract.h"
#include "platform/ui/button.h"

class qzrUIButton : public ui::Button, public qzrUIBaseViewDelegate {
public:
  qzrUIButton();
  static std::shared_ptr<qzrUIButton> initWithProperty(std::string_view property, double cellWidth = 0);
  std::string className() const override { return "qzrUIButton"; }

  void setProperty(std::string_view property);

  std::string getqzrUIBaseViewValue() const override;
  void setqzrUIBaseViewValue(const std::string& value) override;
  const std::string& qzrtagcode() const override { return tagcode_; }
  void setQzrtagcode(std::string code) override { tagcode_ = std::move(code); }
  std::optional<bool> onCheckdata() const override { return true; }

  bool qzrcheckdate() const { return checkdata_; }
  std::shared_ptr<qzrUIButtonDelegate> qzrdelegate() const { return delegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrUIButtonDelegate> d) { delegate_ = std::move(d); }
  const std::string& imagebtnname() const { return imageName_; }
  void setImagebtnname(std::string name) { imageName_ = std::move(name); }
  int imagePosition() const { return imagePosition_; }
  double cellWidth() const { return cellWidth_; }
  double defaultHeight() const { return defaultHeight_; }
  ui::Button* valuebtn() const { return valueButton_.get(); }
  ui::Button* imagebtn() const { return imageButton_.get(); }

  // Title calls act on the value button (nothing, and an empty title, without one).
  void setTitle(std::optional<std::string> title, unsigned state);
  std::string titleForState(unsigned state) const;
  void setTitleColor(std::optional<gfx::Color> color, unsigned state);
  void setBackgroundImage(gfx::ImagePtr image, unsigned state);

  void OnClickBtnDown();
  void OnClickBtnUp();
  void OnClickBtn();

  // Enabled or not with its inner buttons; a disabled button is drawn faded
  // (kDisabledAlpha), so one that takes no tap looks it.
  void setEnabled(bool enabled) override;
  static constexpr double kDisabledAlpha = 0.45;

  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void setFrame(gfx::Rect frame) override;

private:
  void makeInnerButtons(const std::string& type);
  void hookInner(ui::Button& button);
  void layoutInner();

  std::shared_ptr<ui::Button> imageButton_;
  std::shared_ptr<ui::Button> valueButton_;
  std::string imageName_;
  int imagePosition_ = 0;
  double fontSize_ = 0;
  bool checkdata_ = false;
  std::weak_ptr<qzrUIButtonDelegate> delegate_;
  std::string tagcode_;
  double cellWidth_ = 0;
  double defaultHeight_ = 30;
};

// Posts one of the keyboard notifications with the control as object.
void qzrPostKeyboardNotification(const char* name, sys::Object& control);
