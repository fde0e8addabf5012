// qzrSBTradeBuySellView: the order form of the share-transfer system (the third board). It is
// the ordinary order form with its own input check and confirmation text, its own order
// request (action 178 with the price type of the kind and, for confirmed and mutual-report
// orders, the agreed serial number, the counterparty seat and account) and a clearing that
// also empties the serial and seat fields. The kinds are one table, by page id.
#pragma once
#include <cstdint>
#include <string>

#include "trade/qzr_stock_buy_sell_view.h"

inline constexpr int64_t kQzrOrderOppClient = 2006;

// What a third-board order kind needs besides price and quantity.
enum class qzrSBOrderExtras {
  None,          // intent and fixed-price orders
  SerialSeat,    // confirmed orders: agreed serial number and counterparty seat
  SerialSeatClient,  // mutual-report orders: also the counterparty shareholder account
};

// One order kind: its page ids share it (the first numbering 39xx and the second 130xx).
struct qzrSBOrderKind {
  int64_t id;
  const char* title;
  bool buy;                 // the side the hub opens it with
  const char* priceType;    // "a" intent, "b" fixed price, "c" confirmed, "d" mutual report
  qzrSBOrderExtras extras;
  int64_t switchTo;         // the message of the tool bar's switch (6804)
  int64_t opposite;         // the other side in the first numbering; 0 when none is defined
};

// The kind of a page id; nullptr outside 3901-3906 and 13010-13017.
const qzrSBOrderKind* qzrSBOrderKindFor(int64_t pageId);

class qzrSBTradeBuySellView : public qzrStockBuySellView {
public:
  qzrSBTradeBuySellView() = default;
  std::string className() const override { return "qzrSBTradeBuySellView"; }

  // Checks account, code, price, quantity and (confirmed orders) serial and seat, then shows
  // the confirmation (box 4369, "系统提示") with changes held until it closes.
  bool CheckInput() override;
  // Checks again and sends action 178; changes are allowed again on every way out.
  void OnSendBuySell() override;
  // The ordinary clearing, and the serial and seat fields; the counterparty account (2006)
  // stays. ClearData is the ordinary form's, which empties the code and calls this.
  void ClearDataWithOutCode() override;

private:
  // Field 2000, or the code list's text (2220) when the field is empty.
  std::string sbOrderCode() const;
  void sbShowMessage(const std::string& text, const std::string& title = {});
};
