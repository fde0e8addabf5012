// Packed quote records from answer text, and the price, amount and name texts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_value.h"
#include "platform/sys/crypto.h"
#include "platform/sys/encoding.h"

namespace {

// Checks the packed quote records by feeding text pieces joined with '|' to the parsers and
// reading the result back, both as fields and as raw bytes. The binary pieces are base64 of
// counting bytes made by bytesFrom, so a value found in a record tells which source byte landed
// there: bytesFrom(3, 4) gives 3, 4, 5, 6. Further tests run the formatters and feed their output
// to the matching parsers, which ties both directions to one layout. The remaining tests compare
// price, change, amount and name texts against tables of cases.
std::string bytesFrom(int first, std::size_t n) {
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(first + i);
  return out;
}

// Works on raw memory, so it can cover a whole record or a slice of one. With n of 0 it is true,
// because all_of over an empty range is true.
bool allZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  return std::all_of(b, b + n, [](unsigned char c) { return c == 0; });
}

// The head is filled with 0x5A first, so a zero name shows that the parser cleared it and did not
// just leave it alone. The data starts right behind the 16 name bytes: raw[16] is 1 and raw[49] is
// 34, although 50 bytes were supplied.
TEST(QuoteRecords, HeadWithEmptyNameFillsOnlyItsData) {
  TNewKLineHead head;
  std::memset(&head, 0x5A, sizeof head);
  qzrParseKLineHead(head, "|" + sys::base64Encode(bytesFrom(1, 50)));
  EXPECT_TRUE(allZero(head.sName, 16));
  const auto* raw = reinterpret_cast<const unsigned char*>(&head);
  for (int i = 16; i < 50; ++i) EXPECT_EQ(raw[i], i - 15) << i;  // first 34 decoded bytes
}

// The two single bytes hold different values, 2 and 3, so swapping decimals and divisor power
// would fail. The four-byte values go in with memcpy because offsets 10 and 22 are not multiples
// of four.
TEST(QuoteRecords, HeadFieldsLandAtTheirOffsets) {
  std::string data(31, '\0');
  const int32_t preClose = 12340, low = 12000, high = 12500;
  std::memcpy(&data[0], &preClose, 4);
  data[8] = 2;   // decimals
  data[9] = 3;   // divisor power
  std::memcpy(&data[10], &low, 4);
  std::memcpy(&data[22], &high, 4);
  data[26] = 1;  // reset
  TNewTrendHead head;
  qzrParseTrendHead(head, "浦发银行|" + sys::base64Encode(data));
  EXPECT_EQ(head.nPreClosePrice, 12340);
  EXPECT_EQ(head.ucDecimal, 2);
  EXPECT_EQ(head.ucDivPower, 3);
  EXPECT_EQ(head.nLowPrice, 12000);
  EXPECT_EQ(head.nHighPrice, 12500);
  EXPECT_EQ(head.cReset, 1);
  // Four characters take two bytes each in GB18030, hence 8. The length is given explicitly so
  // that the comparison does not depend on a terminating NUL.
  EXPECT_EQ(std::string(head.sName, 8), *sys::encodeGB18030("浦发银行"));
}

TEST(QuoteRecords, HeadTextsThatAreNotUsableLeaveZero) {
  // The cases are no text at all, a name without a separator, a separator with nothing around it,
  // and data that is not base64. The 0x11 fill makes sure the five bytes behind the name were
  // really set to zero.
  for (std::string text : {"", "onlyname", "|", "名|***"}) {
    TNewDetailHead head;
    std::memset(&head, 0x11, sizeof head);
    qzrParseDetailHead(head, text);
    EXPECT_TRUE(allZero(reinterpret_cast<const char*>(&head) + 16, 5)) << text;
  }
}

// Joins the first pieces of a full quote. The list holds 11, so a larger count would read past its
// end. Each longer binary piece starts with its own number, 1 to 6, which identifies it in the
// record.
std::string quoteText(int pieces) {
  std::vector<std::string> p = {
      sys::base64Encode("\x01"), "平安银行", sys::base64Encode(bytesFrom(1, 142)),
      sys::base64Encode(bytesFrom(2, 17)), "银行", "00 1 2 ", sys::base64Encode(bytesFrom(3, 4)),
      sys::base64Encode(bytesFrom(4, 16)), sys::base64Encode(bytesFrom(5, 12)), "ab",
      sys::base64Encode(bytesFrom(6, 8))};
  std::string text;
  for (int i = 0; i < pieces; ++i) text += (i ? "|" : "") + p[i];
  return text;
}

