// Order-signal, fund-index and strategy records from packed bytes, and the fund flow of one
// investor kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "charts/qzr_share_records.h"
#include "charts/qzr_tech_setting.h"
#include "support/home_fixture.h"

namespace {

// Checks how packed little-endian bytes become order-signal, fund-index and strategy records. Each
// test fills a buffer of the record's length with putLE, hands it to initwithdata and, if that
// returns an object, compares its accessors with the values written. Expected signal colours are
// read from the shared chart settings, so they follow those settings. The last test needs no
// bytes: it sets names on one fund-flow object and watches the kind that results.
class ShareRecordsTest : public qzrtest::HomeTest {};

// Writes the lowest byte first, so 930 (0x3A2) is stored as A2 03 00 00. There is no bounds check:
// the buffer must already reach at + 4.
void putLE(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Three single bytes at 8 to 10 push the price to offset 11, so it is not aligned and is written
// byte by byte.
std::vector<uint8_t> signal(int32_t date, int32_t time, uint8_t kind, uint8_t account, uint8_t decimals, int32_t price) {
  std::vector<uint8_t> r(qzrShareData::kRecordLength);
  putLE(r, 0, static_cast<uint32_t>(date));
  putLE(r, 4, static_cast<uint32_t>(time));
  r[8] = kind;
  r[9] = account;
  r[10] = decimals;
  putLE(r, 11, static_cast<uint32_t>(price));
  return r;
}

TEST_F(ShareRecordsTest, OrderSignalFieldsFromThePackedRecord) {
  const auto& setting = qzrTechSetting::getInstance();
  // Hour and minute are time / 100 and time % 100 without padding: 1305 gives 13:5, and -5 gives
  // 0:-5. The price is divided by ten to the decimals and printed with six places, so 1234 with 2
  // decimals is 12.340000. Kinds 1 and 2 give the buy and sell text and colour; accounts 1 and 2
  // add a suffix, others add nothing.
  struct Case {
    int32_t time;
    uint8_t kind, account, decimals;
    int32_t price;
    const char* wtType;
    const char* timeText;
    const char* priceText;
    std::optional<gfx::Color> color;
    bool valid;
  } cases[] = {
      {930, 1, 1, 2, 1234, "委买(实)", "9:30", "12.340000", setting.upColor(), true},
      {1305, 2, 2, 1, 987, "委卖(模)", "13:5", "98.700000", setting.downColor(), true},
      {1000, 1, 0, 0, 55, "委买", "10:0", "55.000000", setting.upColor(), true},
      {1459, 3, 0, 3, 1500, "", "14:59", "1.500000", std::nullopt, false},
      {1459, 3, 1, 0, 7, "(实)", "14:59", "7.000000", std::nullopt, true},  // the account alone makes a kind text
      {-5, 2, 3, 0, -250, "委卖", "0:-5", "-250.000000", setting.downColor(), true},
  };
  for (const auto& c : cases) {
    auto record = signal(20261211, c.time, c.kind, c.account, c.decimals, c.price);
    auto data = qzrShareData::initwithdata(record);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->nsDate(), "20261211");
    EXPECT_EQ(data->nsTime(), c.timeText);
    EXPECT_EQ(data->nsWTType(), c.wtType) << c.time;
    EXPECT_EQ(data->nsPrice(), c.priceText) << c.time;
    EXPECT_EQ(data->Color(), c.color) << c.time;
    EXPECT_EQ(data->isVaild(), c.valid) << c.time;
  }
}

TEST_F(ShareRecordsTest, ShortRecordsAreRefusedAndLeaveTheObjectAlone) {
  auto full = signal(20261211, 930, 1, 1, 0, 5);
  std::vector<uint8_t> shortSignal(full.begin(), full.end() - 1);
  EXPECT_EQ(qzrShareData::initwithdata(shortSignal), nullptr);
  auto data = qzrShareData::initwithdata(full);
  ASSERT_NE(data, nullptr);
  // A refused update changes nothing: the price of the first, complete record is still there.
  EXPECT_FALSE(data->setdata(shortSignal));
  EXPECT_EQ(data->nsPrice(), "5.000000");

  std::vector<uint8_t> index(qzrZJZS::kRecordLength);
  EXPECT_EQ(qzrZJZS::initwithdata(std::span(index).first(11)), nullptr);
  std::vector<uint8_t> strategy(qzrQBTS::kRecordLength);
  // 34 values of four bytes make 136, so 135 is one byte short. The full but all-zero buffer below
  // is accepted, because only the length decides whether an object is made.
  EXPECT_EQ(qzrQBTS::initwithdata(std::span(strategy).first(135)), nullptr);
  EXPECT_NE(qzrQBTS::initwithdata(strategy), nullptr);
  EXPECT_EQ(qzrShareData::initwithdata({}), nullptr);
}

TEST_F(ShareRecordsTest, FundIndexPointNeedsAllThreeValues) {
  struct Case {
    uint32_t time, main, retail;
    bool valid;
  } cases[] = {{930, 12, 34, true}, {0, 12, 34, false}, {930, 0, 34, false}, {930, 12, 0, false}};
  // A zero in any of the three fields still yields an object with readable values; only isVaild
  // turns false.
  for (const auto& c : cases) {
    std::vector<uint8_t> r(qzrZJZS::kRecordLength);
    putLE(r, 0, c.time);
    putLE(r, 4, c.main);
    putLE(r, 8, c.retail);
    auto point = qzrZJZS::initwithdata(r);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->m_ulTime(), c.time);
    EXPECT_EQ(point->m_ZLline(), c.main);
    EXPECT_EQ(point->m_SHline(), c.retail);
    EXPECT_EQ(point->isVaild(), c.valid);
  }
}

