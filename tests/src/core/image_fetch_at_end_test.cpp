// A picture download still running when the program ends. The test program runs itself as a
// child with one of the disabled tests below: the child starts the download and returns, and
// its main() ends the run as every test program's does. A static object made before the
// download's own makes the window wide: the end destroys it after everything the download
// made, so it sees whether the download still ran while they went.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/qzr_image_view_ext.h"
#include "platform/gfx/image.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "platform/ui/image_view.h"
#include "support/local_http_server.h"
#include "support/pump.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The home a child works in: the parent's test home, so the parent reads what it wrote.
constexpr const char* kChildHome = "QZR_IMAGE_END_CHILD_HOME";
// Real seconds the end of the child may take to close a download it ended.
constexpr double kCloseNoticed = 10;

std::string redPicture() { return gfx::Image::solid(gfx::Color::red(), {4, 4})->pngBytes().value(); }

// Destroyed as the child's process ends, after the static objects the download made: a
// download whose answer the server still holds then outlived the program's end.
class DownloadEndWitness {
public:
  explicit DownloadEndWitness(const qzrtest::LocalHttpServer& server) : server_(server) {}
  ~DownloadEndWitness() {
    if (server_.waitUntilNoneHeld(kCloseNoticed)) {
      std::fputs(kNoDownloadLeft, stderr);
      return;
    }
    std::fputs("a download was still running while the process destroyed its static objects\n", stderr);
    std::_Exit(3);
  }
  static constexpr const char* kNoDownloadLeft = "the static objects went with no download running\n";

private:
  const qzrtest::LocalHttpServer& server_;
};

// The parent's home for its child; the children's fixture too, which leaves the process as it
// is at the end of their test (the end of the run then finds their work as they left it).
class ImageFetchAtEndTest : public ::testing::Test {
protected:
  // A child's set-up: its home is the parent's; false when it runs outside a parent's test.
  static bool childHome() {
    const char* home = std::getenv(kChildHome);
    if (!home) return false;
    sys::Home::setRoot(home);
    return true;
  }
  // Runs this program with one child test; answers its exit status (128 + signal when a
  // signal ended it, -1 when it did not end in time) and fills `output` with what it printed.
  int runChild(const std::string& test, std::string& output);

  qzrtest::TempDir home;
};

TEST_F(ImageFetchAtEndTest, DISABLED_EndsWhileADownloadWaitsForItsAnswer) {
  if (!childHome()) GTEST_SKIP() << "a child of the test below";
  // Never destroyed: it holds the answer until the process is gone.
  auto* server = new qzrtest::LocalHttpServer;
  qzrtest::LocalHttpServer::Answer held;
  held.silent = true;
  server->answer("/slow.png", held);
  static DownloadEndWitness witness(*server);
  setImageFromUrlEx(std::make_shared<ui::ImageView>(), server->url("/slow.png"), "slow.png");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return server->held() == 1; })) << "the download reached the server";
}

TEST_F(ImageFetchAtEndTest, DISABLED_EndsRightAfterADownloadArrived) {
  if (!childHome()) GTEST_SKIP() << "a child of the test below";
  sys::setSavesInBackground(true);
  auto* server = new qzrtest::LocalHttpServer;
  server->set("/top.png", redPicture());
  auto view = std::make_shared<ui::ImageView>();
  setImageFromUrlEx(view, server->url("/top.png"), "ad/top.png");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return view->image() && view->image()->pixel(0, 0) == gfx::Color::red(); }))
      << "the downloaded picture is shown";
}

int ImageFetchAtEndTest::runChild(const std::string& test, std::string& output) {
  const fs::path outputFile = home.path() / "child-output.txt";
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=ImageFetchAtEndTest.DISABLED_" + test;
  std::vector<std::string> environment = {std::string(kChildHome) + "=" + home.str()};
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp, argv = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()),
                                   const_cast<char*>("--gtest_also_run_disabled_tests")};
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  argv.push_back(nullptr);
  const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out);
  if (child < 0) return -1;
  int status = 0;
  const bool ended = qzrtest::pumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  output = sys::readFile(outputFile).value_or("");
  if (!ended) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(ImageFetchAtEndTest, TheEndOfTheProgramEndsADownloadStillWaitingForItsAnswer) {
  std::string output;
  EXPECT_EQ(runChild("EndsWhileADownloadWaitsForItsAnswer", output), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_NE(output.find(DownloadEndWitness::kNoDownloadLeft), std::string::npos)
      << "the child ended with its exit clean-up\n" << output;
}

TEST_F(ImageFetchAtEndTest, ADownloadThatArrivedBeforeTheEndIsStoredWithItsRecord) {
  std::string output;
  ASSERT_EQ(runChild("EndsRightAfterADownloadArrived", output), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  const fs::path stored = home.path() / "Documents" / "ad" / "top.png";
  EXPECT_EQ(sys::readFile(stored), redPicture()) << "the picture's file, written at the end";
  std::optional<sys::Value> record;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(home.path() / "Library" / "Preferences", ec)) {
    if (auto defaults = sys::readPlistDictionary(file.path()); defaults && defaults->contains("ad/top.png"))
      record = (*defaults)["ad/top.png"];
  }
  EXPECT_EQ(record, sys::Value::array({stored.string()})) << "the picture's record, saved in the background at the end";
}

}  // namespace
