// ui::PickerView: spinning wheels of rows, one per component. Counts come from the data
// source, titles from the delegate (both optional per operation); a pick by the user tells
// the delegate, a selection from code does not.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
  virtual ~PickerViewDataSource() = default;
  virtual std::optional<long> numberOfComponentsInPickerView(PickerView&) { return {}; }
  virtual std::optional<long> numberOfRowsInComponent(PickerView&, long component) { return {}; }
};

class PickerViewDelegate {
public:
  virtual ~PickerViewDelegate() = default;
  virtual std::optional<std::string> titleForRow(PickerView&, long row, long component) { return {}; }
  virtual std::optional<double> rowHeightForComponent(PickerView&, long component) { return {}; }
  virtual std::optional<double> widthForComponent(PickerView&, long component) { return {}; }
  virtual void didSelectRow(PickerView&, long row, long component) {}
};

class PickerView : public View {
public:
  static constexpr double kHeight = 216;
  static constexpr double kRowHeight = 32;
  PickerView();
  explicit PickerView(gfx::Rect frame);
  std::string className() const override { return "UIPickerView"; }

  void setDataSource(std::weak_ptr<PickerViewDataSource> d) { dataSource_ = std::move(d); reloadAllComponents(); }
  void setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); setNeedsDisplay(); }
  // Platform defaults when not implemented: 1 component, 0 rows, "" title.
  long numberOfComponents() const;
  long numberOfRowsInComponent(long component) const;
  std::string titleForRow(long row, long component) const;
  double rowHeightForComponent(long component) const;
  void reloadAllComponents();
  void reloadComponent(long component);
  // -1 when the component has no rows.
  long selectedRowInComponent(long component) const;
  void selectRow(long row, long component, bool animated);
  // A pick by the user: selects and tells the delegate.
  void pickRow(long row, long component);
  bool showsSelectionIndicator() const { return showsIndicator_; }
  void setShowsSelectionIndicator(bool v) { showsIndicator_ = v; }

  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  std::weak_ptr<PickerViewDataSource> dataSource_;
  std::weak_ptr<PickerViewDelegate> delegate_;
  std::vector<long> selected_;
  bool showsIndicator_ = false;
};

}  // namespace ui
