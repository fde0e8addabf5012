/*
 * Lets the user set a begin and an end date in a small table with one shared picker below it, then
 * opens the history query page for that range. nID_ says which date is being edited (1 begin, 2
 * end), and the picker's tag carries the same number so that a picked date reaches the right
 * setter. Each date is kept as a moment for the picker and as a yyyyMMdd integer for comparing and
 * querying; SetBegDate and SetEndDate keep the two and the label in step. OK checks the order and
 * picks the page class from vcType_, while cancel just closes the page.
 */
#include "trade/qzr_ui_date_view.h"

#include <algorithm>
#include <array>
#include <utility>

#include "controls/qzr_property_string.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/font.h"
#include "platform/sys/clock.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/button.h"
#include "trade/qzr_history_dates.h"
#include "trade/qzr_ui_date_view_controller.h"
#include "trade/qzr_ui_trade_search_view_controller.h"

namespace {

constexpr const char* kDateViewCellId = "TableCell";
constexpr const char* kDateViewDayPattern = "yyyyMMdd";
constexpr long kDateViewRowCount = 3;

// The page ids whose history queries are fund queries.
constexpr std::array<int64_t, 10> kDateViewFundIds = {4010, 4020, 4045, 4064, 12840, 12841, 50072, 50073, 50128, 50137};

// Tested apart from the margin ranges; the listed ids and those ranges do not overlap, so the
// order of the two tests does not matter.
bool dateViewIsFundId(int64_t id) {
  return std::find(kDateViewFundIds.begin(), kDateViewFundIds.end(), id) != kDateViewFundIds.end();
}

// Both ranges include their ends.
bool dateViewIsMarginId(int64_t id) { return (id >= 3920 && id <= 3999) || (id >= 15000 && id <= 15499); }

// The label of a cell by tag, made on first use with a clear background.
std::shared_ptr<ui::Label> dateViewCellLabel(ui::View& content, long tag) {
  // The cast is unchecked, so a label's tag must not be given to another kind of view in the same
  // cell.
  if (auto* found = content.viewWithTag(tag)) return std::static_pointer_cast<ui::Label>(found->sharedView());
  auto label = std::make_shared<ui::Label>();
  label->setTag(tag);
  label->setBackgroundColor(gfx::Color::clear());
  content.addSubview(label);
  return label;
}

}  // namespace

// The picker keeps its delegate alive; the relay keeps the view weakly so the two do not
// hold each other.
class qzrUIDateView::PickerRelay : public qzrUIDatePickerDelegate {
public:
  explicit PickerRelay(std::weak_ptr<qzrUIDateView> view) : view_(std::move(view)) {}
  void qzrUIDatePicker_selectDate(qzrUIDatePicker& picker, double date) override {
    // The picker is passed along because its tag tells the view which date was changed.
    if (auto view = view_.lock()) view->qzrUIDatePicker_selectDate(picker, date);
  }

private:
  std::weak_ptr<qzrUIDateView> view_;
};

qzrUIDateView::qzrUIDateView() = default;

// Views have to be made through here: initdata calls shared_from_this, which needs the shared_ptr
// to exist, and setFrame lays nothing out until initdata has made the table and the picker.
std::shared_ptr<qzrUIDateView> qzrUIDateView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrUIDateView>();
  view->initdata();
  view->setFrame(frame);
  return view;
}

