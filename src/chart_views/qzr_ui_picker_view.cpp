/*
 * Turns a delegate's answers into a column of tappable buttons, keeping the views between reloads.
 * A reload copies titles and marks into stored lists, and the layout then reads those lists
 * instead of asking the delegate. Buttons and separators are found again by tag, and views a
 * shorter list does not need stay hidden. The button's tag also carries a tap back, split into row
 * and component.
 */
#include "chart_views/qzr_ui_picker_view.h"

#include <fmt/format.h>

#include "core/color_ext.h"
#include "core/qzr_ui_ext.h"
#include "platform/gfx/font.h"
#include "platform/sys/text.h"
#include "platform/ui/button.h"

namespace {

constexpr const char* kPickerBackColor = "59,59,59";
constexpr const char* kPickerLineColor = "43,43,43";
// The marked row's amber, dark enough for its white title to read (4.8:1; 168,119,33 gave
// 3.9:1).
constexpr const char* kPickerMarkColor = "150,106,29";
constexpr double kPickerInset = 5;
constexpr double kPickerButtonHeight = 24;
constexpr double kPickerRowStep = 31;

// The comma keeps keys apart: component 1, row 12 and component 11, row 2 would both read "112"
// without it.
std::string pickerMarkKey(int64_t component, int64_t row) { return fmt::format("{},{}", component, row); }

}  // namespace

qzrUIPickerView::qzrUIPickerView() = default;

qzrUIPickerView::qzrUIPickerView(gfx::Rect frame) : ui::ScrollView(frame) {}

qzrUIPickerView::~qzrUIPickerView() {
  arrayData_.reset();
  selectionBars_.reset();
  pickerDelegate_.reset();
}

// Without a delegate the subviews stay hidden, while the titles and marks of the last reload are
// kept.
void qzrUIPickerView::reloadAllComponents() {
  for (const auto& v : subviews()) v->setHidden(true);
  if (!arrayData_) arrayData_.emplace();
  if (!selectionBars_) selectionBars_.emplace();
  auto delegate = pickerDelegate();
  if (!delegate) return;
  arrayData_->clear();
  selectionBars_->clear();

  numberOfComponents_ = delegate->numberOfComponentsInqzrPickerView(*this).value_or(1);
  for (int64_t c = 0; c < numberOfComponents_; ++c) {
    std::vector<std::string> titles;
    const int64_t rows = delegate->qzrPickerView_numberOfRowsInComponent(*this, c).value_or(0);
    for (int64_t r = 0; r < rows; ++r) {
      std::string title = delegate->qzrPickerView_titleForRow(*this, r, c).value_or("");
      if (delegate->qzrPickerView_isSelectForRow(*this, r, c).value_or(false)) {
        selectionBars_->insert_or_assign(pickerMarkKey(c, r), std::string("1"));
      }
      titles.push_back(std::move(title));
    }
    arrayData_->push_back(std::move(titles));
  }
  CreateView();
}

// The picker's own tag tells its owner what it shows, so reused rows are looked up among
// its subviews only.
ui::View* qzrUIPickerView::subviewWithTag(long tag) const {
  for (const auto& v : subviews()) {
    if (v->tag() == tag) return v.get();
  }
  return nullptr;
}

ui::Button& qzrUIPickerView::rowButton(long tag) {
  if (auto* existing = dynamic_cast<ui::Button*>(subviewWithTag(tag))) return *existing;
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->titleLabel()->setFont(gfx::Font::named("HelveticaNeue", 12));
  button->setBackgroundColor(gfx::Color::clear());
  button->layer().cornerRadius = 5;
  button->setTag(tag);
  // Taking this pointer needs a picker already owned by a std::shared_ptr, so rows cannot be made
  // in its constructor. The target is added only when a button is made; adding it on reuse would
  // register it again at every reload.
  auto self = std::static_pointer_cast<qzrUIPickerView>(shared_from_this());
  button->addTarget(self, &qzrUIPickerView::onButtonPressed, ui::ControlEventTouchUpInside);
  addSubview(button);
  return *button;
}

void qzrUIPickerView::placeSeparator(long tag, double y) {
  if (auto* existing = subviewWithTag(tag)) {
    // The old y still holds, because a row separator's y follows from the overall row number in
    // its tag: 31 x (n + 1) for row n.
    existing->setHidden(false);
    return;
  }
  auto line = std::make_shared<ui::View>(gfx::Rect(kPickerInset, y, frame().width() - 2 * kPickerInset, 1));
  line->setBackgroundColor(colorWithQzrRGBStr(kPickerLineColor));
  line->setTag(tag);
  addSubview(line);
}

void qzrUIPickerView::CreateView() {
  // This test covers selectionBars_ too, which is read unchecked below: a reload creates both
  // before it lays out.
  if (!arrayData_) return;
  std::size_t total = 0;
  for (const auto& titles : *arrayData_) total += titles.size();
  if (total < 1) return;
  for (const auto& v : subviews()) v->setHidden(true);

  // Three rows need 3 x 32 - 1 = 95 points, so a frame 200 high shrinks to 95. Five rows on a
  // later reload need 159 and scroll inside those 95.
  const double h = static_cast<double>(total) * kRowPitch - 1;
  gfx::Rect f = frame();
  // A list that fits (also at the height an earlier reload shrank to) does not scroll.
  if (h <= f.height()) {
    f.size.height = h;
    setFrame(f);
    setScrollEnabled(false);
  } else {
    setScrollEnabled(true);
    setContentSize(gfx::Size(f.width(), h));
  }
  setBackgroundColor(colorWithQzrRGBStr(kPickerBackColor));
  placeSeparator(kTopLineTag, 1);

  const double width = f.width() - 2 * kPickerInset;
  double y = 1;
  int64_t overall = 0;
  for (std::size_t c = 0; c < arrayData_->size(); ++c) {
    const auto& titles = (*arrayData_)[c];
    for (std::size_t r = 0; r < titles.size(); ++r, ++overall) {
      const auto component = static_cast<int64_t>(c);
      const auto row = static_cast<int64_t>(r);
      ui::Button& button = rowButton(buttonTag(component, row));
      const auto mark = selectionBars_->find(pickerMarkKey(component, row));
      const bool marked = mark != selectionBars_->end() && sys::intValue(mark->second) >= 1;
      button.setBackgroundColor(marked ? colorWithQzrRGBStr(kPickerMarkColor) : gfx::Color::clear());
      // The first button spans y 4 to 28 with its separator at 31; the second button starts at 35.
      button.setFrame(gfx::Rect(kPickerInset, y + 3, width, kPickerButtonHeight));
      y += kPickerRowStep;
      setQzrTitle(button, titles[r]);
      button.setHidden(false);
      placeSeparator(separatorTag(overall), y - 1);
    }
  }
}

void qzrUIPickerView::onButtonPressed(ui::Button* button) {
  if (!button) return;
  auto delegate = pickerDelegate();
  if (!delegate) return;
  const long tag = button->tag();
  // Tag 200003 gives row 3 and component 200003 / 100000 - 1 = 1. This holds only while a
  // component has fewer than 100000 rows; row 100000 would read as row 0 of the next component.
  delegate->qzrPickerView_didSelectRow(*this, tag % kComponentTagStep, tag / kComponentTagStep - 1);
}
