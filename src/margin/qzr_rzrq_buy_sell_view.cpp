/*
 * Runs the credit order form for the kinds that the order-kind table describes. A typed or picked
 * code sets CurStockCode_ and calls OnRefresh; the answer fills the name, accounts, decimals and
 * quote buttons, then asks for the funds. An order passes goBuySell and CheckInput to a
 * confirmation, after which OnSendBuySell reads the fields again and sends it. CurStockCode_
 * decides which stock answer is accepted, so it has to change together with the fields that depend
 * on it. pricedFor_ holds the price the figures were last asked for and spares repeated requests.
 */
#include "margin/qzr_rzrq_buy_sell_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_skin.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_theme_color.h"
#include "margin/qzr_rzrq_order_kinds.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/utf8.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "trade/qzr_trade_input_rules.h"
#include "trade/qzr_trade_price_ticks.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"

namespace {

// The bid/ask record's items and the buttons that show them; volumes are shortened and
// orange, prices compared with the reference (item 5); item 0, the total volume, is
// shortened with 万/亿 as the stock order form shows it, in the skin's text colour. Items
// without a button (5 and from 24 on) are not shown.
enum class RZRQSlotKind { None, Total, Price, Volume };
// Joins one position of the quote record to the button that shows it; tag 0 goes with None and
// never reaches setButton.
struct RZRQQuoteSlot {
  int64_t tag;
  RZRQSlotKind kind;
};
// The array index is the position in the record, so entries cannot be moved or left out. The tags
// do not follow that order: item 3 goes to 5009, item 4 to 5022 and item 6 to 5002.
constexpr RZRQQuoteSlot kRZRQQuoteSlots[24] = {
    {5001, RZRQSlotKind::Total},  {5004, RZRQSlotKind::Price},  {5017, RZRQSlotKind::Volume},
    {5009, RZRQSlotKind::Price},  {5022, RZRQSlotKind::Volume}, {0, RZRQSlotKind::None},
    {5002, RZRQSlotKind::Price},  {5003, RZRQSlotKind::Price},  {5005, RZRQSlotKind::Price},
    {5018, RZRQSlotKind::Volume}, {5006, RZRQSlotKind::Price},  {5019, RZRQSlotKind::Volume},
    {5007, RZRQSlotKind::Price},  {5020, RZRQSlotKind::Volume}, {5008, RZRQSlotKind::Price},
    {5021, RZRQSlotKind::Volume}, {5010, RZRQSlotKind::Price},  {5023, RZRQSlotKind::Volume},
    {5011, RZRQSlotKind::Price},  {5024, RZRQSlotKind::Volume}, {5012, RZRQSlotKind::Price},
    {5025, RZRQSlotKind::Volume}, {5013, RZRQSlotKind::Price},  {5026, RZRQSlotKind::Volume},
};

constexpr int64_t kRZRQTagOk = 10000;
constexpr int64_t kRZRQTagRefresh = 10001;
constexpr int64_t kRZRQTagClear = 10002;

// Counts UTF-16 units, not bytes: a Chinese character counts as one here but takes three bytes in
// UTF-8.
std::size_t rzrqLength(const std::string& text) { return sys::utf16Length(text); }

// Text that is no number gives 0, which showQuotePanel treats as having no value to compare.
double rzrqNumber(const std::string& text) { return std::atof(text.c_str()); }

std::string rzrqButtonTitle(ui::View& button) {
  if (auto* form = dynamic_cast<qzrUIButton*>(&button)) return form->titleForState(ui::ControlStateNormal);
  if (auto* plain = dynamic_cast<ui::Button*>(&button)) return plain->titleForState(ui::ControlStateNormal).value_or("");
  return {};
}

// A non-negative column index from an answer field; nothing when absent, empty or negative.
std::optional<int> rzrqIndexField(qzrNewMSParse& answer, const char* name) {
  const std::string text = answer.GetByName(name).value_or("");
  if (text.empty()) return std::nullopt;
  return sys::intValue(text);
}

// The definitions' row of order buttons (买入 or 卖出, 刷新, 清空).
constexpr const char* kRZRQOrderRow = "QZRXD";
// The form page's margin on a tablet (its 5 points doubled), and the narrowest column of two
// side by side: a phone form's table (its screen less the margins), for which the definitions
// lay their rows out.
constexpr double kRZRQTabletFormMargin = 10;
constexpr double kRZRQColumnWidth = 310;

}  // namespace

