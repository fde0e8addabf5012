/*
 * Builds a numeric keyboard from a property list and turns its key taps into edits of whichever
 * text input is currently attached. A tap runs through onButtonPressed, which picks the action by
 * key tag and asks CanInsert before it inserts a character. In price mode CanInsert writes digits
 * into the input itself, so its false result doesn't always mean a refusal. The input is held
 * weakly and looked up again on every tap. Handing over to the system keyboard detaches this view
 * and may leave an overlay button, whose tap attaches it again.
 */
#include "controls/qzr_keyboard_view.h"

#include <nlohmann/json.hpp>

#include "core/qzr_utility.h"
#include "core/image_ext.h"
#include "platform/sys/format.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/plist.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"

namespace {

// The keyboard laid out from the "qzrStockKeyboardView" property list for the current
// orientation; none (and tried again on the next use) without a readable layout.
std::shared_ptr<qzrKeyboardView> keyboardFromBundle() {
  auto path = qzrBundlePlistPath("qzrStockKeyboardView");
  if (!path) return nullptr;
  auto layout = sys::readPlist(*path);
  if (!layout) return nullptr;
  // The orientation is read only here, while the keyboard is being built, and sets just the
  // starting frame; later size changes are handled by layoutSubviews.
  bool landscape = ui::isLandscape(ui::Device::current().orientation());
  gfx::Size size = landscape ? gfx::Size{480, 162} : gfx::Size{320, 216};
  return qzrKeyboardView::fromLayout(*layout, size);
}

sys::SharedInstance<qzrKeyboardView>& sharedKeyboard() {
  static sys::SharedInstance<qzrKeyboardView> keyboard("qzrKeyboardView", keyboardFromBundle);
  return keyboard;
}

// Missing parts stay 0 and parts after the fourth are ignored, so an empty text gives an empty
// rectangle at the origin.
gfx::Rect rectFromText(const std::string& text) {
  auto parts = sys::split(text, ",");
  double v[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < 4 && i < parts.size(); ++i) v[i] = sys::doubleValue(parts[i]);
  return gfx::Rect(v[0], v[1], v[2], v[3]);
}

// Depth-first search for a key view of the system keyboard. Key views carry no key names
// on this platform, so the first key view stands for the mode key; the platform's keyboard
// window shows none, and then no overlay is placed.
ui::View* findKeyView(ui::View& view) {
  if (view.className() == "UIKBKeyView") return &view;
  for (const auto& sub : view.subviews())
    if (ui::View* found = findKeyView(*sub)) return found;
  return nullptr;
}

}  // namespace

qzrKeyboardView::qzrKeyboardView() = default;

std::shared_ptr<qzrKeyboardView> qzrKeyboardView::existingKeyboardView() { return sharedKeyboard().peek(); }

std::shared_ptr<qzrKeyboardView> qzrKeyboardView::shareKeyboardView() { return sharedKeyboard().get(); }

// Entries that aren't objects are skipped. The size sets only the frame: key rectangles are stored
// unscaled in keys_, so each layout pass starts from the design values and rounding doesn't build
// up.
std::shared_ptr<qzrKeyboardView> qzrKeyboardView::fromLayout(const sys::Value& layout, gfx::Size size) {
  if (!layout.is_array() || layout.empty()) return nullptr;
  auto keyboard = std::make_shared<qzrKeyboardView>();
  for (const auto& item : layout) {
    if (!item.is_object()) continue;
    auto key = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    key->setTag(sys::intValue(item.value("tag", sys::Value(0))));
    key->setTitle(item.value("title", std::string()), ui::ControlStateNormal);
    key->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
    key->setTitleColor(gfx::Color::grey(0.6), ui::ControlStateDisabled);
    // Decides looks only, not behaviour. The point key is styled as a character despite its tag of
    // 901, while a key titled "600" with a tag below 900 gets the function colour and smaller font
    // yet still inserts its title.
    bool function = (key->tag() >= 900 && key->tag() != kKeyPoint) || sys::utf16Length(key->currentTitle()) > 1;
    key->setBackgroundColor(function ? gfx::Color::rgb255(188, 193, 201) : gfx::Color::white());
    key->layer().cornerRadius = 5;
    key->layer().shadowOpacity = 0.35;
    key->layer().shadowOffset = {0, 1};
    key->layer().shadowRadius = 0;
    key->layer().shadowColor = gfx::Color::black();
    if (auto* label = key->titleLabel()) label->setFont(gfx::Font::system(function ? 16 : 22));
    // The keyboard owns its keys and each key owns its action, so a strong capture here would form
    // a cycle and the keyboard would never be freed.
    std::weak_ptr<qzrKeyboardView> weak = keyboard;
    key->addAction([weak](ui::Control& c) {
      if (auto k = weak.lock()) k->onButtonPressed(static_cast<ui::Button&>(c));
    }, ui::ControlEventTouchUpInside);
    keyboard->keys_.emplace_back(key, rectFromText(item.value("rect", std::string())));
    keyboard->addSubview(key);
  }
  if (keyboard->keys_.empty()) return nullptr;
  if (auto bg = imageQzrNamed("QZRKeyBoardBg.png")) keyboard->setBackgroundColor(gfx::Color::patternImage(bg));
  else keyboard->setBackgroundColor(gfx::Color::rgb255(209, 213, 219));
  keyboard->setFrame(gfx::Rect(0, 0, size.width, size.height));
  keyboard->type_ = 0;
  keyboard->layoutSubviews();
  return keyboard;
}

