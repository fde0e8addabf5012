/*
 * Checks, confirms and sends the buy and sell orders of the pages in the table below. The page id
 * picks a table row, which sets the price type and the extra counterparty fields an order carries.
 * CheckInput validates the form and opens the confirmation box; it sends nothing. OnSendBuySell
 * reads the editors again, repeats the checks and hands the order over as a watched money request.
 * The form is locked against changes when the box opens and unlocked on every way out of
 * OnSendBuySell.
 */
#include "trade/qzr_sb_trade_buy_sell_view.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_message_box.h"
#include "core/qzr_view_ext.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"

namespace {

using Extras = qzrSBOrderExtras;

// Except for mutual reports, kinds come as two rows that differ only in their page id, such as
// 3901 and 13010, so a change to one row usually belongs in its twin too.
constexpr qzrSBOrderKind kSBOrderKinds[] = {
    {3901, "意向买入", true, "a", Extras::None, 3902, 3902},
    {13010, "意向买入", true, "a", Extras::None, 3902, 3902},
    {3902, "意向卖出", false, "a", Extras::None, 3901, 3901},
    {13011, "意向卖出", false, "a", Extras::None, 3901, 3901},
    {3903, "确认买入", true, "c", Extras::SerialSeat, 3904, 3904},
    {13012, "确认买入", true, "c", Extras::SerialSeat, 3904, 3904},
    {3904, "确认卖出", false, "c", Extras::SerialSeat, 3903, 3903},
    {13013, "确认卖出", false, "c", Extras::SerialSeat, 3903, 3903},
    {3905, "定价买入", true, "b", Extras::None, 3906, 3906},
    {13014, "定价买入", true, "b", Extras::None, 3906, 3906},
    {3906, "定价卖出", false, "b", Extras::None, 3905, 3905},
    {13015, "定价卖出", false, "b", Extras::None, 3905, 3905},
    // No other side is defined for mutual reports: the switch opens the same kind again.
    {13016, "互报成交买入", true, "d", Extras::SerialSeatClient, 13016, 0},
    {13017, "互报成交卖出", false, "d", Extras::SerialSeatClient, 13017, 0},
};

constexpr const char* kSBOrderSystemTitle = "股转系统";

}  // namespace

// The pointer refers to the static table and stays valid. An unknown page gives nullptr, which the
// callers treat as a kind without extra fields.
const qzrSBOrderKind* qzrSBOrderKindFor(int64_t pageId) {
  for (const auto& kind : kSBOrderKinds)
    if (kind.id == pageId) return &kind;
  return nullptr;
}

// Typed text wins; the code list is consulted only while the editor is empty.
std::string qzrSBTradeBuySellView::sbOrderCode() const {
  std::string code = editorText(kQzrOrderCode);
  if (code.empty() && qzrTradeView()) code = qzrTradeView()->getComBoxText(kQzrOrderCodeList);
  return code;
}

