// qzrUITextField: the single-line input of every form (codes, prices, quantities, amounts,
// accounts, passwords), configured by a property string. It limits decimals and length,
// gives up the focus when the limit is reached, uses the own numeric keyboard on a phone,
// and reports changes and focus to its delegate. QZRUITextField is the outline table's
// editor field, with its own look.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "controls/qzr_control_contract.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/text_field.h"

class qzrUITextField : public ui::TextField, public qzrUIBaseViewDelegate {
public:
  qzrUITextField();
  explicit qzrUITextField(gfx::Rect frame);
  ~qzrUITextField() override;
  // Runs setProperty once the object is owned by a shared_ptr (observers need the owner).
  static std::shared_ptr<qzrUITextField> initWithProperty(std::string_view property);
  std::string className() const override { return "qzrUITextField"; }

  void setProperty(std::string_view property);

  // ---- value and tag code
  std::string getqzrUIBaseViewValue() const override { return text(); }
  void setqzrUIBaseViewValue(const std::string& value) override { setText(value); }
  const std::string& qzrtagcode() const override { return tagcode_; }
  void setQzrtagcode(std::string code) override { tagcode_ = std::move(code); }
  std::optional<bool> onCheckdata() const override;
  std::optional<std::string> qzrPlaceholder() const override { return placeholder(); }

  // ---- members
  bool qzrcheckdate() const { return checkdata_; }
  bool qzrsendaction() const { return sendaction_; }
  std::int64_t maxlen() const { return maxlen_; }
  void setMaxlen(std::int64_t n) { maxlen_ = n; }
  std::shared_ptr<qzrUIBaseViewTextDelegate> qzrdelegate() const { return delegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrUIBaseViewTextDelegate> d) { delegate_ = std::move(d); }
  bool qzralignment() const { return explicitAlignment_; }
  void setQzralignment(bool v) { explicitAlignment_ = v; }
  bool qzrBPlaceChange() const { return placeChange_; }
  void setQzrBPlaceChange(bool v) { placeChange_ = v; }
  std::int32_t qzrKeyboardType() const { return keyboardBits_; }
  void setQzrKeyboardType(std::int32_t bits) { keyboardBits_ = bits; }
  std::int64_t qzrdotvalue() const { return dotValue_; }
  void setQzrdotvalue(std::int64_t v) { dotValue_ = v; }
  const std::optional<gfx::Color>& clPlaceHolder() const { return placeholderColor_; }
  void setClPlaceHolder(std::optional<gfx::Color> c) { placeholderColor_ = std::move(c); }

  // Chooses the own keyboard or the platform's type for a platform keyboard type.
  void setQzrKeyboardTypeFor(ui::KeyboardType type);
  bool usesOwnKeyboard() const { return ownKeyboard_; }
  // YES unless price input has more decimals than allowed.
  bool CheckValid(const std::string& text) const;

  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void qzrUITextFieldGainedFocus(ui::View& sender);

  gfx::Rect textRectForBounds(gfx::Rect bounds) const override;
  gfx::Rect editingRectForBounds(gfx::Rect bounds) const override { return textRectForBounds(bounds); }
  void drawPlaceholderInRect(gfx::Context& context, gfx::Rect rect) override;
  // A border colour the field took from the skin is taken again after a skin change.
  void layoutSubviews() override;

protected:
  void didResignFirstResponder() override;
  void textFieldDidChange();
  // Steps run whenever the field gives up the focus.
  void gaveUpFocus();

private:
  void giveUpFocus();
  void observeChanges();


  bool checkdata_ = false;
  bool sendaction_ = false;
  std::int64_t maxlen_ = 0;
  std::weak_ptr<qzrUIBaseViewTextDelegate> delegate_;
  bool explicitAlignment_ = false;
  bool placeChange_ = false;
  std::int32_t keyboardBits_ = 0;
  std::int64_t dotValue_ = 2;
  std::string tagcode_;
  std::optional<gfx::Color> placeholderColor_;
  bool ownKeyboard_ = false;
  sys::ObserverToken changeToken_;
  qzrSkinColour borderColour_;  // set when the border colour comes from the skin
};

class qzrSysKeyboardDelegate;

class QZRUITextField : public qzrUITextField {
public:
  using qzrUITextField::qzrUITextField;
  static std::shared_ptr<QZRUITextField> create(gfx::Rect frame);
  std::string className() const override { return "QZRUITextField"; }

  bool bNeedCheck = false;
  std::int64_t nNumberofRow = 0;
  std::shared_ptr<qzrSysKeyboardDelegate> m_pDelegate;

  gfx::Rect textRectForBounds(gfx::Rect bounds) const override;
  gfx::Rect editingRectForBounds(gfx::Rect bounds) const override { return textRectForBounds(bounds); }
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  bool becomeFirstResponder() override;
};