// One piece short means nothing is taken over: the record is all zero, not partly filled.
TEST(QuoteRecords, QuoteNeedsEightPieces) {
  TNewPriceData q;
  qzrParsePriceData(q, quoteText(7));
  EXPECT_TRUE(allZero(&q, sizeof q));

  qzrParsePriceData(q, quoteText(8));
  EXPECT_EQ(*qzrPriceDataStockName(q), std::string("平安银行") + std::string(8, '\0'));
  EXPECT_EQ(*qzrPriceDataBlockName(q), std::string("银行") + std::string(12, '\0'));
  // Blanks inside the code are dropped as well as those at its end, so "00 1 2 " reads as 0012.
  EXPECT_EQ(qzrPriceDataBlockCode(q), "0012");
  // Padding of blanks or NULs is not part of the code; a field of padding is no code.
  std::memcpy(q.sBlockCode, "88 1\0\0", 6);
  EXPECT_EQ(qzrPriceDataBlockCode(q), "881");
  std::memset(q.sBlockCode, 0, sizeof q.sBlockCode);
  EXPECT_EQ(qzrPriceDataBlockCode(q), "");
  qzrParsePriceData(q, quoteText(8));
  const auto* raw = reinterpret_cast<const unsigned char*>(&q);
  // The third piece is 142 bytes long and occupies offsets 17 to 158, so its first value is 1 and
  // its last is 142.
  EXPECT_EQ(raw[17], 1);
  EXPECT_EQ(raw[158], 142);
  EXPECT_EQ(raw[202], 4);
  // With eight pieces the last three are absent, and their part of the record, from 218 up to the
  // end at 241, stays zero.
  EXPECT_TRUE(allZero(raw + 218, 241 - 218));

  // The same record is parsed again, so raw still points at it. The ninth piece takes 12 bytes
  // from 218, the text "ab" starts at 230, and the last piece's 8 bytes run from 233 to 240.
  qzrParsePriceData(q, quoteText(11));
  EXPECT_EQ(raw[218], 5);
  EXPECT_EQ(raw[230], 'a');
  EXPECT_EQ(raw[233], 6);
}

// Nine characters are 18 bytes in GB18030. The cut at 16 falls between two characters, so eight
// whole ones remain and no NUL padding follows.
TEST(QuoteRecords, LongNameIsCutAtSixteenBytes) {
  TNewPriceData q;
  std::string text = quoteText(8);
  const std::string nine = "一二三四五六七八九";
  text.replace(text.find("平安银行"), std::string("平安银行").size(), nine);
  qzrParsePriceData(q, text);
  EXPECT_EQ(*qzrPriceDataStockName(q), "一二三四五六七八");
}

// A bad piece costs only its own field: the block name from the piece before it is still there.
TEST(QuoteRecords, PieceThatDoesNotConvertLeavesItsSlotZero) {
  TNewPriceData q;
  std::string text = quoteText(8);
  text.replace(text.find("00 1 2 "), 7, "代码");  // not ASCII
  qzrParsePriceData(q, text);
  EXPECT_TRUE(allZero(q.sBlockCode, 6));
  EXPECT_EQ(q.sBlockName[0] != 0, true);
}

// Both 0 and 2147483647 stand for no price and print a dash, while 2147483646 is still a number.
// -12345 over 1000 is -12.345 and prints -12.35, away from zero. A divisor of 0 gives "0" without
// dividing.
TEST(QuoteTexts, Prices) {
  struct Case { int64_t value; int32_t decimals; int32_t divisor; const char* text; };
  for (const Case& c : {Case{12340, 2, 1000, "12.34"}, Case{12340, 0, 1000, "12"}, Case{0, 2, 1000, "-"},
                        Case{2147483647, 3, 1000, "-"}, Case{-12345, 2, 1000, "-12.35"},
                        Case{12340, 0, -1, "-12340"}, Case{12340, 0, 0, "0"},
                        // Above 2^24 raw units every digit stays exact.
                        Case{123456789, 3, 1000, "123456.789"}, Case{2147483646, 2, 100, "21474836.46"}}) {
    EXPECT_EQ(qzrPriceString(c.value, 0, c.decimals, c.divisor), c.text) << c.value;
  }
}