void qzrSBTradeBuySellView::sbShowMessage(const std::string& text, const std::string& title) {
  if (title.empty()) showMessageBox(*this, text, 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
  else showMessageBox(*this, text, 0, 0, std::weak_ptr<QZRUIMessageBoxDelegate>(), title);
}

// True means the confirmation box was opened, not that an order went out. The first failing check
// shows its message and ends the method with the form still unlocked.
bool qzrSBTradeBuySellView::CheckInput() {
  if (MoneyRequestBusy()) return false;
  if (!qzrTradeView() || !qzrTradeView()->CheckInput()) return false;
  // A send with no code or no shareholder account says which is missing.
  const std::string code = sbOrderCode();
  const int64_t row = selectedAccountRow();
  // Must stay ahead of the account lookup: the row is signed, and a negative one cast to size_t
  // would become a huge index.
  if (!HasCodeAndAccount(qzrTradeView().get(), code, kQzrOrderCode, row, kQzrOrderAccount)) return false;
  const std::string account = ayAccount()[static_cast<std::size_t>(row)];
  const std::string price = editorText(kQzrOrderPrice);
  if (price.empty()) {
    sbShowMessage("委托价格输入有误!");
    return false;
  }
  const std::string volume = editorText(kQzrOrderVolume);
  if (volume.empty() || sys::intValue(volume) <= 0) {
    sbShowMessage("委托数量输入有误!");
    return false;
  }
  if (auto message = orderInputMessage(price, volume)) {
    sbShowMessage(*message);
    return false;
  }
  const qzrSBOrderKind* kind = qzrSBOrderKindFor(nMsgType());
  // Covers only the SerialSeat kinds. The mutual reports, 13016 and 13017, have their serial, seat
  // and client checked in OnSendBuySell.
  const bool confirmed = kind && kind->extras == Extras::SerialSeat;
  const std::string serial = editorText(kQzrOrderSerial);
  const std::string seat = editorText(kQzrOrderSeat);
  if (confirmed && serial.empty()) {
    sbShowMessage("约定序号输入有误!", kSBOrderSystemTitle);
    return false;
  }
  if (confirmed && seat.empty()) {
    sbShowMessage("对方席位号输入有误!", kSBOrderSystemTitle);
    return false;
  }
  const std::string name = qzrTradeView()->GetLabelText(kQzrOrderName).value_or("");
  const char* side = bBuyFlag() ? "买入" : "卖出";
  std::string text =
      confirmed ? fmt::format("委托账号:{}\r\n股票代码:{}\r\n股票名称:{}\r\n委托价格:{}\r\n委托数量:{}\r\n约定席位号:{}\r\n"
                              "对方席位号:{}\r\n\r\n确认{}该股票？",
                              account, code, name, price, volume, serial, seat, side)
                : fmt::format("委托账号:{}\r\n股票代码:{}\r\n股票名称:{}\r\n委托价格:{}\r\n委托数量:{}\r\n\r\n确认{}该股票？",
                              account, code, name, price, volume, side);
  if (nLeadTSFlag() == 0 && !nsTSInfo().empty()) text += "\r\n" + nsTSInfo();
  // Locked before the box opens, because OnSendBuySell reads the editors afresh: what is sent has
  // to be what the box showed.
  setCanChange(false);
  auto self = std::dynamic_pointer_cast<QZRUIMessageBoxDelegate>(weak_from_this().lock());
  showMessageBox(*this, text, 3, static_cast<int32_t>(kQzrOrderConfirmTag), self, "系统提示", "确定", "取消");
  return true;
}

void qzrSBTradeBuySellView::OnSendBuySell() {
  if (!qzrTradeView()) {
    setCanChange(true);
    return;
  }
  const std::string code = sbOrderCode();
  const int64_t row = selectedAccountRow();
  const std::string price = editorText(kQzrOrderPrice);
  const std::string volume = editorText(kQzrOrderVolume);
  const qzrSBOrderKind* kind = qzrSBOrderKindFor(nMsgType());
  const Extras extras = kind ? kind->extras : Extras::None;
  // Kinds without extras ignore whatever these editors hold, so leftover text neither blocks the
  // order nor travels with it.
  const std::string serial = extras == Extras::None ? std::string() : editorText(kQzrOrderSerial);
  const std::string seat = extras == Extras::None ? std::string() : editorText(kQzrOrderSeat);
  const std::string client = editorText(kQzrOrderOppClient);
  // Every refusal says why and lets the form change again.
  auto refuse = [this](const char* message) {
    sbShowMessage(message);
    setCanChange(true);
  };
  if (!HasCodeAndAccount(qzrTradeView().get(), code, kQzrOrderCode, row, kQzrOrderAccount)) return setCanChange(true);
  // Stricter than CheckInput's own test for an empty price: atof gives 0 for text that does not
  // start with a number, so "abc" is refused here just like "0.00".
  if (price.empty() || std::atof(price.c_str()) <= 0.0000001) return refuse("委托价格输入有误！");
  if (volume.empty() || sys::intValue(volume) <= 0) return refuse("委托数量输入有误！");
  if (extras != Extras::None && serial.empty()) return refuse("约定序号输入有误!");
  if (extras != Extras::None && seat.empty()) return refuse("对方席位号输入有误!");
  if (extras == Extras::SerialSeatClient && client.empty()) return refuse("对方股东输入有误!");

  const std::string account = ayAccount()[static_cast<std::size_t>(row)];
  sys::Value fields = sys::Value::object();
  fields["WTAccount"] = account;
  // Account and type are read at the same row, so the two lists have to be kept in step.
  fields["WTAccountType"] = ayType()[static_cast<std::size_t>(row)];
  fields["Price"] = price;
  fields["Volume"] = volume;
  fields["StockCode"] = code;
  fields["StockAccount"] = account;
  fields["Direction"] = bBuyFlag() ? "B" : "S";
  // Page 3901 sends price type "a" alone, 3903 sends "c" with serial and seat, and 13016 sends "d"
  // with serial, seat and client. A page outside the table sends no PriceType.
  if (kind) {
    fields["PriceType"] = kind->priceType;
    if (extras != Extras::None) {
      fields["CONFERNO"] = serial;
      fields["OPPOSEATNO"] = seat;
    }
    if (extras == Extras::SerialSeatClient) fields["oppclientno"] = client;
  }
  SendMoneyRequest(qzrMoneyKind::Order, "178", std::move(fields));
  setCanChange(true);
}

// The base class clears its own fields first, even without a trade view; the null check guards
// only the two editors added here.
void qzrSBTradeBuySellView::ClearDataWithOutCode() {
  qzrStockBuySellView::ClearDataWithOutCode();
  if (!qzrTradeView()) return;
  qzrTradeView()->setEditorText("", std::nullopt, kQzrOrderSerial, false);
  qzrTradeView()->setEditorText("", std::nullopt, kQzrOrderSeat, false);
}
