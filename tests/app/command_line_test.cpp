// qzr-mobile's command line: the options the usage text lists are the options taken, bad
// ones are refused with a reason, the headless run ends promptly on a signal or when its
// seconds, counted from start, are over, and against qzr-sim on its demo ports it runs
// start-up to its end, builds the real root and writes its pictures, on phone and tablet.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_options.h"
#include "platform/sys/app_info.h"
#include "sim/engine/simulator.h"
#include "sim_config.h"
#include "window_run.h"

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
    if (row.size() > 1) {
      args.push_back(row[1] == "N" ? "2.5" : row[1] == "KIND" ? "tablet" : row[1] == "ZOOM" ? "2" : "/tmp/somewhere");
    }
    std::string error;
    EXPECT_TRUE(qzrParseAppOptions(args, &error).has_value()) << row[0] << ": " << error;
  }
}

TEST(AppCommandLine, OptionsAreRead) {
  std::string error;
  const auto options = qzrParseAppOptions({"--headless", "--seconds", "1.5", "--home", "/tmp/h", "--shots", "/tmp/s",
                                           "--device", "tablet", "--open-url", "qzrmobile://3100", "--push-json",
                                           "/tmp/p.json"},
                                          &error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_TRUE(options->headless);
  EXPECT_DOUBLE_EQ(options->seconds, 1.5);
  EXPECT_EQ(options->home, "/tmp/h");
  EXPECT_EQ(options->shots, "/tmp/s");
  EXPECT_EQ(options->device, "tablet");
  EXPECT_EQ(options->openURL, "qzrmobile://3100");
  EXPECT_EQ(options->pushJson, "/tmp/p.json");
  EXPECT_FALSE(options->help);
  EXPECT_FALSE(options->quickWalk);
  EXPECT_TRUE(qzrParseAppOptions({"--headless", "--walk", "/tmp/w.walk", "--quick"}, &error)->quickWalk);
  EXPECT_EQ(qzrParseAppOptions({"--device", "phone"}, &error)->device, "phone");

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
      {"headless"},        {"--shots"},          {"--shots", ""},     {"--device"},
      {"--device", "desktop"}, {"--device", "Tablet"}, {"--open-url", ""}, {"--push-json", ""},
      {"--png", "/tmp/s.png"},
  };
  for (const auto& args : cases) {
    std::string error;
    EXPECT_FALSE(qzrParseAppOptions(args, &error).has_value()) << args.back();
    EXPECT_FALSE(error.empty()) << args.back();
  }
}

// A started qzr-mobile whose standard output (and error) is read through a pipe; the
// environment's variables named in `unset` are removed from its environment.
class RunningClient {
public:
  explicit RunningClient(const std::vector<std::string>& args, const std::vector<std::string>& unset = {}) {
    int fds[2];
    // Close-on-exec: a client started meanwhile from another thread keeps no end of it.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      close(fds[0]);
      for (const auto& name : unset) unsetenv(name.c_str());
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
        waitForOutput("\x01", 1);  // whatever is still in the pipe, up to its end
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      waitForOutput("\x01", 0.01);
    }
    return -1;
  }
  void signal(int number) { kill(pid_, number); }
  // Waits up to limit seconds for the exit and answers its status. A client still running
  // then is a failure line of the test (with what it printed); it is ended by its PID and
  // reaped, so nothing writes into its home once this returns.
  int finish(double limit, const std::string& after) {
    const int status = waitForExit(limit);
    if (status >= 0) return status;
    ADD_FAILURE() << "qzr-mobile had not ended " << limit << " s after " << after << "\n" << output_;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
    return -1;
  }
  const std::string& output() const { return output_; }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string output_;
};

// A balancing server that takes connections and never answers, on a loopback port of its
// own: balancing then waits for answers until it gives up.
class SilentBalancingServer {
public:
  SilentBalancingServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 16) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentBalancingServer() { close(fd_); }
  int port() const { return port_; }

private:
  int fd_ = -1;
  int port_ = 0;
};

