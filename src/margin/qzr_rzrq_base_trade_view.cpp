#include "margin/qzr_rzrq_base_trade_view.h"

#include <memory>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_view_ext.h"

int64_t qzrRZRQBaseTradeView::SendCreditRequest(const std::string& action, sys::Value fields, uint16_t limit) {
  fields["Reqno"] = nextReqno(limit);
  fields["tokentype"] = "1";
  return qzrMoblieStockComm::getShareInstance()->onSendDataAction(action, fields);
}

bool qzrRZRQBaseTradeView::TakeCreditAnswer(qzrNewMSParse& answer) {
  const qzrTradeAnswer result = TakeAnswer(answer);
  if (result == qzrTradeAnswer::LoginEnded) {
    const std::string message = answer.GetErrorMessage().value_or(std::string());
    if (!message.empty()) showMessageBox(*this, message, 0, 0);
  }
  return result == qzrTradeAnswer::Take;
}
