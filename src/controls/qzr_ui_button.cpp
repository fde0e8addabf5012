/*
 * Builds a push button from one or two inner buttons, which draw the title and the image and take
 * the touches. setProperty throws the old inner buttons away, makes new ones from the parsed key
 * table, hooks their touch events, and sets the frame last so that layoutInner can place them.
 * Touches come back through the hooks to the OnClick methods, which drive the highlight and report
 * to the delegate. The title lives on the value button, so title calls go there, while the enabled
 * state is kept on the outer button and copied inward. The object must be owned by a shared_ptr
 * before setProperty runs.
 */
#include "controls/qzr_ui_button.h"

#include <cmath>

#include "controls/qzr_property_string.h"
#include "core/image_ext.h"
#include "core/qzr_device_facts.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/notification_center.h"

// The control must already be owned by a shared_ptr, since shared_from_this throws otherwise; a
// constructor cannot call this.
void qzrPostKeyboardNotification(const char* name, sys::Object& control) {
  sys::NotificationCenter::shared().post(name, sys::Param(control.shared_from_this()));
}

qzrUIButton::qzrUIButton() : ui::Button(ui::ButtonType::Custom) {}

// Creation takes two steps because hookInner needs shared_from_this, which does not work inside a
// constructor. cellWidth_ is set first because setProperty reads it when it resolves the rect.
std::shared_ptr<qzrUIButton> qzrUIButton::initWithProperty(std::string_view property, double cellWidth) {
  auto button = std::make_shared<qzrUIButton>();
  button->cellWidth_ = cellWidth;
  button->setProperty(property);
  return button;
}

// A type that matches no branch, "roundedrect" included, gives a System value button and no image
// part. An image button is never made without a value button, and layoutInner relies on that when
// it reads the title.
void qzrUIButton::makeInnerButtons(const std::string& type) {
  ui::ButtonType valueType = ui::ButtonType::System;
  if (type == "imagebutton") {
    valueType = ui::ButtonType::Custom;
    imageButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    imagePosition_ = 2;
    addSubview(imageButton_);
  } else if (type == "custom") {
    valueType = ui::ButtonType::Custom;
  } else if (type == "detaildisclosure") {
    valueType = ui::ButtonType::DetailDisclosure;
  } else if (type == "infolight") {
    valueType = ui::ButtonType::InfoLight;
  } else if (type == "infodark") {
    valueType = ui::ButtonType::InfoDark;
  } else if (type == "contactadd") {
    valueType = ui::ButtonType::ContactAdd;
  }
  valueButton_ = std::make_shared<ui::Button>(valueType);
  addSubview(valueButton_);
  // New inner buttons take the button's state.
  valueButton_->setEnabled(isEnabled());
  if (imageButton_) imageButton_->setEnabled(isEnabled());
}

