// qzrUILabel: static text configured by a property string, with inner margins;
// qzrUITextView: multi-line input that grows and shrinks with its text between a minimum
// and a maximum number of lines, sharing the text field's length limit and keyboard hookup;
// qzrUIDatePicker: a translucent panel with a date wheel (Beijing time, from 1970 to the
// moment it is made) and optional OK and back buttons.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "controls/qzr_control_contract.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/label.h"
#include "platform/ui/text_view.h"

// The theme's dark-background setting (on at load, never changed at run time). The
// black-title flag is the skin's (core/qzr_skin.h).
bool qzrDarkBackground();

class qzrUILabel : public ui::Label, public qzrUIBaseViewDelegate {
public:
  qzrUILabel();
  static std::shared_ptr<qzrUILabel> initWithProperty(std::string_view property);
  // Cell width is the percentage base; the default height is (H or 30) - H / 4.
  static std::shared_ptr<qzrUILabel> initWithProperty(std::string_view property, double cellWidth, double cellHeight);
  std::string className() const override { return "qzrUILabel"; }

  void setProperty(std::string_view property);

  std::string getqzrUIBaseViewValue() const override { return text(); }
  void setqzrUIBaseViewValue(const std::string& value) override { setText(value); }
  const std::string& qzrtagcode() const override { return tagcode_; }
  void setQzrtagcode(std::string code) override { tagcode_ = std::move(code); }

  double fCellHeight() const { return cellHeight_; }
  void setFCellHeight(double h) { cellHeight_ = h; }
  void setUIEdgeInsets(gfx::EdgeInsets insets) { margins_ = insets; setNeedsDisplay(); }
  gfx::EdgeInsets margins() const { return margins_; }
  void drawTextInRect(gfx::Context& context, gfx::Rect rect) override;
  // A text colour the label took from the skin (its definition's colour on the page, or the
  // skin's label colour) is taken again after a skin change; one set since stays.
  void layoutSubviews() override;

private:
  std::string tagcode_;
  double cellWidth_ = 0;
  double cellHeight_ = 0;
  gfx::EdgeInsets margins_{};
  qzrSkinColour textColour_;  // set when the text colour comes from the skin
};

class qzrUITextView : public ui::TextView, public qzrUIBaseViewDelegate {
public:
  qzrUITextView();
  static std::shared_ptr<qzrUITextView> initWithProperty(std::string_view property);
  std::string className() const override { return "qzrUITextView"; }

  void setProperty(std::string_view property);

  std::string getqzrUIBaseViewValue() const override { return text(); }
  void setqzrUIBaseViewValue(const std::string& value) override { setText(value); }
  const std::string& qzrtagcode() const override { return tagcode_; }
  void setQzrtagcode(std::string code) override { tagcode_ = std::move(code); }
  std::optional<bool> onCheckdata() const override { return true; }

  std::shared_ptr<qzrUIBaseViewTextDelegate> qzrdelegate() const { return delegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<qzrUIBaseViewTextDelegate> d) { delegate_ = std::move(d); }
  std::int32_t maxNumberOfLines() const { return maxLines_; }
  std::int32_t minNumberOfLines() const { return minLines_; }
  void setMaxNumberOfLines(std::int32_t n);
  void setMinNumberOfLines(std::int32_t n);
  double maxHeight() const { return maxHeight_; }
  double minHeight() const { return minHeight_; }
  std::int32_t maxlen() const { return maxlen_; }
  bool qzrcheckdate() const { return checkdata_; }
  bool qzrsendaction() const { return sendaction_; }
  std::int32_t qzrKeyboardType() const { return keyboardBits_; }
  bool usesOwnKeyboard() const { return ownKeyboard_; }

  void setQzrKeyboardTypeFor(ui::KeyboardType type);
  void setEditable(bool editable);
  void setFont(gfx::Font font);
  void setFrame(gfx::Rect frame) override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void qzrUITextViewGainedFocus(ui::View& sender);

protected:
  void didResignFirstResponder() override;

private:
  void textViewDidChange();
  void unbindKeyboard();
  // Height of `lines` lines of text in the current width, insets included.
  double heightOfLines(int lines) const;

  double minHeight_ = 0;
  double maxHeight_ = std::numeric_limits<double>::max();
  std::int32_t maxLines_ = 0;
  std::int32_t minLines_ = 0;
  bool checkdata_ = false;
  bool sendaction_ = false;
  std::int32_t maxlen_ = 0;
  std::weak_ptr<qzrUIBaseViewTextDelegate> delegate_;
  std::string tagcode_;
  std::int32_t keyboardBits_ = 8;
  bool ownKeyboard_ = false;
  sys::ObserverToken changeToken_;
};

class qzrUIDatePicker;

class qzrUIDatePickerDelegate {
public:
  virtual ~qzrUIDatePickerDelegate() = default;
  virtual void qzrUIDatePicker_selectDate(qzrUIDatePicker&, double) {}
};

class qzrUIDatePicker : public ui::View {
public:
  // The `init` form: makes the wheel and the two buttons.
  static std::shared_ptr<qzrUIDatePicker> create();
  // The `initWithFrame:` form: the panel alone.
  explicit qzrUIDatePicker(gfx::Rect frame);
  std::string className() const override { return "qzrUIDatePicker"; }

  ui::DatePicker* qzrDatePicker() const { return picker_.get(); }
  // Owned.
  std::shared_ptr<qzrUIDatePickerDelegate> qzrdelegate() const { return delegate_; }
  void setQzrdelegate(std::shared_ptr<qzrUIDatePickerDelegate> d) { delegate_ = std::move(d); }
  bool bShowBtn() const { return showButtons_; }
  bool getBNeedBt() const { return showButtons_; }
  void setShowBtn(bool show);
  // The date, or now when nothing.
  void setCurDate(std::optional<double> date);
  void shouldCancel();
  void shouldDatePickerChanged();
  void addSubControl();
  void setFrame(gfx::Rect frame) override;
  ui::Button* okButton() const { return ok_.get(); }
  ui::Button* backButton() const { return back_.get(); }

private:
  void makeParts();

  std::shared_ptr<ui::DatePicker> picker_;
  std::shared_ptr<ui::Button> ok_;
  std::shared_ptr<ui::Button> back_;
  std::shared_ptr<qzrUIDatePickerDelegate> delegate_;
  bool showButtons_ = false;
};
