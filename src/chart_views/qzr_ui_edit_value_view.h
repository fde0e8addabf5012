// qzrUIEditValueView: a small pop-up that edits a list of numeric texts, one row per value
// (a caption and a numeric field) under an optional header, with OK and cancel buttons.
// The K-line chart edits an indicator's parameters and the custom cycle length with it. The
// editor validates nothing: OK writes the field texts back into the rows and hands them to
// the delegate, which checks and applies them.
#pragma once
#include <memory>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/sys/value.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

namespace ui {
class Button;
class ScrollView;
}  // namespace ui

class qzrUIEditValueView;

// Every operation is optional; answers are not used (editing always ends).
class qzrEditViewDelegate {
public:
  virtual ~qzrEditViewDelegate() = default;
  // OK was pressed; the rows carry the edited texts under "value".
  virtual void qzrEditView_didEditValue(qzrUIEditValueView& /*editor*/, sys::Value& /*rows*/) {}
  virtual void qzrEditView_shouldBeginEdit(qzrUIEditValueView& /*editor*/, ui::TextField& /*field*/) {}
  virtual void qzrEditView_shouldEndEdit(qzrUIEditValueView& /*editor*/, ui::TextField& /*field*/) {}
};

class qzrUIEditValueView : public ui::View, public ui::TextFieldDelegate {
public:
  // Subview tags: found again by tag so a rebuild reuses the views.
  static constexpr long kHeaderTag = 3145728;
  static constexpr long kHeaderLineTag = 1048576;
  static constexpr long kCaptionTagBase = 10000;      // + row
  static constexpr long kFieldTagBase = 20000;        // + row
  static constexpr long kRowLineTagBase = 1048577;    // + k-th shown row
  static constexpr long kOKButtonTag = 2097152;
  static constexpr long kCancelButtonTag = 2097153;

  qzrUIEditValueView();
  explicit qzrUIEditValueView(gfx::Rect frame);
  ~qzrUIEditValueView() override;
  std::string className() const override { return "qzrUIEditValueView"; }

  // The rows: an array of dictionaries with "title" (caption) and "value" (field text);
  // other keys are kept for the delegate.
  const sys::Value& arrayData() const { return arrayData_; }
  sys::Value& arrayData() { return arrayData_; }
  void setArrayData(sys::Value rows) { arrayData_ = std::move(rows); }
  const std::string& titleTip() const { return titleTip_; }
  void setTitleTip(std::string tip) { titleTip_ = std::move(tip); }
  std::shared_ptr<qzrEditViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<qzrEditViewDelegate> d) { delegate_ = std::move(d); }
  ui::ScrollView* scrollView() const { return scrollView_.get(); }

  // Hides every subview, then lays out again when there are rows and a delegate.
  void reloadAllComponents();
  // Re-lays out when the bounds change.
  void setFrame(gfx::Rect frame) override;
  void CreateView();
  // Hiding also ends editing in every field.
  void setHidden(bool hidden) override;
  void onHideKeyBoard();
  // OK writes the shown fields' texts into the rows and tells the delegate; cancel hides.
  void onButtonPressed(ui::Button* button);

  std::optional<bool> textFieldShouldBeginEditing(ui::TextField& field) override;
  std::optional<bool> textFieldShouldEndEditing(ui::TextField& field) override;

private:
  template <class V>
  V& reuse(ui::View& parent, long tag, gfx::Rect frameIfMade, bool& made);
  void placeButton(long tag, const std::string& title, gfx::Rect frame);
  std::size_t rowCount() const;

  sys::Value arrayData_ = sys::Value::array();
  std::string titleTip_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::weak_ptr<qzrEditViewDelegate> delegate_;
  bool shrinking_ = false;
};