void qzrUIButton::setProperty(std::string_view property) {
  // The old buttons must leave the view tree before the pointers are dropped, or they would stay
  // on as subviews beside the new ones. The enabled state, the delegate and cellWidth_ are not
  // reset and carry over.
  if (valueButton_) valueButton_->removeFromSuperview();
  if (imageButton_) imageButton_->removeFromSuperview();
  valueButton_.reset();
  imageButton_.reset();
  imagePosition_ = 0;
  fontSize_ = 0;
  checkdata_ = false;
  imageName_.clear();
  tagcode_.clear();
  defaultHeight_ = 30;

  QzrPropertyTable table;
  setqzrProperty(table, property);
  if (!property.empty()) {
    if (auto* v = qzrPropertyValue(table, "tag")) tagcode_ = *v;
    auto* type = qzrPropertyValue(table, "type");
    makeInnerButtons(type ? *type : "roundedrect");
    if (auto* v = qzrPropertyValue(table, "valueimage"); v && imageButton_) {
      imageName_ = *v;
      auto image = imageQzrNamed(*v);
      imageButton_->setBackgroundImage(image, ui::ControlStateNormal);
      imageButton_->setImage(image, ui::ControlStateNormal);
    }
    if (auto* v = qzrPropertyValue(table, "title")) {
      valueButton_->setTitle(*v, ui::ControlStateNormal);
      valueButton_->setTitle(*v, ui::ControlStateHighlighted);
    }
    auto* corner = qzrPropertyValue(table, "cornerradius");
    valueButton_->layer().cornerRadius = corner ? qzrPropertyNumber(*corner) : 0;
    if (auto* v = qzrPropertyValue(table, "backgroundcolor")) valueButton_->setBackgroundColor(qzrPropertyColor(*v));
    if (auto* v = qzrPropertyValue(table, "textalignment")) {
      gfx::TextAlignment a = qzrPropertyAlignment(*v);
      auto h = a == gfx::TextAlignment::Right    ? ui::ContentHorizontalAlignment::Right
               : a == gfx::TextAlignment::Center ? ui::ContentHorizontalAlignment::Center
                                                 : ui::ContentHorizontalAlignment::Left;
      valueButton_->setContentHorizontalAlignment(h);
      if (auto* label = valueButton_->titleLabel()) label->setTextAlignment(a);
    }
    if (auto* v = qzrPropertyValue(table, "font")) fontSize_ = qzrPropertyNumber(*v);
    if (auto* label = valueButton_->titleLabel()) label->setFont(qzrControlFont(fontSize_));
    if (auto* v = qzrPropertyValue(table, "enabled")) setEnabled(qzrPropertyFlag(*v));
    if (auto* v = qzrPropertyValue(table, "checkdata")) checkdata_ = qzrPropertyFlag(*v);
    if (auto* v = qzrPropertyValue(table, "textcolor")) {
      // A title straight on the page (no fill or back image of its own) follows the skin's pages.
      bool onPage = true;
      // One fill key is enough to keep the colour as written: "textcolor" with "backcolor" uses it
      // unchanged, while "textcolor" alone goes through the theme.
      for (const char* fill : {"backgroundcolor", "backcolor", "backimage", "valueimage", "image"}) {
        if (qzrPropertyValue(table, fill)) onPage = false;
      }
      const gfx::Color title = onPage ? qzrThemeColor::qzrThemeTextColorOnPage(qzrPropertyColor(*v))
                                      : qzrPropertyColor(*v);
      valueButton_->setTitleColor(title, ui::ControlStateNormal);
      valueButton_->setTitleColor(title, ui::ControlStateHighlighted);
    }
    // A back image takes precedence: "radius" and "backcolor" are then not read, though
    // "cornerradius" and "backgroundcolor" have already been applied. With an image part it goes
    // on the outer button, so that it lies behind both parts.
    const std::string* backImage = qzrPropertyValue(table, "backimage");
    if (backImage) {
      auto image = imageQzrNamed(*backImage);
      if (imageButton_) ui::Button::setBackgroundImage(image, ui::ControlStateNormal);
      else valueButton_->setBackgroundImage(image, ui::ControlStateNormal);
    } else {
      // Replaces an earlier "cornerradius" on the value button: with 4 there and 8 here, the
      // corner ends at 8.
      if (auto* v = qzrPropertyValue(table, "radius")) {
        layer().cornerRadius = qzrPropertyNumber(*v);
        valueButton_->layer().cornerRadius = qzrPropertyNumber(*v);
      }
      if (auto* v = qzrPropertyValue(table, "backcolor")) {
        if (imageButton_) setBackgroundColor(qzrPropertyColor(*v));
        else valueButton_->setBackgroundColor(qzrPropertyColor(*v));
      }
    }
    if (auto* v = qzrPropertyValue(table, "image")) valueButton_->setImage(imageQzrNamed(*v), ui::ControlStateNormal);
    // Any value but "right", or no key at all, puts the image on the left (1), replacing the 2 set
    // by makeInnerButtons.
    if (imageButton_) {
      auto* v = qzrPropertyValue(table, "imagealignment");
      imagePosition_ = v && *v == "right" ? 2 : 1;
    }
    if (auto* v = qzrPropertyValue(table, "height")) defaultHeight_ = qzrPropertyInt(*v);
    if (auto* v = qzrPropertyValue(table, "showstouchwhenhighlighted")) setShowsTouchWhenHighlighted(qzrPropertyInt(*v) >= 1);
  }
  // Reached without a value button only when the property string is empty.
  if (!valueButton_) makeInnerButtons("roundedrect");
  if (auto* label = valueButton_->titleLabel()) {
    label->setAdjustsFontSizeToFitWidth(true);
    if (fontSize_ <= 0) label->setFont(qzrControlFont(15));
  }
  if (imageButton_) hookInner(*imageButton_);
  hookInner(*valueButton_);

  const std::string* rect = qzrPropertyValue(table, "rect");
  // On a 320 wide screen that is not a pad, the rule's rectangle is x 10, y 7, width 290, and
  // height 30 unless "height" changed it.
  QzrRectRule rule{gfx::Rect(10, qzrDeviceIsPad() ? 2 : 7, qzrScreenWidth() - 30, defaultHeight_), cellWidth_,
                   qzrControlBaseHeight()};
  // Stays last: setFrame runs layoutInner, which needs the title, font size, image name and image
  // position set above.
  setFrame(qzrPropertyRect(rect ? *rect : ",,,", rule));
}

void qzrUIButton::hookInner(ui::Button& button) {
  // The outer button owns the inner one, which keeps these actions, so a strong pointer here would
  // form a cycle and neither would be freed. Locking also keeps the outer button alive while its
  // method runs.
  std::weak_ptr<qzrUIButton> weak = std::static_pointer_cast<qzrUIButton>(shared_from_this());
  auto call = [weak](void (qzrUIButton::*method)()) {
    return [weak, method](ui::Control&) {
      if (auto self = weak.lock()) ((*self).*method)();
    };
  };
  button.addAction(call(&qzrUIButton::OnClickBtnDown), ui::ControlEventTouchDown);
  button.addAction(call(&qzrUIButton::OnClickBtnUp), ui::ControlEventTouchDragOutside | ui::ControlEventTouchCancel);
  button.addAction(call(&qzrUIButton::OnClickBtn), ui::ControlEventTouchUpInside);
}