TEST_F(ShareRecordsTest, StrategyPointReadsItsThirtyFourValuesInOrderAndIsNeverValid) {
  std::vector<uint8_t> r(qzrQBTS::kRecordLength);
  // Each field gets its own value, and the set top byte shows that all four bytes are read.
  for (std::size_t i = 0; i < qzrQBTS::kFieldCount; ++i) putLE(r, i * 4, 0x01000000u + static_cast<uint32_t>(i) * 3);
  auto point = qzrQBTS::initwithdata(r);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->m_ulTime(), 0x01000000u);
  EXPECT_EQ(point->m_NewPr4(), 0x01000000u + 9 * 3);
  EXPECT_EQ(point->m_NewPr6(), 0x01000000u + 10 * 3) << "the numbering skips 5";
  EXPECT_EQ(point->m_lNum4(), 0x01000000u + 15 * 3);
  EXPECT_EQ(point->m_A(1), 0x01000000u + 16 * 3);
  // m_A counts from 1 and sits at field 15 + n, so 18 is the last one, field 33. An index of 19
  // gives 0 instead of reading past the record.
  EXPECT_EQ(point->m_A(18), 0x01000000u + 33 * 3);
  EXPECT_EQ(point->m_A(19), 0u);
  EXPECT_EQ(std::string(qzrQBTS::fieldNames()[10]), "NewPr6");
  EXPECT_EQ(std::string(qzrQBTS::fieldNames()[33]), "A18");
  EXPECT_FALSE(point->isVaild());
}

TEST_F(ShareRecordsTest, FundFlowKindFromItsName) {
  qzrTrendFundFlows flows;
  EXPECT_EQ(flows.nKind(), 0);
  EXPECT_FALSE(flows.nsKind().has_value());
  EXPECT_EQ(flows.nsFundIn(), "");
  // The steps share one object, so their order matters: the empty text keeps the 主力 set before it,
  // and 外资 reports kind 3 only because 散户 came just before.
  struct Step {
    const char* text;
    int32_t kind;
    std::optional<std::string> stored;
  } steps[] = {
      {"主力", 4, "主力"}, {"", 4, "主力"}, {"机构", 1, "机构"}, {"大户", 2, "大户"},
      {"散户", 3, "散户"}, {"外资", 3, "外资"},  // another name is kept, the kind stays
  };
  for (const auto& s : steps) {
    flows.setNsKind(s.text);
    EXPECT_EQ(flows.nKind(), s.kind) << s.text;
    EXPECT_EQ(flows.nsKind(), s.stored) << s.text;
  }
}

}  // namespace