// Scales each axis separately from the design size. At 480 x 162 the factors are 1.5 and 0.75, so
// a key at 80,54 sized 80 x 54 lands at 120,40.5 sized 120 x 40.5.
void qzrKeyboardView::layoutSubviews() {
  gfx::Size s = bounds().size;
  double fx = s.width / designSize_.width, fy = s.height / designSize_.height;
  for (auto& [key, rect] : keys_)
    key->setFrame(gfx::Rect(rect.origin.x * fx, rect.origin.y * fy, rect.size.width * fx, rect.size.height * fy));
}

ui::Button* qzrKeyboardView::keyWithTag(long tag) {
  for (auto& [key, rect] : keys_)
    if (key->tag() == tag) return key.get();
  return nullptr;
}

// The bits replace the previous set as a whole, so a key disabled earlier is enabled again when
// its bit is absent. Bit 1 turns on price mode, 2 disables the letter key, 4 disables the point
// key and 8 suppresses the overlay. The layout may lack either key, hence the null checks.
void qzrKeyboardView::setKeyboardViewType(std::int32_t bits) {
  type_ = bits;
  if (auto* k = keyWithTag(kKeySystemAbc)) k->setEnabled(!(bits & 2));
  if (auto* k = keyWithTag(kKeyPoint)) k->setEnabled(!(bits & 4));
}

// The line argument also selects the function name in the record: 74 stands for onButtonPressed,
// any other value for CanInsert. Nothing is written unless bit 1 of the log mask is set.
void qzrKeyboardView::logUnsupported(const ui::View& input, int line) const {
  if (!(qzrLogMask() & 1)) return;
  std::string record = sys::sprintf("File=%@\r\nFunction=%@\r\nLine=%d\r\n", "qzrKeyboardView",
                                    line == 74 ? "onButtonPressed:" : "CanInsert:", line);
  record += sys::sprintf("textView类型:%@%@", input.className(), "不支持");
  qzrWriteLog(record, 1);
}

// The click is counted even when no input is attached. Tags from 900 up that match no branch do
// nothing further.
void qzrKeyboardView::onButtonPressed(ui::Button& key) {
  ++clicks_;
  auto input = textView();
  if (!input) return;
  auto* field = dynamic_cast<ui::TextField*>(input.get());
  auto* area = dynamic_cast<ui::TextView*>(input.get());
  if (!field && !area) {
    logUnsupported(*input, 74);
    return;
  }
  auto insert = [&](const std::string& s) { field ? field->insertText(s) : area->insertText(s); };
  long tag = key.tag();
  if (tag < 900) {
    if (CanInsert(key)) insert(key.currentTitle());
  } else if (tag == kKeyPoint) {
    if (CanInsert(key)) {
      std::string text = field ? field->text() : area->text();
      // In price mode a point typed into an empty input becomes "0.", so the number always has a
      // whole part.
      insert(text.empty() && (type_ & 1) ? "0" + key.currentTitle() : key.currentTitle());
    }
  } else if (tag == kKeyHide || tag == kKeyHideToo) {
    input->resignFirstResponder();
  } else if (tag == kKeyBackspace) {
    bool deleted = field ? field->deleteBackward() : area->deleteBackward();
    // When the input reports that it deleted nothing, the last UTF-16 unit is cut from the text
    // instead; an empty text is left alone.
    if (!deleted) {
      std::string text = field ? field->text() : area->text();
      if (!text.empty()) {
        std::string shorter = sys::utf16SubstringTo(text, sys::utf16Length(text) - 1);
        field ? field->setText(shorter) : area->setText(shorter);
      }
    }
  } else if (tag == kKeySystem || tag == kKeySystemAbc) {
    if (field) {
      // Clearing the input view detaches this keyboard from the input; onClick123 sets it again.
      field->setInputView(nullptr);
      field->reloadInputViews();
    } else {
      area->setInputView(nullptr);
    }
    addCustomButton("More-Key", "123");
  }
}

