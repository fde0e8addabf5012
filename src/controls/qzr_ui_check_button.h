// qzrUICheckButton: a check box with a text beside it (left or right), the text possibly
// different when checked; qzrUISwitch: a button showing one of two images and titles, which
// a tap toggles ("switch" type) or only turns on (a radio-style choice). Both report every
// state change to their delegate and as a value-changed event.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "controls/qzr_control_contract.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

class qzrUICheckButton : public ui::Button, public qzrUIBaseViewDelegate {
public:
  qzrUICheckButton();
  static std::shared_ptr<qzrUICheckButton> initWithProperty(std::string_view property);
  std::string className() const override { return "qzrUICheckButton"; }

  void setProperty(std::string_view property);

  std::string getqzrUIBaseViewValue() const override { return isSelected() ? "1" : "0"; }
  void setqzrUIBaseViewValue(const std::string& value) override { setSelected(value == "1"); }
  const std::string& qzrtagcode() const override { return tagcode_; }
  void setQzrtagcode(std::string code) override { tagcode_ = std::move(code); }
  std::optional<bool> onCheckdata() const override { return !checkdata_ || isHidden() || isSelected(); }

  std::shared_ptr<qzrUIBaseViewCheckDelegate> qzrdelegate() const { return delegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrUIBaseViewCheckDelegate> d) { delegate_ = std::move(d); }
  bool qzrcheckdate() const { return checkdata_; }
  bool boxOnLeft() const { return boxLeft_; }
  const std::string& yestitle() const { return yesTitle_; }
  const std::string& notitle() const { return noTitle_; }
  const std::string& messageinfo() const { return messageInfo_; }
  ui::Button* box() const { return box_.get(); }
  ui::Label* label() const { return label_.get(); }

  void setSelected(bool selected) override;
  // Box and control selected without touching the label or telling anyone.
  void setCheckButtonState(bool selected);
  void setCheckButtonImage(gfx::ImagePtr image, unsigned state);
  void checkboxButton();

  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void setFrame(gfx::Rect frame) override;

private:
  void layoutParts();

  std::shared_ptr<ui::Button> box_;
  std::shared_ptr<ui::Label> label_;
  bool checkdata_ = false;
  bool boxLeft_ = true;
  std::weak_ptr<qzrUIBaseViewCheckDelegate> delegate_;
  std::string yesTitle_;
  std::string noTitle_;
  std::string messageInfo_;
  std::string tagcode_;
};

class qzrUISwitch : public ui::Button, public qzrUIBaseViewDelegate {
public:
  qzrUISwitch();
  static std::shared_ptr<qzrUISwitch> create();
  static std::shared_ptr<qzrUISwitch> initWithProperty(std::string_view property);
  std::string className() const override { return "qzrUISwitch"; }

  void setProperty(std::string_view property);

  std::string getqzrUIBaseViewValue() const override { return checked_ ? "1" : "0"; }
  void setqzrUIBaseViewValue(const std::string& value) override { setChecked(value == "1"); }
  const std::string& qzrtagcode() const override { return tagcode_; }
  void setQzrtagcode(std::string code) override { tagcode_ = std::move(code); }
  std::optional<bool> onCheckdata() const override { return !checkdata_ || isHidden() || checked_; }

  std::shared_ptr<qzrUIBaseViewCheckDelegate> qzrdelegate() const { return delegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrUIBaseViewCheckDelegate> d) { delegate_ = std::move(d); }
  bool checked() const { return checked_; }
  void setChecked(bool checked);
  void checkboxButton();

  bool switched = true;
  std::optional<std::string> yestitle = std::string();
  std::optional<std::string> notitle = std::string();
  gfx::ImagePtr noImage;
  gfx::ImagePtr yesImage;
  double fontSize = 0;
  bool bUnderLine = false;
  std::string nsUnderLineColor;
  // The off title: dimmer than the white on one, yet 4.5:1 on the dark bars it sits on.
  gfx::Color pUnCheckedColor = gfx::Color::rgb255(160, 160, 160);
  gfx::Color pNormalColor = gfx::Color::white();
  void setQzrTitleColor(const gfx::Color& color);

  bool qzrcheckdate() const { return checkdata_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  void hookTap();

  bool checked_ = false;
  bool checkdata_ = false;
  std::string tagcode_;
  std::weak_ptr<qzrUIBaseViewCheckDelegate> delegate_;
  bool hooked_ = false;
};