gfx::Color qzrRZRQBuySellView::QuoteGrey() {
  return qzrSkinIndex() == 0 ? gfx::Color::rgba(0.8, 0.8, 0.8) : gfx::Color::darkText();
}
gfx::Color qzrRZRQBuySellView::QuoteRed() { return qzrThemeColor::qzrThemeTextColorUp(); }
gfx::Color qzrRZRQBuySellView::QuoteGreen() { return qzrThemeColor::qzrThemeTextColorDown(); }
gfx::Color qzrRZRQBuySellView::QuoteOrange() { return qzrThemeColor::qzrThemeTextColorAmount(); }
gfx::Color qzrRZRQBuySellView::SkinTextColor() { return qzrSkinIndex() == 0 ? gfx::Color::white() : gfx::Color::black(); }

qzrRZRQBuySellView::qzrRZRQBuySellView() = default;
qzrRZRQBuySellView::~qzrRZRQBuySellView() = default;

const qzrRZRQOrderKind* qzrRZRQBuySellView::kind() const { return qzrRZRQOrderKindOf(nMsgType()); }

// One price step as a decimal: 0.01 with two decimals, 1 with none.
double qzrRZRQBuySellView::fMoveStep() const { return 1.0 / std::pow(10.0, nDotValid_); }

// ---- layout

void qzrRZRQBuySellView::setFrame(gfx::Rect frame) {
  // The form is built once, on the first frame that passes this test, so an empty frame must not
  // get through.
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  const bool bar = pTradeToolBar() && !pTradeToolBar()->isHidden();
  const gfx::Rect b = bounds();
  const gfx::Rect formFrame(0, 0, b.size.width, std::max(0.0, b.size.height - (bar ? kTradeToolBarHeight : 0)));
  const qzrRZRQOrderKind* k = kind();
  if (!qzrTradeView_) {
    // A tablet form wide enough for two columns of a phone's width lays the price ladder
    // beside the order fields, so all of it is in sight: the tables are built at one
    // column's width, and the ladder is then moved up into the second column.
    const double margin = kRZRQTabletFormMargin;
    // Three margins are taken off: left, between and right. A tablet form 1000 wide gives (1000 -
    // 30) / 2 = 485, enough for two columns; 640 gives 305, which is below 310, so the ladder
    // stays underneath.
    const double column = (formFrame.size.width - 3 * margin) / 2;
    const bool beside = ui::isPad() && column >= kRZRQColumnWidth;
    gfx::Rect built = formFrame;
    // One column and a margin on either side: 485 + 20 = 505 in the example above.
    if (beside) built.size.width = column + 2 * margin;
    qzrTradeView_ = qzrUIVCBaseView::create(built);
    // A weak pointer is handed over because this view already owns the form; strong ones in both
    // directions would keep the two alive for good.
    qzrTradeView_->setQzrDelegate(weak_from_this());
    if (k) qzrTradeView_->setTableConfig(k->tableConfig);
    // On a tablet whose trade tool bar confirms, the definition's own row of order buttons
    // would be a second row doing the same.
    HideOrderRowForToolBar(*qzrTradeView_, kRZRQOrderRow);
    // The last table is taken as the ladder, and the first gives its top edge. With columns of 485
    // the ladder starts at 10 + 485 + 10 = 505. The form is widened to the full frame only after
    // its tables were built at column width.
    if (const auto& tables = qzrTradeView_->tables(); beside && tables.size() > 1) {
      gfx::Rect ladder = tables.back()->frame();
      ladder.origin = gfx::Point(margin + column + margin, tables.front()->frame().minY());
      tables.back()->setFrame(ladder);
      qzrTradeView_->setFrame(formFrame);
      // Decided once, when the form is made; later resizes keep the arrangement and read this flag
      // to choose the scroll height.
      ladderBeside_ = true;
    }
    addSubview(qzrTradeView_);
  } else {
    qzrTradeView_->setFrame(formFrame);
  }
  if (k) {
    qzrTradeView_->setLabelText(k->caption4996, kRZRQCaption1);
    qzrTradeView_->setLabelText(k->caption4998, kRZRQCaption2);
  }
  // A tablet's form under its ladder scrolls a little past its frame, and always far enough to
  // bring its last table (the price ladder's lower rows) into sight; a ladder beside the fields
  // is in sight whole, and the form scrolls no further than its tables (no empty band).
  if (ui::isPad()) {
    // The ladder's rows are shown whole: a row the bottom edge would cut is left to scrolling.
    const double whole = qzrTradeView_->wholeRowsHeight(formFrame.size.height);
    if (whole < formFrame.size.height) {
      qzrTradeView_->setFrame(gfx::Rect(formFrame.origin, gfx::Size(formFrame.size.width, whole)));
    }
    if (!ladderBeside_)
      qzrTradeView_->setContentSize(
          gfx::Size(b.size.width, std::max(qzrTradeView_->contentSize().height, b.size.height + 50)));
  }
  if (pTradeToolBar()) bringSubviewToFront(pTradeToolBar().get());
}

