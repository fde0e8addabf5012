/*
 * Turns a page ID into a margin query and, on the cancel list, a selected record into a cancel
 * request. One static table gives the title and the action; ActionForPage adjusts the action by
 * configuration, and OnRequestData builds the request around it. The cancel runs in two steps:
 * checkWithDraw captures the record and asks, then the dialog's answer either sends that record
 * through OnWithDraw or drops it. The last class only hosts a configured form and reads one field
 * from it.
 */
#include "margin/qzr_rzrq_search_view.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/alert_view.h"
#include "trade/qzr_trade_with_draw_view.h"

namespace {

// One row of the margin query table: the IDs of both sets, the title, the action (nullptr:
// none). 15203's configured text and the brand's 417/418 are applied by ActionForPage.
struct RzrqQueryRow {
  // One to three page IDs share a row, and so a title and an action; 3943, 15215 and 15262 all ask
  // 415.
  std::vector<int64_t> ids;
  const char* title;
  const char* action;
};

// Built at the first call and kept from then on, so the row pointers handed out by rzrqQueryRow
// stay valid. An ID stands in one row only; if it were added to a second, the earlier row would
// win.
const std::vector<RzrqQueryRow>& rzrqQueryTable() {
  static const std::vector<RzrqQueryRow> rows = {
      {{3932, 15200}, "查询资金", "402"},
      {{3933, 15122}, "查询股票", "403"},
      {{3934, 15121}, "当日委托", "404"},
      {{3972, 15120}, "委托撤单", "404"},
      {{3935, 15201}, "当日成交", "405"},
      {{3936, 15210}, "信用负债", "406"},
      {{15261}, "信用负债", "407"},
      {{3937, 15208}, "融资负债", "407"},
      {{3971}, "未平仓", "407"},
      {{3938, 15209}, "融券负债", "408"},
      {{3939, 15219}, "资金流水", "411"},
      {{3960, 15203}, "当日资金流水", "411"},
      {{3940, 15300}, "查询交割", "412"},
      {{3941, 15124}, "划转流水", "413"},
      {{3975, 15123}, "划转撤单", "413"},
      {{3942, 15205}, "查询担保品", "414"},
      {{3943, 15215, 15262}, "可融资买入标的", "415"},
      {{3944, 15216, 15263}, "可融券卖出标的", "416"},
      {{3945, 15211}, "融资明细", "417"},
      {{3946, 15212}, "融券明细", "418"},
      {{3947, 15303}, "负债变动流水", "419"},
      {{3948, 15125}, "非交易过户委托", "420"},
      {{3952, 15202}, "转账流水", "426"},
      {{3962, 15302}, "历史成交", "433"},
      {{3974, 15304}, "资金流水历史", "434"},
      {{3966, 15260}, "信用资产", "437"},
      {{3967}, "信用股份", "438"},
      {{3969}, "股东列表", "441"},
      {{3968, 15218}, "信用上限", "442"},
      {{3970, 15221}, "已平仓", "445"},
      {{3965, 15305}, "历史委托", "446"},
      {{3959, 15206}, "查询标的券", "448"},
      {{3961}, "当日负债流", "454"},
      {{3957}, "合同查询", "455"},
      {{3958}, "保证金查询", "456"},
      {{3963, 15301}, "对账单", "463"},
      {{15308}, "历史非交易过户委托", "465"},
      {{3973}, "担保品比率", "472"},
      {{15306}, "已偿还融资负债", "474"},
      {{15307}, "已偿还融券负债", "475"},
      {{15220}, "新股额度查询", "7101"},
      {{15309}, "新股配号查询", "7102"},
      {{15310}, "新股中签查询", "7103"},
      {{3931}, "撤单查询", nullptr},
      {{3949}, "行权", nullptr},
  };
  return rows;
}

const RzrqQueryRow* rzrqQueryRow(int64_t id) {
  for (const auto& row : rzrqQueryTable())
    if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) return &row;
  return nullptr;
}

bool rzrqIdIn(int64_t id, std::initializer_list<int64_t> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

constexpr const char* kRzrqBrandDetails = "澄岭宝利通";
constexpr const char* kRzrqWithDrawTitle = "撤单提示";
constexpr const char* kRzrqWithDrawRefused = "该委托不可撤!";
constexpr const char* kRzrqWithDrawAsk = "确定要对该委托进行撤单处理么?";

void rzrqSend(const std::string& action, sys::Value& fields) {
  qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, fields);
}

}  // namespace