std::string qzrUIButton::getqzrUIBaseViewValue() const { return titleForState(ui::ControlStateNormal); }

void qzrUIButton::setqzrUIBaseViewValue(const std::string& value) { setTitle(value, ui::ControlStateNormal); }

void qzrUIButton::setTitle(std::optional<std::string> title, unsigned state) {
  if (valueButton_) valueButton_->setTitle(std::move(title), state);
  // With an image part, the split between the two depends on the width of the normal title, so a
  // new title needs a new layout.
  layoutInner();
}

std::string qzrUIButton::titleForState(unsigned state) const {
  return valueButton_ ? valueButton_->titleForState(state).value_or("") : std::string();
}

void qzrUIButton::setTitleColor(std::optional<gfx::Color> color, unsigned state) {
  if (valueButton_) valueButton_->setTitleColor(std::move(color), state);
}

void qzrUIButton::setBackgroundImage(gfx::ImagePtr image, unsigned state) {
  // With an image part, or before setProperty has made a value button, the image goes on the outer
  // button itself.
  if (!imageButton_ && valueButton_) valueButton_->setBackgroundImage(std::move(image), state);
  else ui::Button::setBackgroundImage(std::move(image), state);
}

void qzrUIButton::OnClickBtnDown() { setHighlighted(true); }

void qzrUIButton::OnClickBtnUp() { setHighlighted(false); }

void qzrUIButton::OnClickBtn() {
  // The delegate may release this button during either call below; this reference keeps it alive
  // until the method ends. Unlike shared_from_this, the lock gives null rather than throwing if no
  // shared_ptr owns the button.
  auto keep = weak_from_this().lock();
  setHighlighted(false);
  auto d = delegate_.lock();
  if (!d) return;
  if (checkdata_) {
    // Only an explicit false stops the click; an empty optional counts as no objection and
    // OnButtonClick still follows.
    if (auto ok = d->OnCheckData(*this); ok && !*ok) return;
  }
  d->OnButtonClick(*this);
}

void qzrUIButton::setEnabled(bool enabled) {
  ui::Button::setEnabled(enabled);
  if (valueButton_) valueButton_->setEnabled(enabled);
  if (imageButton_) imageButton_->setEnabled(enabled);
  setAlpha(enabled ? 1 : kDisabledAlpha);
}

// Answers true whatever the base class returns, and posts after the base call.
bool qzrUIButton::becomeFirstResponder() {
  ui::Button::becomeFirstResponder();
  qzrPostKeyboardNotification(kQzrHideKeyBoard, *this);
  return true;
}

// Posts before the base call, and here the base class's answer is passed on.
bool qzrUIButton::resignFirstResponder() {
  qzrPostKeyboardNotification(kQzrHideKeyBoard, *this);
  return ui::Button::resignFirstResponder();
}

void qzrUIButton::setFrame(gfx::Rect frame) {
  ui::Button::setFrame(frame);
  layoutInner();
}

void qzrUIButton::layoutInner() {
  // Bounds, not frame, because the inner frames are in this button's own coordinates.
  double w = bounds().size.width, h = bounds().size.height;
  if (!imageButton_) {
    if (valueButton_) valueButton_->setFrame(gfx::Rect(0, 0, w, h));
    return;
  }
  if (w <= 0) return;
  std::string title = valueButton_->titleForState(ui::ControlStateNormal).value_or("");
  double tw = gfx::FontMetrics::current().measure(title, qzrControlFont(fontSize_)).width;
  gfx::Size image;
  if (auto img = imageQzrNamed(imageName_)) image = img->size();
  double iw = image.width, ih = image.height;
  double top = (h - ih) / 2;
  // An image taller than the button is shrunk to its height with its proportions kept: 80 by 60 in
  // a height of 30 becomes 40 by 30, at top 0.
  if (top < 0 && ih > 0) {
    iw = iw * h / ih;
    ih = h;
    top = 0;
  }
  // Dropping the fraction lets a group that is less than one unit too wide still be laid out:
  // 100.7 in a width of 100 gives 100 and passes the check below.
  double t = std::trunc(tw + iw);
  if (t <= 0) t = std::trunc(w);
  if (w < t) return;
  // A quarter of the spare width goes outside the image and the value button takes the rest. With
  // width 200, title 60 and image 40, the inset is 25 and the value button is 135 wide; the image
  // then spans 135 to 175 on the right, or 25 to 65 on the left.
  double inset = (w - t) / 4;
  if (imagePosition_ == 2) {
    valueButton_->setFrame(gfx::Rect(0, 0, w - iw - inset, h));
    imageButton_->setFrame(gfx::Rect(valueButton_->frame().maxX(), top, iw, ih));
  } else {
    imageButton_->setFrame(gfx::Rect(inset, top, iw, ih));
    valueButton_->setFrame(gfx::Rect(imageButton_->frame().maxX(), 0, w - iw - inset, h));
  }
}
