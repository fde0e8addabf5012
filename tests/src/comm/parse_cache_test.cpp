// Answer cache files written and read on the "filewrite" queue, results back on the main loop.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// Writes and reads of one file run in the order they were dispatched: the read after a run
// of writes sees the last one, and the writes finish in order.
TEST_F(ParseCache, OperationsOnOneFileKeepTheirOrder) {
  const std::string path = (libraryDocuments() / "Tech" / "600000" / "0.data").string();
  std::vector<int> finished;
  for (int i = 0; i < 30; ++i) {
    std::string body;
    qzrAppendBodyRecord(body, "Grid", "v" + std::to_string(i) + std::string(static_cast<std::size_t>(30 - i) * 100, 'x'));
    qzrNewMSParse answer;
    answer.setActionAns2013(wiretest::u16(64) + wiretest::u16(0) + wiretest::u16(0) + wiretest::u16(0) +
                            wiretest::u32(0) + body);
    qzrWriteParseInBackground(answer, path, [&finished, i](bool ok) {
      EXPECT_TRUE(ok);
      finished.push_back(i);
    });
  }
  std::shared_ptr<qzrNewMSParse> read;
  qzrReadParseInBackground(path, [&](std::shared_ptr<qzrNewMSParse> a) { read = std::move(a); });
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return read != nullptr; }, 10));
  EXPECT_EQ(read->GetByName("Grid").value_or("").substr(0, 3), "v29");
  ASSERT_EQ(finished.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(finished[static_cast<std::size_t>(i)], i);
}

// A ranking asked for again every few seconds brings the same rows under a new request
// number: the cache keeps no request number, so the same answer leaves the file as it was
// (the same inode: nothing written), and new rows replace it.
TEST_F(ParseCache, TheSameAnswerToALaterRequestLeavesTheFileAsItWas) {
  const std::string path = (libraryDocuments() / "ReportPage" / "1.data").string();
  auto inode = [&] {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  auto write = [&](const std::string& reqno, const std::string& grid) {
    std::string body;
    qzrAppendBodyRecord(body, "Grid", grid);
    qzrNewMSParse answer;
    answer.setActionAns2013(wiretest::u16(7) + wiretest::u16(0) + wiretest::u16(static_cast<std::uint16_t>(reqno.size())) +
                            reqno + wiretest::u16(0) + wiretest::u32(0) + body);
    EXPECT_EQ(answer.GetByName("Reqno"), reqno);
    std::optional<bool> written;
    qzrWriteParseInBackground(answer, path, [&](bool ok) { written = ok; });
    EXPECT_TRUE(sys::MainLoop::shared().runUntil([&] { return written.has_value(); }, 10));
    EXPECT_TRUE(written.value_or(false));
  };
  write("10=1=0=0=0=1.5", "浦发银行|6.80");
  const auto first = inode();
  ASSERT_NE(first, 0u);
  write("10=2=0=0=0=6.5", "浦发银行|6.80");
  EXPECT_EQ(inode(), first);
  write("10=3=0=0=0=11.5", "浦发银行|6.81");
  EXPECT_NE(inode(), first);

  std::shared_ptr<qzrNewMSParse> read;
  qzrReadParseInBackground(path, [&](std::shared_ptr<qzrNewMSParse> a) { read = std::move(a); });
  ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return read != nullptr; }, 10));
  EXPECT_EQ(read->GetByName("Grid"), "浦发银行|6.81");
  EXPECT_EQ(read->dictvalue().count("REQNO"), 0u);
}

// The same fields again skip the "filewrite" queue altogether: a file taken away meanwhile
// stays away until the answer changes. A write that failed is not taken as done: the same
// answer is written once the path can take it.
TEST_F(ParseCache, AnAnswerLikeTheLastDispatchedIsNotWrittenAgainUnlessThatWriteFailed) {
  const std::filesystem::path folder = libraryDocuments() / "ReportPage";
  const std::filesystem::path path = folder / "3.data";
  auto write = [&](const std::string& grid) {
    std::string body;
    qzrAppendBodyRecord(body, "Grid", grid);
    qzrNewMSParse answer;
    answer.setActionAns2013(wiretest::u16(7) + wiretest::u16(0) + wiretest::u16(0) + wiretest::u16(0) +
                            wiretest::u32(0) + body);
    std::optional<bool> written;
    qzrWriteParseInBackground(answer, path.string(), [&](bool ok) { written = ok; });
    EXPECT_TRUE(sys::MainLoop::shared().runUntil([&] { return written.has_value(); }, 10));
    return written.value_or(false);
  };
  // A folder in the way of the file: the write fails.
  std::filesystem::create_directories(path);
  EXPECT_FALSE(write("浦发银行|6.80"));
  std::filesystem::remove(path);
  EXPECT_TRUE(write("浦发银行|6.80")) << "the failed write was forgotten";
  ASSERT_TRUE(std::filesystem::exists(path));

  std::filesystem::remove(path);
  EXPECT_TRUE(write("浦发银行|6.80"));
  EXPECT_FALSE(std::filesystem::exists(path)) << "the same fields went nowhere";
  EXPECT_TRUE(write("浦发银行|6.81"));
  EXPECT_TRUE(std::filesystem::exists(path));
}