// ---- the query list

std::string qzrRZRQSearchView::TitleForPage(int64_t pageId) {
  const RzrqQueryRow* row = rzrqQueryRow(pageId);
  return row ? row->title : "";
}

std::optional<std::string> qzrRZRQSearchView::ActionForPage(int64_t pageId) {
  const RzrqQueryRow* row = rzrqQueryRow(pageId);
  if (!row || !row->action) return std::nullopt;
  std::string action = row->action;
  auto config = QZRCSystermConfig::existingShareClass();
  // The brand swap goes by action, not by page: 3945 and 15211 ask 407 instead of 417, 3946 and
  // 15212 ask 408 instead of 418. Without a configuration object the table's action stands.
  if (config && config->strMainTitle() == kRzrqBrandDetails) {
    if (action == "417") action = "407";
    if (action == "418") action = "408";
  }
  // Only 15203 takes the configured action. 3960 shares its row but keeps 411.
  if (pageId == 15203 && config && !config->rzrqDRLS().empty()) action = config->rzrqDRLS();
  return action;
}

std::string qzrRZRQSearchView::GetReqAction(int64_t pageId) {
  if (auto action = ActionForPage(pageId)) setReqAction(*action);
  return reqAction();
}

void qzrRZRQSearchView::AddSearchInfo(sys::Value& request) {
  if (rzrqIdIn(nMsgType(), {3972, 3975, 15120})) request["Direction"] = "1";
}

void qzrRZRQSearchView::OnRequestData() {
  const std::string action = GetReqAction(nMsgType());
  // GetReqAction leaves an earlier action in place for an ID without one, so this stops the
  // request only when no action was set before either.
  if (action.empty()) return;
  sys::Value request = sys::Value::object();
  request["MaxCount"] = std::to_string(nMaxCount());
  request["StartPos"] = std::to_string(nStartIndex());
  if (!nsBeginDate().empty()) request["BeginDate"] = nsBeginDate();
  if (!nsEndDate().empty()) request["EndDate"] = nsEndDate();
  request["Reqno"] = nextReqno();
  request["tokentype"] = "1";
  // Runs last, so a page's extra field is added to the finished request and would replace a common
  // field of the same name.
  AddSearchInfo(request);
  rzrqSend(action, request);
}

bool qzrRZRQSearchView::OnToolbarMenuClick(ui::View* sender) {
  const long tag = sender ? sender->tag() : 0;
  if (tag == 3923) {
    const QZRGridRowPtr row = currentRow();
    // The code column must be known and lie inside the row; with 5 cells the index may be 0 to 4.
    // Otherwise no order form opens, yet the tag still counts as handled.
    if (row && nStockCodeIndex() >= 0 && nStockCodeIndex() < static_cast<int64_t>(row->size())) {
      auto stock = qzrStockInfo::create();
      stock->setStockCode(cellText(*row, nStockCodeIndex()).value_or(""));
      // Stored in the member before the message goes out: the message holds the record weakly, and
      // the local pointer alone would let it go on return.
      sellStock_ = stock;
      qzrPageHub::OnMsg(3923, sys::Param(stock), sys::Param());
    }
    return true;
  }
  if (tag == 6802) {
    OnRequestData();
    return true;
  }
  if (tag == 6808) return OnDetail(pGridView().get(), ayTitle());
  return qzrTradeSearchView::OnToolbarMenuClick(sender);
}

// ---- the cancel list

std::string qzrRZRQTradeWithDrawView::CancelActionForPage(int64_t pageId) {
  // Orders and transfers are cancelled by different actions: 3972 gives 401, while 3975 gives 431.
  return rzrqIdIn(pageId, {3934, 3972, 15120, 15121}) ? "401" : "431";
}

void qzrRZRQTradeWithDrawView::DealIndexData(qzrNewMSParse& answer) {
  const auto text = answer.GetByName("ContactIndex");
  // The answer names the column of the contract number as text; "7" becomes 7. With -1,
  // checkWithDraw finds no contract cell and does nothing.
  nContactIDIndex_ = text && !text->empty() ? static_cast<int32_t>(sys::intValue(*text)) : -1;
}

