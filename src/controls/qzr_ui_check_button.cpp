/*
 * Turns property strings into yes/no controls of two kinds: a box with a label beside it, and a
 * single button that swaps its image and title. Taps reach checkboxButton, which passes the new
 * state to one setter per class, setSelected or setChecked; that setter refreshes the look and
 * then tells the delegate and the value-changed listeners. setProperty ends by setting the frame
 * and applying the state through the same setter, so loading a string also sends those reports.
 * The tap handlers are made from shared_from_this, so a shared_ptr must own the control before
 * setProperty runs.
 */
#include "controls/qzr_ui_check_button.h"

#include "controls/qzr_property_string.h"
#include "controls/qzr_ui_button.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font_metrics.h"

namespace {

// The frame used for a control without one of its own. On a phone screen 375 points wide it gives
// x 10, y 7, width 345 and height 30, which leaves 20 points free at the right.
QzrRectRule checkRule() {
  double width = qzrScreenWidth() - 30;
  return QzrRectRule{gfx::Rect(10, qzrDeviceIsPad() ? 2 : 7, width, 30), width, qzrControlBaseHeight()};
}

gfx::Rect ruleRect(const QzrPropertyTable& table) {
  const std::string* rect = qzrPropertyValue(table, "rect");
  // Without a rect entry four empty fields are parsed, so both cases pass through the same parser
  // with checkRule at hand.
  return qzrPropertyRect(rect ? *rect : ",,,", checkRule());
}

}  // namespace

// ---- qzrUICheckButton

qzrUICheckButton::qzrUICheckButton() : ui::Button(ui::ButtonType::Custom) {}

std::shared_ptr<qzrUICheckButton> qzrUICheckButton::initWithProperty(std::string_view property) {
  auto button = std::make_shared<qzrUICheckButton>();
  button->setProperty(property);
  return button;
}

void qzrUICheckButton::setProperty(std::string_view property) {
  // These members start afresh on each call, so that a title or tag from an earlier string does
  // not linger. The box and label further down are kept and reused.
  boxLeft_ = true;
  noTitle_.clear();
  yesTitle_.clear();
  messageInfo_.clear();
  checkdata_ = false;
  tagcode_.clear();
  // Built once. Adding the toggle again on a second call would flip the state twice for one tap
  // and end where it began.
  if (!box_) {
    box_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    // The handlers are stored inside the control and its box, so a strong pointer in them would be
    // a cycle that keeps the control alive. shared_from_this also rules out doing this in the
    // constructor, where no shared_ptr owns the object yet.
    std::weak_ptr<qzrUICheckButton> weak = std::static_pointer_cast<qzrUICheckButton>(shared_from_this());
    auto toggle = [weak](ui::Control&) {
      if (auto self = weak.lock()) self->checkboxButton();
    };
    box_->addAction(toggle, ui::ControlEventTouchUpInside);
    // The control takes the same action as its box, so a tap on the text counts too: the label has
    // user interaction off and leaves the touch to the control.
    addAction(toggle, ui::ControlEventTouchUpInside);
    addSubview(box_);
  }
  if (!label_) {
    label_ = std::make_shared<ui::Label>();
    label_->setBackgroundColor(gfx::Color::clear());
    label_->setTextColor(qzrThemeColor::qzrThemeTextColorLabel());
    label_->setFont(qzrControlFont(15));
    label_->setUserInteractionEnabled(false);
    addSubview(label_);
  }
  QzrPropertyTable table;
  setqzrProperty(table, property);
  bool state = false;
  if (!property.empty()) {
    if (auto* v = qzrPropertyValue(table, "tag")) tagcode_ = *v;
    // Every type but "right" puts the box on the left, a misspelt one included.
    if (auto* v = qzrPropertyValue(table, "type")) boxLeft_ = *v != "right";
    if (qzrPropertyValue(table, "image")) {
      // Any value: no box images.
    } else {
      box_->setImage(imageQzrNamed("qzrcheckbox.png"), ui::ControlStateNormal);
      box_->setImage(imageQzrNamed("qzrcheckbox-pressed.png"), ui::ControlStateHighlighted);
      box_->setImage(imageQzrNamed("qzrcheckbox-checked.png"), ui::ControlStateSelected);
    }
    // notitle wins over title, and yestitle falls back to whichever was taken. A string with only
    // title A therefore shows A in both states.
    if (auto* v = qzrPropertyRaw(table, "notitle")) noTitle_ = *v;
    else if (auto* t = qzrPropertyRaw(table, "title")) noTitle_ = *t;
    if (auto* v = qzrPropertyRaw(table, "yestitle")) yesTitle_ = *v;
    else yesTitle_ = noTitle_;
    if (auto* v = qzrPropertyValue(table, "text")) state = qzrPropertyFlag(*v);
    if (auto* v = qzrPropertyValue(table, "textalignment")) label_->setTextAlignment(qzrPropertyAlignment(*v));
    auto* font = qzrPropertyValue(table, "font");
    label_->setFont(qzrControlFont(font ? qzrPropertyFontSize(*font) : 15));
    if (auto* v = qzrPropertyValue(table, "enabled")) setEnabled(qzrPropertyFlag(*v));
    if (auto* v = qzrPropertyValue(table, "checkdata")) checkdata_ = qzrPropertyFlag(*v);
    // The title lies on the page: a colour the layout file names (a pale grey meant for the
    // dark skin) is darkened on the light skin until it reads there.
    if (auto* v = qzrPropertyValue(table, "textcolor"))
      label_->setTextColor(qzrThemeColor::qzrThemeTextColorOnPage(qzrPropertyColor(*v)));
    if (auto* v = qzrPropertyRaw(table, "messageinfo")) messageInfo_ = *v;
  }
  // Runs after the titles are parsed because it picks the label text from them. It reports even
  // when the state is the same as before, so a delegate set earlier hears from each setProperty.
  setSelected(state);
  setFrame(ruleRect(table));
}