// ---- helpers

std::string qzrRZRQBuySellView::editorText(int64_t tag) const {
  return qzrTradeView_ ? qzrTradeView_->GetEidtorText(tag).value_or("") : std::string();
}

// The kind decides whether the code is read from the typed field or is the one held in
// CurStockCode_. codeTag names the control that belongs to it, and the two go together into
// HasCodeAndAccount.
std::string qzrRZRQBuySellView::orderCode() const {
  const qzrRZRQOrderKind* k = kind();
  return k && k->codeFromField ? editorText(kRZRQCode) : CurStockCode_;
}

int64_t qzrRZRQBuySellView::codeTag() const {
  const qzrRZRQOrderKind* k = kind();
  return k && !k->codeFromField ? kRZRQCodeList : kRZRQCode;
}

// The index must be valid in both lists, because an order takes the account and its type from the
// same row. -1 stands for no usable selection.
int64_t qzrRZRQBuySellView::selectedAccountRow() const {
  if (!qzrTradeView_) return -1;
  const int64_t index = qzrTradeView_->getComBoxSelctedIndex(kRZRQAccount);
  if (index < 0 || index >= static_cast<int64_t>(ayAccount_.size()) || index >= static_cast<int64_t>(ayType_.size()))
    return -1;
  return index;
}

std::optional<int64_t> qzrRZRQBuySellView::priceTicks() const { return qzrPriceTicks(editorText(kRZRQPrice), nDotValid_); }

void qzrRZRQBuySellView::setButton(int64_t tag, const std::string& title, const gfx::Color& color) {
  if (qzrTradeView_) qzrTradeView_->setButtonTitle(title, color, ui::ControlStateNormal, tag);
}

// ---- code entry

void qzrRZRQBuySellView::setStockCode(const std::string& code) {
  if (rzrqLength(code) < 6) return;
  // Set before the field is written, so that a change report for the same text finds the two equal
  // and clears nothing.
  CurStockCode_ = code;
  if (qzrTradeView_) qzrTradeView_->setEditorText(code, std::nullopt, kRZRQCode, false);
}

void qzrRZRQBuySellView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  const int64_t tag = TagCodeOf(control);
  if (tag != kRZRQCode && tag != kRZRQCodeList) return;
  if (text.empty() && (tag == kRZRQCode || !CurStockCode_.empty())) {
    // Emptied before ClearData, which in turn empties the code list's text: a report of that
    // change then finds no code held and does not start another round.
    CurStockCode_.clear();
    ClearData();
  }
  // Exactly six characters count as a code. The same code again keeps the price and quantity, a
  // different one clears them. Any other length drops the held code, so a late answer for it no
  // longer matches.
  if (rzrqLength(text) == 6) {
    if (text != CurStockCode_) {
      CurStockCode_ = text;
      ClearDataWithOutCode();
    }
  } else {
    CurStockCode_.clear();
    ClearDataWithOutCode();
  }
  if (rzrqLength(CurStockCode_) == 6) OnRefresh();
}

void qzrRZRQBuySellView::qzrUIBaseView_focuseChanged(ui::View& control, const std::string&) {
  if (TagCodeOf(control) != kRZRQPrice || !qzrTradeView_) return;
  const int64_t id = nMsgType();
  // For these four page IDs, leaving the price field asks for nothing.
  if (id == 3923 || id == 15011 || id == 3927 || id == 15015) return;
  // The field reports its focus going at every round of closing the form's keyboards, held or
  // not (a tap beside the fields runs several): only a price other than the one the figures
  // stand for asks again. An unusable price leaves no largest quantity; the market's total
  // volume (5001) does not depend on the price and stays.
  const std::string price = editorText(kRZRQPrice);
  if (price == pricedFor_) return;
  if (const auto ticks = priceTicks(); ticks && *ticks >= 1) {
    OnRefresh();
  } else {
    // OnRefresh records the price itself; this branch has to do it by hand, or each further focus
    // report would run it again.
    pricedFor_ = price;
    setButton(kRZRQLargest, "", SkinTextColor());
  }
}

void qzrRZRQBuySellView::qzrDroplistViewGetData(qzrUIDroplistView& list) {
  if (TagCodeOf(list) == kRZRQCodeList) OnSendRequestData();
}