void qzrUIDateView::initdata() {
  const double now = sys::Clock::now();
  // Dates already set are kept; only missing ones get the defaults. The integers below are worked
  // out again either way.
  if (!pBeginDate_) pBeginDate_ = qzrHistoryDefaultBegin(now);
  if (!pEndDate_) pEndDate_ = now;
  // 5 March 2024 becomes 20240305, so comparing the integers compares the days.
  pBeginDateStr_ = sys::intValue(qzrHistoryDateText(kDateViewDayPattern, *pBeginDate_));
  pEndDateStr_ = sys::intValue(qzrHistoryDateText(kDateViewDayPattern, *pEndDate_));
  auto self = std::static_pointer_cast<qzrUIDateView>(shared_from_this());
  if (!pTableV_) {
    pTableV_ = std::make_shared<ui::TableView>(gfx::Rect(), ui::TableViewStyle::Grouped);
    pTableV_->setScrollEnabled(false);
    pTableV_->setDataSource(self);
    pTableV_->setDelegate(self);
    addSubview(pTableV_);
  }
  if (!qzrDatePicker_) {
    qzrDatePicker_ = qzrUIDatePicker::create();
    qzrDatePicker_->setQzrdelegate(std::make_shared<PickerRelay>(self));
    // Matches nID_ = 1 below: editing starts with the begin date.
    qzrDatePicker_->setTag(1);
    qzrDatePicker_->setBackgroundColor(gfx::Color::white());
    addSubview(qzrDatePicker_);
  }
  nID_ = 1;
}

void qzrUIDateView::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  // An empty frame is stored but not laid out, so the row heights are not computed from a zero
  // size.
  if (frame.size.width > 0 && frame.size.height > 0) initsubframe();
}

void qzrUIDateView::initsubframe() {
  if (!pTableV_ || !qzrDatePicker_) return;
  const gfx::Rect b = bounds();
  // The picker takes its fixed height at the bottom and the table the rest. In a view shorter than
  // the picker the table gets 0 and the picker the whole height.
  const double tableHeight = std::max(0.0, b.size.height - kPickerHeight);
  pTableV_->setFrame(gfx::Rect(0, 0, b.size.width, tableHeight));
  qzrDatePicker_->setFrame(gfx::Rect(0, tableHeight, qzrScreenWidth(), b.size.height - tableHeight));
  // Row heights and cell frames come from the table's size, so a new size needs a reload.
  pTableV_->reloadData();
}

void qzrUIDateView::setMaxDate(std::optional<double> date) {
  // The limit goes straight to the inner picker and is not stored here, so a call before that
  // picker exists has no effect.
  if (auto* picker = qzrDatePicker_ ? qzrDatePicker_->qzrDatePicker() : nullptr) picker->setMaximumDate(date);
}

void qzrUIDateView::SetMinDate(std::optional<double> date) {
  if (auto* picker = qzrDatePicker_ ? qzrDatePicker_->qzrDatePicker() : nullptr) picker->setMinimumDate(date);
}

// Moment, label and integer change together here; setting pBeginDate_ alone would leave OK using
// the old day. Before the row exists there is no label, and the cell fills it in when it is made.
void qzrUIDateView::SetBegDate(double date) {
  pBeginDate_ = date;
  const std::string text = qzrHistoryDateText(kDateViewDayPattern, date);
  if (auto label = pBeginDateLb()) label->setText(text);
  pBeginDateStr_ = sys::intValue(text);
}

void qzrUIDateView::SetEndDate(double date) {
  pEndDate_ = date;
  const std::string text = qzrHistoryDateText(kDateViewDayPattern, date);
  if (auto label = pEndDateLb()) label->setText(text);
  pEndDateStr_ = sys::intValue(text);
}

void qzrUIDateView::qzrUIDatePicker_selectDate(qzrUIDatePicker& picker, double date) {
  // Any tag other than 1 or 2 is ignored.
  if (picker.tag() == 1) SetBegDate(date);
  else if (picker.tag() == 2) SetEndDate(date);
}

// ---- table

long qzrUIDateView::numberOfRowsInSection(ui::TableView&, long) { return kDateViewRowCount; }

std::optional<std::string> qzrUIDateView::titleForHeaderInSection(ui::TableView&, long) {
  return std::string("请设置查询的时间区间");
}

std::optional<double> qzrUIDateView::heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath) {
  // Three rows take three quarters of the table and leave the last one for the header: a table 240
  // high has rows of 60 and 60 to spare. createCellSubView divides by the same 4 to centre its
  // contents.
  return table.bounds().size.height / 4;
}

std::shared_ptr<ui::TableViewCell> qzrUIDateView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier(kDateViewCellId);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kDateViewCellId);
  createCellSubView(*cell, path);
  return cell;
}