void qzrUICheckButton::setSelected(bool selected) {
  // A listener or the delegate may drop the last owner of this control; this reference keeps it
  // alive until the method returns.
  auto keep = weak_from_this().lock();
  if (box_) {
    box_->setSelected(selected);
    ui::Button::setSelected(selected);
  }
  // Reads isSelected() and not the argument, so the text matches the state the base class really
  // holds.
  if (label_) label_->setText(isSelected() ? yesTitle_ : noTitle_);
  sendActionsForControlEvents(ui::ControlEventValueChanged);
  if (auto d = delegate_.lock()) d->qzrUIBaseView_checked(*this, isSelected());
}

// The label keeps its text until the next setSelected. After setCheckButtonState(true) the
// control's value is "1" while the label can still show the unchecked title.
void qzrUICheckButton::setCheckButtonState(bool selected) {
  if (box_) box_->setSelected(selected);
  ui::Button::setSelected(selected);
}

void qzrUICheckButton::setCheckButtonImage(gfx::ImagePtr image, unsigned state) {
  if (box_) box_->setImage(std::move(image), state);
}

void qzrUICheckButton::checkboxButton() { setSelected(!isSelected()); }

bool qzrUICheckButton::becomeFirstResponder() {
  ui::Button::becomeFirstResponder();
  qzrPostKeyboardNotification(kQzrHideKeyBoard, *this);
  // The answer is true whatever the base class returned.
  return true;
}

bool qzrUICheckButton::resignFirstResponder() {
  qzrPostKeyboardNotification(kQzrHideKeyBoard, *this);
  return ui::Button::resignFirstResponder();
}

void qzrUICheckButton::setFrame(gfx::Rect frame) {
  // The base class must take the frame first, since layoutParts measures bounds().
  ui::Button::setFrame(frame);
  layoutParts();
}

// Needs both parts, so a frame set before setProperty places nothing. In a 200 by 30 control with
// a 20 by 20 image, a left box gets (0, 5, 20, 20) and the label x 23, width 177. On the right the
// label takes 0 to 177 and the box the remaining 23, the gap of 3 included.
void qzrUICheckButton::layoutParts() {
  if (!box_ || !label_) return;
  double w = bounds().size.width, h = bounds().size.height;
  gfx::Size image;
  if (auto img = imageQzrNamed("qzrcheckbox.png")) image = img->size();
  double top = (h - image.height) / 2;
  if (boxLeft_) {
    box_->setFrame(gfx::Rect(0, top, image.width, image.height));
    label_->setFrame(gfx::Rect(image.width + 3, 0, w - image.width - 3, h));
  } else {
    label_->setFrame(gfx::Rect(0, 0, w - image.width - 3, h));
    double lw = label_->frame().size.width;
    box_->setFrame(gfx::Rect(lw, top, w - lw, image.height));
  }
}

