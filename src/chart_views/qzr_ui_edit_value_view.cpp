/*
 * Lays out an array of title/value rows as captions and editable number fields inside a scroll
 * view, with an OK and a cancel button below. A reload hides the existing subviews, then the
 * layout pass finds each control by its tag, reuses or makes it, and shows it again. The tags also
 * link the two directions of data: a field's tag carries its row index, so pressing OK can copy
 * the text back into the same array element before the delegate receives the array. Loading needs
 * both rows and a delegate.
 */
#include "chart_views/qzr_ui_edit_value_view.h"

#include <type_traits>

#include "charts/qzr_tech_setting.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_ui_ext.h"
#include "platform/sys/value_text.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace {

constexpr const char* kEditBackColor = "59,59,59";
constexpr const char* kEditLineColor = "43,43,43";
constexpr const char* kEditButtonImage = "QZR_hqbtn.png";
constexpr double kEditInset = 5;

// Row height, control height and button width by device.
struct EditValueSizes {
  // Vertical pitch of the rows, and also the height of the title strip and of the button strip at
  // the bottom. It must stay larger than controlHeight, because controls are centred in the
  // difference.
  double rowHeight;
  double controlHeight;
  double buttonWidth;
};

EditValueSizes editValueSizes() {
  return ui::isPad() ? EditValueSizes{45, 30, 75} : EditValueSizes{30, 20, 50};
}

}  // namespace

qzrUIEditValueView::qzrUIEditValueView() = default;

// Builds no subviews. The layout calls shared_from_this, which works only once a shared_ptr owns
// the view, so it has to wait for a later reload.
qzrUIEditValueView::qzrUIEditValueView(gfx::Rect frame) : ui::View(frame) {}

qzrUIEditValueView::~qzrUIEditValueView() {
  arrayData_ = sys::Value::array();
  delegate_.reset();
  titleTip_.clear();
}

// Data that is not an array counts as zero rows, which lets callers index arrayData_ without
// checking its type again.
std::size_t qzrUIEditValueView::rowCount() const { return arrayData_.is_array() ? arrayData_.size() : 0; }

// Hides everything first, so without rows or a delegate the view stays blank. CreateView unhides
// just the parts it uses.
void qzrUIEditValueView::reloadAllComponents() {
  for (const auto& v : subviews()) v->setHidden(true);
  if (rowCount() >= 1 && delegate()) CreateView();
}

// Lays out again only when the bounds differ. The shrinking_ flag blocks this while CreateView
// adjusts its own height, which would otherwise re-enter CreateView in the middle of a layout.
void qzrUIEditValueView::setFrame(gfx::Rect frame) {
  const gfx::Rect before = bounds();
  ui::View::setFrame(frame);
  if (!shrinking_ && bounds() != before) reloadAllComponents();
}

void qzrUIEditValueView::setHidden(bool hidden) {
  ui::View::setHidden(hidden);
  if (hidden) onHideKeyBoard();
}

// No record is kept of which field is being edited, so each text field in the scroll view is told
// to give up focus. Before the first layout there is no scroll view and nothing to do.
void qzrUIEditValueView::onHideKeyBoard() {
  if (!scrollView_) return;
  for (const auto& v : scrollView_->subviews()) {
    if (auto* field = dynamic_cast<ui::TextField*>(v.get())) field->resignFirstResponder();
  }
}

template <class V>
V& qzrUIEditValueView::reuse(ui::View& parent, long tag, gfx::Rect frameIfMade, bool& made) {
  for (const auto& v : parent.subviews()) {
    if (v->tag() != tag) continue;
    if (auto* existing = dynamic_cast<V*>(v.get())) {
      made = false;
      return *existing;
    }
  }
  std::shared_ptr<V> view;
  if constexpr (std::is_same_v<V, ui::Button>) {
    view = std::make_shared<ui::Button>(ui::ButtonType::Custom, frameIfMade);
  } else {
    view = std::make_shared<V>(frameIfMade);
  }
  view->setTag(tag);
  parent.addSubview(view);
  made = true;
  return *view;
}

