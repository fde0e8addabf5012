/*
 * Turns a property string into the settings of a text field, then polices each edit. setProperty
 * registers the change observer, reads the keys and picks the keyboard. A change notification for
 * the field leads to textFieldDidChange, which cuts the text to its limits and reports to the
 * delegate. Focus comes in through becomeFirstResponder and goes out through gaveUpFocus, and both
 * post the keyboard notifications that a page can listen to. The own keyboard is one shared
 * object, so a field binds itself to it on gaining the focus and lets go on losing it.
 */
#include "controls/qzr_ui_text_field.h"

#include "controls/qzr_keyboard_view.h"
#include "controls/qzr_property_string.h"
#include "core/qzr_device_facts.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/context.h"
#include "platform/sys/text.h"

namespace {

// The control travels as the notification's object, so it must already be owned by a shared_ptr
// when this runs.
void postKeyboard(const char* name, sys::Object& control) {
  sys::NotificationCenter::shared().post(name, sys::Param(control.shared_from_this()));
}

}  // namespace

qzrUITextField::qzrUITextField() { setProperty(""); }

qzrUITextField::qzrUITextField(gfx::Rect) { setProperty(""); }

// The observer goes first, because its lambda holds a bare this.
qzrUITextField::~qzrUITextField() {
  changeToken_.reset();
  delegate_.reset();
  tagcode_.clear();
}

std::shared_ptr<qzrUITextField> qzrUITextField::initWithProperty(std::string_view property) {
  auto field = std::make_shared<qzrUITextField>();
  field->setProperty(property);
  return field;
}

void qzrUITextField::observeChanges() {
  // Every sender is observed and filtered here: the own keyboard posts the change itself.
  changeToken_ = sys::NotificationCenter::shared().addObserver(
      ui::TextFieldTextDidChangeNotification, [this](const sys::Notification& n) {
        // Both sides are compared as sys::Object pointers: with several base classes, the
        // addresses of one object's bases can differ.
        if (n.object.asObject<sys::Object>().get() == static_cast<sys::Object*>(this)) textFieldDidChange();
      });
}