// Generous bounds on real time, for a machine under load: each wait ends as soon as what it
// waits for happens.
constexpr double kStartBound = 120;  // start-up against the simulator, to the first picture
constexpr double kExitBound = 60;    // the end after a signal, or a run's own end
constexpr double kWalkBound = 240;   // the shipped walks side by side, to their end

std::string freshHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qzr-cli-test-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  return made ? made : "";
}

// A fresh home, removed with everything in it when the guard goes. Declared before the
// clients that use it, so they have ended (and been reaped) by then; removal never throws.
class ScratchHome {
public:
  ScratchHome() : path_(freshHome()) {}
  ScratchHome(ScratchHome&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;
  ScratchHome& operator=(ScratchHome&&) = delete;
  ~ScratchHome() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  operator const std::string&() const { return path_; }

private:
  std::string path_;
};

// Configures the home to send balancing to the silent server.
void sendBalancingTo(const std::string& home, const SilentBalancingServer& server) {
  const int demoBalancingPort = sim::roleTable().front().demoPort;
  EXPECT_TRUE(apptest::writeConfigurationFor(home, {{demoBalancingPort, server.port()}}));
}

TEST(AppCommandLine, HelpListsTheOptionsAndAnUnknownOptionFails) {
  {
    RunningClient client({"--help"});
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.finish(kExitBound, "the start"), 0);
    EXPECT_EQ(client.output(), qzrAppUsage());
  }
  {
    // The version the About page shows and the server is told.
    RunningClient client({"--version"});
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.finish(kExitBound, "the start"), 0);
    ASSERT_FALSE(sys::AppInfo::value("CFBundleVersion").empty());
    EXPECT_EQ(client.output(), "qzr-mobile " + sys::AppInfo::value("CFBundleVersion") + "\n");
  }
  RunningClient client({"--frobnicate"});
  EXPECT_EQ(client.finish(kExitBound, "the start"), 2);
  EXPECT_NE(client.output().find("unknown option \"--frobnicate\""), std::string::npos) << client.output();
  EXPECT_NE(client.output().find("usage: qzr-mobile"), std::string::npos);
}

// The signal arrives while balancing waits for a server that does not answer: the run ends
// on it (with its name) instead of when balancing gives up.
TEST(AppCommandLine, HeadlessRunEndsPromptlyOnASignal) {
  SilentBalancingServer server;
  ASSERT_GT(server.port(), 0);
  const ScratchHome home;
  sendBalancingTo(home, server);
  for (int number : {SIGTERM, SIGINT}) {
    RunningClient client({"--headless", "--home", home});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.waitForOutput("start-up step 1", kStartBound)) << client.output();
    const auto sent = std::chrono::steady_clock::now();
    client.signal(number);
    EXPECT_EQ(client.finish(kExitBound, "the signal"), 0) << client.output();
    // Balancing alone would last many seconds more.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 3.0);
    EXPECT_NE(client.output().find(number == SIGTERM ? "(SIGTERM)" : "(SIGINT)"), std::string::npos)
        << client.output();
  }
}

// Balancing alone would last many seconds here: the run still ends after the one asked for.
TEST(AppCommandLine, HeadlessSecondsCountFromStart) {
  SilentBalancingServer server;
  ASSERT_GT(server.port(), 0);
  const ScratchHome home;
  sendBalancingTo(home, server);
  const auto start = std::chrono::steady_clock::now();
  RunningClient client({"--headless", "--seconds", "1", "--home", home});
  ASSERT_TRUE(client.started());
  EXPECT_EQ(client.finish(kExitBound, "the start"), 0) << client.output();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 8.0) << client.output();
  EXPECT_NE(client.output().find("(time is up)"), std::string::npos) << client.output();
}