bool qzrRZRQTradeWithDrawView::OnToolbarMenuClick(ui::View* sender) {
  if (sender && sender->tag() == 6807) return checkWithDraw(sender);
  return qzrRZRQSearchView::OnToolbarMenuClick(sender);
}

bool qzrRZRQTradeWithDrawView::checkWithDraw(ui::View* sender) {
  // Dropped before any check, so a record from an earlier confirmation cannot be sent after this
  // attempt ends early.
  pending_.reset();
  const QZRGridRowPtr row = currentRow();
  if (!row) return true;
  const auto contract = cellText(*row, nContactIDIndex_);
  if (!contract) return true;
  // An empty contract number differs from a missing column: the row exists but has no number, so
  // the query list handles the tag.
  if (contract->empty()) return qzrRZRQSearchView::OnToolbarMenuClick(sender);
  // Without the account column the cancel could not be sent: say so instead of confirming.
  const auto account = cellText(*row, nAccountIndex());
  if (!account) {
    showMessageBox(*this, kRzrqWithDrawRefused, 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), kRzrqWithDrawTitle);
    return true;
  }
  // While a money request is busy no confirmation is shown, and nothing is left pending.
  if (MoneyRequestBusy()) return true;
  // The record confirmed is the one cancelled, whatever the list shows when OK comes.
  pending_ = Pending{*account, *contract};
  ShowMoneyConfirm(qzrMoneyKind::Cancel, kRzrqWithDrawAsk, static_cast<int32_t>(kQzrWithDrawConfirmTag),
                   kRzrqWithDrawTitle, "", "");
  return true;
}

void qzrRZRQTradeWithDrawView::OnWithDraw() {
  if (!pending_) return;
  const Pending record = *pending_;
  // Cleared before sending, so a second OK finds nothing pending and cannot send the same cancel
  // twice.
  pending_.reset();
  sys::Value request = sys::Value::object();
  request["wtaccount"] = record.account;
  request["contactid"] = record.contract;
  request["StartPos"] = "0";
  request["count"] = "1";
  // The batch text repeats the single record with a leading comma and a closing semicolon: account
  // "A1" and contract "55" give ",A1,55;".
  request["CommBatchEntrustInfo"] = "," + record.account + "," + record.contract + ";";
  request["tokentype"] = "1";
  SendMoneyRequest(qzrMoneyKind::Cancel, CancelActionForPage(nMsgType()), std::move(request));
}

// Index 0 confirms; any other button drops the captured record. Boxes with another tag are ignored
// and leave it untouched.
void qzrRZRQTradeWithDrawView::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {
  if (box.tag() != kQzrWithDrawConfirmTag) return;
  if (index == 0) OnWithDraw();
  else pending_.reset();
}

// The same rule for a confirmation that arrives as a system alert, so both dialog kinds end in one
// send or one drop.
void qzrRZRQTradeWithDrawView::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (alert.tag() != kQzrWithDrawConfirmTag) return;
  if (index == 0) OnWithDraw();
  else pending_.reset();
}

// ---- the configuration-driven form

void qzrRZRQXQHQView::setFrame(gfx::Rect frame) {
  // An empty frame is ignored, so the form is not made before the view has a real size.
  if (frame.isEmpty() || frame.isNull()) return;
  qzrBaseTradeView::setFrame(frame);
  const gfx::Rect full(0, 0, frame.size.width, frame.size.height);
  if (!qzrTradeTable_) {
    qzrTradeTable_ = qzrUIVCBaseView::create(full);
    qzrTradeTable_->setQzrDelegate(weak_from_this());
    qzrTradeTable_->setTableConfig("qzrRZRQXQHQ");
    addSubview(qzrTradeTable_);
  } else {
    qzrTradeTable_->setFrame(full);
  }
}

void qzrRZRQXQHQView::OnRefresh() {
  // Before the form exists, or with no text in the field, the remembered code becomes empty rather
  // than keeping the last one.
  refreshedCode_ = qzrTradeTable_ ? qzrTradeTable_->GetEidtorText(2000).value_or("") : std::string();
}
