/*
 * Lets the user choose a begin and an end date and hands the checked range to the owner. The
 * titles of the two date buttons are the only store of the dates: the picker writes into them, and
 * the check and the getters parse them back. pIsEnd_ remembers which button opened the picker, so
 * a picked date lands in the right title. The controls are made by the first setFrame, which
 * therefore has to come before any use of the bar.
 */
#include "trade/qzr_ui_base_date_view.h"

#include <algorithm>
#include <cmath>

#include "controls/qzr_date_picker_sheet.h"
#include "core/image_ext.h"
#include "core/qzr_view_ext.h"
#include "platform/gfx/color.h"
#include "platform/sys/clock.h"
#include "trade/qzr_history_dates.h"

namespace {

// Titles are written and parsed with this same pattern; changing it for one side only would make
// the dates unreadable to Check and the getters.
constexpr const char* kBarDayPattern = "yyyy-MM-dd";
constexpr const char* kBarQueryPattern = "yyyyMMdd";

}  // namespace

qzrUIBaseDateView::qzrUIBaseDateView(gfx::Rect frame) : QZRUIBaseView(frame) {
  pIsEnd_ = false;
  if (auto pattern = imageQzrNamed("qzrTradeSegmentBg.png")) setBackgroundColor(gfx::Color::patternImage(pattern));
}

std::string qzrUIBaseDateView::DateToNSString(double date, const std::string& format) {
  return qzrHistoryDateText(format, date);
}

std::optional<double> qzrUIBaseDateView::NSStringToDate(const std::string& text) {
  return qzrHistoryParseDate(kBarDayPattern, text);
}

// A button without a title gives an empty text, which the callers pass on to the date parser.
std::string qzrUIBaseDateView::buttonTitle(const ui::Button& button) {
  return button.titleForState(ui::ControlStateNormal).value_or("");
}

std::shared_ptr<ui::Button> qzrUIBaseDateView::makeButton(const std::string& title) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  button->setTitle(title, ui::ControlStateNormal);
  // The view owns the button and the button owns its action, so a strong pointer here would keep
  // all of them alive for good. shared_from_this also needs the view to be held by a shared_ptr
  // already, which rules out making the controls in the constructor.
  std::weak_ptr<qzrUIBaseDateView> weak = std::static_pointer_cast<qzrUIBaseDateView>(shared_from_this());
  button->addAction([weak](ui::Control& sender) {
    if (auto self = weak.lock()) self->OnButton(dynamic_cast<ui::Button*>(&sender));
  }, ui::ControlEventTouchUpInside);
  addSubview(button);
  return button;
}

void qzrUIBaseDateView::makeControls(double h) {
  auto label = [this](const char* text) {
    auto made = std::make_shared<ui::Label>();
    made->setText(text);
    made->setTextColor(gfx::Color::white());
    made->setBackgroundColor(gfx::Color::clear());
    addSubview(made);
    return made;
  };
  auto image = [this](const char* name, bool centred) {
    auto made = std::make_shared<ui::ImageView>();
    made->setImage(imageQzrNamed(name));
    if (centred) made->setContentMode(ui::ContentMode::Center);
    addSubview(made);
    return made;
  };
  // Read once, so the default begin and the end are worked out from the same moment.
  const double now = sys::Clock::now();
  pPreLable_ = label("开始日期");
  pPreBG_ = image("qzrUIBaseSelectDataBG.png", false);
  pBtnBegDate_ = makeButton(DateToNSString(qzrHistoryDefaultBegin(now), kBarDayPattern));
  pBtnBegDate_->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
  pPreSelectBG_ = image("qzrUIBaseSelectBG.png", true);
  pNextLable_ = label("结束日期");
  pNextBG_ = image("qzrUIBaseSelectDataBG.png", false);
  pBtnEndDate_ = makeButton(DateToNSString(now, kBarDayPattern));
  pBtnEndDate_->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
  pNextSelectBG_ = image("qzrUIBaseSelectBG.png", true);
  pBtnOnOK_ = makeButton("确定");
  pBtnOnOK_->setBackgroundImage(imageQzrNamed("QZRButtonBackSmall.png"), ui::ControlStateNormal);
  pBtnOnOK_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
}

void qzrUIBaseDateView::setFrame(gfx::Rect frame) {
  QZRUIBaseView::setFrame(frame);
  const double w = frame.size.width;
  const double h = frame.size.height;
  // The OK button is the last control makeControls sets, so once it exists the others do too, and
  // the lines below use them unchecked.
  if (!pBtnOnOK_) makeControls(h);
  // A margin of 5 above and below: a bar 40 high gives controls 30 high, and one under 10 high
  // gives 0.
  const double ch = std::max(0.0, h - 10);
  pPreLable_->setFrame(gfx::Rect(5, 5, 80, ch));
  pPreBG_->setFrame(gfx::Rect(85, 5, 120, ch));
  pBtnBegDate_->setFrame(gfx::Rect(90, 5, 120, ch));
  pPreSelectBG_->setFrame(gfx::Rect(80, 5, 27, 30));
  pNextLable_->setFrame(gfx::Rect(220, 5, 80, ch));
  pNextBG_->setFrame(gfx::Rect(300, 5, 120, ch));
  pBtnEndDate_->setFrame(gfx::Rect(305, 5, 120, ch));
  pNextSelectBG_->setFrame(gfx::Rect(295, 5, 27, 30));
  // Placed from the right edge, unlike the rest. The end button reaches to x = 425, so the bar
  // must be at least 505 wide for the two not to overlap.
  pBtnOnOK_->setFrame(gfx::Rect(w - 80, 5, 70, 30));
  // These images overlap the left end of the date fields (80 to 107 over 85 and up), so they are
  // raised above them.
  bringSubviewToFront(pPreSelectBG_.get());
  bringSubviewToFront(pNextSelectBG_.get());
}

