// Answer cache files written and read on "filewrite" queues, results back on the main loop.
#include <gtest/gtest.h>

#include "comm/qzr_frame.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_parse_cache.h"
#include "platform/sys/main_loop.h"
#include "support/home_fixture.h"
#include "wire_test_util.h"

using ParseCache = qzrtest::HomeTest;

TEST_F(ParseCache, WriteThenReadOnFileWriteQueuesReportsOnTheMainThread) {
  std::string body;
  qzrAppendBodyRecord(body, "Grid", "a|b\r\nc|d");
  qzrNewMSParse answer;
  answer.setActionAns2013(wiretest::u16(7) + wiretest::u16(0) + wiretest::u16(0) + wiretest::u16(0) +
                          wiretest::u32(0) + body);
  const std::string path = (libraryDocuments() / "Trend" / "600000" / "1.data").string();

  std::optional<bool> written;
  qzrWriteParseInBackground(answer, path, [&](bool ok) {
    EXPECT_TRUE(sys::MainLoop::isMainThread());
    written = ok;
  });
  answer.setActionAns2013("");  // the write works on its own snapshot
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return written.has_value(); }, 10));
  EXPECT_TRUE(*written);

  std::shared_ptr<qzrNewMSParse> read;
  qzrReadParseInBackground(path, [&](std::shared_ptr<qzrNewMSParse> a) {
    EXPECT_TRUE(sys::MainLoop::isMainThread());
    read = std::move(a);
  });
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return read != nullptr; }, 10));
  EXPECT_EQ(read->GetArrayByName("GRID"), (qzrNewMSParse::Grid{{"a", "b"}, {"c", "d"}}));
  EXPECT_EQ(read->GetAction(), 7);

  std::shared_ptr<qzrNewMSParse> missing;
  qzrReadParseInBackground((home() / "none.data").string(), [&](auto a) { missing = std::move(a); });
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return missing != nullptr; }, 10));
  EXPECT_TRUE(missing->dictvalue().empty());
}
