/*
 * Gives trade forms their common ground: numbering requests and judging which answers belong to
 * them, guarding an order, cancel or transfer until its outcome is settled, and showing a grid
 * row's detail. A request takes its number from nextReqno, and its answer comes back through
 * TakeAnswer or AcceptAnswer, which both rest on judgeAnswer. SendMoneyRequest keeps the request
 * under watch in money_, and one whose outcome stayed unknown moves to earlierMoney_ when the next
 * goes out, so its late answer can still be matched. The row detail lies over the grid or opens as
 * a page of its own, depending on device and page. Much of this needs the form to be owned by a
 * shared_ptr, since it hands out weak or shared references to itself.
 */
#include "trade/qzr_base_trade_view.h"

#include <algorithm>
#include <string>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/format.h"
#include "platform/sys/param.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "trade/qzr_list_detail_view.h"
#include "trade/qzr_money_confirm.h"
#include "trade/qzr_trade_busy_view.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

constexpr long kTradeTagDetail = 6808;
constexpr long kTradeTagPreRow = 6809;
constexpr long kTradeTagNextRow = 6810;
constexpr long kTradeTagRefresh = 6802;
// Same number as kTradeTagDetail in another role: this one is the page message openDetailPage
// hands to qzrPageHub, the other is a button tag.
constexpr int64_t kTradeDetailPageMsg = 6808;
// The page whose row detail is always a page of its own, and the one whose detail page
// offers a quote and a sell button.
constexpr int64_t kTradeDetailAsPage = 10422;
constexpr int64_t kTradeDetailWithButtons = 12342;

// Tags the detail tool bar never copies from the page.
bool tradeDetailLeavesOut(long tag, bool gpAndZj) {
  // The first four tags are left out whatever the configuration, while the second four are left
  // out only when gpAndZj is set.
  switch (tag) {
    case kTradeTagDetail:
    case kTradeTagPreRow:
    case kTradeTagNextRow:
    case kTradeTagRefresh: return true;
    case 3932:
    case 3933:
    case 3822:
    case 3821: return gpAndZj;
    default: return false;
  }
}

// The cells cut to the first n when n is at least 1 and below their count.
template <class T>
void tradeCutToColumns(std::vector<T>& items, int64_t n) {
  if (n >= 1 && static_cast<std::size_t>(n) < items.size()) items.resize(static_cast<std::size_t>(n));
}

}  // namespace

qzrBaseTradeView::~qzrBaseTradeView() = default;

// ---- layout and theme

void qzrBaseTradeView::setFrame(gfx::Rect frame) {
  // On a pad the form owns a tool bar along its bottom edge: created at the first frame, only
  // moved afterwards. Its buttons are set again from nMsgType() at each frame, so a message type
  // assigned after the first layout shows at the next one.
  QZRUIBaseView::setFrame(frame);
  if (ui::isPad()) {
    const gfx::Rect barFrame(0, frame.size.height - kTradeToolBarHeight, frame.size.width, kTradeToolBarHeight);
    if (!pTradeToolBar_) {
      pTradeToolBar_ = std::make_shared<qzrUITradeToolBarView>();
      pTradeToolBar_->setPDelegate(weak_from_this());
      pTradeToolBar_->setFrame(barFrame);
      pTradeToolBar_->SetBtnArrayByPageType(nMsgType());
      addSubview(pTradeToolBar_);
    } else {
      pTradeToolBar_->setFrame(barFrame);
      pTradeToolBar_->SetBtnArrayByPageType(nMsgType());
    }
  }
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorJY());
  reloadTheme();
}

void qzrBaseTradeView::reloadTheme() { setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor()); }

void qzrBaseTradeView::ShowTool(bool show) {
  if (pTradeToolBar_) pTradeToolBar_->setHidden(!show);
}

