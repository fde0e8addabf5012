// ui::Button: a control with a title, image and background image per state (normal,
// highlighted, selected, disabled; a state without its own value uses the normal one).
#pragma once
#include <map>
#include <optional>
#include <string>

#include "platform/gfx/image.h"
#include "platform/ui/control.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace ui {

// From DetailDisclosure on, the types have a fixed initial size and a drawn glyph. Custom and
// System differ in the title colour used when none is set: white for Custom; tint, or grey when
// disabled, for System.
enum class ButtonType { Custom = 0, System = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };
// Same value as System, so comparisons and switches cannot tell the two apart.
inline constexpr ButtonType ButtonTypeRoundedRect = ButtonType::System;

class Button : public Control {
public:
  explicit Button(ButtonType type = ButtonType::Custom);
  Button(ButtonType type, gfx::Rect frame);
  static std::shared_ptr<Button> buttonWithType(ButtonType type);
  std::string className() const override { return "UIButton"; }

  ButtonType buttonType() const { return type_; }

  // In the setters below, state is a combination of ControlState bits, and an empty optional or
  // null image removes the value for exactly that combination.
  void setTitle(std::optional<std::string> title, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  void setTitleColor(std::optional<gfx::Color> color, unsigned state);
  gfx::Color titleColorForState(unsigned state) const;
  void setTitleShadowColor(std::optional<gfx::Color> color, unsigned state);
  std::optional<gfx::Color> titleShadowColorForState(unsigned state) const;
  void setImage(gfx::ImagePtr image, unsigned state);
  gfx::ImagePtr imageForState(unsigned state) const;
  void setBackgroundImage(gfx::ImagePtr image, unsigned state);
  gfx::ImagePtr backgroundImageForState(unsigned state) const;

  // What shows now, for the current state.
  std::string currentTitle() const { return titleForState(state()).value_or(""); }
  // Has a result even when no colour was set, because titleColorForState() ends in a default by
  // button type.
  gfx::Color currentTitleColor() const { return titleColorForState(state()); }
  gfx::ImagePtr currentImage() const { return imageForState(state()); }
  gfx::ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

  // Owned by the button, so the pointer must not outlive it. Font and line count set on the label
  // last and drive the title's size, but its text and colour are overwritten by the next
  // refresh().
  Label* titleLabel() const { return titleLabel_.get(); }
  ImageView* imageView() const { return imageView_.get(); }

  gfx::EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(gfx::EdgeInsets e) { contentInsets_ = e; setNeedsLayout(); }
  gfx::EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(gfx::EdgeInsets e) { titleInsets_ = e; setNeedsLayout(); }
  gfx::EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(gfx::EdgeInsets e) { imageInsets_ = e; setNeedsLayout(); }
  bool showsTouchWhenHighlighted() const { return showsTouch_; }
  void setShowsTouchWhenHighlighted(bool v) { showsTouch_ = v; }
  bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
  void setAdjustsImageWhenHighlighted(bool v) { adjustsImage_ = v; }
  bool adjustsImageWhenDisabled() const { return adjustsImageDisabled_; }
  void setAdjustsImageWhenDisabled(bool v) { adjustsImageDisabled_ = v; }
  const gfx::Color& tintColor() const { return tint_; }
  void setTintColor(gfx::Color c) { tint_ = std::move(c); setNeedsLayout(); }

  // Where the title and image go within a content rect; overridable.
  virtual gfx::Rect titleRectForContentRect(gfx::Rect contentRect) const;
  // layoutSubviews() calls both rect methods separately, so an override that moves the image does
  // not move the title.
  virtual gfx::Rect imageRectForContentRect(gfx::Rect contentRect) const;
  gfx::Rect contentRectForBounds(gfx::Rect bounds) const;

  // The size passed in is ignored; the result is the natural size of the content, with no upper
  // limit.
  gfx::Size sizeThatFits(gfx::Size size) const override;
  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

  // Overridden because title, colour and images depend on the state and must be picked again when
  // it changes.
  void setEnabled(bool v) override;
  void setSelected(bool v) override;
  void setHighlighted(bool v) override;

private:
  // Defined in button.cpp, so it can be instantiated only there.
  template <class T>
  static std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state);
  void refresh();
  gfx::Size titleSize() const;

  ButtonType type_;
  // The maps are keyed by ControlState bits, with 0 for normal. A missing key means fall back, not
  // show nothing.
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, gfx::Color> titleColors_;
  std::map<unsigned, gfx::Color> shadowColors_;
  std::map<unsigned, gfx::ImagePtr> images_;
  std::map<unsigned, gfx::ImagePtr> backgrounds_;
  // Both subviews are created in the constructor and not replaced afterwards, so the code uses
  // them without null checks.
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  // Shrinks the content rect and is added in sizeThatFits(). The title and image insets below are
  // applied after placement and leave the fitting size unchanged.
  gfx::EdgeInsets contentInsets_;
  gfx::EdgeInsets titleInsets_;
  gfx::EdgeInsets imageInsets_;
  bool showsTouch_ = false;
  bool adjustsImage_ = true;
  // Shows a disabled button's image at half alpha, applied in layoutSubviews().
  bool adjustsImageDisabled_ = true;
  gfx::Color tint_ = gfx::Color::systemBlue();
};

}  // namespace ui
