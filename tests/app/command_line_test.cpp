// qzr-mobile's command line: the options the usage text lists are the options taken, bad
// ones are refused with a reason, the headless run ends promptly on a signal or when its
// seconds, counted from start, are over, and against qzr-sim on its demo ports it runs
// start-up to its end and writes the start-up screen.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_options.h"
#include "sim/engine/simulator.h"

namespace {

// The option names and value placeholders of the usage text's option lines ("  --name [VALUE]").
std::vector<std::vector<std::string>> usageOptions() {
  std::vector<std::vector<std::string>> rows;
  const std::string usage = qzrAppUsage();
  std::size_t at = 0;
  while (at < usage.size()) {
    const std::size_t end = usage.find('\n', at);
    const std::string line = usage.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? usage.size() : end + 1;
    if (!line.starts_with("  --")) continue;
    std::vector<std::string> row;
    std::size_t word = 2;
    while (word < line.size() && line[word] != ' ') ++word;
    row.push_back(line.substr(2, word - 2));
    // A placeholder follows after one blank, in capitals.
    if (word + 1 < line.size() && line[word + 1] >= 'A' && line[word + 1] <= 'Z') {
      std::size_t valueEnd = word + 1;
      while (valueEnd < line.size() && line[valueEnd] != ' ') ++valueEnd;
      row.push_back(line.substr(word + 1, valueEnd - word - 1));
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(AppCommandLine, EveryOptionTheUsageListsIsTaken) {
  const auto rows = usageOptions();
  ASSERT_GE(rows.size(), 6u);
  for (const auto& row : rows) {
    std::vector<std::string> args = {row[0]};
    if (row.size() > 1) args.push_back(row[1] == "N" ? "2.5" : "/tmp/somewhere");
    std::string error;
    EXPECT_TRUE(qzrParseAppOptions(args, &error).has_value()) << row[0] << ": " << error;
  }
}

TEST(AppCommandLine, OptionsAreRead) {
  std::string error;
  const auto options =
      qzrParseAppOptions({"--headless", "--seconds", "1.5", "--home", "/tmp/h", "--png", "/tmp/s.png"}, &error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_DOUBLE_EQ(options->seconds, 1.5);
  EXPECT_EQ(options->home, "/tmp/h");
  EXPECT_EQ(options->png, "/tmp/s.png");
  EXPECT_FALSE(options->help);

  const auto defaults = qzrParseAppOptions({}, &error);
  ASSERT_TRUE(defaults.has_value());
  EXPECT_FALSE(defaults->headless);
  EXPECT_LT(defaults->seconds, 0);

  for (const char* help : {"-h", "--help"}) EXPECT_TRUE(qzrParseAppOptions({help}, &error)->help) << help;
}

TEST(AppCommandLine, BadArgumentsAreRefusedWithAReason) {
  const std::vector<std::vector<std::string>> cases = {
      {"--seconds"},       {"--seconds", "ten"}, {"--seconds", "-1"}, {"--seconds", "5s"},
      {"--seconds", "nan"}, {"--home"},          {"--home", ""},      {"--verbose"},
      {"headless"},        {"--png"},            {"--png", ""},
  };
  for (const auto& args : cases) {
    std::string error;
    EXPECT_FALSE(qzrParseAppOptions(args, &error).has_value()) << args.back();
    EXPECT_FALSE(error.empty()) << args.back();
  }
}

// A started qzr-mobile whose standard output (and error) is read through a pipe.
class RunningClient {
public:
  explicit RunningClient(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      close(fds[0]);
      std::vector<char*> argv = {const_cast<char*>(QZR_MOBILE_PROGRAM)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
  }
  ~RunningClient() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  bool started() const { return pid_ > 0 && out_ >= 0; }
  // Reads output until it holds text or limit seconds pass.
  bool waitForOutput(const std::string& text, double limit) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end) return false;
      pollfd p{out_, POLLIN, 0};
      poll(&p, 1, 20);
      char buffer[4096];
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 && output_.find(text) == std::string::npos) return false;  // closed
    }
    return true;
  }
  // Waits up to limit seconds for the exit; its status, or -1 when still running.
  int waitForExit(double limit) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        waitForOutput("\x01", 0);  // whatever is still in the pipe
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      waitForOutput("\x01", 0.01);
    }
    return -1;
  }
  void signal(int number) { kill(pid_, number); }
  const std::string& output() const { return output_; }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string output_;
};