void qzrUIBaseDateView::OnButton(ui::Button* button) {
  if (!button) return;
  if (button == pBtnBegDate_.get()) {
    // Set before the picker opens, because shouldDatePickerChanged reads it to choose the title to
    // change.
    pIsEnd_ = false;
    ShowDateView(button);
  } else if (button == pBtnEndDate_.get()) {
    pIsEnd_ = true;
    ShowDateView(button);
  } else if (button == pBtnOnOK_.get()) {
    auto owner = std::dynamic_pointer_cast<qzrUIBaseDateViewDelegate>(pDelegate());
    // The owner is tested first, so without one that implements the delegate the check does not
    // run and shows no message.
    if (!owner || !Check()) return;
    const std::string begin = GetBegDate();
    const std::string end = GetEndDate();
    if (!begin.empty() && !end.empty()) owner->OnSetData_NextData(begin, end);
  }
}

bool qzrUIBaseDateView::Check() {
  const auto begin = pBtnBegDate_ ? NSStringToDate(buttonTitle(*pBtnBegDate_)) : std::nullopt;
  const auto end = pBtnEndDate_ ? NSStringToDate(buttonTitle(*pBtnEndDate_)) : std::nullopt;
  if (!begin || !end) return true;  // an empty date blocks the hand-over by itself
  // Equal dates pass, so a single day can be queried.
  if (*end < *begin) {
    showMessageBox(*this, "选择日期错误：结束日期小于开始日期！", 1, 0);
    return false;
  }
  // Seconds become whole days, the fraction dropped. 2024-01-01 to 2024-03-01 is 5184000 seconds,
  // 60 days, and passes; 2024-03-02 gives 61 and is refused. The message below spells out the 60
  // itself, so it has to change together with kMaxSpanDays.
  const auto days = static_cast<int64_t>(std::fabs(*end - *begin) / 86400);
  if (days > kMaxSpanDays) {
    showMessageBox(*this, "查询时间间隔不能大于60天", 1, 0);
    return false;
  }
  return true;
}

void qzrUIBaseDateView::ShowDateView(ui::Button* button) {
  if (!button) return;
  const double now = sys::Clock::now();
  auto picker = std::make_shared<ui::DatePicker>();
  picker->setDatePickerMode(ui::DatePickerMode::Date);
  picker->setLocale("zh_Hans_CN");
  picker->setTimeZone(qzrHistoryTimeZone());
  // A title that holds no date opens the picker on today.
  picker->setDate(NSStringToDate(buttonTitle(*button)).value_or(now));
  const auto endDate = pBtnEndDate_ ? NSStringToDate(buttonTitle(*pBtnEndDate_)) : std::nullopt;
  if (button == pBtnBegDate_.get()) {
    picker->setMaximumDate(endDate);
  } else {
    // The title gives the start of its day, so for an end date of today the present moment is the
    // later one. An end date already in the future stays selectable.
    picker->setMaximumDate(std::max(endDate.value_or(now), now));
  }
  std::weak_ptr<qzrUIBaseDateView> weak = std::static_pointer_cast<qzrUIBaseDateView>(shared_from_this());
  // The picker owns this action, so it is captured weakly to avoid holding itself alive.
  std::weak_ptr<ui::DatePicker> weakPicker = picker;
  picker->addAction([weak, weakPicker](ui::Control&) {
    auto self = weak.lock();
    auto p = weakPicker.lock();
    if (self && p) self->shouldDatePickerChanged(p.get());
  }, ui::ControlEventValueChanged);
  // The picker is held strongly until the next opening, while the pop-over is held weakly and
  // pickerSheet() gives null once it is gone.
  picker_ = picker;
  sheet_ = qzrDatePickerSheet::PopUnder(*button, picker);
}

void qzrUIBaseDateView::shouldDatePickerChanged(ui::DatePicker* picker) {
  if (!picker) return;
  auto& button = pIsEnd_ ? pBtnEndDate_ : pBtnBegDate_;
  // Each turn of the picker changes the title at once; closing the pop-over undoes nothing, and
  // the range is checked only at OK.
  if (button) button->setTitle(DateToNSString(picker->date(), kBarDayPattern), ui::ControlStateNormal);
}

std::string qzrUIBaseDateView::GetBegDate() const {
  const auto date = pBtnBegDate_ ? NSStringToDate(buttonTitle(*pBtnBegDate_)) : std::nullopt;
  // The title is parsed and written again in the query pattern: "2024-03-05" becomes "20240305".
  return date ? DateToNSString(*date, kBarQueryPattern) : std::string();
}

std::string qzrUIBaseDateView::GetEndDate() const {
  const auto date = pBtnEndDate_ ? NSStringToDate(buttonTitle(*pBtnEndDate_)) : std::nullopt;
  return date ? DateToNSString(*date, kBarQueryPattern) : std::string();
}
