// Request numbers: text form, parsing with defaults, matching pieces, listener keys and the
// request counter.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "comm/qzr_new_reqno.h"
#include "platform/sys/clock.h"

namespace {

// Cuts the text at its last '=', because the seconds part differs from run to run:
// "12=7=3=2=0=100.500" becomes "12=7=3=2=0".
std::string withoutSeconds(const std::string& text) { return text.substr(0, text.rfind('=')); }

}  // namespace

TEST(Reqno, BuildersWriteTheirPartsAndSeconds) {
  EXPECT_EQ(withoutSeconds(qzrNewReqno::key(-9000000000LL, 7)), "-9000000000=7=0=0=0");
  EXPECT_EQ(withoutSeconds(qzrNewReqno::key(12, 7, 3, 2)), "12=7=3=2=0");
  EXPECT_EQ(withoutSeconds(qzrNewReqno::key(12, 7, 3, 2, 9)), "12=7=3=2=9");
  const std::string text = qzrNewReqno::key(1, 1);
  const std::string seconds = text.substr(text.rfind('=') + 1);
  // The difference counts the dot as well: for "1.500" it is 5 - 1 = 4.
  ASSERT_EQ(seconds.size() - seconds.find('.'), 4u) << seconds;  // three decimals
  const double s = std::stod(seconds);
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 86400.0);
}

// A missing index reads as 1 and other missing parts as 0, but a written 0 stays 0: "123=45=3"
// gives index 1, "123=45=0=0=0=100.500" gives 0. Parts after the fifth are ignored. Each part is
// read up to its first non-digit, so "12x" is 12, "z" is 0 and "  8" is 8.
TEST(Reqno, ParsingFillsMissingPartsWithDefaults) {
  struct Case { const char* text; std::int64_t key; int reqno, kind, index, spare; };
  const Case cases[] = {
      {"", 0, 0, 0, 1, 0},
      {"123", 123, 0, 0, 1, 0},
      {"123=45", 123, 45, 0, 1, 0},
      {"123=45=3", 123, 45, 3, 1, 0},
      {"123=45=0=0=0=100.500", 123, 45, 0, 0, 0},
      {"9223372036854775807=-2=4=5=6=7=8", INT64_MAX, -2, 4, 5, 6},
      {"12x=4y=z=  8=", 12, 4, 0, 8, 0},
      {"=", 0, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const qzrNewReqno r = qzrNewReqno::reqnoWithString(c.text);
    EXPECT_EQ(r.getIphoneKey(), c.key) << c.text;
    EXPECT_EQ(r.getReqno(), c.reqno) << c.text;
    EXPECT_EQ(r.getTokenKind(), c.kind) << c.text;
    EXPECT_EQ(r.getTokenIndex(), c.index) << c.text;
    EXPECT_EQ(r.getReqdefOne(), c.spare) << c.text;
  }
}

TEST(Reqno, RoundTripThroughTheText) {
  qzrNewReqno r;
  r.setIphoneKey(5000000000LL);
  r.setReqno(65534);
  r.setTokenKind(3);
  r.setTokenIndex(2);
  r.setReqdefOne(-7);
  const qzrNewReqno back(r.getReqnoValue());
  EXPECT_EQ(back.getIphoneKey(), 5000000000LL);
  EXPECT_EQ(back.getReqno(), 65534);
  EXPECT_EQ(back.getTokenKind(), 3);
  EXPECT_EQ(back.getTokenIndex(), 2);
  EXPECT_EQ(back.getReqdefOne(), -7);
}

// Empty text gives -1, while text that lacks only the number part gives 0, so the two can be told
// apart.
TEST(Reqno, NumberOfAnEmptyTextIsMinusOne) {
  EXPECT_EQ(qzrReqnoNumber(""), -1);
  EXPECT_EQ(qzrReqnoNumber("77=12=0=0=0=1.5"), 12);
  EXPECT_EQ(qzrReqnoNumber("77"), 0);
}

// Each thread draws its keys before taking the lock, so the lock does not serialise the key
// source. A set drops duplicates, so 4 x 1000 keys make 4000 entries only if none repeats.
TEST(Reqno, ListenerKeysAreUniqueAcrossThreadsAndCopies) {
  std::set<std::int64_t> seen;
  std::mutex lock;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      std::vector<std::int64_t> mine;
      for (int i = 0; i < 1000; ++i) mine.push_back(qzrNewListenerKey());
      std::lock_guard<std::mutex> guard(lock);
      seen.insert(mine.begin(), mine.end());
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(seen.size(), 4000u);
  EXPECT_GT(*seen.begin(), 0);

  // An object made where an old one stood never inherits its key.
  std::int64_t oldKey;
  {
    auto first = std::make_unique<QzrListenerKey>();
    oldKey = first->qzrListenerKey();
  }
  // The first object is already destroyed, so this one may get the same storage. Its key must
  // therefore not be derived from its address.
  auto second = std::make_unique<QzrListenerKey>();
  EXPECT_NE(second->qzrListenerKey(), oldKey);
  // Copying takes a fresh key: two live objects with one key could not be told apart by the
  // answers addressed to them.
  QzrListenerKey copy(*second);
  EXPECT_NE(copy.qzrListenerKey(), second->qzrListenerKey());
  EXPECT_EQ(qzrNewReqno(qzrMakeReqno(*second, 4)).getIphoneKey(), second->qzrListenerKey());
  EXPECT_EQ(withoutSeconds(qzrMakeReqnoEx(77, 4, 1, 2, 3)), "77=4=1=2=3");
}

// The counter skips both 65535 and 0 on the wrap.
TEST(Reqno, CounterWrapsFrom65534ToOne) {
  EXPECT_EQ(qzrNextRequestCounter(0), 1);
  EXPECT_EQ(qzrNextRequestCounter(1), 2);
  EXPECT_EQ(qzrNextRequestCounter(65533), 65534);
  EXPECT_EQ(qzrNextRequestCounter(65534), 1);
}

TEST(Reqno, SecondsPartCountsFromMidnightUtcOnTheClock) {
  constexpr double kMidnight = 20000 * 86400.0;  // 2024-10-04 00:00:00 UTC
  struct Case { double now; const char* text; };
  const Case cases[] = {{kMidnight, "5=6=0=0=0=0.000"},
                        {kMidnight + 3600.25, "5=6=0=0=0=3600.250"},
                        {kMidnight - 0.5, "5=6=0=0=0=86399.500"},
                        {978307200.0 + 61.125, "5=6=0=0=0=61.125"}};  // 2001-01-01 00:01:01
  for (const Case& c : cases) {
    // The clock is virtual only while the text is built, and goes back to real time before the
    // check. Half a second before midnight falls in the previous day, so it gives 86399.500.
    sys::Clock::useVirtual(c.now);
    const std::string text = qzrMakeReqno(5, 6);
    sys::Clock::useReal();
    EXPECT_EQ(text, c.text);
  }
}
