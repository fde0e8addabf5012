// The input rules the money forms check before their confirmation: one table of typed texts
// per rule, with the fault each must be refused for (or none), and the messages.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "trade/qzr_trade_input_rules.h"

namespace {

using Fault = qzrInputFault;

// One typed text and the verdict expected for it. A `fault` of nullopt means the text must be
// accepted, so a row can't leave the outcome open.
struct RuleCase {
  const char* text;
  std::optional<Fault> fault;
};

// Checks each row with the same kind and decimals. A mismatch is recorded without stopping the
// loop, so one run reports all the wrong rows of a table.
void expectRule(qzrInputKind kind, int decimals, std::initializer_list<RuleCase> cases) {
  for (const RuleCase& c : cases) {
    // The quotes keep an empty text or a leading space, as in " 6.80", visible in a failure
    // report.
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // Compares the exact fault: a text refused for another reason than the one listed fails too.
    EXPECT_EQ(qzrCheckInput(kind, c.text, decimals), c.fault);
  }
}

// The rows also fix which fault wins. "-1" is NotNumber because a sign is not accepted at all, and
// "0.001" at two decimals is TooManyDecimals, while "0.00" is NotPositive. A point may lack digits
// on one side ("6.", ".5") but not on both. The upper bound lies between 999999.99 and 1000000.
TEST(TradeInputRules, PricesArePositiveNumbersWithAtMostTheStocksDecimals) {
  expectRule(qzrInputKind::Price, 2,
             {
                 {"6.80", std::nullopt},
                 {"6.8", std::nullopt},
                 {"6", std::nullopt},
                 {"6.", std::nullopt},
                 {".5", std::nullopt},
                 {"0.01", std::nullopt},
                 {"999999.99", std::nullopt},
                 {"", Fault::Empty},
                 {"0", Fault::NotPositive},
                 {"0.00", Fault::NotPositive},
                 {"-1", Fault::NotNumber},
                 {"abc", Fault::NotNumber},
                 {"1e1", Fault::NotNumber},
                 {".", Fault::NotNumber},
                 {"6.8.1", Fault::NotNumber},
                 {" 6.80", Fault::NotNumber},
                 {"1,000", Fault::NotNumber},
                 {"6.805", Fault::TooManyDecimals},
                 {"6.939", Fault::TooManyDecimals},
                 {"0.001", Fault::TooManyDecimals},
                 {"99999999999", Fault::TooLarge},
                 {"1000000", Fault::TooLarge},
             });
  // A three-decimal stock (funds, bonds) takes the third decimal; none takes no fraction.
  expectRule(qzrInputKind::Price, 3, {{"6.805", std::nullopt}, {"0.001", std::nullopt}, {"6.8051", Fault::TooManyDecimals}});
  // A fraction in a price without decimals is still TooManyDecimals; NotWhole is what quantities
  // give.
  expectRule(qzrInputKind::Price, 0, {{"7", std::nullopt}, {"7.5", Fault::TooManyDecimals}});
}

// The 2 passed as decimals gives a quantity no fraction: even "100.0" and "100." are NotWhole.
// Leading zeros are harmless, and nine digits are the most accepted. The twenty-digit text exceeds
// a signed 64-bit integer and must still come back as TooLarge.
TEST(TradeInputRules, QuantitiesArePositiveWholeNumbers) {
  expectRule(qzrInputKind::Quantity, 2,
             {
                 {"100", std::nullopt},
                 {"00100", std::nullopt},
                 {"999999999", std::nullopt},
                 {"", Fault::Empty},
                 {"0", Fault::NotPositive},
                 {"000", Fault::NotPositive},
                 {"100.5", Fault::NotWhole},
                 {"100.0", Fault::NotWhole},
                 {"100.", Fault::NotWhole},
                 {"1e3", Fault::NotNumber},
                 {"1e2", Fault::NotNumber},
                 {"100abc", Fault::NotNumber},
                 {"-100", Fault::NotNumber},
                 {"12345678901234567890", Fault::TooLarge},
                 {"1000000000", Fault::TooLarge},
             });
}

TEST(TradeInputRules, MoneyIsPositiveWithAtMostTwoDecimals) {
  // The price decimals a caller passes do not widen money's two.
  expectRule(qzrInputKind::Money, 4,
             {
                 {"100", std::nullopt},
                 {"0.01", std::nullopt},
                 {"1000.10", std::nullopt},
                 {"999999999999.99", std::nullopt},
                 {"", Fault::Empty},
                 {"0", Fault::NotPositive},
                 {"0.00", Fault::NotPositive},
                 {"abc", Fault::NotNumber},
                 {"-5", Fault::NotNumber},
                 {"1e3", Fault::NotNumber},
                 {"100.005", Fault::TooManyDecimals},
                 {"0.001", Fault::TooManyDecimals},
                 {"1000000000000", Fault::TooLarge},
             });
}

// The form's own message replaces the built one just for empty and non-positive input. "0" gives
// the own text when there is one, otherwise "委托价格必须大于0!"; "abc" gives the caption's message even
// with an own text present.
TEST(TradeInputRules, MessagesNameTheFieldAndKeepTheFormsOwn) {
  struct Case {
    qzrInputKind kind;
    const char* text;
    // Empty when the form brings no message of its own.
    const char* own;
    int decimals;
    // nullopt when the text passes and there is nothing to show.
    std::optional<std::string> message;
  };
  // The number in a decimals message is the limit applied: a price passed 3 says 3, but money
  // passed 4 says 2.
  const Case cases[] = {
      {qzrInputKind::Price, "6.80", "委托价格输入有误!", 2, std::nullopt},
      {qzrInputKind::Price, "", "委托价格输入有误!", 2, "委托价格输入有误!"},
      {qzrInputKind::Price, "0", "委托价格输入有误!", 2, "委托价格输入有误!"},
      {qzrInputKind::Price, "0", "", 2, "委托价格必须大于0!"},
      {qzrInputKind::Price, "", "", 2, "请输入委托价格!"},
      {qzrInputKind::Price, "abc", "委托价格输入有误!", 2, "委托价格只能输入数字!"},
      {qzrInputKind::Price, "6.805", "委托价格输入有误!", 2, "委托价格最多2位小数!"},
      {qzrInputKind::Price, "6.8051", "委托价格输入有误!", 3, "委托价格最多3位小数!"},
      {qzrInputKind::Price, "99999999999", "委托价格输入有误!", 2, "委托价格超出范围!"},
      {qzrInputKind::Quantity, "100.5", "委托数量输入有误!", 2, "委托数量必须为整数!"},
      {qzrInputKind::Money, "100.005", "", 4, "申购金额最多2位小数!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string caption = c.kind == qzrInputKind::Quantity ? "委托数量" : c.kind == qzrInputKind::Money ? "申购金额" : "委托价格";
    EXPECT_EQ(qzrInputMessage(c.kind, c.text, caption, c.own, c.decimals), c.message);
  }
}

}  // namespace