void qzrUIEditValueView::placeButton(long tag, const std::string& title, gfx::Rect frame) {
  bool made = false;
  auto& button = reuse<ui::Button>(*this, tag, frame, made);
  // One-time setup. Registering the target on each layout would add it again to a button that
  // already has it.
  if (made) {
    setQzrBackgroundImage(button, imageQzrNamed(kEditButtonImage));
    setQzrTitle(button, title);
    auto self = std::static_pointer_cast<qzrUIEditValueView>(ui::View::shared_from_this());
    button.addTarget(self, &qzrUIEditValueView::onButtonPressed, ui::ControlEventTouchUpInside);
  }
  button.titleLabel()->setFont(qzrTechSetting::getInstance().drawTxtFont());
  button.setFrame(frame);
  button.setHidden(false);
}

void qzrUIEditValueView::CreateView() {
  const std::size_t rows = rowCount();
  if (rows < 1) return;
  const EditValueSizes sz = editValueSizes();
  const gfx::Font& font = qzrTechSetting::getInstance().drawTxtFont();
  const double w = frame().width();
  double h = frame().height();

  if (!scrollView_) {
    scrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, w, h));
    scrollView_->setBackgroundColor(gfx::Color::clear());
    addSubview(scrollView_);
  }
  scrollView_->setHidden(false);
  scrollView_->setContentOffset(gfx::Point(0, 0));
  // Rows left from a longer array must not show through: going from five rows to three leaves the
  // controls for indexes 3 and 4 hidden.
  for (const auto& v : scrollView_->subviews()) v->setHidden(true);

  bool made = false;
  auto& header = reuse<ui::Label>(*scrollView_, kHeaderTag, gfx::Rect(0, 0, w, sz.rowHeight), made);
  header.setBackgroundColor(gfx::Color::clear());
  header.setTextAlignment(gfx::TextAlignment::Center);
  header.setTextColor(gfx::Color::white());
  header.setFont(font);
  double top = 0;
  if (!titleTip_.empty()) {
    header.setFrame(gfx::Rect(0, 0, w, sz.rowHeight));
    header.setText(titleTip_);
    header.setHidden(false);
    // The rows start below the title strip, or at the very top when there is no title.
    top = sz.rowHeight;
  } else {
    header.setText("");
    header.setHidden(true);
  }

  // Each row is budgeted two points more than its pitch. Three rows with a title at row height 30
  // give 3 * 32 + 30 = 126, and the button strip raises the total to 156. A frame 200 high is then
  // shrunk to 156, with 126 left for the scroll view.
  const double contentHeight = static_cast<double>(rows) * (sz.rowHeight + 2) + top;
  // Content that fits (also at the height an earlier layout shrank to) does not scroll, so a
  // second layout at the same frame gives the same result.
  if (sz.rowHeight + contentHeight <= h) {
    h = sz.rowHeight + contentHeight;
    gfx::Rect f = frame();
    f.size.height = h;
    shrinking_ = true;
    setFrame(f);
    shrinking_ = false;
    scrollView_->setFrame(gfx::Rect(0, 0, w, h - sz.rowHeight));
    scrollView_->setScrollEnabled(false);
    scrollView_->setContentSize(gfx::Size(w, h - sz.rowHeight));
  } else {
    scrollView_->setFrame(gfx::Rect(0, 0, w, h - sz.rowHeight));
    scrollView_->setScrollEnabled(true);
    scrollView_->setContentSize(gfx::Size(w, contentHeight));
  }

  setBackgroundColor(colorWithQzrRGBStr(kEditBackColor));
  auto& headerLine = reuse<ui::View>(*scrollView_, kHeaderLineTag, gfx::Rect(kEditInset, top, w - 2 * kEditInset, 1), made);
  if (made) headerLine.setBackgroundColor(colorWithQzrRGBStr(kEditLineColor));
  headerLine.setHidden(false);

  auto self = std::dynamic_pointer_cast<ui::TextFieldDelegate>(ui::View::shared_from_this());
  long shown = 0;
  for (std::size_t n = 0; n < rows; ++n) {
    const sys::Value& row = arrayData_[n];
    // An element that is not an object gets no controls, but its slot stays empty because
    // positions and tags follow the array index.
    if (!row.is_object()) continue;
    const double rowIndex = static_cast<double>(n);
    // Centres the control in its row, then lifts it by one point. With sizes 30 and 20 and a
    // title, row 0 lands at 5 + 30 + 0 - 1 = 34.
    const double y = (sz.rowHeight - sz.controlHeight) / 2 + top + sz.rowHeight * rowIndex - 1;
    const long tagOffset = static_cast<long>(n);

    const gfx::Rect captionFrame(kEditInset, y, w / 2 - kEditInset, sz.controlHeight);
    auto& caption = reuse<ui::Label>(*scrollView_, kCaptionTagBase + tagOffset, captionFrame, made);
    caption.setFrame(captionFrame);
    caption.setBackgroundColor(gfx::Color::clear());
    caption.setTextColor(gfx::Color::white());
    caption.setFont(font);
    caption.setText(sys::dictTextOrInteger(row, "title"));
    caption.setHidden(false);

    // Leaves a gap of three points after the caption and the usual inset on the right: at width
    // 300 the caption ends at 150 and the field runs from 153 to 295.
    const gfx::Rect fieldFrame(w / 2 + 3, y, w / 2 - 8, sz.controlHeight);
    auto& field = reuse<ui::TextField>(*scrollView_, kFieldTagBase + tagOffset, fieldFrame, made);
    field.setFrame(fieldFrame);
    field.setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field.setKeyboardType(ui::KeyboardType::NumberPad);
    field.setEnabled(true);
    field.setFont(font);
    // Each layout refills the field from arrayData_, so typed text that OK has not yet stored is
    // replaced.
    field.setText(sys::dictTextOrInteger(row, "value"));
    field.setDelegate(self);
    field.setHidden(false);

    const gfx::Rect lineFrame(kEditInset, sz.rowHeight * (rowIndex + 1), w - 2 * kEditInset, 1);
    auto& line = reuse<ui::View>(*scrollView_, kRowLineTagBase + shown, lineFrame, made);
    if (made) line.setBackgroundColor(colorWithQzrRGBStr(kEditLineColor));
    line.setHidden(false);
    ++shown;
  }

  // Uses the possibly reduced h, so the buttons sit in the strip directly under the scroll view.
  const double buttonY = (sz.rowHeight - sz.controlHeight) / 2 + (h - sz.rowHeight);
  placeButton(kOKButtonTag, "确定", gfx::Rect(kEditInset, buttonY, sz.buttonWidth, sz.controlHeight));
  placeButton(kCancelButtonTag, "取消",
              gfx::Rect(w - kEditInset - sz.buttonWidth, buttonY, sz.buttonWidth, sz.controlHeight));
}