void qzrRZRQBuySellView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  if (TagCodeOf(list) != kRZRQCodeList) return;
  nCurrentSel_ = static_cast<int32_t>(index);
  const auto* entries = list.dataList();
  if (!entries || index < 0 || index >= static_cast<int64_t>(entries->size())) return;
  const std::string& entry = (*entries)[static_cast<std::size_t>(index)];
  // Takes apart the "code(name)" entries that takeCodeList builds: "123456(ABC)" gives 123456. An
  // entry with nothing before the parenthesis is refused.
  const std::size_t paren = entry.find('(');
  if (entry.empty() || paren == std::string::npos || paren < 1) return;
  const std::string code = entry.substr(0, paren);
  list.setText(code);
  CurStockCode_ = code;
  // ClearData would be wrong here, as it also empties the code that was just set.
  ClearDataWithOutCode();
  OnRefresh();
}

// ---- requests

void qzrRZRQBuySellView::OnRefresh() {
  if (rzrqLength(CurStockCode_) < 6) return;
  sys::Value fields = sys::Value::object();
  fields["StockCode"] = CurStockCode_;
  fields["CommBatchEntrustInfo"] = "1";
  fields["StartPos"] = "1";
  fields["NeedCheck"] = "1";
  fields["Maxcount"] = "100";
  const std::string price = editorText(kRZRQPrice);
  // Remembered even when the price is unusable and left out of the request below; the focus
  // handler compares against what the field held, not against what was sent.
  pricedFor_ = price;
  // The price goes along only when it is worth at least one step; otherwise the field is absent,
  // not sent as 0 or empty.
  if (const auto ticks = qzrPriceTicks(price, nDotValid_); ticks && *ticks > 0) fields["PRICE"] = price;
  if (const qzrRZRQOrderKind* k = kind()) fields["CREDITTYPE"] = k->creditType;
  fields["Direction"] = qzrRZRQDirection(bBuyFlag_);
  SendCreditRequestKept(qzrRZRQInfoAction(bBuyFlag_), std::move(fields));
}

void qzrRZRQBuySellView::OnInquireFund() {
  const qzrRZRQOrderKind* k = kind();
  if (!k || rzrqLength(CurStockCode_) < 6) return;
  sys::Value fields = sys::Value::object();
  fields["StockCode"] = CurStockCode_;
  fields["StartPos"] = "0";
  fields["Maxcount"] = "100";
  // The kind names the funds action, and OnCommNotify has a separate reader for each of the
  // answers 402, 406 and 408.
  SendCreditRequestKept(k->fundsAction, std::move(fields));
}

void qzrRZRQBuySellView::ShowMoneyFiguresNotKnown() {
  // Dropping the quantities matters as much as the labels: OnButton prefers this list, and only
  // when it is empty does it look at the title and recognise the figure as not known.
  ayStockNum_.clear();
  ShowNotKnown(qzrTradeView_.get(), {kRZRQFunds, kRZRQLargest});
}

void qzrRZRQBuySellView::OnSendRequestData() {
  const qzrRZRQOrderKind* k = kind();
  // A kind with an empty list action has no code list to ask for.
  if (!k || std::string(k->codeListAction).empty()) return;
  sys::Value fields = sys::Value::object();
  fields["StartPos"] = "0";
  fields["MaxCount"] = "1000";
  fields["Stockcode"] = "";
  SendCreditRequest(k->codeListAction, std::move(fields), kNamedLimit);
}

// ---- answers

std::optional<uint64_t> qzrRZRQBuySellView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  // Failures and session ends are dealt with in TakeCreditAnswer, so the readers below see only
  // answers the form should use.
  if (!answer || !TakeCreditAnswer(*answer)) return 0;
  switch (answer->GetAction()) {
    case 428:
    case 429: takeStockInfo(*answer); break;
    case 402: takeFunds402(*answer); break;
    case 406: takeFunds406(*answer); break;
    case 408: takeFunds408(*answer); break;
    case 403:
    case 415:
    case 416: takeCodeList(*answer); break;
    // The two order actions OnSendBuySell sends. Clearing the form afterwards leaves no filled-in
    // order behind that a second tap could send.
    case 400:
    case 422: ShowResultAndClear(*answer); break;
    default: break;
  }
  return 0;
}