// The one price rule: the forex family (80 to 89, the 0x8000 group) in ten-thousandths, every
// other family in thousandths; a chart or tick head's own scale kept except for forex, whose
// prices print with the quote record's decimals (the head's without a record).
TEST(QuoteTexts, PriceScaleByFamily) {
  // 80 and 89 are the two ends of the forex range and 90 lies just outside it. 0x8123 shows that
  // the whole 0x8000 group counts, not only its first number.
  struct Divisor { int32_t type; int32_t divisor; };
  for (const Divisor& c : {Divisor{80, 10000}, Divisor{85, 10000}, Divisor{89, 10000}, Divisor{0x8000, 10000},
                           Divisor{0x8123, 10000}, Divisor{1, 1000}, Divisor{4353, 1000}, Divisor{16, 1000},
                           Divisor{90, 1000}, Divisor{95, 1000}, Divisor{0x2001, 1000}, Divisor{0x5F41, 1000},
                           Divisor{72, 1000}, Divisor{113, 1000}, Divisor{0x4601, 1000}}) {
    EXPECT_EQ(qzrPriceDivisorOf(c.type), c.divisor) << c.type;
  }
  // Scales are written as power, then decimals. Type 85 has record decimals of 0, meaning no
  // record, so {3, 2} becomes {4, 2}: the power is forced to 4 and the head's 2 decimals stay.
  struct Head { int32_t type; qzrPriceScale head; int32_t recordDecimals; qzrPriceScale shown; };
  for (const Head& c : {Head{80, {3, 2}, 4, {4, 4}}, Head{85, {3, 2}, 0, {4, 2}}, Head{0x8001, {4, 4}, 2, {4, 2}},
                        Head{4353, {3, 2}, 4, {3, 2}}, Head{113, {4, 4}, 2, {4, 4}}, Head{0x2001, {3, 3}, 2, {3, 3}}}) {
    const qzrPriceScale shown = qzrHeadPriceScale(c.type, c.head, c.recordDecimals);
    EXPECT_EQ(shown.power, c.shown.power) << c.type;
    EXPECT_EQ(shown.decimals, c.shown.decimals) << c.type;
  }
  // The divisor is ten to the power, so a zeroed scale divides by 1 and never by 0.
  EXPECT_EQ((qzrPriceScale{4, 4}.divisor()), 10000);
  EXPECT_EQ((qzrPriceScale{0, 0}.divisor()), 1);
}

// Both sides are rounded before comparing. With 2 decimals 4.081 and 4.079 both print 4.08 and
// count as equal, while 4.085 prints 4.09 and is higher. A value of 0 is compared as a number
// here, not as a missing price.
TEST(QuoteTexts, PricesComparedAsPrinted) {
  struct Case { int64_t value, base; int32_t decimals, divisor; int side; };
  for (const Case& c : {Case{4081, 4080, 2, 1000, 0}, Case{4079, 4080, 2, 1000, 0}, Case{4085, 4080, 2, 1000, 1},
                        Case{4070, 4080, 2, 1000, -1}, Case{4081, 4080, 3, 1000, 1}, Case{22361, 22360, 4, 10000, 1},
                        Case{22361, 22360, 2, 10000, 0}, Case{0, 4080, 2, 1000, -1}}) {
    EXPECT_EQ(qzrComparePrinted(c.value, c.base, c.decimals, c.divisor), c.side) << c.value << " " << c.decimals;
  }
}

