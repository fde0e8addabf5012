// What qzr-mobile says when the set-up is wrong, read from outside as a newcomer meets it: a
// home that cannot be written (one line, a run that goes on and an exit status that says
// it), no server answering (the start-up screen's last tip and the run's summary name the
// addresses tried), no display (one line naming --headless), and the modes of the files a
// run leaves (the user's own in the home, pictures included; the usual ones in a folder the
// user names).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sim/engine/sim_roles.h"
#include "sim/engine/simulator.h"
#include "sim_config.h"

namespace {

namespace fs = std::filesystem;

struct ClientRun {
  int status = -1;  // the exit status; -1 when it had to be killed
  std::string output;  // standard output and error, as they came
};

// Runs qzr-mobile to its end (at most `limit` seconds), with the variables named in `unset`
// taken out of its environment.
ClientRun runClient(const std::vector<std::string>& args, double limit, const std::vector<std::string>& unset = {}) {
  ClientRun run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    for (const auto& name : unset) unsetenv(name.c_str());
    std::vector<char*> argv = {const_cast<char*>(QZR_MOBILE_PROGRAM)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 200)));
    char buffer[4096];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n == 0) break;  // every writer has gone: the program and what it started
    if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) {
    // Still running after its time (or its pipe closed early): wait a little, then stop it.
    const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid, &status, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() > grace) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return run;
      }
      usleep(20000);
    }
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class FreshStart : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qzr-fresh-test-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    ASSERT_TRUE(made);
    dir_ = made;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// Ports on which nothing listens: each is taken from the system and let go again.
std::map<int, int> portsNobodyListensOn() {
  std::map<int, int> ports;
  for (const auto& role : sim::roleTable()) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      ports[role.demoPort] = ntohs(address.sin_port);
    }
    close(fd);
  }
  return ports;
}

// A home that cannot keep the client's files: the run says so once, in one line that names
// the home, goes on to its real root with the message box in the window, and ends with
// status 4; a walk with such a home too, once its steps are done.
TEST_F(FreshStart, AHomeThatCannotBeWrittenIsSaidOnceAndTheRunGoesOn) {
  struct Case {
    const char* name;
    fs::path home;
    void (*make)(const fs::path& home);
    std::string problem;
    bool walk;
  };
  const Case cases[] = {
      {"a file", dir_ / "home-file", [](const fs::path& home) { std::ofstream(home) << "x"; }, "home-file is not a folder",
       false},
      {"a file where Documents goes", dir_ / "home-docs",
       [](const fs::path& home) {
         fs::create_directories(home);
         std::ofstream(home / "Documents") << "x";
       },
       "home-docs/Documents is not a folder", false},
      // A folder no one may add files to, root included (the process's own descriptor list).
      {"a walk, the settings folder refusing new files", dir_ / "home-walk",
       [](const fs::path& home) {
         fs::create_directories(home / "Library");
         fs::create_symlink("/proc/self/fdinfo", home / "Library" / "Preferences");
       },
       "cannot create files in " + (dir_ / "home-walk" / "Library" / "Preferences").string(), true},
  };
  const fs::path walk = dir_ / "short.walk";
  std::ofstream(walk) << "wait root 30\npause 1\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(c.home);
    std::vector<std::string> args = {"--headless", "--home", c.home.string()};
    if (c.walk) args.insert(args.end(), {"--walk", walk.string(), "--quick"});
    else args.insert(args.end(), {"--seconds", "4"});
    const ClientRun run = runClient(args, 60);
    EXPECT_EQ(run.status, 4) << run.output;
    EXPECT_EQ(countOf(run.output, "cannot be written"), 1u) << run.output;
    const std::size_t said = run.output.find("qzr-mobile: the home folder cannot be written (");
    ASSERT_NE(said, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.home.string(), said), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.problem, said), std::string::npos) << run.output;
    EXPECT_LT(run.output.find("cannot be written"), run.output.find("device: ")) << "said before the run starts";
    EXPECT_NE(run.output.find("real root: "), std::string::npos) << "the run goes on\n" << run.output;
    EXPECT_NE(run.output.find(c.walk ? "walk done" : "stopping after"), std::string::npos) << run.output;
  }
}

