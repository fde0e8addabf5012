// qzrUIBaseDateView: the tablet's date bar over a history list: "开始日期" and "结束日期"
// buttons whose titles hold the two dates (yyyy-MM-dd, Beijing time) and "确定", which
// checks the range (end not before begin, at most 60 days) and hands both dates to the
// owner as yyyyMMdd texts. A date button opens a date picker in a pop-over under it.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view.h"
#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class qzrDatePickerSheet;

// The owner of a date bar; it takes the checked range.
class qzrUIBaseDateViewDelegate {
public:
  virtual ~qzrUIBaseDateViewDelegate() = default;
  // Begin and end as yyyyMMdd texts.
  virtual void OnSetData_NextData(const std::string& begin, const std::string& end) = 0;
};

class qzrUIBaseDateView : public QZRUIBaseView {
public:
  static constexpr int kMaxSpanDays = 60;

  // initWithFrame: the end flag NO, the bar's pattern background.
  explicit qzrUIBaseDateView(gfx::Rect frame = {});
  std::string className() const override { return "qzrUIBaseDateView"; }

  // Lays the bar out; the controls and their first dates are made on the first layout.
  void setFrame(gfx::Rect frame) override;
  // Begin or end button: the picker for it; OK: the check, then the dates to the owner.
  void OnButton(ui::Button* button);
  // The range check; a refusal shows its message and answers NO.
  bool Check();
  // The picker for a date button, capped by the other date (begin) or by the later of the
  // end date and today (end).
  void ShowDateView(ui::Button* button);
  // The picked date into the button being edited.
  void shouldDatePickerChanged(ui::DatePicker* picker);
  // The dates as yyyyMMdd ("" when a title is no date).
  std::string GetBegDate() const;
  std::string GetEndDate() const;
  static std::string DateToNSString(double date, const std::string& format);
  // A yyyy-MM-dd text as the moment its day begins in Beijing.
  static std::optional<double> NSStringToDate(const std::string& text);

  // ---- accessors
  const std::shared_ptr<ui::Label>& pPreLable() const { return pPreLable_; }
  const std::shared_ptr<ui::Label>& pNextLable() const { return pNextLable_; }
  const std::shared_ptr<ui::ImageView>& pPreBG() const { return pPreBG_; }
  const std::shared_ptr<ui::ImageView>& pNextBG() const { return pNextBG_; }
  const std::shared_ptr<ui::ImageView>& pPreSelectBG() const { return pPreSelectBG_; }
  const std::shared_ptr<ui::ImageView>& pNextSelectBG() const { return pNextSelectBG_; }
  const std::shared_ptr<ui::Button>& pBtnBegDate() const { return pBtnBegDate_; }
  const std::shared_ptr<ui::Button>& pBtnEndDate() const { return pBtnEndDate_; }
  const std::shared_ptr<ui::Button>& pBtnOnOK() const { return pBtnOnOK_; }
  bool pIsEnd() const { return pIsEnd_; }
  // The picker of the last opening and its pop-over page (while shown).
  std::shared_ptr<ui::DatePicker> datePicker() const { return picker_; }
  std::shared_ptr<qzrDatePickerSheet> pickerSheet() const { return sheet_.lock(); }

private:
  void makeControls(double h);
  std::shared_ptr<ui::Button> makeButton(const std::string& title);
  static std::string buttonTitle(const ui::Button& button);

  std::shared_ptr<ui::Label> pPreLable_, pNextLable_;
  std::shared_ptr<ui::ImageView> pPreBG_, pNextBG_, pPreSelectBG_, pNextSelectBG_;
  std::shared_ptr<ui::Button> pBtnBegDate_, pBtnEndDate_, pBtnOnOK_;
  bool pIsEnd_ = false;
  std::shared_ptr<ui::DatePicker> picker_;
  std::weak_ptr<qzrDatePickerSheet> sheet_;
};