void qzrRZRQBuySellView::takeStockInfo(qzrNewMSParse& answer) {
  const auto title = TakeStockTitle(answer, CurStockCode_);
  if (!title) return;
  CurStockName_ = *title;
  if (!qzrTradeView_) return;
  qzrTradeView_->setLabelText(*title, kRZRQName);
  const std::string flag = answer.GetByName("CommBatchEntrustInfo").value_or("");
  // A missing flag counts as 1, which neither stops the order, as -1 does in goBuySell, nor adds
  // the notice to the confirmation, as 0 does in CheckInput.
  nLeadTSFlag_ = flag.empty() ? 1 : sys::intValue(flag);
  nsTSInfo_ = answer.GetByNameUnicode("BankMoney").value_or("");
  ReadAccountRows(answer, ayAccount_, ayType_, ayStockNum_);
  qzrTradeView_->setComBoxData(ayType_, ayAccount_, 0, kRZRQAccount);
  // Shows the quantity of the first account, to match the drop list, which was just set to row 0.
  setButton(kRZRQLargest, ayStockNum_.empty() ? std::string() : qzrFormatLargeNumber(ayStockNum_.front(), 2),
            SkinTextColor());

  // Price decimals: 0 to 6 are taken, anything else keeps the previous ones.
  if (const std::string volume = answer.GetByName("Volume").value_or(""); !volume.empty()) {
    const int decimals = sys::intValue(volume);
    // Both tests are needed: the digit test alone would let "12" through, and the range alone
    // could accept text with other characters in it.
    const bool digitsOnly = std::all_of(volume.begin(), volume.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digitsOnly && decimals >= 0 && decimals <= 6) {
      // Has to be set before the price is judged further down, because priceTicks counts in steps
      // of this many decimals.
      nDotValid_ = decimals;
      qzrTradeView_->setEditorDotValue(nDotValid_, kRZRQPrice);
    }
  }
  showQuotePanel(answer.GetByName("buysell").value_or(""));
  const std::string last = answer.GetByName("Price").value_or("");
  setButton(kRZRQLastPrice, last.empty() ? "-" : last, QuoteRed());
  // A usable price already in the field is kept; only a missing or unusable one is replaced by the
  // answer's.
  if (const auto ticks = priceTicks(); !ticks || *ticks < 1) {
    qzrTradeView_->setEditorText(answer.GetByName("ContactID").value_or(""), std::nullopt, kRZRQPrice, false);
    // The figures just taken stand for the price the answer gave: the field giving up its
    // focus (the keyboards put away before a tap of 刷新) asks nothing more for it.
    pricedFor_ = editorText(kRZRQPrice);
  }
  // Asked from here and not together with the stock request, since only now is the code known to
  // exist.
  OnInquireFund();
}

void qzrRZRQBuySellView::showQuotePanel(const std::string& record) {
  const std::vector<std::string> items = record.empty() ? std::vector<std::string>() : sys::split(record, "|");
  // With fewer than six items there is no reference, and 0 leaves all prices in the neutral
  // colour.
  const double reference = items.size() >= 6 ? rzrqNumber(items[5]) : 0;
  for (std::size_t i = 0; i < items.size() && i < std::size(kRZRQQuoteSlots); ++i) {
    const RZRQQuoteSlot& slot = kRZRQQuoteSlots[i];
    const double value = rzrqNumber(items[i]);
    gfx::Color compare = QuoteGrey();
    // With a reference of 10.00, a price of 10.05 takes QuoteRed, 9.98 takes QuoteGreen and 10.00
    // stays grey. A price of 0 stays grey as well and does not count as a fall.
    if (reference != 0 && value != 0 && value != reference) compare = value > reference ? QuoteRed() : QuoteGreen();
    switch (slot.kind) {
      case RZRQSlotKind::None: break;
      case RZRQSlotKind::Total: setButton(slot.tag, qzrFormatLargeNumber(items[i], 2), SkinTextColor()); break;
      case RZRQSlotKind::Price: setButton(slot.tag, items[i], compare); break;
      case RZRQSlotKind::Volume: setButton(slot.tag, qzrFormatLargeNumber(items[i], 2), QuoteOrange()); break;
    }
  }
}

void qzrRZRQBuySellView::takeFunds402(qzrNewMSParse& answer) {
  const std::string indexText = answer.GetByName("UsableIndex").value_or("");
  const int index = indexText.empty() ? -1 : sys::intValue(indexText);
  const auto rows = answer.GetArrayByName("Grid");
  // Row 0 is skipped here, while ReadAccountRows takes it as data. When several rows qualify, the
  // last one stays on the label; without a valid index the label is left alone.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (row.size() < 3 || index < 0 || index >= static_cast<int>(row.size())) continue;
    if (qzrTradeView_) qzrTradeView_->setLabelText(qzrFormatLargeNumber(row[static_cast<std::size_t>(index)], 2), kRZRQFunds);
  }
}

