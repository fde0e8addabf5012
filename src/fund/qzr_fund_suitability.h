// The suitability gate of the fund subscription and purchase forms. The customer's risk level
// is the one the suitability check (4032/4033) recorded in the current ordinary trading
// session; the fund's comes with the fund information answer; the levels are compared by the
// fund form's level table (qzrUIFundTradeRGSGView::fundRisk). An order that does not suit the
// customer is refused before its confirmation, so it is never sent. A session no check has
// assessed is not gated here: the shipped fund menus run the check before the form opens.
#pragma once
#include <optional>
#include <string>

// What the form shows instead of the confirmation, or nothing when the order may be
// confirmed. `fundLevel` is the fund's level from the information answer of the code being
// ordered (empty when that answer names none), nothing while that answer has not come;
// `verb` is the form's (认购, 申购).
std::optional<std::string> qzrFundSuitabilityRefusal(const std::optional<std::string>& fundLevel,
                                                     const std::string& verb);
