/*
 * Answers the bank transfer, balance, transfer log and fund account actions on a shared
 * SimTradeBook and returns them as handler rows. The handlers share one SimBankState, and so one
 * book, one optional credit ledger and one serial counter. Those that change money check and
 * change the customer inside a single updateCustomer call and pass a refusal out through a
 * captured variable; the balance queries read a copy. A transfer is logged after that call
 * returns. Fund account cash is derived: cash holds the customer's total per currency,
 * fundAccountCash the parts of the later accounts, and the first account owns the remainder.
 */
#include "sim/engine/trade/sim_trade_bank.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "sim/engine/margin/sim_credit_ledger.h"
#include "sim/engine/trade/sim_trade_handlers.h"
#include "sim/engine/trade/sim_trade_queries.h"

namespace sim {

namespace {

// The log entries of credit transfers: listed by the credit log (426, 427), not by the
// ordinary one or the ordinary fund detail.
constexpr const char* kSimCreditTransferKind = "credit transfer";

SimAnswer bankRefusal(int errorNo, std::string message) {
  return SimAnswer().set("ErrorNo", std::to_string(errorNo)).set("ErrorMessage", std::move(message));
}

std::string bankMoney(double v) { return fmt::format("{:.2f}", v); }

// RMB is the fallback, so a code that is neither USD nor HKD also gets its name.
std::string bankCurrencyName(const std::string& code) {
  if (code == "USD") return "美元";
  if (code == "HKD") return "港币";
  return "人民币";
}

// The flag is a set of digits in any order, each asking for one password check. With "35" a
// transfer to securities and a balance query need the bank password, while a transfer to the bank
// needs none.
bool bankFlagHas(const std::string& flag, char digit) { return flag.find(digit) != std::string::npos; }

// The fund account a request names, else the customer's first.
std::string bankFundAccountOf(const SimTradeCustomer& c, const SimRequest& request) {
  // The name is returned as the request gives it; bankTransfer tests it afterwards with
  // bankIsFundAccountOf.
  const std::string named = request.field("FUNDACCOUNT");
  if (!named.empty()) return named;
  return c.fundAccounts.empty() ? c.account : c.fundAccounts.front();
}

// The linked bank of the code and currency (and fund account when the customer has several).
SimTradeBank* bankFind(SimTradeCustomer& c, const std::string& code, const std::string& currency,
                       const std::string& fundAccount) {
  for (SimTradeBank& b : c.banks) {
    if (b.code != code || b.currency != currency) continue;
    // A customer with one fund account matches on code and currency alone, whatever fund account
    // the bank entry carries.
    if (c.fundAccounts.size() > 1 && !fundAccount.empty() && b.fundAccount != fundAccount) continue;
    // Points into c.banks, so it is good only while that customer object lives and the vector is
    // not resized. Inside updateCustomer a change made through it reaches the book; on a copy from
    // customer() it does not.
    return &b;
  }
  return nullptr;
}

// The cash a fund account holds in a currency: the accounts after the first keep their part
// in fundAccountCash, the first holds the rest (and every resting buy order's frozen cash).
double bankAccountCash(const SimTradeCustomer& c, const std::string& fundAccount, const std::string& currency) {
  const auto total = c.cash.find(currency);
  const double all = total == c.cash.end() ? 0.0 : total->second;
  const bool first = c.fundAccounts.empty() || c.fundAccounts.front() == fundAccount;
  // A later account without an entry for the currency simply holds nothing.
  if (!first) {
    const auto account = c.fundAccountCash.find(fundAccount);
    if (account == c.fundAccountCash.end()) return 0.0;
    const auto part = account->second.find(currency);
    return part == account->second.end() ? 0.0 : part->second;
  }
  // The first account is what the total leaves after the others. With cash 1000 and 300 recorded
  // for the second account, the first holds 700. This needs fundAccountCash to have no entry for
  // the first account, or its money would be subtracted from itself.
  double others = 0;
  for (const auto& [account, parts] : c.fundAccountCash) {
    const auto part = parts.find(currency);
    if (part != parts.end()) others += part->second;
  }
  return all - others;
}

// Frozen cash is kept per currency for the whole customer and charged to the first fund account,
// so a later account answers 0 and can pay out its full part.
double bankFrozen(const SimTradeCustomer& c, const std::string& fundAccount, const std::string& currency) {
  if (!c.fundAccounts.empty() && c.fundAccounts.front() != fundAccount) return 0.0;
  const auto held = c.frozenCash.find(currency);
  return held == c.frozenCash.end() ? 0.0 : held->second;
}

// Moves amount into (positive) or out of (negative) a fund account's cash.
void bankAddCash(SimTradeCustomer& c, const std::string& fundAccount, const std::string& currency, double amount) {
  // The total changes for any account, the part only for a later one. Adding 200 to the second
  // account raises both by 200, which leaves the derived cash of the first as it was. Changing
  // just one of the two would shift money between accounts.
  c.cash[currency] += amount;
  if (!c.fundAccounts.empty() && c.fundAccounts.front() != fundAccount) c.fundAccountCash[fundAccount][currency] += amount;
}

bool bankIsFundAccountOf(const SimTradeCustomer& c, const std::string& account) {
  return std::find(c.fundAccounts.begin(), c.fundAccounts.end(), account) != c.fundAccounts.end();
}

// Held by shared_ptr in the handlers' closures, so the book and ledger live as long as a handler
// does. The ledger may be null.
struct SimBankState {
  std::shared_ptr<SimTradeBook> book;
  std::shared_ptr<SimCreditLedger> ledger;
  // Incremented before use, so the first transfer gets 100001. It is atomic because it is raised
  // outside the book's lock.
  std::atomic<int64_t> serial{100000};
};

// 126 / 345 / 425.
SimAnswer bankTransfer(SimBankState& state, const SimRequest& request, const SimTradeLogin& login, bool credit) {
  if (auto missing = simTradeMissingField(request, {"BANKDIRECTION", "BANKINDENT", "MONEYTYPE", "BANKVOLUME"}))
    return *missing;
  const std::string direction = request.field("BANKDIRECTION");
  if (direction != "0" && direction != "1") return bankRefusal(-1, "转账方向有误");
  const bool toSecurities = direction == "0";
  const std::string volume = request.field("BANKVOLUME");
  if (!simBankAmountValid(volume)) return bankRefusal(-1, fmt::format("转账金额有误:{}", volume));
  const double amount = std::strtod(volume.c_str(), nullptr);
  const std::string code = request.field("BANKINDENT");
  const std::string currency = request.field("MONEYTYPE");
  const std::string bankPassword = request.field("BANKPASSWORD");
  const std::string fundsPassword = request.field("FETCHPASSWORD");

  // A return inside the callback below leaves only the callback, so a refusal is stored here and
  // answered after the customer is released.
  std::optional<SimAnswer> refusal;
  std::string fundAccount, bankName;
  // Taken before the customer is checked, so a transfer refused from here on still uses up a
  // number and the logged serials can have gaps.
  const int64_t serial = ++state.serial;
  // The callback runs with the book's mutex_ held, so no other change to the customer can fall
  // between the checks and the move. Each refusal returns before cash or bank balance is touched.
  const bool found = state.book->updateCustomer(login.account, [&](SimTradeCustomer& c) {
    fundAccount = bankFundAccountOf(c, request);
    if (!bankIsFundAccountOf(c, fundAccount)) {
      refusal = bankRefusal(-1, "资金账号不属于该客户");
      return;
    }
    SimTradeBank* bank = bankFind(c, code, currency, fundAccount);
    if (!bank) {
      refusal = bankRefusal(-1, "未签约该银行的转账业务");
      return;
    }
    bankName = bank->name;
    if (bankFlagHas(bank->flag, toSecurities ? '3' : '1') && bankPassword != bank->password) {
      refusal = bankRefusal(-1, "银行密码错误");
      return;
    }
    if (bankFlagHas(bank->flag, toSecurities ? '4' : '2') && fundsPassword != c.fundsPassword) {
      refusal = bankRefusal(-1, "资金密码错误");
      return;
    }
    // A credit transfer moves the credit account's cash (the ledger checks what may be
    // drawn); the ordinary cash stays.
    const bool onLedger = credit && state.ledger;
    if (toSecurities) {
      // The 1e-9 absorbs rounding of doubles: 0.3 - 0.1 gives slightly less than 0.2, and without
      // the margin a transfer of the full 0.2 would be refused.
      if (amount > bank->balance + 1e-9) {
        refusal = bankRefusal(-1, "银行可用余额不足");
        return;
      }
    } else if (!onLedger) {
      // Cash frozen for resting buy orders still counts as the account's cash, so it is taken off
      // before the amount is compared.
      const double drawable = bankAccountCash(c, fundAccount, currency) - bankFrozen(c, fundAccount, currency);
      if (amount > drawable + 1e-9) {
        refusal = bankRefusal(-1, "可取资金不足");
        return;
      }
    }
    // Without a ledger a credit transfer takes the other branch and moves the book's cash, after
    // the same drawable check as an ordinary one.
    if (onLedger) {
      std::string reason;
      // The ledger can still refuse here, so it is asked before the bank balance changes;
      // otherwise a refusal would leave the bank side moved alone.
      if (!state.ledger->moveCash(login.account, toSecurities ? amount : -amount, toSecurities ? "银行转证券" : "证券转银行",
                                  &reason)) {
        refusal = bankRefusal(-1, reason);
        return;
      }
    } else {
      bankAddCash(c, fundAccount, currency, toSecurities ? amount : -amount);
    }
    // The bank side takes the opposite sign. Moving 500 to securities turns a bank balance of 2000
    // into 1500 and raises the securities cash by 500.
    bank->balance += toSecurities ? -amount : amount;
  });
  if (!found) return bankRefusal(-1, "客户不存在");
  if (refusal) return *refusal;
  // The log: the bank's code, the signed amount (negative to the bank), the serial number.
  SimTradeHistoryEntry entry{credit ? kSimCreditTransferKind : "transfer", login.account, SimTradeBook::today(), code,
                             serial, 0, toSecurities ? amount : -amount, {}};
  entry.currency = currency;
  // addHistory locks the same mutex_ that updateCustomer holds while its callback runs, so the
  // entry is added only after that call has returned.
  state.book->addHistory({entry});
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("ErrorMessage", fmt::format("{}成功，流水号:{}", toSecurities ? "银行转证券" : "证券转银行", serial))
      .set("SerialNo", std::to_string(serial));
}

// 128 / 346 / 427 (balance form).
SimAnswer bankBalance(SimBankState& state, const SimRequest& request, const SimTradeLogin& login) {
  auto c = state.book->customer(login.account);
  if (!c) return bankRefusal(-1, "客户不存在");
  const std::string fundAccount = bankFundAccountOf(*c, request);
  // Points into the local copy of the customer, which lives to the end of this function.
  SimTradeBank* bank = bankFind(*c, request.field("BANKINDENT"), request.field("MONEYTYPE"), fundAccount);
  if (!bank) return bankRefusal(-1, "未签约该银行的转账业务");
  if (bankFlagHas(bank->flag, '5') && request.field("BANKPASSWORD") != bank->password)
    return bankRefusal(-1, "银行密码错误");
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("银行余额:{}元", bankMoney(bank->balance)));
}

// 127 / 341 / 426 / 182 / 427 (history form): the transfer log, newest first.
SimTradeList bankTransferLog(const SimTradeBook& book, const SimRequest& request, const SimTradeLogin& login,
                             bool oneSerial, bool credit) {
  const std::string kind = credit ? kSimCreditTransferKind : "transfer";
  const auto c = book.customer(login.account);
  // The BANK-prefixed dates win over the general BeginDate and EndDate. An empty date leaves that
  // end of the range open.
  const std::string begin = request.field("BANKBEGINDATE").empty() ? request.field("BeginDate")
                                                                   : request.field("BANKBEGINDATE");
  const std::string end = request.field("BANKENDDATE").empty() ? request.field("EndDate") : request.field("BANKENDDATE");
  const std::string serial = request.field("errorno");
  std::vector<SimTradeHistoryEntry> entries;
  for (const SimTradeHistoryEntry& e : book.history()) {
    if (e.account != login.account || e.kind != kind) continue;
    // A search by serial ignores the dates, and without a serial it finds nothing. The serial is
    // compared with quantity, where bankTransfer stores it. Dates are fixed-width YYYYMMDD text,
    // so string order is date order, and both ends are included.
    if (oneSerial) {
      if (serial.empty() || std::to_string(e.quantity) != serial) continue;
    } else if ((!begin.empty() && e.date < begin) || (!end.empty() && e.date > end)) {
      continue;
    }
    entries.push_back(e);
  }
  // A stable sort by day alone: entries of the same day stay in the order they have in the book.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
  SimTradeList list;
  list.titles = {"转账日期", "银行名称", "业务名称", "转账金额", "币种", "状态", "流水号"};
  for (const SimTradeHistoryEntry& e : entries) {
    // The code stands in when the customer no longer has a bank with that code.
    std::string bank = e.code;
    if (c)
      for (const SimTradeBank& b : c->banks)
        if (b.code == e.code) bank = b.name;
    // The direction comes from the sign: -500 is shown as securities to bank with 500.00.
    // Generated entries have no currency and a quantity of 0, so they show as RMB with a blank
    // serial number.
    list.rows.push_back({e.date, bank, e.amount < 0 ? "证券转银行" : "银行转证券", bankMoney(std::fabs(e.amount)),
                         bankCurrencyName(e.currency.empty() ? "RMB" : e.currency), "成功",
                         e.quantity > 0 ? std::to_string(e.quantity) : std::string()});
  }
  return list;
}

// 194: the cash of every fund account per currency.
SimAnswer bankFundBalances(const SimTradeBook& book, const SimTradeLogin& login) {
  const auto c = book.customer(login.account);
  if (!c) return bankRefusal(-1, "客户不存在");
  std::vector<std::vector<std::string>> rows = {{"资金账号", "币种", "可用资金", "可取资金", "资金余额"}};
  // A customer without fund accounts gets rows under the customer account itself.
  const std::vector<std::string> accounts = c->fundAccounts.empty() ? std::vector<std::string>{c->account} : c->fundAccounts;
  for (const std::string& account : accounts) {
    for (const auto& [currency, total] : c->cash) {
      const double cash = bankAccountCash(*c, account, currency);
      // Used for both the available and the drawable column; the balance column keeps the frozen
      // cash in.
      const double usable = cash - bankFrozen(*c, account, currency);
      rows.push_back({account, bankCurrencyName(currency), bankMoney(usable), bankMoney(usable), bankMoney(cash)});
    }
  }
  // MaxCount leaves out the title row: two accounts with two currencies make five grid rows and a
  // count of 4. The index fields give column positions in that title row.
  return SimAnswer()
      .set("ErrorNo", "0")
      .set("Grid", simTradeGrid(rows))
      .set("MaxCount", std::to_string(rows.size() - 1))
      .set("FUNDACCOUNTINDEX", "0")
      .set("CURRENCYINDEX", "1")
      .set("AVAILABLEINDEX", "2")
      .set("USABLEINDEX", "3");
}

// 344: between two fund accounts of the customer.
SimAnswer bankBetweenAccounts(SimTradeBook& book, const SimRequest& request, const SimTradeLogin& login) {
  if (auto missing = simTradeMissingField(request, {"OUTFUNDACCOUNT", "INFUNDACCOUNT", "BANKVOLUME"})) return *missing;
  const std::string out = request.field("OUTFUNDACCOUNT");
  const std::string in = request.field("INFUNDACCOUNT");
  const std::string volume = request.field("BANKVOLUME");
  if (!simBankAmountValid(volume)) return bankRefusal(-1, fmt::format("转账金额有误:{}", volume));
  const double amount = std::strtod(volume.c_str(), nullptr);
  const std::string currency = request.field("MONEYTYPE").empty() ? "RMB" : request.field("MONEYTYPE");
  std::optional<SimAnswer> refusal;
  const bool found = book.updateCustomer(login.account, [&](SimTradeCustomer& c) {
    // Both accounts must belong to the customer and differ. The checks sit inside the callback so
    // that they judge the same state the move then changes.
    if (out == in || !bankIsFundAccountOf(c, out) || !bankIsFundAccountOf(c, in)) {
      refusal = bankRefusal(-1, "转出或转入资金账号有误");
      return;
    }
    if (request.field("FETCHPASSWORD") != c.fundsPassword) {
      refusal = bankRefusal(-1, "资金密码错误");
      return;
    }
    if (amount > bankAccountCash(c, out, currency) - bankFrozen(c, out, currency) + 1e-9) {
      refusal = bankRefusal(-1, "转出账号可用资金不足");
      return;
    }
    // The two calls cancel out in the total. With 1000 in all and 300 in the second account,
    // moving 200 from the first takes the total to 800 and back to 1000, raises the second's part
    // to 500 and so leaves the first 500.
    bankAddCash(c, out, currency, -amount);
    bankAddCash(c, in, currency, amount);
  });
  if (!found) return bankRefusal(-1, "客户不存在");
  if (refusal) return *refusal;
  return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", fmt::format("资金内转成功:{}转入{} {}元", out, in, bankMoney(amount)));
}

// The currency a collection names: "0" RMB, "1" USD, "2" HKD, or the code itself.
std::string bankCollectCurrency(const std::string& moneyType) {
  if (moneyType.empty() || moneyType == "0") return "RMB";
  if (moneyType == "1") return "USD";
  if (moneyType == "2") return "HKD";
  return moneyType;
}

// 343: every fund account after the first hands its cash of the currency to the first.
SimAnswer bankCollect(SimTradeBook& book, const SimRequest& request, const SimTradeLogin& login) {
  const std::string currency = bankCollectCurrency(request.field("MONEYTYPE"));
  std::string main;
  double collected = 0;
  bool single = false;
  const bool found = book.updateCustomer(login.account, [&](SimTradeCustomer& c) {
    // With fewer than two fund accounts there is nothing to gather; this is answered as a success
    // with its own message.
    if (c.fundAccounts.size() < 2) {
      single = true;
      return;
    }
    main = c.fundAccounts.front();
    for (auto& [account, parts] : c.fundAccountCash) {
      const auto part = parts.find(currency);
      if (part == parts.end()) continue;
      collected += part->second;
      // Erasing the part is the whole move: the total in cash stays, so the first account's
      // derived remainder grows by that amount. Adding the sum to cash as well would count it
      // twice.
      parts.erase(part);
    }
  });
  if (!found) return bankRefusal(-343001, "客户不存在");
  if (single) return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", "只有一个资金账号，无需归集");
  // Half a cent is the limit below which the sum would print as 0.00.
  if (collected < 0.005) return SimAnswer().set("ErrorNo", "0").set("ErrorMessage", "没有可归集的资金");
  return SimAnswer().set("ErrorNo", "0").set(
      "ErrorMessage", fmt::format("资金归集成功:{}{}元归集到主资金账号{}", bankCurrencyName(currency), bankMoney(collected), main));
}

}  // namespace