// Walks the rows as takeFunds402 does, with the column from another field, but shows an empty
// figure as 0.
void qzrRZRQBuySellView::takeFunds406(qzrNewMSParse& answer) {
  const std::string indexText = answer.GetByName("fzzjeindex").value_or("");
  const int index = indexText.empty() ? -1 : sys::intValue(indexText);
  const auto rows = answer.GetArrayByName("Grid");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (row.size() < 3 || index < 0 || index >= static_cast<int>(row.size())) continue;
    const std::string shown = qzrFormatLargeNumber(row[static_cast<std::size_t>(index)], 2);
    if (qzrTradeView_) qzrTradeView_->setLabelText(shown.empty() ? "0" : shown, kRZRQFunds);
  }
}

void qzrRZRQBuySellView::takeFunds408(qzrNewMSParse& answer) {
  if (!qzrTradeView_) return;
  const auto debt = rzrqIndexField(answer, "DebitaMountIndex");
  const auto stock = rzrqIndexField(answer, "stockindex");
  // Without both columns no row can be matched to the stock, so the label shows 0 and keeps no
  // earlier figure.
  if (!debt || !stock || *debt < 0 || *stock < 0) {
    qzrTradeView_->setLabelText("0", kRZRQFunds);
    return;
  }
  const std::string code = sys::toUpper(editorText(kRZRQCode));
  for (const auto& row : answer.GetArrayByName("Grid")) {
    // The row must reach the further column: with the amount at 4 and the code at 1 it needs five
    // cells.
    if (static_cast<int>(row.size()) <= std::max(*debt, *stock)) continue;
    // Both sides are put into upper case, so letter case cannot hide a match. The first match ends
    // the search; if there is none, the label gets 0 below.
    if (sys::toUpper(row[static_cast<std::size_t>(*stock)]) != code) continue;
    const std::string& amount = row[static_cast<std::size_t>(*debt)];
    qzrTradeView_->setLabelText(amount.empty() ? "0" : amount, kRZRQFunds);
    return;
  }
  qzrTradeView_->setLabelText("0", kRZRQFunds);
}

void qzrRZRQBuySellView::takeCodeList(qzrNewMSParse& answer) {
  // The first field name wins when it gives an index of 0 or more, otherwise the second is tried:
  // no StockName and a StockNameIndex of 1 gives column 1.
  auto column = [&answer](const char* first, const char* second) -> int {
    if (auto v = rzrqIndexField(answer, first); v && *v >= 0) return *v;
    if (auto v = rzrqIndexField(answer, second)) return *v;
    return -1;
  };
  const int nameColumn = column("StockName", "StockNameIndex");
  const int codeColumn = column("StockCodeIndex", "StockIndex");
  std::vector<std::string> entries;
  ayData_.clear();
  const auto rows = answer.GetArrayByName("Grid");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (codeColumn < 0 || codeColumn >= static_cast<int>(row.size())) continue;
    const std::string& code = row[static_cast<std::size_t>(codeColumn)];
    if (code.empty()) continue;
    const std::string name =
        nameColumn >= 0 && nameColumn < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(nameColumn)] : "";
    // qzrDroplistView_didSelectIndex cuts the code off at the first parenthesis, so this format
    // and that search must change together. A row without a name becomes "code()".
    entries.push_back(sys::sprintf("%@(%@)", code, name));
    ayData_.push_back(entries.back());
  }
  if (entries.empty() || !qzrTradeView_) return;
  const std::string name = qzrTradeView_->GetLabelText(kRZRQName).value_or("");
  const std::string typed = editorText(kRZRQCode);
  // With a stock already shown, the list keeps its selection and displays that stock; otherwise it
  // starts with nothing selected and an empty text.
  if (!name.empty() && rzrqLength(typed) == 6) {
    qzrTradeView_->setComBoxData(entries, entries, nCurrentSel_, kRZRQCodeList);
    qzrTradeView_->setComBoxText(sys::sprintf("%@(%@)", typed, name), kRZRQCodeList);
  } else {
    qzrTradeView_->setComBoxData(entries, entries, -1, kRZRQCodeList, true);
    qzrTradeView_->setComBoxText("", kRZRQCodeList);
    qzrTradeView_->setComBoxTextField(kRZRQCodeList);
  }
}

// ---- buttons

bool qzrRZRQBuySellView::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  switch (sender->tag()) {
    case 6801:
      // A failed field check answers false, so the caller can tell that no order was begun.
      if (!qzrTradeView_ || !qzrTradeView_->CheckInput()) return false;
      goBuySell();
      return true;
    case 6802: OnRefresh(); return true;
    case 6803: ClearData(); return true;
    default: return qzrBaseTradeView::OnToolbarMenuClick(sender);
  }
}

