// qzrUIDateView: the phone's date-range form of history queries. A grouped table of three
// rows (begin date, end date, the OK and cancel buttons) over a date picker that edits the
// row marked with the disclosure sign. OK opens the query page of the page id (fund, margin
// or stock trading) with the two dates as yyyyMMdd texts; every date is Beijing time.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "controls/qzr_ui_label.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

class qzrUIDateView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
  // Cell subview tags.
  static constexpr long kBeginTitleTag = 4369;
  static constexpr long kBeginDateTag = 8738;
  static constexpr long kEndTitleTag = 13107;
  static constexpr long kEndDateTag = 17476;
  static constexpr long kOkButtonTag = 21845;
  static constexpr long kCancelButtonTag = 26214;
  // The picker's share of the height.
  static constexpr double kPickerHeight = 180;

  // initWithFrame: the data (initdata) and, for a non-empty frame, the layout.
  static std::shared_ptr<qzrUIDateView> create(gfx::Rect frame);
  qzrUIDateView();
  std::string className() const override { return "qzrUIDateView"; }

  // A non-empty frame lays the subviews out again (initsubframe).
  void setFrame(gfx::Rect frame) override;

  void setMaxDate(std::optional<double> date);
  void SetMinDate(std::optional<double> date);
  // Keep the date, show it in its row as yyyyMMdd and keep that number.
  void SetBegDate(double date);
  void SetEndDate(double date);
  // The picker's choice: tag 1 the begin date, tag 2 the end date.
  void qzrUIDatePicker_selectDate(qzrUIDatePicker& picker, double date);

  void goOk();
  void goCancel();
  // Marks the row being edited and puts the picker on its date.
  void GetSelected();

  // ---- table
  long numberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<long> numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  std::optional<std::string> titleForHeaderInSection(ui::TableView&, long) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  // Fills a cell of the row: its subviews are made once and found again by tag.
  void createCellSubView(ui::TableViewCell& cell, ui::IndexPath path);

  // ---- properties
  int32_t nID() const { return nID_; }
  int64_t vcType() const { return vcType_; }
  void setVcType(int64_t v) { vcType_ = v; }
  const std::shared_ptr<ui::TableView>& pTableV() const { return pTableV_; }
  const std::shared_ptr<qzrUIDatePicker>& qzrDatePicker() const { return qzrDatePicker_; }
  std::optional<double> pBeginDate() const { return pBeginDate_; }
  std::optional<double> pEndDate() const { return pEndDate_; }
  int64_t pBeginDateStr() const { return pBeginDateStr_; }
  int64_t pEndDateStr() const { return pEndDateStr_; }
  std::shared_ptr<ui::Label> pBeginDateLb() const { return pBeginDateLb_.lock(); }
  std::shared_ptr<ui::Label> pEndDateLb() const { return pEndDateLb_.lock(); }

private:
  class PickerRelay;
  void initdata();
  void initsubframe();
  // The query page of the page id, found or made, with the dates; pushed when new.
  void openQueryPage();

  int32_t nID_ = 1;
  int64_t vcType_ = 0;
  std::weak_ptr<ui::Label> pBeginDateLb_;
  std::weak_ptr<ui::Label> pEndDateLb_;
  std::optional<double> pBeginDate_;
  std::optional<double> pEndDate_;
  int64_t pBeginDateStr_ = 0;
  int64_t pEndDateStr_ = 0;
  std::shared_ptr<qzrUIDatePicker> qzrDatePicker_;
  std::shared_ptr<ui::TableView> pTableV_;
};