// Entries have the form "title|tag", and the separator is part of the match: an entry ending in
// "|6801" counts, one ending in "|16801" does not. A missing or hidden bar counts as having no
// such button.
bool qzrBaseTradeView::ToolBarConfirms() const {
  if (!pTradeToolBar_ || pTradeToolBar_->isHidden()) return false;
  const auto& entries = pTradeToolBar_->pBtnArray();
  return std::any_of(entries.begin(), entries.end(), [](const std::string& entry) { return entry.ends_with("|6801"); });
}

// Returns true only when the row's flag was changed and the table refreshed; without a visible
// 6801 button the form is left untouched and the result is false.
bool qzrBaseTradeView::HideOrderRowForToolBar(qzrUIVCBaseView& form, const std::string& row) const {
  if (!ToolBarConfirms()) return false;
  form.SetImageHidenFlag(row, false);
  form.OnRefreshTableView();
  return true;
}

// ---- the trading link

void qzrBaseTradeView::didMoveToSuperview() {
  // Membership follows the view tree: the form joins when it gets a superview and leaves when it
  // loses it, so a detached form is not left joined.
  QZRUIBaseView::didMoveToSuperview();
  if (!superview()) {
    membership_.leave();
    return;
  }
  auto self = weak_from_this().lock();
  if (!self) return;
  // The aliasing constructor shares ownership with self while pointing at the
  // qzrSocketDataDelegate base, so no separate owner of the same object arises.
  membership_.join(std::shared_ptr<qzrSocketDataDelegate>(self, static_cast<qzrSocketDataDelegate*>(this)));
}

// ---- requests and answers

std::string qzrBaseTradeView::nextReqno(uint16_t limit) {
  // Adds in 32 bits so that 65535 + 1 does not wrap to 0 before the comparison. With a limit of
  // 100, number 99 is followed by 100 and then by 1. Zero is never handed out here, because it
  // marks refresh ticks.
  const uint32_t next = uint32_t{nqzrReqNo()} + 1;
  setNqzrReqNo(next > limit ? 1 : static_cast<uint16_t>(next));
  // A number used again after the counter wrapped is a new request: its answer is new too.
  if (lastTaken_ && lastTaken_->second == nqzrReqNo()) lastTaken_.reset();
  return qzrMakeReqno(*this, nqzrReqNo());
}

// Number 0 leaves the counter alone, so a tick does not outdate the answer of a numbered request
// still on its way. judgeAnswer also skips its repeat check for 0, as each tick carries the same
// number.
std::string qzrBaseTradeView::refreshReqno() const { return qzrMakeReqno(*this, 0); }

// Remembers this action and number so that the answer is still taken after later requests have
// moved the counter on. There is one such slot: a second kept request replaces the first.
std::string qzrBaseTradeView::nextReqnoKept(int action, uint16_t limit) {
  std::string reqno = nextReqno(limit);
  kept_ = std::pair<int, int32_t>{action, nqzrReqNo()};
  return reqno;
}

