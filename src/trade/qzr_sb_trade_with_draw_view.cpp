/*
 * Shows third-board orders or trades and cancels a selected order in two steps. checkWithDraw
 * takes contract and account from the selected row, rejects what cannot be cancelled and asks for
 * confirmation with a copy of the two values. OnWithDraw then takes that copy and sends the cancel
 * request, without looking at the grid again. The page around it chooses title, tool bar and list
 * by page id, and can be laid out again under another id.
 */
#include "trade/qzr_sb_trade_with_draw_view.h"

#include <algorithm>

#include "controls/qzr_report_grid_view.h"
#include "core/qzr_base_exten.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_bar_button_item.h"
#include "platform/sys/value.h"
#include "platform/ui/device.h"

namespace {

constexpr double kSBListBottomBar = 44;
constexpr int32_t kSBListTitleType = 257;

// These two groups decide action, fallback title and buttons alike, so a new page id has to be
// added here to be treated as orders or trades.
bool sbListIsOrders(int64_t id) { return id == 3907 || id == 3908 || id == 13040 || id == 13041; }
bool sbListIsTrades(int64_t id) { return id == 3910 || id == 13042; }

}  // namespace

// ---- list

std::string qzrSBTradeWithDrawView::GetReqAction(int64_t pageId) {
  // The page id selects the action anew each time: a list switched from 3907 to 3910 goes from
  // "179" to "347". Ids in neither group keep the action already stored.
  if (sbListIsOrders(pageId)) setReqAction("179");
  else if (sbListIsTrades(pageId)) setReqAction("347");
  return reqAction();
}

bool qzrSBTradeWithDrawView::OnToolbarMenuClick(ui::View* sender) {
  if (!sender || sender->tag() != 6807) return qzrTradeWithDrawView::OnToolbarMenuClick(sender);
  checkWithDraw();
  return true;
}

void qzrSBTradeWithDrawView::checkWithDraw() {
  // Drops any order still waiting from an earlier confirmation, so that an early return below
  // cannot leave it behind for OnWithDraw to send.
  takePendingWithDraw();
  const QZRGridRowPtr row = currentRow();
  if (!row) return;
  const auto contract = cellText(*row, nContactIDIndex());
  const auto account = cellText(*row, nAccountIndex());
  // Both values are needed to name the order in the request; if the list lacks either column,
  // nothing happens.
  if (!contract || !account) return;
  // Only a flag that is present and differs from "是" blocks the order, which includes an empty
  // cell. When the row has no such cell at all, the confirmation is still shown.
  if (auto flag = cellText(*row, nDrawIndex()); flag && *flag != "是") {
    showMessageBox(*this, "该委托不可撤!", 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), "撤单提示");
    return;
  }
  // An empty order number: the query list's own handling, which does nothing for 6807.
  if (contract->empty()) return;
  confirmWithDraw(Pending{*account, *contract});
}

void qzrSBTradeWithDrawView::OnWithDraw() {
  // The order confirmed, not the row selected now: a refresh may have moved the rows.
  const auto order = takePendingWithDraw();
  // With nothing pending, for instance when no confirmation came before, no request goes out.
  if (!order) return;
  sys::Value request = sys::Value::object();
  request["contactid"] = order->contract;
  request["WTAccount"] = order->account;
  request["WTAccountType"] = "TA";
  SendMoneyRequest(qzrMoneyKind::Cancel, "198", std::move(request));
}

// ---- page

std::string qzrUISBTradeWithDrawViewController::TitleFor(int64_t id) {
  // The localized name comes first, then the built-in title of the id's group; an id in no group
  // gets an empty title.
  if (auto name = qzrLocalizedFunctionName(id); name && !name->empty()) return *name;
  if (id == 3907 || id == 13040) return "股转撤单";
  if (id == 3908 || id == 13041) return "当日委托";
  if (sbListIsTrades(id)) return "股转成交";
  return {};
}

std::vector<std::string> qzrUISBTradeWithDrawViewController::ToolBarEntries(int64_t id) {
  // Trades are already done, so their bar has no cancel button; any other id gets one.
  if (sbListIsTrades(id)) return {"详细|6808", "刷新|6802"};
  return {"详细|6808", "刷新|6802", "撤单|6807"};
}

void qzrUISBTradeWithDrawViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  // The layout does not request data when it creates the list, so the first request is made here,
  // once.
  if (pView_) pView_->OnRequestData();
}

void qzrUISBTradeWithDrawViewController::LoadLayoutView() {
  const int64_t id = nMsgType();
  const std::string title = TitleFor(id);
  setNsTitle(title);
  onSetQzrTitleView(title, kSBListTitleType);
  const gfx::Rect b = view()->bounds();
  const double top = titleBarBottom();
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top - kSBListBottomBar));
  if (!pView_) {
    pView_ = std::make_shared<qzrSBTradeWithDrawView>();
    // The page id is set before the frame and before any request, since GetReqAction depends on
    // it.
    pView_->setDelegate(weak_from_this());
    pView_->setNMsgType(id);
    pView_->setFrame(frame);
    if (auto base = qzrBaseView()) base->addSubview(pView_);
    else view()->addSubview(pView_);
  } else {
    pView_->setFrame(frame);
    // Opened again for another list (orders found as trades): that list is asked for.
    if (pView_->nMsgType() != id) {
      pView_->setNMsgType(id);
      pView_->OnRequestData();
    }
  }
  CreateToolBar();
}

// Runs at the end of each layout, so the buttons match the current page id. The action holds the
// page weakly and does nothing once the page is gone.
void qzrUISBTradeWithDrawViewController::CreateToolBar() {
  std::weak_ptr<qzrUISBTradeWithDrawViewController> weak =
      std::static_pointer_cast<qzrUISBTradeWithDrawViewController>(shared_from_this());
  auto action = [weak](ui::Control& sender) {
    if (auto p = weak.lock()) p->OnToolbarMenuClick(&sender);
  };
  if (auto base = qzrBaseView())
    qzrUIBarButtonItem::getTradeBottomItemByArray(ToolBarEntries(nMsgType()), weak, action, *base);
}

bool qzrUISBTradeWithDrawViewController::OnToolbarMenuClick(ui::View* sender) {
  const long tag = sender ? sender->tag() : 0;
  // The list sees the tap first. A handled tap ends here unless it is 6807; for that one the
  // result stays true even if the base page returns false.
  const bool handled = pView_ && pView_->OnToolbarMenuClick(sender);
  if (handled && tag != 6807) return true;
  // 6807 reaches the page base too, which closes an open row detail.
  return QZRUIBaseViewController::OnToolbarMenuClick(sender) || handled;
}

// Adds the two stepping operations to those the base page supports; the handlers below pass them
// to the list with its own grid and titles.
bool qzrUISBTradeWithDrawViewController::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnBtnNextStock || op == qzrOwnerOp::OnBtnPreStock || QZRUIBaseViewController::responds(op);
}

void qzrUISBTradeWithDrawViewController::OnBtnNextStock(ui::View*) {
  if (pView_) pView_->OnGridNextStock(pView_->pGridView().get(), pView_->ayTitle());
}

void qzrUISBTradeWithDrawViewController::OnBtnPreStock(ui::View*) {
  if (pView_) pView_->OnGridPreStock(pView_->pGridView().get(), pView_->ayTitle());
}

bool qzrUISBTradeWithDrawViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return ui::isPad() || o == ui::InterfaceOrientation::Portrait;
}