// Against the simulator (the home's configuration names its ports), for phone and tablet at
// once: start-up balances, opens the links and gets the market menu, the real root replaces
// the start-up screen, both pictures are written, and SIGTERM ends the run. Its own suite, so
// that it runs beside the other program runs.
void runAgainstTheSimulator(const sim::Simulator& simulator, const std::string& device) {
  SCOPED_TRACE(device);
  const ScratchHome scratch;
  const std::string& home = scratch;
  ASSERT_TRUE(apptest::writeConfigurationFor(home, apptest::simulatorPorts(simulator)));
  const std::string shots = home + "/shots";
  // The run's own end is far off: the test ends it with a signal.
  const std::string seconds = std::to_string(static_cast<int>(kStartBound + kExitBound));
  RunningClient client({"--headless", "--device", device, "--seconds", seconds, "--home", home, "--shots", shots});
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(client.waitForOutput("picture: first tab written", kStartBound)) << client.output();
  for (const std::string& line :
       {"device: " + device, std::string("start-up step 1 "), std::string("start-up tip: 正在连接均衡服务器..."),
        std::string("start-up step 8 "), std::string("start-up finished at step 8"),
        std::string("picture: start-up screen written to " + shots + "/startup-" + device + ".png"),
        std::string("real root: "), std::string("[trade] link 127.0.0.1:"), std::string("[quotes] link 127.0.0.1:"),
        std::string("[info] link 127.0.0.1:")}) {
    EXPECT_NE(client.output().find(line), std::string::npos) << line << "\n" << client.output();
  }
  for (const char* role : {"[trade]", "[quotes]", "[info]"}) {
    const std::size_t at = client.output().find(role);
    ASSERT_NE(at, std::string::npos) << role;
    EXPECT_NE(client.output().find(" state open", at), std::string::npos) << role << "\n" << client.output();
  }
  for (const char* name : {"startup-", "first-tab-"}) {
    const std::string png = shots + "/" + name + device + ".png";
    ASSERT_TRUE(std::filesystem::exists(png)) << png;
    EXPECT_GT(std::filesystem::file_size(png), 1000u) << png;
  }
  EXPECT_TRUE(std::filesystem::exists(home + "/Documents/qzrMarketMenu.plist")) << "the simulator's market menu";
  client.signal(SIGTERM);
  EXPECT_EQ(client.finish(kExitBound, "SIGTERM"), 0) << client.output();
  EXPECT_NE(client.output().find("(SIGTERM): start-up finished, real root built, 3 of 3 links open"),
            std::string::npos)
      << client.output();

  // A second start in the same home keeps the stock database the first one copied, and
  // SIGINT ends it as cleanly.
  const std::filesystem::path db = std::filesystem::path(home) / "Documents/qzrstock.db";
  struct stat first {};
  ASSERT_EQ(stat(db.c_str(), &first), 0) << db;
  std::error_code noTime;
  const auto written = std::filesystem::last_write_time(db, noTime);
  RunningClient again({"--headless", "--device", device, "--seconds", seconds, "--home", home, "--shots", shots});
  ASSERT_TRUE(again.started());
  ASSERT_TRUE(again.waitForOutput("real root: ", kStartBound)) << again.output();
  again.signal(SIGINT);
  EXPECT_EQ(again.finish(kExitBound, "SIGINT"), 0) << again.output();
  EXPECT_NE(again.output().find("(SIGINT): start-up finished, real root built"), std::string::npos)
      << again.output();
  struct stat second {};
  ASSERT_EQ(stat(db.c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino) << "the database was not copied again";
  EXPECT_EQ(std::filesystem::last_write_time(db, noTime), written);
}

// Runs on a thread of its own: what throws there is a failure line, not the end of the program.
void runAgainstTheSimulatorReported(const sim::Simulator& simulator, const std::string& device) {
  try {
    runAgainstTheSimulator(simulator, device);
  } catch (const std::exception& error) {
    ADD_FAILURE() << device << ": " << error.what();
  }
}

TEST(AppProgramRun, HeadlessRunAgainstTheSimulatorBuildsTheRealRoot) {
  sim::Simulator simulator;
  ASSERT_TRUE(simulator.startAllRoles());
  std::thread tablet([&simulator] { runAgainstTheSimulatorReported(simulator, "tablet"); });
  runAgainstTheSimulatorReported(simulator, "phone");
  tablet.join();
}

// Without a display the window run ends at once with its status and reason, instead of
// running invisibly on SDL's offscreen driver.
TEST(AppCommandLine, WithoutADisplayTheWindowRunEndsWithItsNoWindowStatus) {
  const ScratchHome home;
  RunningClient client({"--home", home}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  ASSERT_TRUE(client.started());
  EXPECT_EQ(client.finish(kExitBound, "the start"), kQzrNoWindowStatus) << client.output();
  EXPECT_NE(client.output().find("qzr-mobile: no window: no display"), std::string::npos) << client.output();
  EXPECT_EQ(client.output().find("window open"), std::string::npos) << client.output();
}

// A push file that holds no JSON object is refused before anything starts.
TEST(AppCommandLine, AnUnreadablePushFileIsRefused) {
  const ScratchHome scratch;
  const std::string& home = scratch;
  const std::string bad = home + "/push.json";
  std::FILE* f = std::fopen(bad.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs("[1, 2]", f);
  std::fclose(f);
  for (const std::string& file : {bad, home + "/missing.json"}) {
    RunningClient client({"--headless", "--seconds", "1", "--home", home, "--push-json", file});
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.finish(kExitBound, "the start"), 2) << client.output();
    EXPECT_NE(client.output().find(file), std::string::npos) << client.output();
  }
  EXPECT_FALSE(std::filesystem::exists(home + "/Documents")) << "nothing was prepared";
}


// The walks shipped in resources/walks ("phone*.walk" and "tablet*.walk", each from a start
// of its own) run headless against the simulator, all side by side, and write a picture for
// each of their shots. They go at the quick pace (a step's pause ends once the client has
// settled); a walk still spends much of its time waiting for answers, so they share one test:
// beside each other they take as long as the longest walk, and hold one of the test run's
// slots instead of several. Each walk has a simulator of its own: several
// place and cancel orders, and a walk waits for the contract numbers its own orders get.
// With QZR_UI_SAMPLE_DIR set, the pictures are copied there.
TEST(AppWalkRun, TheShippedWalksRunAgainstTheSimulator) {
  struct Walk {
    std::filesystem::path file;
    std::string device;
    std::unique_ptr<sim::Simulator> simulator = std::make_unique<sim::Simulator>();
    ScratchHome home;
    std::string out = home.path() + "/out";
    std::unique_ptr<RunningClient> client;
  };
  std::vector<Walk> walks;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QZR_SOURCE_DIR) / "resources/walks")) {
    const std::string name = entry.path().filename().string();
    for (const std::string device : {"phone", "tablet"}) {
      if (name == device + ".walk" || (name.starts_with(device + "-") && name.ends_with(".walk"))) {
        Walk walk;
        walk.file = entry.path();
        walk.device = device;
        walks.push_back(std::move(walk));
      }
    }
  }
  for (const std::string device : {"phone", "tablet"}) {
    EXPECT_TRUE(std::any_of(walks.begin(), walks.end(), [&](const Walk& w) { return w.device == device; })) << device;
  }
  for (auto& w : walks) {
    ASSERT_TRUE(w.simulator->startAllRoles());
    ASSERT_TRUE(apptest::writeConfigurationFor(w.home.path(), apptest::simulatorPorts(*w.simulator)));
    w.client = std::make_unique<RunningClient>(std::vector<std::string>{
        "--headless", "--device", w.device, "--home", w.home.path(), "--walk", w.file.string(), "--out", w.out, "--quick"});
    ASSERT_TRUE(w.client->started());
  }
  for (auto& w : walks) {
    SCOPED_TRACE(w.file.filename().string());
    EXPECT_EQ(w.client->finish(kWalkBound, "the start"), 0) << w.client->output();
    EXPECT_NE(w.client->output().find("walk done"), std::string::npos) << w.client->output();
    std::ifstream in(w.file);
    std::string line;
    int shots = 0;
    while (std::getline(in, line)) {
      if (!line.starts_with("shot ")) continue;
      ++shots;
      const std::filesystem::path png = std::filesystem::path(w.out) / (line.substr(5) + ".png");
      ASSERT_TRUE(std::filesystem::exists(png)) << png;
      EXPECT_GT(std::filesystem::file_size(png), 1000u) << png;
    }
    EXPECT_GE(shots, 5);
    // The pictures, to look at.
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
      std::filesystem::copy(w.out, std::filesystem::path(dir) / ("walk-" + w.file.stem().string()),
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
}

// A step that fails stops the walk with its line and status 1: a wait that runs out, a
// picture name that would leave the out folder, a missing walk file.
TEST(AppCommandLine, AFailingWalkStepStopsTheRunWithItsLine) {
  SilentBalancingServer server;
  ASSERT_GT(server.port(), 0);
  const ScratchHome scratch;
  const std::string& home = scratch;
  sendBalancingTo(home, server);
  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"# waits for a text that never shows\nwait text \"nowhere\" 0.5\nshot never\n",
       "fail.walk:2: wait: timed out waiting for text nowhere"},
      {"shot ../escaped\n", "fail.walk:1: shot: the picture name \"../escaped\" leaves the pictures folder"},
  };
  for (const auto& c : cases) {
    const std::string file = home + "/fail.walk";
    {
      std::ofstream out(file);
      out << c.text;
    }
    RunningClient client({"--headless", "--home", home, "--walk", file, "--out", home + "/out"});
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.finish(kExitBound, "the start"), 1) << client.output();
    EXPECT_NE(client.output().find(c.says), std::string::npos) << client.output();
  }
  EXPECT_FALSE(std::filesystem::exists(home + "/escaped.png"));
  EXPECT_FALSE(std::filesystem::exists(home + "/out/never.png"));
  RunningClient missing({"--headless", "--home", home, "--walk", home + "/missing.walk"});
  ASSERT_TRUE(missing.started());
  EXPECT_EQ(missing.finish(kExitBound, "the start"), 1) << missing.output();
  EXPECT_NE(missing.output().find("cannot read the walk"), std::string::npos) << missing.output();
}

