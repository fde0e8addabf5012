// qzrKeyboardView: the client's own numeric keyboard, one shared view serving as the input
// view of whichever text field or text view has the focus. Character keys insert their
// titles; in price mode it refuses a second point and extra decimals and drops leading
// zeros; other keys delete, hide the keyboard or hand over to the system keyboard.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/sys/value.h"
#include "platform/ui/view.h"

class qzrKeyboardView : public ui::View {
public:
  // Key tags with a behaviour of their own; tags below 900 insert their title.
  enum Key : long {
    kKeyPoint = 901,
    kKeyHide = 902,
    kKeyHideToo = 903,
    kKeyBackspace = 904,
    kKeySystem = 907,
    kKeySystemAbc = 908,
  };

  qzrKeyboardView();
  std::string className() const override { return "qzrKeyboardView"; }

  // The shared keyboard, loaded from its layout file "qzrStockKeyboardView" on the first
  // successful call; nullptr when the layout cannot be read (the next call tries again).
  static std::shared_ptr<qzrKeyboardView> shareKeyboardView();
  static std::shared_ptr<qzrKeyboardView> existingKeyboardView();
  // Builds a keyboard from a layout (an array of {tag, title, rect "x,y,w,h"} in a 320 x 216
  // space); nullptr when it holds no keys.
  static std::shared_ptr<qzrKeyboardView> fromLayout(const sys::Value& layout, gfx::Size size);

  bool enableInputClicksWhenVisible() const { return true; }

  // The focused text input (a ui::TextField or ui::TextView), or nullptr.
  std::shared_ptr<ui::View> textView() const { return textView_.lock(); }
  void setTextView(const std::shared_ptr<ui::View>& input) { textView_ = input; }
  std::int32_t keyboardViewType() const { return type_; }
  void setKeyboardViewType(std::int32_t bits);
  std::int64_t qzrdotvalue() const { return dotValue_; }
  void setQzrdotvalue(std::int64_t value) { dotValue_ = value; }

  // Places the transparent overlay over the system keyboard's key of that name; the
  // platform exposes no such key view, so no overlay is placed then.
  void addCustomButton(const std::string& keyName, const std::string& title);
  void removeCustomButton();
  ui::Button* overlayButton() const { return overlay_.get(); }

  void onButtonPressed(ui::Button& key);
  // True when the caller should insert the key's title itself.
  bool CanInsert(ui::Button& key);
  void onClick123();

  ui::Button* keyWithTag(long tag);
  int clickCount() const { return clicks_; }
  void layoutSubviews() override;

private:
  void logUnsupported(const ui::View& input, int line) const;

  std::weak_ptr<ui::View> textView_;
  std::shared_ptr<ui::Button> overlay_;
  std::int32_t type_ = 0;
  std::int64_t dotValue_ = 2;
  int clicks_ = 0;
  gfx::Size designSize_{320, 216};
  std::vector<std::pair<std::shared_ptr<ui::Button>, gfx::Rect>> keys_;
};