// Runs at construction with an empty string, which gives defaults and a frame, and again from
// initWithProperty with the real one. tagcode_, maxlen_ and placeChange_ are not reset here, so a
// later call without those keys keeps their earlier values.
void qzrUITextField::setProperty(std::string_view property) {
  observeChanges();
  checkdata_ = false;
  sendaction_ = false;
  keyboardBits_ = 0;
  placeholderColor_.reset();
  dotValue_ = 2;
  explicitAlignment_ = false;

  setFont(qzrControlFont(15));
  // A text or hint a little wider than the field shrinks (to 11 points) before it is cut.
  setAdjustsFontSizeToFitWidth(true);
  setMinimumFontSize(11);
  setBorderStyle(ui::TextBorderStyle::None);
  layer().cornerRadius = 1.2;
  setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  setTextAlignment(gfx::TextAlignment::Left);
  layer().borderColor = gfx::Color::lightGrey();
  setBackgroundColor(gfx::Color::white());
  setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  traits().autocapitalizationType = ui::AutocapitalizationType::None;
  traits().autocorrectionType = ui::AutocorrectionType::No;

  QzrPropertyTable table;
  setqzrProperty(table, property);
  if (!property.empty()) {
    if (auto* v = qzrPropertyValue(table, "tag")) tagcode_ = *v;
    // "number" (and no key) keeps the own keyboard possible; every other word sets "issys".
    ui::KeyboardType platformType = ui::KeyboardType::NumbersAndPunctuation;
    // Read before "type", which starts from these bits, and before setQzrKeyboardTypeFor, which
    // tests them. For example "Email" is lowered to "email", sets the issys bit and asks for the
    // e-mail keyboard, while "number" leaves the bit clear and the numeric type in place.
    if (auto* v = qzrPropertyValue(table, "keyboardtype")) {
      std::string word = sys::toLower(*v);
      if (word == "number") keyboardBits_ &= ~kQzrKeyIsSys;
      else keyboardBits_ |= kQzrKeyIsSys;
      if (word == "chinese") platformType = ui::KeyboardType::Default;
      else if (word == "numberonly") platformType = ui::KeyboardType::NumberPad;
      else if (word == "email") platformType = ui::KeyboardType::EmailAddress;
    } else {
      keyboardBits_ &= ~kQzrKeyIsSys;
    }
    if (auto* v = qzrPropertyValue(table, "placeholder")) setPlaceholder(*v);
    layer().cornerRadius = qzrPropertyValue(table, "cornerradius") ? qzrPropertyNumber(*qzrPropertyValue(table, "cornerradius")) : 1.2;
    auto* color = qzrPropertyValue(table, "textcolor");
    setTextColor(color ? qzrPropertyColor(*color) : qzrThemeColor::qzrThemeTextColorEditor());
    const std::string* text = qzrPropertyRaw(table, "text");
    setText(text ? *text : std::string());
    // A preset text is centred unless "textalignment" says otherwise. That key also sets
    // explicitAlignment_, which keeps becomeFirstResponder from turning the text to the left.
    if (!this->text().empty()) setTextAlignment(gfx::TextAlignment::Center);
    if (auto* v = qzrPropertyValue(table, "textalignment")) {
      setTextAlignment(qzrPropertyAlignment(*v, true));
      explicitAlignment_ = true;
    }
    auto* font = qzrPropertyValue(table, "font");
    setFont(qzrControlFont(font ? qzrPropertyFontSize(*font) : 15));
    if (auto* v = qzrPropertyValue(table, "enabled")) setEnabled(qzrPropertyFlag(*v));
    if (auto* v = qzrPropertyValue(table, "password")) setSecureTextEntry(qzrPropertyFlag(*v));
    if (auto* v = qzrPropertyValue(table, "checkdata")) checkdata_ = qzrPropertyFlag(*v);
    if (auto* v = qzrPropertyValue(table, "maxlen")) maxlen_ = qzrPropertyInt(*v);
    if (auto* v = qzrPropertyValue(table, "placechange"); v && qzrPropertyFlag(*v)) placeChange_ = true;
    auto* border = qzrPropertyValue(table, "borderwidth");
    layer().borderWidth = border ? qzrPropertyNumber(*border) : 0.5;
    auto* background = qzrPropertyValue(table, "backgroundcolor");
    setBackgroundColor(background ? qzrPropertyBackgroundColor(*background)
                                  : qzrThemeColor::qzrThemeBackgroundColorEditor());
    auto* borderColor = qzrPropertyValue(table, "bordercolor");
    // borderColour_ remembers the skin's colour function only when the property names no colour,
    // so layoutSubviews has nothing to renew for a colour the form chose itself.
    borderColour_ = borderColor ? qzrSkinColour() : qzrSkinColour(&qzrThemeColor::qzrThemeBorderColorEditor);
    layer().borderColor = borderColor ? qzrPropertyColor(*borderColor) : borderColour_.colour();
    // Needs maxlen_ from the key read above: with a maxlen of 6 the flag counts, with 0 it stays
    // off because there is no limit to reach.
    if (auto* v = qzrPropertyValue(table, "maxaction")) sendaction_ = qzrPropertyFlag(*v) && maxlen_ > 0;
    if (auto* v = qzrPropertyValue(table, "type")) keyboardBits_ = qzrPropertyFlagList(*v, keyboardBits_);
    setQzrKeyboardTypeFor(platformType);
  }
  // Done for an empty property too, so a new field has a frame. With no "rect" key, four empty
  // parts go in with a rule whose rectangle, on a phone 375 wide, is (10, 7, 345, 30).
  const std::string* rect = qzrPropertyValue(table, "rect");
  double width = qzrScreenWidth() - 30;
  QzrRectRule rule{gfx::Rect(10, qzrDeviceIsPad() ? 2 : 7, width, 30), width, qzrControlBaseHeight()};
  setFrame(qzrPropertyRect(rect ? *rect : ",,,", rule));
}

// The own keyboard needs three things: a phone, the issys bit clear, and one of the three numeric
// types. It can still fall back to the platform's when no shared keyboard is to be had. Reads
// keyboardBits_, so the bits must be set before the call.
void qzrUITextField::setQzrKeyboardTypeFor(ui::KeyboardType type) {
  ownKeyboard_ = false;
  if (!qzrDeviceIsPad()) {
    bool numeric = type == ui::KeyboardType::NumbersAndPunctuation || type == ui::KeyboardType::PhonePad ||
                   type == ui::KeyboardType::DecimalPad;
    ownKeyboard_ = !(keyboardBits_ & kQzrKeyIsSys) && numeric;
    setKeyboardType(ownKeyboard_ ? ui::KeyboardType::ASCIICapable : type);
  } else {
    setKeyboardType(type);
  }
  std::shared_ptr<qzrKeyboardView> keyboard = ownKeyboard_ ? qzrKeyboardView::shareKeyboardView() : nullptr;
  if (keyboard) {
    setInputView(keyboard);
    keyboard->addCustomButton("More-Key", "123");
  } else {
    ownKeyboard_ = false;
    // Clears an own keyboard left from an earlier choice of type.
    setInputView(nullptr);
  }
}

