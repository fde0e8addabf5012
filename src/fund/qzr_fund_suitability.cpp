/*
 * Compares the fund's risk level with the customer's and returns the refusal text, or nothing when
 * the order may go on. The session test comes first, so an unassessed session passes even while
 * the fund's level is still awaited.
 */
#include "fund/qzr_fund_suitability.h"

#include "core/qzr_jy_login_info.h"
#include "fund/qzr_ui_fund_trade_rgsg_view.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"

std::optional<std::string> qzrFundSuitabilityRefusal(const std::optional<std::string>& fundLevel,
                                                     const std::string& verb) {
  const auto session = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  if (!session || !session->bCheckFXCP()) return std::nullopt;
  if (!fundLevel) return std::string("正在获取该基金的风险等级，请稍后再试！");
  // A fund whose information names no level cannot be judged here; the server decides.
  if (fundLevel->empty()) return std::nullopt;
  const double customer = static_cast<double>(session->FundTradefxjb());
  // True from fundRisk means a mismatch here; false lets the order through.
  if (!qzrUIFundTradeRGSGView::fundRisk(sys::doubleValue(*fundLevel), customer)) return std::nullopt;
  // Without a level name the number is shown, so level 3 reads "3级".
  const std::string customerName =
      session->FundTradefxmc().empty() ? sys::sprintf("%ld级", static_cast<long>(session->FundTradefxjb()))
                                       : session->FundTradefxmc();
  return sys::sprintf("该基金的风险等级为%@级，与您的风险承受能力(%@)不匹配，不能%@。\r\n如您的情况有变化，请重新进行风险测评。",
                      *fundLevel, customerName, verb);
}