// Any button other than OK, or a null one, hides the view and leaves arrayData_ untouched. OK
// stores the texts and notifies the delegate without hiding the view itself.
void qzrUIEditValueView::onButtonPressed(ui::Button* button) {
  onHideKeyBoard();
  if (!button || button->tag() != kOKButtonTag) {
    setHidden(true);
    return;
  }
  const std::size_t rows = rowCount();
  if (rows == 0) return;
  for (std::size_t n = 0; n < rows; ++n) {
    sys::Value& row = arrayData_[n];
    if (!row.is_object() || !scrollView_) continue;
    auto* field = scrollView_->viewWithTagAs<ui::TextField>(kFieldTagBase + static_cast<long>(n));
    // A field that the last layout left hidden shows no current row, so its old text must not
    // overwrite the data.
    if (!field || field->isHidden()) continue;
    // The text is stored as typed, with no parsing or range check, so the delegate has to handle
    // empty input.
    row["value"] = field->text();
  }
  if (auto d = delegate()) d->qzrEditView_didEditValue(*this, arrayData_);
}

// The delegate is only notified here. Its call cannot stop the edit, since the result is true with
// or without a delegate.
std::optional<bool> qzrUIEditValueView::textFieldShouldBeginEditing(ui::TextField& field) {
  if (auto d = delegate()) d->qzrEditView_shouldBeginEdit(*this, field);
  return true;
}

std::optional<bool> qzrUIEditValueView::textFieldShouldEndEditing(ui::TextField& field) {
  if (auto d = delegate()) d->qzrEditView_shouldEndEdit(*this, field);
  return true;
}