// ---- qzrUISwitch

qzrUISwitch::qzrUISwitch() : ui::Button(ui::ButtonType::Custom) {
  // One configured main title changes the checked colour from white to blue. With no configuration
  // object the default stays.
  auto config = QZRCSystermConfig::getShareClass();
  if (config && config->strMainTitle() == "澄岭宝利通") pNormalColor = gfx::Color::blue();
}

std::shared_ptr<qzrUISwitch> qzrUISwitch::create() {
  auto s = std::make_shared<qzrUISwitch>();
  // Done here because shared_from_this needs the shared_ptr that make_shared has just created.
  s->hookTap();
  return s;
}

std::shared_ptr<qzrUISwitch> qzrUISwitch::initWithProperty(std::string_view property) {
  auto s = create();
  s->setProperty(property);
  return s;
}

void qzrUISwitch::hookTap() {
  // create and setProperty both call this; a second action would toggle twice per tap and cancel
  // the first.
  if (hooked_) return;
  hooked_ = true;
  std::weak_ptr<qzrUISwitch> weak = std::static_pointer_cast<qzrUISwitch>(shared_from_this());
  addAction([weak](ui::Control&) {
    if (auto self = weak.lock()) self->checkboxButton();
  }, ui::ControlEventTouchUpInside);
}

void qzrUISwitch::setProperty(std::string_view property) {
  hookTap();
  if (auto* label = titleLabel()) label->setFont(qzrControlFont(15));
  QzrPropertyTable table;
  setqzrProperty(table, property);
  if (!property.empty()) {
    if (auto* v = qzrPropertyValue(table, "tag")) tagcode_ = *v;
    auto* type = qzrPropertyValue(table, "type");
    // Without a type the control toggles. Any other type makes it a choice that a tap can turn on
    // but not off.
    switched = !type || *type == "switch";
    // Titles and images the string does not name again are kept.
    bool titled = true;
    if (auto* v = qzrPropertyRaw(table, "notitle")) notitle = *v;
    else if (auto* t = qzrPropertyRaw(table, "title")) notitle = *t;
    else titled = false;
    // With notitle B alone both titles become B; with neither title named, both stay as they were.
    if (auto* v = qzrPropertyRaw(table, "yestitle")) yestitle = *v;
    else if (titled) yestitle = notitle;
    // Only stored here. setChecked applies it at the end, once the images and titles it chooses
    // from have been read.
    if (auto* v = qzrPropertyValue(table, "text")) checked_ = qzrPropertyFlag(*v);
    if (auto* v = qzrPropertyValue(table, "textalignment"))
      if (auto* label = titleLabel()) label->setTextAlignment(qzrPropertyAlignment(*v));
    if (auto* v = qzrPropertyValue(table, "font")) {
      fontSize = qzrPropertyNumber(*v);
      if (auto* label = titleLabel()) label->setFont(qzrControlFont(fontSize));
    }
    if (auto* v = qzrPropertyValue(table, "enabled")) setEnabled(qzrPropertyFlag(*v));
    if (auto* v = qzrPropertyValue(table, "checkdata")) checkdata_ = qzrPropertyFlag(*v);
    if (auto* v = qzrPropertyValue(table, "yesimage")) yesImage = imageQzrNamed(*v);
    if (auto* v = qzrPropertyValue(table, "noimage")) noImage = imageQzrNamed(*v);
    if (auto* label = titleLabel()) label->setTextColor(gfx::Color::red());
  }
  setFrame(ruleRect(table));
  setChecked(checked_);
}

