#include "fund/qzr_ui_fund_zhsh_view.h"

#include <algorithm>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_report_grid_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "controls/qzr_ui_droplist_view.h"
#include "fund/qzr_fund_base_trade_view.h"
#include "fund/qzr_ui_fund_base_view_controller.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/control.h"

namespace {

constexpr int64_t kZHSHGroupTag = 1000;
constexpr const char* kZHSHConfirmTitle = "组合赎回";

gfx::Size zhshPopoverSize() {
  return gfx::Size(qzrUIFundZHSHViewController::kPopoverWidth, qzrUIFundZHSHViewController::kPopoverHeight);
}

}  // namespace

// ---- the view

const sys::Value* qzrUIFundZHSHView::Members() const {
  if (ayFundCode_ && ayFundCode_->is_array()) return &*ayFundCode_;
  return qzrUIFundZHSGSearchView::Members();
}

void qzrUIFundZHSHView::OnRequestData() {
  setReqAction("25024");
  sys::Value request = sys::Value::object();
  request["MaxCount"] = std::to_string(nMaxCount());
  request["StartPos"] = std::to_string(nStartIndex());
  request["Reqno"] = nextReqno(kReqnoLimit);
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("25024", request);
}

void qzrUIFundZHSHView::OnRequestFundList() {
  setReqAction("625");
  sys::Value request = sys::Value::object();
  request["MaxCount"] = std::to_string(nMaxCount());
  request["StartPos"] = std::to_string(nStartIndex());
  if (const sys::Value* members = Members()) request["CommBatchEntrustInfo"] = qzrFundPortfolioCodes(*members);
  request["Reqno"] = nextReqno(kReqnoLimit);
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("625", request);
}

std::optional<uint64_t> qzrUIFundZHSHView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) {
  if (!answer || !answer->IsIphoneKey(qzrListenerKey(), nqzrReqNo())) return 0;
  const int errorNo = answer->GetErrorNo();
  const std::string message = answer->GetErrorMessage().value_or("");
  if (IsExitError(errorNo)) {
    OnNeedLoginOut();
    showMessageBox(*this, message, 1, 0);
    return 0;
  }
  switch (answer->GetAction()) {
    case 25024:
      if (auto page = std::dynamic_pointer_cast<qzrUIFundZHSHViewController>(delegate())) page->OnSetViewData(*answer);
      return 0;
    case 623:
      if (!message.empty()) showMessageBox(*this, message, 1, 0);
      else showMessageBox(*this, qzrFundGridLines(*answer), 1, 0);
      return 0;
    case 625:
      // The holdings fill the grid (the generic fill leaves 625 alone).
      if (errorNo < 0) showMessageBox(*this, message, 0, 0);
      else takeListAnswer(*answer);
      return 0;
    default: return qzrUIFundZHSGSearchView::OnCommNotify(answer, event);
  }
}

void qzrUIFundZHSHView::DealIndexData(qzrNewMSParse& answer) {
  if (answer.GetAction() != 625) return;
  const auto text = answer.GetByName("KYIndex");
  nKYIndex_ = text && !text->empty() ? sys::longLongValue(*text) : -1;
}

std::string qzrUIFundZHSHView::BatchText() const {
  std::string batch;
  const auto& grid = pGridView();
  const int64_t code = columns().nStockCodeIndex;
  if (!grid || code < 0 || nKYIndex_ < 0) return batch;
  for (const auto& row : grid->ayData()) {
    if (!row || static_cast<int64_t>(row->size()) <= std::max(code, nKYIndex_)) continue;
    const auto& codeCell = (*row)[static_cast<std::size_t>(code)];
    if (!codeCell || codeCell->text.empty()) continue;
    const auto& quantity = (*row)[static_cast<std::size_t>(nKYIndex_)];
    batch += codeCell->text + ",";
    batch += quantity && !quantity->text.empty() ? quantity->text + ";" : std::string(";");
  }
  return batch;
}

void qzrUIFundZHSHView::OnZHSH() {
  const std::string batch = BatchText();
  if (batch.empty()) {
    showMessageBox(*this, kEmptyBatch, 0, 0);
    return;
  }
  std::string text;
  for (const std::string& line : sys::split(batch, ";"))
    if (!line.empty()) text += line + "\r\n";
  ConfirmBatch(text + "确认赎回?", kZHSHConfirmTitle, batch);
}

void qzrUIFundZHSHView::SendBatch(const std::string& entrust) {
  sys::Value request = sys::Value::object();
  request["CommBatchEntrustInfo"] = entrust;
  const auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  request["FundAccount"] = session ? session->nsFundAccount() : std::string();
  request["Reqno"] = nextReqno(kReqnoLimit);
  qzrMoblieStockComm::getShareInstance()->onSendDataAction("623", request);
}

// ---- the page

void qzrUIFundZHSHViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUIFundZHSHViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  if (qzrFundPopoverWillAppear(*this, zhshPopoverSize())) LoadLayoutView();
}

void qzrUIFundZHSHViewController::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  if (qzrFundPopoverDidAppear(*this, zhshPopoverSize())) LoadLayoutView();
}