void qzrRZRQBuySellView::OnButtonClick(qzrUIButton& button) { OnButton(button); }

void qzrRZRQBuySellView::stepPrice(int direction) {
  int64_t ticks = priceTicks().value_or(0) + direction;
  if (ticks < 1) ticks = 0;
  if (qzrTradeView_)
    qzrTradeView_->setEditorText(qzrFormatPriceTicks(ticks, nDotValid_), std::nullopt, kRZRQPrice, false);
  // Only a buying form asks again after a step, and not for a price of 0.
  if (bBuyFlag_ && ticks >= 1) OnRefresh();
}

void qzrRZRQBuySellView::OnButton(ui::View& button) {
  const int64_t tag = TagCodeOf(button);
  // These buttons carry the price as their title without shortening, so it can go into the price
  // field as it stands.
  if (tag == kRZRQLastPrice || (tag >= 5002 && tag <= 5013)) {
    if (qzrTradeView_) qzrTradeView_->setEditorText(rzrqButtonTitle(button), std::nullopt, kRZRQPrice, false);
    if (bBuyFlag_) OnRefresh();
    return;
  }
  switch (tag) {
    case kRZRQLargest: {
      // The list holds the quantity as the answer gave it, whereas the title was shortened for
      // display; the title serves only when the list is empty.
      const std::string text = ayStockNum_.empty() ? rzrqButtonTitle(button) : ayStockNum_.front();
      // Not known (an order's outcome is): nothing to put into the quantity.
      if (text == kQzrFigureNotKnown) return;
      if (qzrTradeView_) qzrTradeView_->setEditorText(text, std::nullopt, kRZRQVolume, false);
      return;
    }
    case 8000: stepPrice(-1); return;
    case 8001: stepPrice(1); return;
    case 9000:
    case 9001: {
      const int64_t current = sys::intValue(editorText(kRZRQVolume));
      // Steps by 100 and stops at 0: from 50, minus gives 0 and plus gives 150.
      const int64_t next = tag == 9000 ? std::max<int64_t>(0, current - 100) : current + 100;
      if (qzrTradeView_) qzrTradeView_->setEditorText(sys::sprintf("%d", next), std::nullopt, kRZRQVolume, false);
      return;
    }
    case kRZRQTagOk:
      // The send begins with the definition's own field checks.
      if (qzrTradeView_ && qzrTradeView_->CheckInput()) goBuySell();
      return;
    case kRZRQTagRefresh: OnRefresh(); return;
    case kRZRQTagClear: ClearData(); return;
    default: return;
  }
}

// ---- ordering

void qzrRZRQBuySellView::goBuySell() {
  // -1 ends the order here, with the answer's notice when there is one. Any other value goes on to
  // CheckInput.
  if (nLeadTSFlag_ == -1) {
    if (!nsTSInfo_.empty()) showMessageBox(*this, nsTSInfo_, 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), "退市提醒");
    return;
  }
  CheckInput();
}

// Puts up the confirmation when all checks pass; true means that the question is shown, not that
// an order was sent. The sending starts from OnConfirmed.
bool qzrRZRQBuySellView::CheckInput() {
  // While another money request is still open, no second confirmation is offered.
  if (MoneyRequestBusy()) return false;
  if (!qzrTradeView_ || !qzrTradeView_->CheckInput()) return false;
  // A send with no code or no shareholder account says which is missing.
  const std::string code = orderCode();
  const int64_t row = selectedAccountRow();
  if (!HasCodeAndAccount(qzrTradeView_.get(), code, codeTag(), row, kRZRQAccount)) return false;
  // One price rule here and at sending: at least one tick (and so above 0).
  const std::string price = editorText(kRZRQPrice);
  const auto ticks = priceTicks();
  if (price.empty() || !ticks || *ticks < 1) {
    showMessageBox(*this, "委托价格输入有误!", 0, 0);
    return false;
  }
  const std::string volume = editorText(kRZRQVolume);
  if (volume.empty() || sys::intValue(volume) <= 0) {
    showMessageBox(*this, "委托数量输入有误!", 0, 0);
    return false;
  }
  std::optional<std::string> fault =
      qzrInputMessage(qzrInputKind::Price, price, "委托价格", "委托价格输入有误!", nDotValid_);
  if (!fault) fault = qzrInputMessage(qzrInputKind::Quantity, volume, "委托数量", "委托数量输入有误!");
  if (fault) {
    showMessageBox(*this, *fault, 0, 0);
    return false;
  }
  const std::string side = bBuyFlag_ ? "买入" : "卖出";
  std::string text = sys::sprintf("委托账号:%@\r\n股票代码:%@\r\n股票名称:%@\r\n委托价格:%@\r\n委托数量:%@\r\n\r\n确认%@该股票？",
                                  ayAccount_[static_cast<std::size_t>(row)], code,
                                  qzrTradeView_->GetLabelText(kRZRQName).value_or(""), price, volume, side);
  // With flag 0 the notice is only added below the question, and the order may go on.
  if (nLeadTSFlag_ == 0 && !nsTSInfo_.empty()) text = sys::sprintf("%@\r\n%@", text, nsTSInfo_);
  const qzrRZRQOrderKind* k = kind();
  std::string title = "系统提示";
  if (k && k->id == 3924) title = "融资买入";
  if (k && k->id == 3925) title = "融券卖出";
  ShowMoneyConfirm(qzrMoneyKind::Order, text, kConfirmTag, title, side, "取消");
  return true;
}