void qzrUIDateView::createCellSubView(ui::TableViewCell& cell, ui::IndexPath path) {
  ui::View& content = *cell.contentView();
  // The rows share one reuse id, and a reload hands a cell to another row than it showed
  // (every layout reloads the table; a skin change lays the page out once for each view of
  // the table): what another row put in the cell goes, else both rows' texts show in it.
  static constexpr long kRowTags[kDateViewRowCount][2] = {
      {kBeginTitleTag, kBeginDateTag}, {kEndTitleTag, kEndDateTag}, {kOkButtonTag, kCancelButtonTag}};
  for (long row = 0; row < kDateViewRowCount; ++row) {
    if (row == path.row) continue;
    for (long tag : kRowTags[row])
      if (ui::View* other = content.viewWithTag(tag)) other->removeFromSuperview();
  }
  const double width = pTableV_ ? pTableV_->bounds().size.width : content.bounds().size.width;
  const double height = pTableV_ ? pTableV_->bounds().size.height / 4 : content.bounds().size.height;
  // Besides the arrow, this puts the picker on the date of the row being edited, so each reload
  // brings the picker back in line with the stored date.
  auto mark = [&](bool editing, double date) {
    cell.setAccessoryType(editing ? ui::TableViewCellAccessory::DisclosureIndicator : ui::TableViewCellAccessory::None);
    if (editing && qzrDatePicker_) qzrDatePicker_->setCurDate(date);
  };
  if (path.row == 0) {
    auto title = dateViewCellLabel(content, kBeginTitleTag);
    title->setFont(gfx::Font::named("HelveticaNeue", 15));
    title->setText("开始日期");
    // Sized to its text first, then centred: a title 18 high in a row of 60 starts at y = 21.
    title->sizeToFit();
    const gfx::Size size = title->frame().size;
    title->setFrame(gfx::Rect(5, (height - size.height) / 2, size.width, size.height));
    auto date = dateViewCellLabel(content, kBeginDateTag);
    // In a table 320 wide the date runs from 170 to 270, leaving 50 at the right for the arrow.
    date->setFrame(gfx::Rect(width - 150, 0, 100, height));
    // Remembered before SetBegDate, which writes the text into this label.
    pBeginDateLb_ = date;
    // Storing the fallback also makes sure pBeginDate_ holds a value when the next line reads it.
    SetBegDate(pBeginDate_.value_or(sys::Clock::now()));
    mark(nID_ == 1, *pBeginDate_);
  } else if (path.row == 1) {
    auto title = dateViewCellLabel(content, kEndTitleTag);
    title->setText("结束日期");
    title->setFrame(gfx::Rect(5, 0, 80, height));
    auto date = dateViewCellLabel(content, kEndDateTag);
    date->setFrame(gfx::Rect(width - 150, 0, 100, height));
    pEndDateLb_ = date;
    SetEndDate(pEndDate_.value_or(sys::Clock::now()));
    mark(nID_ == 2, *pEndDate_);
  } else {
    // The cell may have shown a date row before and still carry its arrow.
    cell.setAccessoryType(ui::TableViewCellAccessory::None);
    auto self = std::static_pointer_cast<qzrUIDateView>(shared_from_this());
    auto button = [&](long tag, const char* title, double x, void (qzrUIDateView::*action)()) {
      // A button already there is only moved; it keeps its action, and adding that again would run
      // it twice per tap.
      if (auto* found = content.viewWithTag(tag)) {
        found->setFrame(gfx::Rect(x, (height - 30) / 2, 80, 30));
        return;
      }
      auto made = std::make_shared<ui::Button>(ui::ButtonTypeRoundedRect, gfx::Rect(x, (height - 30) / 2, 80, 30));
      made->setTag(tag);
      made->setTitle(std::string(title), ui::ControlStateNormal);
      // The button sits inside this view's own table, so a strong pointer would form a cycle.
      std::weak_ptr<qzrUIDateView> weak = self;
      made->addAction([weak, action](ui::Control&) {
        if (auto view = weak.lock()) ((*view).*action)();
      }, ui::ControlEventTouchUpInside);
      content.addSubview(made);
    };
    button(kOkButtonTag, "确定", 20, &qzrUIDateView::goOk);
    button(kCancelButtonTag, "取消", width - 150 + 20, &qzrUIDateView::goCancel);
  }
}