// A change as the two prices print: each rounded to the printed digits, so the change printed
// with the same decimals is the printed price less the printed base. Where the digits hold
// every digit of the prices (a stock in whole fen, a forex pair's four decimals), the plain
// difference stays.
TEST(QuoteTexts, ChangesAsThePricesPrint) {
  // The change is in raw units. 1560 against 1555 prints as 1.56 on both sides, so it is 0, while
  // 1550 gives 1.55 less 1.56, or -10. With 0 decimals the fraction is dropped, not rounded: 23667
  // and 22360 count as 23 and 22, giving 1000. A divisor of 0, or more decimals than the price
  // has, leaves the plain difference.
  struct Case { int64_t value, base; int32_t decimals, divisor; int64_t change; };
  for (const Case& c : {Case{1560, 1555, 2, 1000, 0},       Case{1550, 1555, 2, 1000, -10},
                        Case{1570, 1555, 2, 1000, 10},      Case{1554, 1545, 2, 1000, 0},
                        Case{-1555, -1545, 2, 1000, -10},   Case{1560, 1555, 3, 1000, 5},
                        Case{22670, 22360, 2, 1000, 310},   Case{22667, 22360, 4, 10000, 307},
                        Case{22667, 22360, 2, 10000, 300}, Case{22667, 22360, 0, 1000, 0},
                        Case{23667, 22360, 0, 1000, 1000},  Case{1560, 1555, 2, 0, 5},
                        Case{1560, 1555, 5, 1000, 5}}) {
    EXPECT_EQ(qzrPrintedChange(c.value, c.base, c.decimals, c.divisor), c.change)
        << c.value << " " << c.base << " " << c.decimals << " " << c.divisor;
    // A change of 0 is left out because it prints as "-", which std::stod cannot convert and would
    // throw on.
    if (c.divisor > 0 && c.change != 0) {
      // Printed, the change is the printed value less the printed base.
      const double shown = std::stod(qzrPriceString(c.value, 0, c.decimals, c.divisor)) -
                           std::stod(qzrPriceString(c.base, 0, c.decimals, c.divisor));
      EXPECT_NEAR(std::stod(qzrPriceString(c.change, 0, c.decimals, c.divisor)), shown, 1e-9) << c.value;
    }
  }
}

// The unsigned limits are exclusive: 10000 prints in full and 10001 is the first to use 万, and
// 100000000 still does while one more moves to 亿. Signed integers scale by magnitude, so -25000 is
// shortened, but the float version prints negative amounts in full.
TEST(QuoteTexts, Amounts) {
  EXPECT_EQ(qzrAmountString(-25000), "-2.50万");
  EXPECT_EQ(qzrAmountString(-9999), "-9999");
  EXPECT_EQ(qzrAmountString(250000000), "2.50亿");
  EXPECT_EQ(qzrAmountStringU(10000), "10000");
  EXPECT_EQ(qzrAmountStringU(10001), "1.00万");
  EXPECT_EQ(qzrAmountStringU(100000000), "10000.00万");
  EXPECT_EQ(qzrAmountStringU(100000001), "1.00亿");
  EXPECT_EQ(qzrAmountStringULL(123), "123");
  EXPECT_EQ(qzrAmountStringF(10000.0f), "10000.00");
  EXPECT_EQ(qzrAmountStringF(-5e9f), "-5000000000.00");
  EXPECT_EQ(qzrAmountStringF(12345.0f), "1.23万");
}

TEST(QuoteTexts, NamesAndScale) {
  EXPECT_EQ(qzrKLineCycleName(0), "日线");
  EXPECT_EQ(qzrKLineCycleName(90), "1分钟");
  EXPECT_EQ(qzrKLineCycleName(9), "周期");
  EXPECT_EQ(qzrTechIndexName(1913), "W%R");
  EXPECT_EQ(qzrTechIndexName(1923), "资金指数");
  EXPECT_EQ(qzrTechIndexName(1899), "");
  // The result is the larger distance of high or low from the base: 1100 and 950 around 1000 give
  // 100 and 50, so 100. A high and low of 0 give 2, not a distance of 1000.
  EXPECT_EQ(qzrGetMaxDiff(1000, 0, 0), 2);
  EXPECT_EQ(qzrGetMaxDiff(1000, 1100, 950), 100);
  EXPECT_EQ(qzrGetMaxDiff(1000, 1010, 800), 200);
}

}  // namespace