// Outside price mode it only approves. In price mode the point is approved while the text has
// none, but for other keys the result is always false: either the key was refused, or the new text
// has already been set here and inserting again would double it.
bool qzrKeyboardView::CanInsert(ui::Button& key) {
  auto input = textView();
  if (!input) return false;
  auto* field = dynamic_cast<ui::TextField*>(input.get());
  auto* area = dynamic_cast<ui::TextView*>(input.get());
  if (!field && !area) {
    logUnsupported(*input, 299);
    return false;
  }
  if (!(type_ & 1)) return true;
  const std::string text = field ? field->text() : area->text();
  const std::string title = key.currentTitle();
  if (key.tag() == kKeyPoint) return text.find('.') == std::string::npos;
  std::string next;
  if (std::size_t dot = text.find('.'); dot != std::string::npos) {
    std::string whole = text.substr(0, dot);
    std::string fraction = text.substr(dot + 1);
    // Text that already holds several points keeps only the digits between the first two: "1.2.3"
    // is treated as "1.2".
    if (std::size_t second = fraction.find('.'); second != std::string::npos) fraction.resize(second);
    std::size_t limit = dotValue_ > 0 ? static_cast<std::size_t>(dotValue_) : 0;
    // With a limit of 2, "12.34" refuses any further digit, while "12.3" plus a key titled "45" is
    // cut to "12.34". A limit of 0 or less leaves "12." unchanged.
    if (!fraction.empty() && sys::utf16Length(fraction) >= limit) return false;
    next = whole + "." + sys::utf16SubstringTo(fraction + title, limit);
  } else {
    next = text + title;
    while (next.size() >= 2 && next[0] == '0') next.erase(0, 1);
  }
  if (area) {
    area->setText(next);
  } else {
    field->setText(next);
    sys::NotificationCenter::shared().post(ui::TextFieldTextDidChangeNotification,
                                           sys::Param(std::static_pointer_cast<sys::Object>(input)));
  }
  return false;
}

// Both arguments are ignored. The search covers only the second window, and without a key view
// there any earlier overlay stays as it is.
void qzrKeyboardView::addCustomButton(const std::string&, const std::string&) {
  auto windows = ui::Application::shared().windows();
  if (windows.size() < 2) return;
  ui::View* keyView = nullptr;
  for (const auto& sub : windows[1]->subviews())
    if ((keyView = findKeyView(*sub))) break;
  if (!keyView) return;
  removeCustomButton();
  // Tested after the removal, so bit 8 also clears an overlay placed earlier.
  if (type_ & 8) return;
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  // The button becomes a child of the key's window, not of the key, so its origin has to be
  // converted out of the key's own coordinates.
  gfx::Point at = keyView->convertPointTo({0, 0}, nullptr);
  button->setFrame(gfx::Rect(at, keyView->bounds().size));
  std::weak_ptr<qzrKeyboardView> weak = std::static_pointer_cast<qzrKeyboardView>(shared_from_this());
  button->addAction([weak](ui::Control&) {
    if (auto k = weak.lock()) k->onClick123();
  }, ui::ControlEventTouchUpInside);
  if (ui::Window* w = keyView->window()) w->addSubview(button);
  overlay_ = button;
}

void qzrKeyboardView::removeCustomButton() {
  if (overlay_) overlay_->removeFromSuperview();
  overlay_.reset();
}

// Undoes the handover to the system keyboard: the overlay goes first, then this view becomes the
// input view again.
void qzrKeyboardView::onClick123() {
  auto input = textView();
  if (!input || !existingKeyboardView()) return;
  auto self = std::static_pointer_cast<qzrKeyboardView>(shared_from_this());
  if (auto* field = dynamic_cast<ui::TextField*>(input.get())) {
    removeCustomButton();
    field->setInputView(self);
    field->reloadInputViews();
  } else if (auto* area = dynamic_cast<ui::TextView*>(input.get())) {
    removeCustomButton();
    area->setInputView(self);
  }
}