void qzrUIFundZHSHViewController::LoadLayoutView() {
  qzrFundPopoverFill(*this);
  std::string title = qzrLocalizedFunctionName(nMsgType()).value_or("");
  setNsTitle(title.empty() ? kTitle : title);
  recordContentRect();
  onSetQzrTitleView(std::string(kTitle), kTitleType);
  auto base = qzrBaseView();
  if (!base) return;
  const gfx::Rect b = qzrBounds();
  auto bar = qzrTitleView();
  const double t = bar ? bar->frame().size.height : 0;
  const gfx::Rect viewFrame(b.origin.x, b.origin.y + 2 * t + 6, b.size.width,
                            std::max(0.0, b.size.height - (2 * t + 6 + kBottomHeight)));
  const gfx::Rect formFrame(b.origin.x, b.origin.y + t, b.size.width, t + 6);
  if (!pZHSHView_) {
    pZHSHView_ = std::make_shared<qzrUIFundZHSHView>();
    pZHSHView_->setNMsgType(nMsgType());
    pZHSHView_->setDelegate(weak_from_this());
    if (ayFundCode_) pZHSHView_->setAyFundCode(ayFundCode_);
    pZHSHView_->setFrame(viewFrame);
    base->addSubview(pZHSHView_);
  } else {
    pZHSHView_->setFrame(viewFrame);
  }
  // A page definition lays its controls out for the width it is built at: a new width (the
  // tablet's pop-over sizing the page) makes the form again.
  if (pView_ && pView_->frame().size.width != formFrame.size.width) {
    pView_->removeFromSuperview();
    pView_.reset();
  }
  if (!pView_) {
    pView_ = qzrUIVCBaseView::create(formFrame);
    pView_->setQzrDelegate(weak_from_this());
    pView_->setTableConfig(kTableConfig);
    base->addSubview(pView_);
    if (!names_.empty()) pView_->setComBoxData(names_, names_, nCurrentSelect_, kZHSHGroupTag);
  } else {
    pView_->setFrame(formFrame);
  }
  if (bar) {
    if (auto* parent = bar->superview()) parent->bringSubviewToFront(bar.get());
  }
  CreateToolBar();
  pZHSHView_->OnRequestData();
  if (auto config = QZRCSystermConfig::existingShareClass(); bar && config && config->bNSearchFuncJY()) {
    if (auto* fourth = bar->fourthBtn()) fourth->setHidden(true);
  }
}

void qzrUIFundZHSHViewController::CreateToolBar() {
  auto base = qzrBaseView();
  if (!base) return;
  std::weak_ptr<qzrUIFundZHSHViewController> weak =
      std::static_pointer_cast<qzrUIFundZHSHViewController>(shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  qzrUIBarButtonItem::getTradeBottomItemByArray({"详细|6808", "刷新|6802", "赎回|6801"}, weak, action, *base);
}

bool qzrUIFundZHSHViewController::OnToolbarMenuClick(ui::View* sender) {
  if (!sender) return false;
  switch (sender->tag()) {
    case 6801:
      if (pZHSHView_) pZHSHView_->OnZHSH();
      return true;
    case 6802: SetSelectData(nCurrentSelect_); return true;
    case 6808: return true;
    default: return QZRUIBaseViewController::OnToolbarMenuClick(sender);
  }
}

void qzrUIFundZHSHViewController::OnSetViewData(qzrNewMSParse& answer) {
  columns_.Read(answer);
  rows_.clear();
  names_.clear();
  auto list = qzrFundPortfolioRows(answer, columns_);
  if (!list) return;
  rows_ = std::move(list->rows);
  names_ = std::move(list->names);
  if (nCurrentSelect_ < 0 || nCurrentSelect_ >= static_cast<int64_t>(rows_.size())) nCurrentSelect_ = 0;
  if (pView_) pView_->setComBoxData(names_, names_, nCurrentSelect_, kZHSHGroupTag);
  SetSelectData(nCurrentSelect_);
}

void qzrUIFundZHSHViewController::SetSelectData(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(rows_.size()) || !pView_) return;
  nCurrentSelect_ = index;
  OnRequestFundData();
}

void qzrUIFundZHSHViewController::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, int64_t index) {
  if (qzrFundBaseTradeView::FundTagOf(list) != kZHSHGroupTag) return;
  nCurrentSelect_ = index;
  SetSelectData(index);
}

void qzrUIFundZHSHViewController::OnRequestFundData() {
  if (!pZHSHView_ || nCurrentSelect_ < 0 || nCurrentSelect_ >= static_cast<int64_t>(rows_.size())) return;
  const auto text = qzrFundPortfolioCell(rows_[static_cast<std::size_t>(nCurrentSelect_)], columns_.nGroupStockIndex);
  if (!text) return;
  pZHSHView_->setAyFundCode(qzrFundPortfolioMembers(*text));
  pZHSHView_->OnRequestFundList();
}

void qzrUIFundZHSHViewController::registerHooks() {
  using Page = qzrUIFundZHSHViewController;
  sys::Hooks::addBuiltin<Page>("qzrUIFundZHSHViewController", "setAyFundCode:", [](Page& page, const sys::Param& value) {
    if (const sys::Value* v = value.asValue()) page.setAyFundCode(*v);
  });
}