// False just for a field that must be filled, is visible and is empty; hidden fields do not hold
// up a form.
std::optional<bool> qzrUITextField::onCheckdata() const {
  return !checkdata_ || isHidden() || !text().empty();
}

// Counts the digits between the first dot and a second one, if there is one. With dotValue_ 2,
// "12.34" passes, "12.345" fails, and "1.2.3" passes because its fraction is "2". A text ending in
// its dot passes even when no decimals are allowed, so typing can go on.
bool qzrUITextField::CheckValid(const std::string& text) const {
  if (!(keyboardBits_ & kQzrKeyIsNumber)) return true;
  std::size_t dot = text.find('.');
  if (dot == std::string::npos) return true;
  std::string fraction = text.substr(dot + 1);
  if (std::size_t second = fraction.find('.'); second != std::string::npos) fraction.resize(second);
  if (fraction.empty()) return true;
  return static_cast<std::int64_t>(sys::utf16Length(fraction)) <= dotValue_;
}

// A field that already holds the focus returns early, so listeners are not told twice. The
// keyboard is bound to the field before the show notification goes out, and the delegate hears
// last.
bool qzrUITextField::becomeFirstResponder() {
  if (!explicitAlignment_) setTextAlignment(gfx::TextAlignment::Left);
  if (isFirstResponder()) return true;
  if (!ui::TextField::becomeFirstResponder()) return false;
  qzrUITextFieldGainedFocus(*this);
  postKeyboard(kQzrShowKeyBoard, *this);
  if (auto d = delegate_.lock()) d->qzrUIBaseView_beginEditText(*this, text());
  return true;
}

// The keyboard is shared, so target, type and decimals are handed over at each gain of focus. A
// decimals value changed since the last focus takes effect here.
void qzrUITextField::qzrUITextFieldGainedFocus(ui::View& sender) {
  if (qzrDeviceIsPad()) return;
  auto keyboard = qzrKeyboardView::existingKeyboardView();
  if (!keyboard) return;
  keyboard->setTextView(sender.sharedView());
  if (!(keyboardBits_ & kQzrKeyIsSys)) keyboard->addCustomButton("More-Key", "123");
  keyboard->setKeyboardViewType(keyboardBits_);
  keyboard->setQzrdotvalue(dotValue_);
}

bool qzrUITextField::resignFirstResponder() {
  // Giving up the focus reports and notifies even when the field did not hold it, as
  // owners (the drop list) rely on.
  if (isFirstResponder()) return ui::TextField::resignFirstResponder();
  // The focused case above leaves this to didResignFirstResponder, so one loss of focus is
  // reported once.
  gaveUpFocus();
  return true;
}

void qzrUITextField::didResignFirstResponder() {
  ui::TextField::didResignFirstResponder();
  gaveUpFocus();
}

void qzrUITextField::gaveUpFocus() {
  // Holds the field alive, since the delegate may let go of it before the hide notification is
  // posted.
  auto keep = weak_from_this().lock();
  if (!qzrDeviceIsPad()) {
    auto keyboard = qzrKeyboardView::existingKeyboardView();
    // Unbinds only if the keyboard still serves this field; another field may have bound it in the
    // meantime.
    if (keyboard && keyboard->textView().get() == this) {
      keyboard->removeCustomButton();
      keyboard->setTextView(nullptr);
    }
  }
  if (auto d = delegate_.lock()) d->qzrUIBaseView_focuseChanged(*this, text());
  postKeyboard(kQzrHideKeyBoard, *this);
}

void qzrUITextField::giveUpFocus() { resignFirstResponder(); }