void qzrUIDateView::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  // Tapping the button row leaves nID_ alone, and GetSelected then just applies the current choice
  // again.
  if (path.row == 0) nID_ = 1;
  else if (path.row == 1) nID_ = 2;
  GetSelected();
}

void qzrUIDateView::GetSelected() {
  if (!pTableV_ || !qzrDatePicker_) return;
  auto* begin = pTableV_->cellForRowAtIndexPath({0, 0});
  auto* end = pTableV_->cellForRowAtIndexPath({0, 1});
  // A table gives no cell for a row it is not showing; the tag, arrows and picker then stay as
  // they were.
  if (!begin || !end) return;
  // The tag moves before setCurDate, so a date reported from here on goes to the newly chosen row.
  qzrDatePicker_->setTag(nID_);
  qzrDatePicker_->setHidden(false);
  const bool editingBegin = nID_ == 1;
  begin->setAccessoryType(editingBegin ? ui::TableViewCellAccessory::DisclosureIndicator
                                       : ui::TableViewCellAccessory::None);
  end->setAccessoryType(nID_ == 2 ? ui::TableViewCellAccessory::DisclosureIndicator : ui::TableViewCellAccessory::None);
  if (editingBegin && pBeginDate_) qzrDatePicker_->setCurDate(*pBeginDate_);
  else if (nID_ == 2 && pEndDate_) qzrDatePicker_->setCurDate(*pEndDate_);
}

// ---- OK and cancel

void qzrUIDateView::goOk() {
  // Whole days are compared, not moments, so the same day passes whatever time of day each date
  // carries.
  if (pBeginDateStr_ > pEndDateStr_) {
    showMessageBox(*this, "开始时间不能大于结束日期!", 0, 0);
    return;
  }
  openQueryPage();
}

void qzrUIDateView::openQueryPage() {
  const int64_t id = vcType_;
  // An id that is neither fund nor margin counts as an ordinary trade query.
  const bool trade = !dateViewIsFundId(id) && !dateViewIsMarginId(id);
  const char* className = dateViewIsFundId(id)     ? "qzrUIFountSearchWTVC"
                          : dateViewIsMarginId(id) ? "qzrUIRZRQSearchViewController"
                                                   : "qzrUITradeSearchViewController";
  bool isNew = true;
  // isNew comes back false when an existing page was found; it decides below between refreshing
  // and pushing.
  auto page = qzrFindOrCreateViewController(className, kQzrShowKindTrade, std::string_view("-2"), &isNew, trade);
  if (!page) return;
  const std::string begin = std::to_string(pBeginDateStr_);
  const std::string end = std::to_string(pEndDateStr_);
  // The trade page and classes derived from it are set directly. Others are reached by setter
  // names given as text, which the compiler cannot check against the page.
  if (auto tradePage = std::dynamic_pointer_cast<qzrUITradeSearchViewController>(page)) {
    // Id and dates go in before the reload below, so the request it makes uses the new range.
    tradePage->setNMsgType(id);
    tradePage->setNsBeginDate(begin);
    tradePage->setNsEndDate(end);
    // A query page found again shows this query at once, with these dates.
    if (!isNew && tradePage->isViewLoaded()) {
      tradePage->LoadLayoutView();
      if (auto list = tradePage->pSearchView()) list->OnRequestData();
    }
  } else {
    qzrmsg::set(*page, "setNMsgType:", sys::Param(id));
    qzrmsg::set(*page, "setNsBeginDate:", sys::Param(begin));
    qzrmsg::set(*page, "setNsEndDate:", sys::Param(end));
  }
  // Pushed only when new, after its id and dates are set; a page found again is not put on the
  // stack a second time here.
  if (isNew) qzrmsg::pushPage(qzrCurrentNavigationController(), page, false);
}

// Closes the page only; dates already picked are not set back in this view.
void qzrUIDateView::goCancel() { QZRUIDateViewController::popDatePage(); }