void qzrUISwitch::setChecked(bool checked) {
  auto keep = weak_from_this().lock();
  checked_ = checked;
  // In underline mode the image becomes a pattern fill of the background, otherwise the background
  // image of the normal state.
  const gfx::ImagePtr& image = checked ? yesImage : noImage;
  if (bUnderLine) setBackgroundColor(image ? gfx::Color::patternImage(image) : gfx::Color::clear());
  else setBackgroundImage(image, ui::ControlStateNormal);
  const std::optional<std::string>& title = checked ? yestitle : notitle;
  // A title without a value leaves the font and the shown title alone, whereas an empty string
  // would replace the title.
  if (title) {
    if (auto* label = titleLabel()) label->setFont(checked ? qzrControlBoldFont(fontSize) : qzrControlFont(fontSize));
    setTitle(*title, ui::ControlStateNormal);
    setTitle(*title, ui::ControlStateHighlighted);
  }
  setTitleColor(checked ? pNormalColor : pUnCheckedColor, ui::ControlStateNormal);
  // The delegate hears before the listeners here, the reverse of setSelected in the check button.
  if (auto d = delegate_.lock()) d->qzrUIBaseView_checked(*this, checked_);
  sendActionsForControlEvents(ui::ControlEventValueChanged);
  // The underline is painted in drawRect and depends on checked_, so a state change needs a
  // repaint.
  if (bUnderLine) setNeedsDisplay();
}

// In the choice type a tap on a control already on goes through setChecked(true) again and is
// reported again.
void qzrUISwitch::checkboxButton() { setChecked(switched ? !checked_ : true); }

void qzrUISwitch::setQzrTitleColor(const gfx::Color& color) {
  // Kept as the checked colour, so later calls of setChecked(true) use it too.
  pNormalColor = color;
  setTitleColor(color, ui::ControlStateNormal);
  setTitleColor(color, ui::ControlStateHighlighted);
}

bool qzrUISwitch::becomeFirstResponder() {
  ui::Button::becomeFirstResponder();
  qzrPostKeyboardNotification(kQzrHideKeyBoard, *this);
  return true;
}

bool qzrUISwitch::resignFirstResponder() {
  qzrPostKeyboardNotification(kQzrHideKeyBoard, *this);
  return ui::Button::resignFirstResponder();
}

void qzrUISwitch::drawRect(gfx::Context& ctx, gfx::Rect rect) {
  ui::Button::drawRect(ctx, rect);
  if (!checked_ || !bUnderLine) return;
  std::string title = currentTitle();
  gfx::Color line = currentTitleColor();
  if (!nsUnderLineColor.empty()) {
    // The string is tried as an image name first and read as a colour only when no such image is
    // found.
    if (auto image = imageQzrNamed(nsUnderLineColor)) line = gfx::Color::patternImage(image);
    else line = colorWithQzrRGBStr(nsUnderLineColor);
  }
  ui::Label* label = titleLabel();
  // Measured within the label's own size and line break mode, so the line follows the title as
  // laid out there.
  gfx::Size size = label ? gfx::FontMetrics::current().measureIn(title, label->font(), label->bounds().size,
                                                                  label->lineBreakMode())
                         : gfx::Size{};
  double w = bounds().size.width, h = bounds().size.height;
  // For a title 40 wide in a control 100 wide the line runs 0 to 40 at Left, 30 to 70 at Center,
  // 60 to 100 at Right and 0 to 100 at Fill.
  double x0 = 0, x1 = size.width;
  switch (contentHorizontalAlignment()) {
    case ui::ContentHorizontalAlignment::Fill: x1 = w; break;
    case ui::ContentHorizontalAlignment::Right: x0 = w - size.width; x1 = w; break;
    case ui::ContentHorizontalAlignment::Center: x0 = (w - size.width) / 2; x1 = (w + size.width) / 2; break;
    case ui::ContentHorizontalAlignment::Left: break;
  }
  // For a vertically centred title this is its lower edge: a text 18 high in a height of 30 gives
  // y 24. Bottom alignment puts the line on the control's lower edge.
  double y = contentVerticalAlignment() == ui::ContentVerticalAlignment::Bottom ? h : (size.height + h) / 2;
  ctx.setStrokeColor(line);
  ctx.setLineWidth(2);
  ctx.strokeLine({x0, y}, {x1, y});
}