// A balancing server that takes connections and never answers, on the balancing port of
// the shipped configuration: balancing then waits for answers until it gives up.
class SilentBalancingServer {
public:
  static constexpr int kPort = 17700;
  SilentBalancingServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 16) == 0;
  }
  ~SilentBalancingServer() { close(fd_); }
  bool listening() const { return listening_; }

private:
  int fd_ = -1;
  bool listening_ = false;
};

std::string freshHome() {
  char pattern[] = "/tmp/qzr-cli-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? made : "/tmp";
}

TEST(AppCommandLine, HelpListsTheOptionsAndAnUnknownOptionFails) {
  {
    RunningClient client({"--help"});
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.waitForExit(10), 0);
    EXPECT_EQ(client.output(), qzrAppUsage());
  }
  RunningClient client({"--frobnicate"});
  EXPECT_EQ(client.waitForExit(10), 2);
  EXPECT_NE(client.output().find("unknown option \"--frobnicate\""), std::string::npos) << client.output();
  EXPECT_NE(client.output().find("usage: qzr-mobile"), std::string::npos);
}

// The signal arrives while balancing waits for a server that does not answer.
TEST(AppCommandLine, HeadlessRunEndsPromptlyOnASignal) {
  SilentBalancingServer server;
  if (!server.listening()) GTEST_SKIP() << "port " << SilentBalancingServer::kPort << " is taken";
  const std::string home = freshHome();
  for (int number : {SIGTERM, SIGINT}) {
    RunningClient client({"--headless", "--home", home});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.waitForOutput("start-up step 1", 20)) << client.output();
    const auto sent = std::chrono::steady_clock::now();
    client.signal(number);
    EXPECT_EQ(client.waitForExit(5), 0) << client.output();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 3.0);
    EXPECT_NE(client.output().find(number == SIGTERM ? "(SIGTERM)" : "(SIGINT)"), std::string::npos)
        << client.output();
  }
  std::filesystem::remove_all(home);
}

// Balancing alone would last many seconds here: the run still ends after the one asked for.
TEST(AppCommandLine, HeadlessSecondsCountFromStart) {
  SilentBalancingServer server;
  if (!server.listening()) GTEST_SKIP() << "port " << SilentBalancingServer::kPort << " is taken";
  const std::string home = freshHome();
  const auto start = std::chrono::steady_clock::now();
  RunningClient client({"--headless", "--seconds", "1", "--home", home});
  ASSERT_TRUE(client.started());
  EXPECT_EQ(client.waitForExit(40), 0) << client.output();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 8.0) << client.output();
  EXPECT_NE(client.output().find("(time is up)"), std::string::npos) << client.output();
  std::filesystem::remove_all(home);
}

// Against the simulator on the demo ports (those of the shipped configuration) start-up
// balances, opens the links, gets the market menu, reaches step 8 and writes its picture.
TEST(AppCommandLine, HeadlessStartUpAgainstTheSimulatorReachesTheEnd) {
  sim::Simulator simulator;
  std::vector<std::pair<sim::Role, int>> ports;
  for (const sim::RoleInfo& info : sim::roleTable()) ports.emplace_back(info.role, info.demoPort);
  std::string why;
  if (!simulator.start(ports, &why)) GTEST_SKIP() << "the demo ports are taken: " << why;
  const std::string home = freshHome();
  const std::string png = home + "/screen.png";
  RunningClient client({"--headless", "--seconds", "20", "--home", home, "--png", png});
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(client.waitForOutput("start-up screen written", 20)) << client.output();
  for (const char* line : {"start-up step 1 ", "start-up tip: 正在连接均衡服务器...", "start-up step 2 ",
                           "start-up tip: 正在初始化排名列表数据...", "start-up step 8 ", "start-up finished at step 8"}) {
    EXPECT_NE(client.output().find(line), std::string::npos) << line << "\n" << client.output();
  }
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  EXPECT_TRUE(std::filesystem::exists(home + "/Documents/qzrMarketMenu.plist")) << "the simulator's market menu";
  client.signal(SIGTERM);
  EXPECT_EQ(client.waitForExit(5), 0) << client.output();
  std::filesystem::remove_all(home);
}

}  // namespace
