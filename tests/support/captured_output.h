// The program's standard output and error captured for a scope, released whatever way the
// scope ends. take() ends the capture and answers what was written. A guard left without
// take() (a failed ASSERT_* returned early) ends the capture and writes what it held back to
// where it would have gone, so the later tests and the program's summary are not captured.
// Whenever the test failed while the capture ran, what was captured is written back too: the
// failure lines GoogleTest printed meanwhile stay in the output.
#pragma once
#include <cstdio>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace qzrtest {

class CapturedOutput {
public:
  enum Streams { Stdout = 1, Stderr = 2, Both = 3 };

  explicit CapturedOutput(Streams streams = Both)
      : streams_(streams), failedBefore_(testing::Test::HasFailure()) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (streams_ & Stdout) testing::internal::CaptureStdout();
    if (streams_ & Stderr) testing::internal::CaptureStderr();
  }
  ~CapturedOutput() {
    if (!open_) return;
    const auto [out, err] = release();
    writeBack(out, err);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // Ends the capture: the standard output, then the standard error, as written.
  std::string take() {
    if (!open_) return {};
    const auto [out, err] = release();
    if (!failedBefore_ && testing::Test::HasFailure()) writeBack(out, err);
    return out + err;
  }

private:
  std::pair<std::string, std::string> release() {
    open_ = false;
    std::string out = streams_ & Stdout ? testing::internal::GetCapturedStdout() : std::string();
    std::string err = streams_ & Stderr ? testing::internal::GetCapturedStderr() : std::string();
    return {std::move(out), std::move(err)};
  }

  static void writeBack(const std::string& out, const std::string& err) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
  }

  Streams streams_;
  bool failedBefore_;
  bool open_ = true;
};

}  // namespace qzrtest
