// qzrUIPickerView: the K-line chart's cycle and indicator picker. A scroll view of rounded
// buttons, one per row in a single column with thin separators; a delegate gives the
// components, rows, titles and marked rows, marked rows are highlighted, and a tapped row
// goes back to the delegate.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/ui/scroll_view.h"

namespace ui {
class Button;
}

class qzrUIPickerView;

// Every operation is optional: nothing = not implemented.
class qzrPickerViewDelegate {
public:
  virtual ~qzrPickerViewDelegate() = default;
  // Components (1 when not answered).
  virtual std::optional<int64_t> numberOfComponentsInqzrPickerView(qzrUIPickerView&) { return {}; }
  // Rows of a component (none when not answered).
  virtual std::optional<int64_t> qzrPickerView_numberOfRowsInComponent(qzrUIPickerView&, int64_t /*component*/) {
    return {};
  }
  // A row's title (an empty text when not answered).
  virtual std::optional<std::string> qzrPickerView_titleForRow(qzrUIPickerView&, int64_t /*row*/,
                                                              int64_t /*component*/) {
    return {};
  }
  // Whether the row is marked (not marked when not answered).
  virtual std::optional<bool> qzrPickerView_isSelectForRow(qzrUIPickerView&, int64_t /*row*/,
                                                           int64_t /*component*/) {
    return {};
  }
  // A row was tapped.
  virtual void qzrPickerView_didSelectRow(qzrUIPickerView&, int64_t /*row*/, int64_t /*component*/) {}
};

class qzrUIPickerView : public ui::ScrollView {
public:
  static constexpr long kTopLineTag = 0x200000;
  // The separator under the n-th row overall is kTopLineTag + 1 + n.
  static constexpr long kSeparatorTagBase = 0x200001;
  // The button of row r of component c is (c + 1) x kComponentTagStep + r.
  static constexpr long kComponentTagStep = 100000;
  // One row takes 32 points: a 24-point button 3 points below a 1-point separator,
  // then 4 points of gap; the whole list is n x 32 - 1 high.
  static constexpr double kRowPitch = 32;

  qzrUIPickerView();
  explicit qzrUIPickerView(gfx::Rect frame);
  ~qzrUIPickerView() override;
  std::string className() const override { return "qzrUIPickerView"; }

  std::shared_ptr<qzrPickerViewDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
  void setPickerDelegate(std::weak_ptr<qzrPickerViewDelegate> d) { pickerDelegate_ = std::move(d); }

  // Row titles per component and the marks ("c,r" -> "1") of the last reload; nothing
  // before the first one.
  const std::optional<std::vector<std::vector<std::string>>>& arrayData() const { return arrayData_; }
  const std::optional<std::map<std::string, std::string>>& selectionBars() const { return selectionBars_; }
  int64_t numberOfComponents() const { return numberOfComponents_; }

  static long buttonTag(int64_t component, int64_t row) {
    return static_cast<long>((component + 1) * kComponentTagStep + row);
  }
  static long separatorTag(int64_t rowOverall) { return static_cast<long>(kSeparatorTagBase + rowOverall); }

  // Asks the delegate again and rebuilds the rows.
  void reloadAllComponents();
  // Lays the buttons out from the stored titles and marks.
  void CreateView();
  // Reports the button's row and component to the delegate.
  void onButtonPressed(ui::Button* button);

private:
  ui::View* subviewWithTag(long tag) const;
  ui::Button& rowButton(long tag);
  void placeSeparator(long tag, double y);

  std::optional<std::vector<std::vector<std::string>>> arrayData_;
  std::optional<std::map<std::string, std::string>> selectionBars_;
  int64_t numberOfComponents_ = 0;
  std::weak_ptr<qzrPickerViewDelegate> pickerDelegate_;
};