// Sorts an answer in a fixed order: foreign ones go first, then the money request in flight, then
// earlier money requests, then ordinary numbers. Money requests come before the number check
// because they count even when the counter has moved on. Calling it has effects: taking an answer
// finishes the money request or records the pair as taken, so judging the same answer twice gives
// different results.
qzrTradeAnswer qzrBaseTradeView::judgeAnswer(qzrNewMSParse& answer, bool refreshTicks) {
  const std::optional<std::string> text = answer.GetByName("Reqno");
  if (!text || text->empty()) return qzrTradeAnswer::NotMine;
  const qzrNewReqno reqno = qzrNewReqno::reqnoWithString(*text);
  if (reqno.getIphoneKey() != qzrListenerKey()) return qzrTradeAnswer::NotMine;
  const int32_t number = reqno.getReqno();
  const std::pair<int, int32_t> taken{answer.GetAction(), number};
  // The answer of the order, cancel or transfer in flight counts whatever the form asked
  // since; once.
  if (money_ && money_->matches(answer)) {
    // An answer that cannot say what became of the request is no answer: the request waits
    // on for a readable one, its time-out or the loss of the link.
    if (!qzrMoneyRequest::readable(answer)) return qzrTradeAnswer::Unreadable;
    answer.IsIphoneKey(qzrListenerKey(), number);  // keeps a token the answer returns
    // The request is moved out before finish() runs, so money_ is already empty for any code that
    // finish() reaches.
    std::shared_ptr<qzrMoneyRequest> request = std::move(money_);
    money_.reset();
    request->finish();
    lastTaken_ = taken;
    // TakeLoginEnd compares against this pair to tell a refused money request from an ordinary
    // answer.
    lastMoneyTaken_ = taken;
    return qzrTradeAnswer::Take;
  }
  // The late answer of an earlier request whose outcome the customer was told is unknown:
  // taken and shown too, even after a later request went out.
  for (auto it = earlierMoney_.begin(); it != earlierMoney_.end(); ++it) {
    if (!(*it)->matches(answer)) continue;
    if (!qzrMoneyRequest::readable(answer)) return qzrTradeAnswer::Unreadable;
    answer.IsIphoneKey(qzrListenerKey(), number);
    // Moved out before the erase, which destroys the list's element and invalidates the iterator;
    // the loop is left right after.
    std::shared_ptr<qzrMoneyRequest> request = std::move(*it);
    earlierMoney_.erase(it);
    request->finish();
    lastTaken_ = taken;
    lastMoneyTaken_ = taken;
    return qzrTradeAnswer::Take;
  }
  // With the counter at 7 and a kept request numbered 5, answer 7 is taken, answer 5 is taken if
  // its action matches the kept one, and answer 6 is outdated. Answer 0 is taken only when the
  // caller accepts refresh ticks.
  const bool current = number == nqzrReqNo() || (number == 0 && refreshTicks) || (number != 0 && kept_ == taken);
  // The match also stores a token the answer returns.
  if (!current || !answer.IsIphoneKey(qzrListenerKey(), number)) return qzrTradeAnswer::Outdated;
  if (number != 0) {
    if (lastTaken_ == taken) return qzrTradeAnswer::Outdated;  // the same answer again
    lastTaken_ = taken;
  }
  return qzrTradeAnswer::Take;
}

// Tells only whether the answer is this form's to use. Login end and error numbers are not looked
// at, so a caller that needs them handled uses TakeAnswer instead.
bool qzrBaseTradeView::AcceptAnswer(qzrNewMSParse& answer, bool refreshTicks) {
  return judgeAnswer(answer, refreshTicks) == qzrTradeAnswer::Take;
}

// The order matters: judgeAnswer first, since it records the money answer TakeLoginEnd asks about,
// and then the login check before the general error check, so that a login-ending error is
// reported as LoginEnded and not as an ordinary failure. Refresh ticks are accepted here.
qzrTradeAnswer qzrBaseTradeView::TakeAnswer(qzrNewMSParse& answer) {
  const qzrTradeAnswer judged = judgeAnswer(answer, true);
  if (judged != qzrTradeAnswer::Take) return judged;
  if (TakeLoginEnd(answer)) return qzrTradeAnswer::LoginEnded;
  const int errorNo = answer.GetErrorNo();
  if (errorNo < 0) {
    // A refresh tick's failure is not shown: the next tick would show it again.
    if (answer.GetReqno() != 0) OnAnswerFailed(answer);
    return qzrTradeAnswer::Failed;
  }
  return qzrTradeAnswer::Take;
}

// True means the error ended the login and has been dealt with, even when this form showed
// nothing. The box here appears only when qzrTradeEndLogin returns false and the answer is the
// money answer taken last; an empty server text is replaced by kQzrTradeLoginEndedText.
bool qzrBaseTradeView::TakeLoginEnd(qzrNewMSParse& answer) {
  if (!IsExitError(answer.GetErrorNo())) return false;
  const std::string message = answer.GetErrorMessage().value_or(std::string());
  // Told once, by the first form, list or tick that hears it; the others stop silently. An
  // order, cancel or transfer refused after the login had ended still tells what became of it.
  if (!qzrTradeEndLogin(PageId(), message) && lastMoneyTaken_ &&
      *lastMoneyTaken_ == std::pair<int, int32_t>{answer.GetAction(), answer.GetReqno()})
    showMessageBox(*this, message.empty() ? kQzrTradeLoginEndedText : message, 0,
                   std::weak_ptr<QZRUIMessageBoxDelegate>());
  return true;
}