// Checks decimals first, then length; an empty text skips both. Whichever way it leaves, the
// delegate gets one textchange call carrying the text after the cut. The field is kept alive, and
// the delegate is locked anew for each call, because a callback may release either.
void qzrUITextField::textFieldDidChange() {
  auto keep = weak_from_this().lock();
  std::string current = text();
  if (!current.empty()) {
    if (!CheckValid(current)) {
      // Cut the fraction to the allowed decimals, so a pasted "12.3456" becomes "12.34".
      std::size_t dot = current.find('.');
      std::string fraction = current.substr(dot + 1);
      if (std::size_t second = fraction.find('.'); second != std::string::npos) fraction.resize(second);
      // A negative value would turn into a huge size, so it counts as 0: "12.5" then becomes
      // "12.".
      std::size_t limit = dotValue_ > 0 ? static_cast<std::size_t>(dotValue_) : 0;
      setText(current.substr(0, dot + 1) + sys::utf16SubstringTo(fraction, limit));
      // On a phone a digit typed past the decimals (a hardware keyboard bypasses the own
      // one, which refuses it) is dropped and typing goes on.
      if (!qzrDeviceIsPad()) {
        if (auto d = delegate_.lock()) d->qzrUIBaseView_textchange(*this, text());
        return;
      }
      giveUpFocus();
      if (auto d = delegate_.lock()) d->qzrUIBaseView_textchange(*this, text());
      if (sendaction_)
        if (auto d = delegate_.lock()) d->qzrUIBaseView_textmaxlen(*this, text());
      return;
    }
    std::int64_t length = static_cast<std::int64_t>(sys::utf16Length(current));
    // Reaching the limit is enough: with maxlen_ 6 the sixth character gives up the focus, and a
    // pasted text of 8 is first cut to 6. Lengths are in UTF-16 units, so a character outside the
    // basic plane counts as 2. A maxlen_ of 0 means no limit.
    if (maxlen_ >= 1 && length >= maxlen_) {
      if (length > maxlen_) setText(sys::utf16SubstringTo(current, static_cast<std::size_t>(maxlen_)));
      giveUpFocus();
      if (auto d = delegate_.lock()) d->qzrUIBaseView_textchange(*this, text());
      if (sendaction_)
        if (auto d = delegate_.lock()) d->qzrUIBaseView_textmaxlen(*this, text());
      return;
    }
  }
  if (auto d = delegate_.lock()) d->qzrUIBaseView_textchange(*this, text());
}

void qzrUITextField::layoutSubviews() {
  ui::TextField::layoutSubviews();
  if (auto renewed = borderColour_.renewed(layer().borderColor)) layer().borderColor = *renewed;
}

gfx::Rect qzrUITextField::textRectForBounds(gfx::Rect b) const {
  double left = leftView() ? leftView()->frame().size.width : 0;
  double right = rightView() ? rightView()->frame().size.width : 0;
  double radius = layer().cornerRadius;
  return gfx::Rect(b.origin.x + left + radius + 3, b.origin.y,
                   b.size.width - left - right - 2 * radius - 18, b.size.height);
}

// Centres one line by hand: in a rectangle 30 high, an 18-point line starts 6 points down. The
// hint shrinks to the same minimum size as the text.
void qzrUITextField::drawPlaceholderInRect(gfx::Context& ctx, gfx::Rect rect) {
  const auto& metrics = gfx::FontMetrics::current();
  double line = metrics.lineHeight(font());
  gfx::TextOptions options;
  options.lineBreak = gfx::LineBreakMode::TruncatingTail;
  options.alignment = textAlignment();
  if (adjustsFontSizeToFitWidth() && minimumFontSize() > 0) options.minimumFontSize = minimumFontSize();
  ctx.setFillColor(placeholderColor_ ? *placeholderColor_ : gfx::Color::placeholderGrey());
  ctx.drawText(placeholder(), gfx::Point{rect.origin.x, rect.origin.y + (rect.size.height - line) / 2},
               rect.size.width, font(), options);
}

// The constructor has already given the default frame, so the wanted one is set after it.
std::shared_ptr<QZRUITextField> QZRUITextField::create(gfx::Rect frame) {
  auto field = std::make_shared<QZRUITextField>();
  field->setFrame(frame);
  return field;
}

// Ignores side views and corner radius: just 5 points on the left, so 200 wide gives 195 from x 5.
gfx::Rect QZRUITextField::textRectForBounds(gfx::Rect b) const {
  return gfx::Rect(b.origin.x + 5, b.origin.y, b.size.width - 5, b.size.height);
}

void QZRUITextField::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  qzrUITextField::touchesBegan(touches, event);
  layer().borderColor = gfx::Color::rgba(0, 0.33, 0.66);
  layer().backgroundColor = gfx::Color::rgba(0.99, 0.99, 1.0);
}

void QZRUITextField::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  layer().borderColor = gfx::Color::rgba(0, 0.33, 0.66);
  layer().backgroundColor = gfx::Color::white();
  qzrUITextField::touchesEnded(touches, event);
  // The touch is handed on, so the next responder sees its end as well as the field.
  if (auto* next = nextResponder()) next->touchesEnded(touches, event);
}

bool QZRUITextField::becomeFirstResponder() {
  qzrUITextField::becomeFirstResponder();
  layer().borderColor = gfx::Color::grey();
  layer().backgroundColor = gfx::Color::white();
  sys::NotificationCenter::shared().post(kQzrShowKeyBoard, sys::Param(shared_from_this()));
  // Comes after the base call, which turns the text to the left when no alignment was set.
  setTextAlignment(gfx::TextAlignment::Center);
  return true;
}
