// The qzr-sim program: it ends at once on SIGTERM or SIGINT in every state (no connection, a
// connection holding half a request, requests being answered), and --help lists every option.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_frame.h"
#include "comm/qzr_link_token.h"
#include "loopback_client.h"

extern char** environ;

namespace {

// Real seconds a wait for the program may take before the test fails: generous for a loaded
// machine; a wait that is met returns at once.
constexpr double kPatience = 60;

// A running qzr-sim with its standard output on a pipe.
class SimProcess {
public:
  explicit SimProcess(std::vector<std::string> args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    args.insert(args.begin(), QZR_SIM_PROGRAM);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, QZR_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
  }
  ~SimProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // Reads output until a line equal to line arrives; false at the end of the output or after
  // seconds of real time.
  bool readUntilLine(const std::string& line, double seconds = kPatience) {
    for (;;) {
      for (std::size_t end; (end = text_.find('\n', scanned_)) != std::string::npos;) {
        const std::string got = text_.substr(scanned_, end - scanned_);
        scanned_ = end + 1;
        if (got == line) return true;
      }
      pollfd waiting{out_, POLLIN, 0};
      if (::poll(&waiting, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      text_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // The port printed for a role ("<role> 127.0.0.1:<port>"); 0 when none.
  int port(const std::string& role) const {
    const std::string key = role + " 127.0.0.1:";
    const std::size_t at = text_.find(key);
    return at == std::string::npos ? 0 : std::atoi(text_.c_str() + at + key.size());
  }
  // Sends the signal and waits (on the process's descriptor) for the process to end; its
  // exit status, or -1 when it has not ended after seconds of real time.
  int stopWith(int signal, double seconds = kPatience) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    ::kill(pid_, signal);
    if (pidfd >= 0) {
      pollfd ended{pidfd, POLLIN, 0};
      const int ready = ::poll(&ended, 1, static_cast<int>(seconds * 1000));
      ::close(pidfd);
      if (ready <= 0) return -1;
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string& output() const { return text_; }
  bool started() const { return pid_ > 0 && out_ >= 0; }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string text_;
  std::size_t scanned_ = 0;
};

// A blocking client socket connected to 127.0.0.1:port; -1 on failure.
int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void sendAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

std::string klineRequest(int number, const char* cycle, const char* length) {
  sys::Value request = {{"Action", "64"},          {"ReqNo", "1=" + std::to_string(number)},
                        {"StockCode", "600519"},   {"StartPos", "0"},
                        {"MaxCount", "600"},       {"StockIndex", cycle},
                        {"Volume", length}};
  return qzrBuildRequestFrame(request, "")->bytes;
}

struct StopCase {
  const char* state;
  int signal;
  // Puts the running simulator into the state; the descriptors it opens stay open.
  std::function<void(int port, std::vector<int>& open)> enter;
};

TEST(SimProgram, EndsAtOnceOnASignalInEveryState) {
  const StopCase cases[] = {
      {"listening, no connection", SIGTERM, [](int, std::vector<int>&) {}},
      {"a silent connection", SIGINT, [](int port, std::vector<int>& open) { open.push_back(connectTo(port)); }},
      {"half a request read", SIGTERM,
       [](int port, std::vector<int>& open) {
         open.push_back(connectTo(port));
         sendAll(open.back(), klineRequest(1, "0", "").substr(0, 20));
       }},
      {"long custom cycles being answered to a client that does not read", SIGTERM,
       [](int port, std::vector<int>& open) {
         open.push_back(connectTo(port));
         for (int number = 1; number <= 40; ++number) {
           sendAll(open.back(), klineRequest(number, number % 2 ? "8" : "7", number % 2 ? "242" : "10000000"));
         }
       }},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.state);
    SimProcess sim({});
    ASSERT_TRUE(sim.started());
    ASSERT_TRUE(sim.readUntilLine("ready"));
    const int port = sim.port("quotes");
    ASSERT_GT(port, 0);
    std::vector<int> open;
    c.enter(port, open);
    for (int fd : open) ASSERT_GE(fd, 0);
    EXPECT_EQ(sim.stopWith(c.signal), 0);
    EXPECT_TRUE(sim.readUntilLine(c.signal == SIGINT ? "qzr-sim: stopped (SIGINT)" : "qzr-sim: stopped (SIGTERM)"));
    for (int fd : open) ::close(fd);
  }
}

TEST(SimProgram, HelpListsEveryOption) {
  SimProcess sim({"--help"});
  ASSERT_TRUE(sim.started());
  EXPECT_EQ(sim.stopWith(0), 0);  // signal 0: only waits for the end
  while (sim.readUntilLine("")) {
  }  // the whole text, past its blank lines and longer than one read
  for (const char* option : {"--demo-ports", "--port", "--fault", "--max-connections", "--max-buffer",
                             "--idle-close", "--request-ring", "--request-log", "--trade-end-login",
                             "--trade-delay", "--help"}) {
    EXPECT_NE(sim.output().find(option), std::string::npos) << option;
  }
}

// The trading controls of the command line reach the program's book: an answer held back on
// the real clock, and a login ended after the answers it was allowed.
TEST(SimProgram, TradeOptionsEndLoginsAndHoldAnswersBack) {
  SimProcess sim({"--trade-end-login", "10880001,1,-204001", "--trade-delay", "0.3,116"});
  ASSERT_TRUE(sim.started());
  ASSERT_TRUE(sim.readUntilLine("ready"));
  const int port = sim.port("trade");
  ASSERT_GT(port, 0);
  QzrLinkTokenTable::shared().reset();
  auto client = simtest::LoopbackClient::create(1);
  ASSERT_TRUE(client->connect(port));
  client->send(100, 1,
               {{"accounttype", "ZJACCOUNT"}, {"YybCode", "0001"}, {"account", "10880001"}, {"password", "111111"}});
  ASSERT_TRUE(client->waitForAnswers(1));
  const std::string token = client->answersTo(1).front().answer->GetByName("Token").value_or("");
  ASSERT_FALSE(token.empty());
  const auto sent = std::chrono::steady_clock::now();
  client->send(116, 2, {{"Token", token}});
  ASSERT_TRUE(client->waitForAnswers(2));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));
  EXPECT_EQ(client->answersTo(2).front().answer->GetByName("ErrorNo"), "0");
  client->send(116, 3, {{"Token", token}});
  ASSERT_TRUE(client->waitForAnswers(3));
  EXPECT_EQ(client->answersTo(3).front().answer->GetByName("ErrorNo"), "-204001");
  client.reset();
  QzrLinkTokenTable::shared().reset();
  EXPECT_EQ(sim.stopWith(SIGTERM), 0);
}

}  // namespace
