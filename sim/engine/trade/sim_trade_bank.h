// qzr-sim's bank side of the trading book: transfers between a customer's linked banks and
// the securities account, bank balances, fund balances per fund account and transfers
// between two fund accounts of one customer.
//
// - 126 (ordinary), 345 (several fund accounts, `FUNDACCOUNT`), 425 (credit, tokentype 1):
//   `BANKDIRECTION` "0" bank to securities, "1" securities to bank; the bank by `BANKINDENT`
//   and `MONEYTYPE` (and the fund account when given). The passwords the bank's flag digits
//   ask for are checked ("3" bank / "4" funds password to securities, "1" / "2" to the bank);
//   `BANKVOLUME` must be a positive decimal with at most two decimals (trailing zeros
//   allowed) within the bank balance or the cash that may be drawn. Cash and bank balance
//   move, and the transfer log gets an entry with a serial number. A credit transfer moves
//   the credit ledger's cash (listed in its fund flows, 411), not the ordinary cash, and is
//   logged for the credit log (426) only.
// - 128, 346 and 427 without `Diretction` (balance form): the bank password when the flag has
//   "5"; the balance is the answer's message ("银行余额:12345.67元").
// - 127, 341, 426, 182, and 427 with `Diretction`: the transfer log in the query shape
//   (`BANKBEGINDATE` / `BANKENDDATE` filter it; 182 and the history 427 answer the one entry
//   of the serial number in `errorno`).
// - 194: fund balances per fund account and currency (title row; `FUNDACCOUNTINDEX`,
//   `CURRENCYINDEX`, `AVAILABLEINDEX`, `USABLEINDEX`).
// - 344: between two fund accounts of the customer (`OUTFUNDACCOUNT`, `INFUNDACCOUNT`, funds
//   password, an amount within the paying account's available cash).
// - 343: the fund collection: the cash of `MONEYTYPE` ("0" RMB, "1" USD, "2" HKD) in every
//   fund account after the first moves to the first; 194 shows it.
// Every transfer shows in 116 (funds), 125 (fund detail) and 127 (transfer log).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "sim/engine/sim_handlers.h"
#include "sim/engine/trade/sim_trade_book.h"

namespace sim {

class SimCreditLedger;

// Whether a transfer amount is a positive decimal with at most two decimals (trailing zeros
// after them allowed): "1000.01", "1000.0100", "5" yes; "1000.010010", "-1", "1e3", "" no.
bool simBankAmountValid(const std::string& text);

// The bank rows of a book; a credit transfer (425) moves the ledger's cash instead of the
// book's (without a ledger, the book's).
std::vector<SimHandlerRow> tradeBankHandlers(std::shared_ptr<SimTradeBook> book,
                                             std::shared_ptr<SimCreditLedger> ledger);

}  // namespace sim