void qzrRZRQBuySellView::OnConfirmed(int32_t tag) {
  // Boxes with another tag end here without sending anything.
  if (tag == kConfirmTag) OnSendBuySell();
}

// Reads the form anew and keeps nothing from CheckInput, so the preconditions are tested again. An
// answer may have refilled the account lists since then, and the row is used below as a direct
// index into both.
void qzrRZRQBuySellView::OnSendBuySell() {
  const std::string code = orderCode();
  const int64_t row = selectedAccountRow();
  if (!HasCodeAndAccount(qzrTradeView_.get(), code, codeTag(), row, kRZRQAccount)) return;
  const std::string price = editorText(kRZRQPrice);
  const auto ticks = priceTicks();
  if (price.empty() || !ticks || *ticks < 1) {
    showMessageBox(*this, "委托价格输入有误！", 0, 0);
    return;
  }
  const std::string volume = editorText(kRZRQVolume);
  if (volume.empty() || sys::intValue(volume) <= 0) {
    showMessageBox(*this, "委托数量输入有误！", 0, 0);
    return;
  }
  sys::Value fields = sys::Value::object();
  fields["WTAccount"] = ayAccount_[static_cast<std::size_t>(row)];
  fields["WTAccountType"] = ayType_[static_cast<std::size_t>(row)];
  fields["Price"] = price;
  fields["Volume"] = volume;
  fields["StockCode"] = code;
  if (const qzrRZRQOrderKind* k = kind()) fields["CREDITTYPE"] = k->creditType;
  fields["Direction"] = qzrRZRQDirection(bBuyFlag_);
  fields["CommBatchEntrustInfo"] = "1";
  const int64_t id = nMsgType();
  // Page IDs 3928 and 15017 send action 422, the others 400; OnCommNotify treats both answers
  // alike.
  SendCreditMoneyRequest(qzrMoneyKind::Order, id == 3928 || id == 15017 ? "422" : "400", std::move(fields),
                         kNamedLimit);
}

// ---- clearing

void qzrRZRQBuySellView::ClearDataWithOutCode() {
  if (!qzrTradeView_) return;
  // The selection goes to -1, which selectedAccountRow refuses. The account lists themselves stay
  // until ReadAccountRows clears them for the next stock.
  qzrTradeView_->setComBoxData(std::nullopt, std::nullopt, -1, kRZRQAccount);
  qzrTradeView_->setEditorText("", std::nullopt, kRZRQPrice, false);
  // Goes with the emptied price field: an empty price then equals pricedFor_, and losing the focus
  // asks for nothing.
  pricedFor_.clear();
  qzrTradeView_->setEditorText("", std::nullopt, kRZRQVolume, false);
  qzrTradeView_->setComBoxText("", kRZRQCombo2020);
  qzrTradeView_->setLabelText("", kRZRQName);
  qzrTradeView_->setLabelText("", kRZRQFunds);
  setButton(kRZRQLargest, "", gfx::Color::white());
  // Covers more than the quote table, which has no slot for 5000 and 5014 to 5016. The
  // largest-quantity button is cleared on its own above.
  for (int64_t tag = 5000; tag <= 5026; ++tag) setButton(tag, "", gfx::Color::white());
}

void qzrRZRQBuySellView::ClearData() {
  if (qzrTradeView_) {
    qzrTradeView_->setEditorText("", std::nullopt, kRZRQCode, false);
    qzrTradeView_->setComBoxText("", kRZRQCodeList);
    qzrTradeView_->setComBoxTextField(kRZRQCodeList);
  }
  ClearDataWithOutCode();
  // If the code stayed, a late answer for it would still match and fill the cleared form again.
  CurStockCode_.clear();
}