bool simBankAmountValid(const std::string& text) {
  // Digits are checked by hand because strtod alone would also accept signs, exponents and leading
  // spaces. At least one digit must precede the point, so ".5" is refused.
  std::size_t i = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) ++i;
  if (i == 0) return false;
  if (i < text.size()) {
    if (text[i] != '.') return false;
    std::size_t decimals = 0;
    for (++i; i < text.size(); ++i, ++decimals) {
      if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
      // From the third decimal on only zeros pass: "1000.0100" is accepted, "0.001" is not.
      if (decimals >= 2 && text[i] != '0') return false;
    }
  }
  // The form is right by now; this refuses zero, as in "0" or "0.00".
  return std::strtod(text.c_str(), nullptr) > 0;
}

std::vector<SimHandlerRow> tradeBankHandlers(std::shared_ptr<SimTradeBook> book, std::shared_ptr<SimCreditLedger> ledger) {
  auto state = std::make_shared<SimBankState>();
  // Copied, not moved, because add below still hands book to simTradeGuarded.
  state->book = book;
  state->ledger = std::move(ledger);
  std::vector<SimHandlerRow> rows;
  // The wrapper dereferences login without a test, so it relies on simTradeGuarded calling it with
  // a login. add holds references to locals and must not outlive this function.
  auto add = [&](int action, const char* name, std::function<SimAnswer(const SimRequest&, const SimTradeLogin&)> work) {
    rows.push_back({action, name, simTradeGuarded(book, action, [work](const SimRequest& r, const SimTradeLogin* login) {
                      return work(r, *login);
                    })});
  };
  // Makes a handler for one form of the log. It captures state by value, so the result, and the
  // copy of log kept by 427, stay usable after this function returns.
  auto log = [state](bool oneSerial, bool credit) {
    return [state, oneSerial, credit](const SimRequest& r, const SimTradeLogin& l) {
      return simTradeListWindow(bankTransferLog(*state->book, r, l, oneSerial, credit), r);
    };
  };
  add(126, "bank transfer", [state](const SimRequest& r, const SimTradeLogin& l) { return bankTransfer(*state, r, l, false); });
  add(345, "bank transfer, several fund accounts",
      [state](const SimRequest& r, const SimTradeLogin& l) { return bankTransfer(*state, r, l, false); });
  add(425, "credit bank transfer", [state](const SimRequest& r, const SimTradeLogin& l) { return bankTransfer(*state, r, l, true); });
  add(128, "bank balance", [state](const SimRequest& r, const SimTradeLogin& l) { return bankBalance(*state, r, l); });
  add(346, "bank balance, several fund accounts",
      [state](const SimRequest& r, const SimTradeLogin& l) { return bankBalance(*state, r, l); });
  // 427 is the credit balance form, or the credit transfer history when it names Diretction.
  add(427, "credit bank balance or transfer history", [state, log](const SimRequest& r, const SimTradeLogin& l) {
    // Within the history form, an errorno narrows the answer to that serial; without one the date
    // filter applies.
    if (!r.field("Diretction").empty()) return log(!r.field("errorno").empty(), true)(r, l);
    return bankBalance(*state, r, l);
  });
  add(127, "transfer log", log(false, false));
  add(341, "transfer log, several fund accounts", log(false, false));
  add(426, "credit transfer log", log(false, true));
  add(182, "transfer by serial number", log(true, false));
  add(194, "fund balances", [state](const SimRequest&, const SimTradeLogin& l) { return bankFundBalances(*state->book, l); });
  add(344, "between fund accounts",
      [state](const SimRequest& r, const SimTradeLogin& l) { return bankBetweenAccounts(*state->book, r, l); });
  add(343, "fund collection", [state](const SimRequest& r, const SimTradeLogin& l) { return bankCollect(*state->book, r, l); });
  return rows;
}

}  // namespace sim