// A walk ended by SIGTERM while a web page shows ends as a plain headless run does: after the
// step under way, with the step's line, and with the web engine and its temporary folder gone.
// Its "wait web" straight after the side panel opens sees the panel's page, which loads only
// once it is drawn, as a person would.
TEST(AppWalkRun, ASignalEndsAWalkCleanly) {
  sim::Simulator simulator;
  ASSERT_TRUE(simulator.startAllRoles());
  const ScratchHome scratch;
  const std::string& home = scratch;
  ASSERT_TRUE(apptest::writeConfigurationFor(home, apptest::simulatorPorts(simulator)));
  const std::string file = home + "/panel.walk";
  {
    std::ofstream out(file);
    out << "wait root 30\nwait text \"免责条款\"\nalert 0\ndrag 20,548 280,548\nwait web 30\npause 300\n";
  }
  const std::filesystem::path tmp = std::filesystem::path(home) / "Library/WebEngine/tmp";
  auto runFolders = [&] {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tmp, ec))
      if (entry.path().filename().string().starts_with("run-")) ++count;
    return count;
  };
  RunningClient client({"--headless", "--device", "phone", "--home", home, "--walk", file, "--out", home + "/out"});
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(client.waitForOutput("panel.walk:6: pause", kWalkBound)) << client.output();
  EXPECT_EQ(runFolders(), 1) << "the engine runs for the panel's page";
  const auto sent = std::chrono::steady_clock::now();
  client.signal(SIGTERM);
  EXPECT_EQ(client.finish(kExitBound, "SIGTERM"), 1) << client.output();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 5.0);
  EXPECT_NE(client.output().find("panel.walk:6: pause: stopped by SIGTERM"), std::string::npos) << client.output();
  EXPECT_EQ(runFolders(), 0) << "the engine's temporary folder is left";
}

}  // namespace