void qzrBaseTradeView::OnAnswerFailed(qzrNewMSParse& answer) {
  const std::string message = answer.GetErrorMessage().value_or(std::string());
  if (!message.empty()) showMessageBox(*this, message, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
}

bool qzrBaseTradeView::IsExitError(int32_t errorNo) { return qzrIsTradeLoginEndingError(errorNo); }

void qzrBaseTradeView::OnNeedLoginOut() { qzrTradeLogOut(PageId()); }

void qzrBaseTradeView::onReturn() { qzrTradeReturnAfterLogout(PageId(), ui::isPad()); }

// The form's own message type wins; if it is 0, that of the controller acting as delegate is used,
// and 0 is returned when there is no such controller.
int64_t qzrBaseTradeView::PageId() const {
  if (nMsgType() != 0) return nMsgType();
  if (auto* page = dynamic_cast<QZRUIBaseViewController*>(delegate().get())) return page->nMsgType();
  return 0;
}

// ---- orders, cancels and transfers

bool qzrBaseTradeView::RefuseMissing(const qzrUIVCBaseView* table, int64_t tag, const std::string& fallback) {
  const std::string own = table ? table->GetPlaceholder(tag) : std::string();
  showMessageBox(*this, own.empty() ? fallback : own, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
  return false;
}

// Stops at the first thing missing, so one message appears at a time, the code before the account.
// Account row 0 is a valid choice; only a negative row counts as none.
bool qzrBaseTradeView::HasCodeAndAccount(const qzrUIVCBaseView* table, const std::string& code, int64_t codeTag,
                                         int64_t accountRow, int64_t accountTag) {
  if (code.empty()) return RefuseMissing(table, codeTag, "请输入证券代码");
  if (accountRow < 0) return RefuseMissing(table, accountTag, "请选择股东账号");
  return true;
}

bool qzrBaseTradeView::SendMoneyRequest(qzrMoneyKind kind, const std::string& action, sys::Value fields,
                                        uint16_t limit) {
  // Login first, then the request in flight; each refusal shows its own message. Both come before
  // nextReqno, so a refused attempt uses up no number.
  if (RefuseAfterLoginEnd(kind, PageId()) || MoneyRequestBusy()) return false;
  // Overwrites a Reqno the caller may have put into fields. The number must be drawn here, since
  // the watch set up below reads it back through nqzrReqNo().
  fields["Reqno"] = nextReqno(limit);
  if (qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, fields) == 0) {
    // Not handed to a connected link: it is not written later either, and the form keeps
    // what the customer entered.
    showMessageBox(*this, qzrMoneyTextsOf(kind).refused, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return false;
  }
  // An earlier one whose outcome was unknown still waits for its late answer (until its link
  // goes); those that ended are let go.
  std::erase_if(earlierMoney_, [](const auto& request) { return request->state() == qzrMoneyRequest::State::Done; });
  // Only a request with an unknown outcome is kept for its late answer. The move empties money_,
  // so the finish() on the next line reaches only a request that is not kept.
  if (money_ && money_->state() == qzrMoneyRequest::State::Unknown) earlierMoney_.push_back(std::move(money_));
  if (money_) money_->finish();
  auto self = std::dynamic_pointer_cast<qzrMoneyRequestOwner>(weak_from_this().lock());
  // The watch starts only after a successful send, so a failed send leaves the previous money_ and
  // earlierMoney_ as they were.
  money_ = qzrMoneyRequest::watch(self, qzrListenerKey(), nqzrReqNo(), action, kind, PageId());
  OnMoneyStateChanged();
  return true;
}

void qzrBaseTradeView::ShowMoneyConfirm(qzrMoneyKind kind, const std::string& text, int32_t tag,
                                        const std::string& title, const std::string& ok, const std::string& cancel) {
  auto self = std::dynamic_pointer_cast<qzrBaseTradeView>(weak_from_this().lock());
  auto answers = std::dynamic_pointer_cast<QZRUIMessageBoxDelegate>(self);
  // Shows no box, and so sends nothing, when the form is not owned by a shared_ptr or does not
  // implement QZRUIMessageBoxDelegate.
  if (!self || !answers) return;
  // The page id as it is now: the page may be gone when the box is answered.
  showConfirmBox(text, tag, std::make_shared<qzrMoneyConfirm>(self, answers, kind, PageId()), title, ok, cancel);
}

// True means refused: the customer has been told and the return from the page has been started, so
// the caller must send nothing.
bool qzrBaseTradeView::RefuseAfterLoginEnd(qzrMoneyKind kind, int64_t pageId) {
  // Confirmed after the login ended (the box stayed open through it): the server would only
  // refuse it.
  if (qzrTradeLoginIsOn(pageId)) return false;
  showMessageBox(*this, qzrMoneyLoggedOutText(kind, pageId), 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
  qzrTradeReturnSoon(pageId);
  return true;
}

// The message uses the wording of the request in flight, not of the one being attempted: a
// transfer tried while an order is pending gets the order's busy text.
bool qzrBaseTradeView::MoneyRequestBusy() {
  if (!isMoneyInFlight()) return false;
  showMessageBox(*this, qzrMoneyTextsOf(money_->kind()).busy, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
  return true;
}

void qzrBaseTradeView::OnMoneyStateChanged() { showBusy(isMoneyInFlight()); }

void qzrBaseTradeView::OnMoneyResultUnknown(qzrMoneyKind kind) {
  // Without the kept number, an answer asked for earlier is no longer taken once the counter has
  // passed it, so it cannot fill in figures just marked as not known. An answer bearing the
  // current number is still taken.
  kept_.reset();
  ShowMoneyFiguresNotKnown();
  showMessageBox(*this, qzrMoneyTextsOf(kind).unknown, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
}

// Tries each tag as a button, then as a label, then as an editor, and writes to the first that
// fits. Tags the form does not have are passed over, so one list can serve forms with different
// rows.
void qzrBaseTradeView::ShowNotKnown(qzrUIVCBaseView* form, std::initializer_list<int64_t> tags) {
  if (!form) return;
  for (int64_t tag : tags) {
    if (auto button = std::dynamic_pointer_cast<qzrUIButton>(form->getViewWithTag(tag)))
      button->setTitle(kQzrFigureNotKnown, ui::ControlStateNormal);
    else if (form->GetLabelText(tag))
      form->setLabelText(kQzrFigureNotKnown, tag);
    else if (form->GetEidtorText(tag))
      form->setEditorText(kQzrFigureNotKnown, std::nullopt, tag, false);
  }
}

void qzrBaseTradeView::OnMoneyLinkBack(qzrMoneyKind) { OnRefresh(); }

// Can be called repeatedly: a second show finds the existing view and adds none, and hiding
// without a view does nothing. Showing also needs money_, whose kind supplies the text.
void qzrBaseTradeView::showBusy(bool show) {
  ui::View* found = viewWithTag(qzrTradeBusyView::kTag);
  // The tag lookup can return the form itself, which is not a busy view and must not be taken for
  // one.
  auto* busy = found == this ? nullptr : dynamic_cast<qzrTradeBusyView*>(found);
  if (!show) {
    if (busy) busy->removeFromSuperview();
    return;
  }
  if (busy || !money_) return;
  auto view = std::make_shared<qzrTradeBusyView>(qzrMoneyTextsOf(money_->kind()).busy);
  addSubview(view);
  view->layoutSubviews();
}

// ---- tool-bar buttons

bool qzrBaseTradeView::OnToolbarMenuClick(ui::View* sender) {
  // Only the close button is passed on, and only while a detail is open. The result is false in
  // either case, also after the detail has handled the click.
  if (sender && sender->tag() == kQzrToolbarTagCloseDetail) {
    if (auto* detail = detailView()) detail->OnToolbarMenuClick(sender);
  }
  return false;
}

// ---- row detail

qzrListDetailView* qzrBaseTradeView::detailView() {
  ui::View* found = viewWithTag(kQzrTagRecordDetail);
  return found == this ? nullptr : dynamic_cast<qzrListDetailView*>(found);
}

std::shared_ptr<QZRUIReportGridView> qzrBaseTradeView::detailGrid() const {
  return std::dynamic_pointer_cast<QZRUIReportGridView>(detailGrid_.lock());
}

// Returns a copy, so cutting it to the shown columns leaves the grid's data whole. A null or empty
// grid, an index outside the rows and a null row all give nullopt.
std::optional<QZRGridRow> qzrBaseTradeView::GetContent(const QZRUIReportGridView* grid, int64_t nIndex) const {
  if (!grid || grid->ayGriddata().empty()) return std::nullopt;
  const auto& rows = grid->ayData();
  if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= rows.size() || !rows[nIndex]) return std::nullopt;
  QZRGridRow cells = *rows[static_cast<std::size_t>(nIndex)];
  tradeCutToColumns(cells, grid->nMaxColNum());
  return cells;
}

bool qzrBaseTradeView::OnDetail(QZRUIReportGridView* grid, const std::vector<QZRGridDataTitlePtr>& titles) {
  return OnDetail(grid, titles, std::nullopt);
}

bool qzrBaseTradeView::OnDetail(QZRUIReportGridView* grid, const std::vector<QZRGridDataTitlePtr>& titles,
                                const std::optional<sys::Value>& dictIndex) {
  if (!grid) return true;
  // These cases hand the rows to a separate page; otherwise the detail is laid over the grid
  // inside this form.
  if (ui::isPad() || bDetailNew_ || nMsgType() == kTradeDetailAsPage) return openDetailPage(*grid, titles, dictIndex);

  const int64_t row = grid->curIndexRow();
  if (grid->ayGriddata().empty() || row < 0) return true;
  detailGrid_ = grid->sharedView();
  const auto content = GetContent(grid, row);
  const std::vector<std::string> cells = content ? qzrListDetailView::textsOf(*content) : std::vector<std::string>();
  // An open detail is reused and gets only new cells, keeping its titles. This is the path taken
  // when stepping to the next or previous row.
  if (auto* open = detailView()) {
    open->SetDetailData(cells);
    return true;
  }

  auto detail = std::make_shared<qzrListDetailView>();
  detail->setQzrdelegate(weak_from_this());
  detail->setTag(kQzrTagRecordDetail);
  // The grid's frame is in its superview's coordinates, while the detail becomes a child of this
  // form. Without the conversion it would be misplaced whenever the grid sits in a nested view.
  const gfx::Rect gridFrame = grid->superview() ? grid->superview()->convertRectTo(grid->frame(), this) : grid->frame();
  detail->setFrame(gridFrame);
  detail->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorJY());
  addSubview(detail);

  const std::vector<std::string> entries = detailToolBarEntries();
  if (auto* page = dynamic_cast<QZRUIBaseViewController*>(delegate().get())) page->onSetToolBarBtn(entries, true);

  std::vector<QZRGridDataTitlePtr> shownTitles = titles;
  // Titles are cut by the same limit as the cells in GetContent so that both lists pair up: with a
  // limit of 8, ten titles and ten cells both become eight. A limit of 0 keeps them all.
  tradeCutToColumns(shownTitles, grid->nMaxColNum());
  detail->SetDetailData(qzrListDetailView::textsOf(shownTitles), cells);
  return true;
}

std::vector<std::string> qzrBaseTradeView::detailToolBarEntries() {
  // Rebuilt from the page's current bar at each call. The two stepping buttons come first, then
  // the page's remaining buttons as "title|tag", so one titled 行情 with tag 3300 becomes "行情|3300".
  ayToolBtn_.clear();
  if (auto* page = dynamic_cast<QZRUIBaseViewController*>(delegate().get())) {
    if (const auto* bars = page->GetAyToolBar()) ayToolBtn_ = *bars;
  }
  auto config = QZRCSystermConfig::existingShareClass();
  const bool gpAndZj = config && config->bGPAndZJ();
  std::vector<std::string> entries = {"上条|6809", "下条|6810"};
  for (const auto& view : ayToolBtn_) {
    auto* button = dynamic_cast<ui::Button*>(view.get());
    if (!button || tradeDetailLeavesOut(button->tag(), gpAndZj)) continue;
    entries.push_back(sys::sprintf("%@|%d", button->titleForState(ui::ControlStateNormal).value_or(""),
                                   static_cast<int>(button->tag())));
  }
  return entries;
}

bool qzrBaseTradeView::openDetailPage(const QZRUIReportGridView& grid, const std::vector<QZRGridDataTitlePtr>& titles,
                                      const std::optional<sys::Value>& dictIndex) {
  sys::Value rows = sys::Value::array();
  for (const auto& row : grid.ayData()) {
    // A null row still adds an empty array, because skipping it would shift the later rows and
    // CurIndex would point at the wrong one.
    sys::Value cells = sys::Value::array();
    if (row) {
      for (const std::string& text : qzrListDetailView::textsOf(*row)) cells.push_back(text);
    }
    rows.push_back(std::move(cells));
  }
  sys::Value titleTexts = sys::Value::array();
  for (const std::string& text : qzrListDetailView::textsOf(titles)) titleTexts.push_back(text);

  sys::Value dict = sys::Value::object();
  dict["GridDATA"] = std::move(rows);
  dict["TitleData"] = std::move(titleTexts);
  dict["CurIndex"] = std::to_string(grid.curIndexRow());
  // The rows go over uncut, so the column limit travels with them. This and the other numbers are
  // sent as text.
  dict["MaxColNum"] = std::to_string(grid.nMaxColNum());
  dict["qzrMsgType"] = std::to_string(nMsgType());
  if (dictIndex) dict["qzrDictIndex"] = *dictIndex;
  if (nMsgType() == kTradeDetailWithButtons) dict["qzrToolBarBtn"] = sys::Value::array({"行情|3300", "卖出|3804"});
  qzrPageHub::OnMsg(kTradeDetailPageMsg, sys::Param::dictionary(dict), sys::Param());
  return true;
}

void qzrBaseTradeView::OnGridNextStock(QZRUIReportGridView* grid, const std::vector<QZRGridDataTitlePtr>& titles) {
  if (!grid || !detailView()) return;
  const int64_t row = grid->curIndexRow();
  const int64_t last = static_cast<int64_t>(grid->ayData().size()) - 1;
  // With five rows last is 4: row 3 moves on to 4, and row 4 brings the message. An empty grid
  // gives -1, so a current row of -1 ends here too.
  if (row >= last) {
    showMessageBox(*this, "当前页最后一条记录!", 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return;
  }
  // The selection moves first because OnDetail reads the row from curIndexRow(), not from an
  // argument.
  grid->setSelectRow(row + 1);
  OnDetail(grid, titles);
}

void qzrBaseTradeView::OnGridPreStock(QZRUIReportGridView* grid, const std::vector<QZRGridDataTitlePtr>& titles) {
  if (!grid || !detailView()) return;
  const int64_t row = grid->curIndexRow();
  // Also catches a negative row, meaning no selection, so setSelectRow is never given an index
  // below 0.
  if (row <= 0) {
    showMessageBox(*this, "当前页第一条记录!", 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return;
  }
  grid->setSelectRow(row - 1);
  OnDetail(grid, titles);
}

void qzrBaseTradeView::setToolBarBtn() {
  // The counterpart of the call in OnDetail: an empty list with false, where opening a detail
  // passes its entries with true. Without a controller as delegate nothing happens.
  if (auto* page = dynamic_cast<QZRUIBaseViewController*>(delegate().get())) page->onSetToolBarBtn({}, false);
}