// Nothing listens at the configured addresses: start-up still ends, its last tip says the
// link failed, one line says no server answered (naming the addresses and the back end to
// start), and the summary names the addresses tried.
TEST_F(FreshStart, NoServerAnsweringIsToldWithTheAddressesTried) {
  const auto ports = portsNobodyListensOn();
  ASSERT_EQ(ports.size(), sim::roleTable().size());
  ASSERT_TRUE(apptest::writeConfigurationFor(dir_, ports));
  const ClientRun run = runClient({"--headless", "--seconds", "6", "--home", dir_.string()}, 60);
  EXPECT_EQ(run.status, 0) << run.output;
  const int quotes = ports.at(sim::roleInfo(sim::Role::Quotes).demoPort);
  for (const std::string& line : {std::string("start-up tip: 通讯失败,请确认您的网络状态并重试。"),
                                  std::string("start-up finished at step 8"), std::string("no server answered at "),
                                  std::string("is the back end running? (the demo's: build/sim/qzr-sim --demo-ports)"),
                                  std::string("picture: start-up screen written"),
                                  std::string("0 of 3 links open; no server answered at "), ":" + std::to_string(quotes)}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  EXPECT_EQ(countOf(run.output, "is the back end running?"), 1u) << run.output;
  const std::size_t summary = run.output.find("stopping after");
  ASSERT_NE(summary, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("127.0.0.1:" + std::to_string(quotes), summary), std::string::npos) << run.output;
}

// Without a display the window run ends with one line that names --headless, and SDL's
// own complaints do not come first.
TEST_F(FreshStart, WithoutADisplayOneLineNamesHeadless) {
  const ClientRun run =
      runClient({"--home", dir_.string()}, 30, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"});
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_EQ(run.output,
            "qzr-mobile: no window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); --headless runs the "
            "client without one\n");
}

// Every file a run against the simulator leaves in its home is its user's alone, the
// pictures written there by default included; pictures in a folder the user names get the
// usual mode.
TEST_F(FreshStart, TheRunsFilesAreTheUsersOwnAndNamedFoldersGetTheUsualMode) {
  sim::Simulator simulator;
  ASSERT_TRUE(simulator.startAllRoles());
  const fs::path home = dir_ / "home", shots = dir_ / "shots";
  ASSERT_TRUE(apptest::writeConfigurationFor(home, apptest::simulatorPorts(simulator)));
  fs::permissions(home / "Documents/qzrSystermSetting.plist", fs::perms(0600));
  fs::permissions(home / "Documents", fs::perms(0700));
  fs::permissions(home, fs::perms(0700));
  const mode_t mask = umask(022);
  const ClientRun inHome = runClient({"--headless", "--seconds", "5", "--home", home.string()}, 60);
  const ClientRun named = runClient({"--headless", "--seconds", "5", "--home", home.string(), "--shots", shots.string()}, 60);
  umask(mask);
  ASSERT_EQ(inHome.status, 0) << inHome.output;
  ASSERT_EQ(named.status, 0) << named.output;
  ASSERT_TRUE(fs::exists(home / "startup-phone.png")) << inHome.output;
  int files = 0;
  for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    ASSERT_EQ(lstat(it->path().c_str(), &st), 0);
    if (S_ISLNK(st.st_mode)) continue;
    ++files;
    EXPECT_EQ(st.st_mode & 0777, S_ISDIR(st.st_mode) ? 0700u : 0600u) << it->path();
  }
  EXPECT_GT(files, 10);
  for (const char* name : {"startup-phone.png", "first-tab-phone.png"}) {
    struct stat st {};
    ASSERT_EQ(stat((shots / name).c_str(), &st), 0) << name << "\n" << named.output;
    EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
  }
}

}  // namespace