namespace {

// The record starts zeroed because memcmp below compares every byte, including fields the test
// does not set. The block code fills its six bytes with no room for a NUL.
TEST(QuoteRecords, FormattedTextsDecodeToTheSameRecords) {
  TNewPriceData q{};
  const std::string name = *sys::encodeGB18030("贵州茅台");
  std::memcpy(q.sName, name.data(), name.size());
  q.nPreClosePrice = 1688000;
  q.nNewPrice = 1701500;
  q.ucDecimal = 2;
  q.stockData.nBuyPrice1 = 1701000;
  q.nChangeRatio = 80;
  std::memcpy(q.sBlockCode, "BK0477", 6);
  q.nOrderDiff = -42;
  TNewPriceData back;
  qzrParsePriceData(back, qzrFormatPriceData(q));
  EXPECT_EQ(std::memcmp(&q, &back, sizeof q), 0);
  EXPECT_EQ(*qzrPriceDataStockName(back), "贵州茅台" + std::string(8, '\0'));

  TNewKLineHead head{};
  head.ucDecimal = 2;
  head.ucDivPower = 3;
  head.nYield7Day = 23456;
  TNewKLineHead headBack;
  // The name goes in as a separate argument while the head's own name field is empty, so the name
  // read back must come from that argument.
  qzrParseKLineHead(headBack, qzrFormatKLineHead("贵州茅台", head));
  EXPECT_EQ(headBack.ucDivPower, 3);
  EXPECT_EQ(headBack.nYield7Day, 23456);
  EXPECT_EQ(std::string(headBack.sName, name.size()), name);
}

// Two records make 22 bytes, 11 each: one for hour, minute and flag, four for price and volume.
// One stray byte makes the whole input unusable, and the result is empty instead of the two
// complete records.
TEST(QuoteRecords, TickRecordsRoundTripOnlyInWholeRecords) {
  const std::vector<QzrTickRecord> ticks = {{9, 31, 12340, 250, 1}, {14, 59, -5, 0x7FFFFFFF, 2}};
  const std::string bytes = qzrFormatTickRecords(ticks);
  ASSERT_EQ(bytes.size(), 22u);
  const auto back = qzrParseTickRecords(bytes);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].hour, 14);
  EXPECT_EQ(back[1].minute, 59);
  EXPECT_EQ(back[1].price, -5);
  EXPECT_EQ(back[1].volume, 0x7FFFFFFF);
  EXPECT_EQ(back[1].flag, 2);
  EXPECT_TRUE(qzrParseTickRecords(bytes + "x").empty());
  EXPECT_TRUE(qzrParseTickRecords("").empty());
}

}  // namespace

// The K-line answer builders write what the bar reader reads: rows of 24 bytes, prices
// signed, volumes and times unsigned to their top bit, one year byte per bar.
TEST(QuoteRecords, KLineGridAndYearsReadBackAsBars) {
  // The second row holds the extreme values of each width. The lowest int32 is written as
  // -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
  const std::vector<QzrKLineRow> rows = {{20261211, 10000, 10500, 9900, 10200, 123456},
                                         {0xFFFFFFFFu, -5, 0x7FFFFFFF, -2147483647 - 1, 1, 0xFFFFFFFFu}};
  const std::string grid = sys::base64Decode(qzrFormatKLineGrid(rows)).value_or("");
  // This must hold before the loop, since setdata gets a bare pointer and cannot tell where the
  // grid ends. A failed decode becomes an empty string and stops here too.
  ASSERT_EQ(grid.size(), rows.size() * qzrTechValue::kRowSize);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    qzrTechValue bar;
    bar.nVolume = 1;
    bar.setdata(reinterpret_cast<const uint8_t*>(grid.data()) + i * qzrTechValue::kRowSize);
    EXPECT_EQ(bar.ulTime, rows[i].time);
    EXPECT_EQ(bar.nOpenPrice, rows[i].open);
    EXPECT_EQ(bar.nHighPrice, rows[i].high);
    EXPECT_EQ(bar.nLowPrice, rows[i].low);
    EXPECT_EQ(bar.nClosePrice, rows[i].close);
    EXPECT_EQ(bar.ulTotal_h, static_cast<double>(rows[i].volume));
  }
  // 125, 126 and 255 come back as 7D, 7E and FF in the same order; 255 shows that a year byte is
  // unsigned.
  EXPECT_EQ(sys::base64Decode(qzrFormatKLineYears({125, 126, 255})).value_or(""), std::string("\x7D\x7E\xFF"));
  EXPECT_EQ(qzrFormatKLineGrid({}), "");
}
