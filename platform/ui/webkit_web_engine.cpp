#include "platform/ui/webkit_web_engine.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/gfx/context.h"
#include "platform/gfx/pixel_image.h"
#include "platform/sys/core_time.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/message_pipe.h"
#include "platform/sys/spawn.h"
#include "platform/sys/thread_rule.h"
#include "platform/ui/application.h"

namespace ui {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// How long the main thread waits for a script's answer: a frame or two. An answer that comes
// later is dropped (the script still ran).
constexpr double kScriptWaitSeconds = 0.05;
// An answer this late makes the client ask the engine's own loop whether it still runs (a
// page busy in its scripts is slow, not hung); a loop that does not answer by the deadline
// counts as hung: the engine is ended and the views say so. A start has a deadline too. Both
// are counted on the engine's own time: a stopwatch that stands still while the engine's
// main thread (at the start, any of its threads or of WebKit's processes) waits for a core,
// so a loaded machine does not make a slow engine look hung.
constexpr double kPingAfterSeconds = 1;
// How often the watch looks for the threads and processes a start brings.
constexpr double kStartLookSeconds = 0.25;
constexpr double kDefaultAnswerDeadlineSeconds = 10;
std::atomic<double> answerDeadlineSeconds{kDefaultAnswerDeadlineSeconds};
constexpr double kDefaultStartDeadlineSeconds = 30;
std::atomic<double> startDeadlineSeconds{kDefaultStartDeadlineSeconds};
// A dead or failed engine is started again on the next page, this often at most.
constexpr int kRestartsPerMinute = 3;

// A script's value from its answer; empty when none came.
std::string scriptValue(const std::optional<sys::PipeMessage>& answer) {
  if (!answer) return {};
  const json head = json::parse(answer->head, nullptr, false);
  return head.is_object() ? head.value("value", "") : std::string();
}

std::mutex& programMutex() {
  static std::mutex m;
  return m;
}
std::string& programOverride() {
  static std::string path;
  return path;
}

std::string engineProgram() {
  {
    std::lock_guard lock(programMutex());
    if (!programOverride().empty()) return programOverride();
  }
  std::error_code ec;
  const auto self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto beside = self.parent_path() / "qzr-webengine";
    if (fs::exists(beside, ec)) return beside.string();
  }
#ifdef QZR_WEBENGINE_PROGRAM
  return QZR_WEBENGINE_PROGRAM;
#else
  return "qzr-webengine";
#endif
}

Clock::duration realSeconds(double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); }

// The engine's own corner of the client's home: its HOME and XDG folders, and one temporary
// folder per engine process below tmp/ (also its XDG_RUNTIME_DIR), all 0700.
fs::path engineFolder() { return sys::Home::libraryDir() / "WebEngine"; }

bool makePrivateFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return ::chmod(path.c_str(), 0700) == 0;
}

// The engine's folders and files are the user's alone: what an earlier engine (or an older
// client) left readable by others is closed (folders 0700, files 0600).
void closeToOthers(const fs::path& root) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st;
    if (::lstat(it->path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    if ((st.st_mode & 077) == 0) continue;
    ::chmod(it->path().c_str(), S_ISDIR(st.st_mode) ? 0700 : (st.st_mode & 0700) | 0600);
  }
}

// Whether `pid` is a running engine process (a folder of a live engine is kept).
bool isLiveEngine(pid_t pid) {
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) return false;
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name.rfind("qzr-webengine", 0) == 0;
}

// Removes the temporary folders of engines that are gone (killed before they could clean up).
void removeStaleFolders(const fs::path& tmp) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(tmp, ec)) {
    if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    std::ifstream pidFile(entry.path() / "engine.pid");
    long pid = 0;
    if (pidFile >> pid) {
      if (isLiveEngine(static_cast<pid_t>(pid))) continue;
    } else {
      // One just being made by another client on this home has no id yet.
      const auto age = fs::file_time_type::clock::now() - fs::last_write_time(entry.path(), ec);
      if (!ec && age < std::chrono::seconds(30)) continue;
    }
    fs::remove_all(entry.path(), ec);
  }
}

// The engine's whole environment: its folders, and of the client's only what finding
// programs, the language and the client's own display need.
std::vector<std::string> engineEnvironment(const fs::path& home, const fs::path& runFolder) {
  std::vector<std::string> env{
      "HOME=" + home.string(),
      "XDG_CONFIG_HOME=" + (home / ".config").string(),
      "XDG_CACHE_HOME=" + (home / ".cache").string(),
      "XDG_DATA_HOME=" + (home / ".local/share").string(),
      "XDG_STATE_HOME=" + (home / ".local/state").string(),
      "XDG_RUNTIME_DIR=" + runFolder.string(),
      "TMPDIR=" + runFolder.string(),
  };
  const auto keep = [&](const char* name) {
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  };
  for (const char* name : {"PATH", "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_NUMERIC", "LC_TIME", "TZ"})
    keep(name);
  // Whether the engine watches its pages (bench_web_engine_idle measures it without).
  keep("QZR_WEBENGINE_WATCH");
  if (const char* display = std::getenv("DISPLAY"); display && *display) {
    keep("DISPLAY");
    if (std::getenv("XAUTHORITY")) {
      keep("XAUTHORITY");
    } else if (const char* user = std::getenv("HOME")) {
      // The display's key where X looks by default: the user's home, which the engine's is not.
      const fs::path key = fs::path(user) / ".Xauthority";
      std::error_code ec;
      if (fs::exists(key, ec)) env.push_back("XAUTHORITY=" + key.string());
    }
  }
  return env;
}

}  // namespace

// One engine process, from its start to its end. A reader thread takes its messages (events
// and answers go to the main loop, an answer the main thread is waiting for wakes it) and a
// watch thread ends it when an answer or its start is overdue.
class EngineProcess : public std::enable_shared_from_this<EngineProcess> {
 public:
  EngineProcess(std::string program, fs::path folder) : program_(std::move(program)), folder_(std::move(folder)) {}

  const std::string& program() const { return program_; }
  const fs::path& folder() const { return folder_; }

  bool start() {
    sys::requireMainThread("WebKitWebEngine start");
    std::unique_lock lock(mutex_);
    started_ = true;
    if (::access(program_.c_str(), X_OK) != 0) return failLocked("没有网页引擎程序 " + program_);
    const fs::path home = folder_ / "home", tmp = folder_ / "tmp";
    if (!makePrivateFolder(folder_) || !makePrivateFolder(home) || !makePrivateFolder(tmp))
      return failLocked("无法建立网页引擎的文件夹");
    // The XDG folders exist, so WebKit and Mesa make their caches in them (Mesa does not
    // make a missing cache home and complains).
    for (const char* sub : {".cache", ".config", ".local", ".local/share", ".local/state"}) makePrivateFolder(home / sub);
    closeToOthers(folder_);
    removeStaleFolders(tmp);
    std::string pattern = (tmp / "run-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return failLocked("无法建立网页引擎的临时文件夹");
    run_ = pattern;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return failLocked("无法连接网页引擎");
    sys::SpawnOptions options;
    options.program = program_;
    options.args = {"--scale", "2", "--answer-deadline", std::to_string(answerDeadlineSeconds.load())};
    options.environment = engineEnvironment(home, run_);
    options.passed = {{fds[1], 3}};
    options.ownProcessGroup = true;
    const auto pid = sys::spawnProcess(options);
    ::close(fds[1]);
    if (!pid) {
      ::close(fds[0]);
      return failLocked("网页引擎无法启动");
    }
    pid_ = *pid;
    fd_ = fds[0];
    std::ofstream(run_ / "engine.pid") << pid_ << "\n";
    ::chmod((run_ / "engine.pid").c_str(), 0600);
    startTime_.start(startThreads());
    auto self = shared_from_this();
    std::thread([self] { self->read(); }).detach();
    std::thread([self] { self->watch(); }).detach();
    return true;
  }

  bool alive() {
    std::lock_guard lock(mutex_);
    return started_ && !dead_;
  }
  // It ran and then ended (or was ended as hung): unlike one that never started.
  bool ended() {
    std::lock_guard lock(mutex_);
    return dead_ && ready_;
  }
  std::string failure() {
    std::lock_guard lock(mutex_);
    return dead_ ? failure_ : std::string();
  }
  pid_t pid() {
    std::lock_guard lock(mutex_);
    return dead_ ? 0 : pid_;
  }

  // Ends the process group now (the reader then reports the end to the views).
  void end(const std::string& reason) {
    std::lock_guard lock(mutex_);
    killLocked(reason);
  }

  long addView(WebKitWebEngine* engine, gfx::Size size) {
    const long id = nextView_++;
    engines_[id] = engine;
    send({{"t", "create"}, {"v", id}, {"w", static_cast<int>(size.width)}, {"h", static_cast<int>(size.height)}});
    return id;
  }

  void removeView(long id) {
    engines_.erase(id);
    send({{"t", "destroy"}, {"v", id}});
  }

  void send(const json& m) {
    std::lock_guard lock(writeMutex_);
    if (fd_ >= 0 && !sys::writePipeMessage(fd_, m)) {
      // The engine no longer reads (it is ending): the reader reports the end.
    }
  }

  // Sends `m` with a number of its own, whose answer may come at any time (a view's wait for its
  // page's next change).
  long requestUnbounded(json m) {
    const long id = nextCall_++;
    m["id"] = id;
    send(m);
    return id;
  }

  // Sends `m` with a number of its own, whose answer is due within the deadline.
  long request(json m) {
    const long id = nextCall_++;
    m["id"] = id;
    {
      std::lock_guard lock(mutex_);
      asked_[id] = Clock::now();
    }
    cv_.notify_all();
    send(m);
    return id;
  }

  // Whether a script's answer is already late: the page is busy (or the engine stuck), and
  // a further script would only wait in line behind it.
  bool scriptLate() {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // One older than the deadline (its engine answered pings meanwhile) counts as lost.
    for (long id : scripts_)
      if (auto it = asked_.find(id); it != asked_.end() && now - it->second > realSeconds(kScriptWaitSeconds) &&
                                     now - it->second < realSeconds(answerDeadlineSeconds.load()))
        return true;
    return false;
  }

  // A script's request, whose answer waitAnswer may wait for.
  long requestScript(json m) {
    const long id = request(std::move(m));
    std::lock_guard lock(mutex_);
    scripts_.insert(id);
    return id;
  }

  // Waits (real time, at most `seconds`) for the answer to request `id`. An answer that comes
  // later goes to the view as an event. A page's dialog waits for the main loop: its panel
  // (a message box the customer answers) is not opened inside a script call of the client.
  std::optional<sys::PipeMessage> waitAnswer(long id, double seconds) {
    sys::requireMainThread("WebKitWebEngine script or snapshot");
    const auto deadline = Clock::now() + realSeconds(seconds);
    std::unique_lock lock(mutex_);
    awaited_.insert(id);
    for (;;) {
      if (auto it = answers_.find(id); it != answers_.end()) {
        auto answer = std::move(it->second);
        answers_.erase(it);
        awaited_.erase(id);
        return answer;
      }
      if (dead_) break;
      if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && !answers_.count(id)) break;
    }
    awaited_.erase(id);
    return std::nullopt;
  }

  // Now (at exit too): the whole group goes at once, and the temporary folder with it.
  void endAtExit() {
    std::lock_guard lock(mutex_);
    if (!reaped_ && pid_ > 0) ::kill(-pid_, SIGKILL);
    std::error_code ec;
    if (!run_.empty()) fs::remove_all(run_, ec);
  }

 private:
  bool failLocked(std::string reason) {
    dead_ = true;
    failure_ = std::move(reason);
    std::fprintf(stderr, "qzr-mobile: web engine unavailable: %s\n", failure_.c_str());
    return false;
  }

  void killLocked(const std::string& reason) {
    if (dead_ || reaped_ || pid_ <= 0) return;
    if (failure_.empty()) failure_ = reason;
    ::kill(-pid_, SIGKILL);
  }

  // What the client calls when the customer is done with a page's dialog (an alert closed,
  // a confirm answered): the engine lets the page go on. Called once; dropped uncalled (a view
  // gone, a box that closed without an answer), it answers no, so no page waits for ever.
  class DialogTicket {
   public:
    DialogTicket(std::weak_ptr<EngineProcess> process, long view, long ticket)
        : process_(std::move(process)), view_(view), ticket_(ticket) {}
    DialogTicket(const DialogTicket&) = delete;
    DialogTicket& operator=(const DialogTicket&) = delete;
    ~DialogTicket() { answer(false); }
    void answer(bool yes) {
      if (std::exchange(answered_, true)) return;
      if (auto process = process_.lock()) process->send({{"t", "answered"}, {"v", view_}, {"d", ticket_}, {"yes", yes}});
    }

   private:
    std::weak_ptr<EngineProcess> process_;
    long view_;
    long ticket_;
    bool answered_ = false;
  };
  std::function<void(bool)> dialogAnswer(long view, long ticket) {
    auto held = std::make_shared<DialogTicket>(weak_from_this(), view, ticket);
    return [held](bool yes) { held->answer(yes); };
  }

  void read() {
    sys::PipeReader reader(fd_);
    while (auto m = reader.read()) {
      const json head = json::parse(m->head, nullptr, false);
      const std::string t = head.is_object() ? head.value("t", "") : "";
      bool post = true;
      {
        std::lock_guard lock(mutex_);
        if (t == "ready") ready_ = true;
        if (t == "pong") {
          pingSent_.reset();
          lastPong_ = Clock::now();
          post = false;
        }
        if (t == "fatal") failure_ = head.value("reason", "");
        if (t == "evaluated" || t == "frame") {
          const long id = head.value("id", 0L);
          asked_.erase(id);
          scripts_.erase(id);
          if (awaited_.count(id)) {
            answers_[id] = std::move(*m);
            post = false;
          }
        }
        if (post) events_.push_back(std::move(*m));
      }
      cv_.notify_all();
      if (post) postDrain();
    }
    // Nothing of the group may outlive it (the id is still held: it is not reaped yet).
    ::kill(-pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    {
      std::lock_guard lock(mutex_);
      reaped_ = true;
      dead_ = true;
      if (failure_.empty()) failure_ = "网页引擎已退出";
      std::fprintf(stderr, "qzr-mobile: web engine ended: %s\n", failure_.c_str());
      std::error_code ec;
      fs::remove_all(run_, ec);
    }
    {
      std::lock_guard lock(writeMutex_);
      ::close(fd_);
      fd_ = -1;
    }
    cv_.notify_all();
    postDrain();
  }

  // Ends the engine when its start is overdue, or when an answer is late and its loop does
  // not answer a ping by the deadline: a stopped or stuck engine must not leave the views
  // waiting for ever.
  void watch() {
    std::unique_lock lock(mutex_);
    while (!dead_) {
      const auto now = Clock::now();
      const auto deadline = realSeconds(answerDeadlineSeconds.load());
      std::optional<Clock::time_point> next;
      const auto sooner = [&](Clock::time_point t) {
        if (!next || t < *next) next = t;
      };
      if (!ready_) {
        // WebKit's processes start as the engine waits for them: each new thread and process
        // is watched from the look that finds it.
        lock.unlock();
        const auto threads = startThreads();
        lock.lock();
        if (dead_ || ready_) continue;
        for (const auto& thread : threads) startTime_.add(thread);
        const auto own = startTime_.elapsed(now), limit = realSeconds(startDeadlineSeconds.load());
        if (own >= limit) return killLocked("网页引擎启动超时");
        sooner(now + std::min(limit - own, realSeconds(kStartLookSeconds)));
      }
      if (pingSent_) {
        const auto own = pingTime_.elapsed(now);
        if (own >= deadline) return killLocked("网页引擎没有应答");
        sooner(now + (deadline - own));
      } else if (ready_) {
        // The oldest answer still to come that was asked before the last sign of life.
        std::optional<Clock::time_point> oldest;
        for (const auto& [id, asked] : asked_)
          if (asked > lastPong_ && (!oldest || asked < *oldest)) oldest = asked;
        if (oldest && now - *oldest >= realSeconds(kPingAfterSeconds)) {
          pingSent_ = now;
          pingTime_.start({{pid_, 0}}, now);
          auto self = shared_from_this();
          // Sent from a thread of its own: a write to a stopped engine may block.
          std::thread([self] { self->send({{"t", "ping"}}); }).detach();
          continue;
        }
        if (oldest) sooner(*oldest + realSeconds(kPingAfterSeconds));
      }
      if (next) cv_.wait_until(lock, *next);
      else cv_.wait(lock);
    }
  }

  // What the engine's start waits on: the engine's threads and the main threads of the
  // processes of its group (WebKit's network and page processes). The start's deadline counts
  // only the time none of them waits for a core: on a loaded machine the start is late, not
  // stuck; one that sleeps or spins with the cores it is given is ended.
  std::vector<sys::LoadFreeStopwatch::Thread> startThreads() const {
    std::vector<sys::LoadFreeStopwatch::Thread> threads;
    for (pid_t tid : sys::threadsOf(pid_)) threads.push_back({pid_, tid});
    for (pid_t member : sys::processesOfGroup(pid_))
      if (member != pid_) threads.push_back({member, 0});
    return threads;
  }

  void postDrain() {
    std::weak_ptr<EngineProcess> weak = weak_from_this();
    sys::MainLoop::shared().post([weak] {
      if (auto self = weak.lock()) self->drain();
    });
  }

  void drain() {
    std::deque<sys::PipeMessage> events;
    bool ended;
    {
      std::lock_guard lock(mutex_);
      events.swap(events_);
      ended = dead_ && !endReported_;
      if (ended) endReported_ = true;
    }
    for (auto& m : events) dispatch(m);
    if (!ended) return;
    auto engines = engines_;
    for (auto& [id, engine] : engines)
      if (engines_.count(id)) engine->processEnded();
  }

  void dispatch(const sys::PipeMessage& message) {
    const json m = json::parse(message.head, nullptr, false);
    if (!m.is_object()) return;
    const std::string t = m.value("t", "");
    auto it = engines_.find(m.value("v", 0L));
    if (it == engines_.end()) {
      if (t == "navigate" && m.value("d", 0L) != 0)
        send({{"t", "decide"}, {"v", m.value("v", 0L)}, {"d", m.value("d", 0L)}, {"allow", false}});
      if (t == "alert" || t == "confirm")
        send({{"t", "answered"}, {"v", m.value("v", 0L)}, {"d", m.value("d", 0L)}, {"yes", false}});
      return;
    }
    WebKitWebEngine* engine = it->second;
    if (t == "navigate") {
      URLRequest request{m.value("url", "")};
      request.method = m.value("method", "GET");
      const std::string kind = m.value("kind", "page");
      request.kind = kind == "download"    ? WebNavigationKind::Download
                     : kind == "newWindow" ? WebNavigationKind::NewWindow
                                           : WebNavigationKind::Page;
      const int type = m.value("type", 5);
      engine->processNavigate(m.value("d", 0L), request,
                              static_cast<WebViewNavigationType>(type >= 0 && type <= 5 ? type : 5));
    } else if (t == "started") {
      const int type = m.value("type", 5);
      engine->processStarted(m.value("url", ""), static_cast<WebViewNavigationType>(type >= 0 && type <= 5 ? type : 5),
                             m.value("own", false));
    } else if (t == "committed") {
      engine->processCommitted(m.value("url", ""), m.value("newEntry", true));
    } else if (t == "sameDocument") {
      engine->processWithinPage(m.value("url", ""), m.value("own", false));
    } else if (t == "stopped") {
      engine->processStopped(m.value("url", ""));
    } else if (t == "finished") {
      engine->processFinished(m.value("url", ""), m.value("title", ""));
    } else if (t == "title") {
      engine->processTitle(m.value("title", ""));
    } else if (t == "failed") {
      engine->processFailed(WebError{m.value("code", -1L), m.value("domain", ""), m.value("description", ""), m.value("url", "")});
    } else if (t == "frame") {
      engine->processFrame(m.value("id", 0L), message);
    } else if (t == "evaluated") {
      engine->processEvaluated(m.value("id", 0L), m.value("value", ""));
    } else if (t == "alert") {
      auto answer = dialogAnswer(m.value("v", 0L), m.value("d", 0L));
      engine->processAlert(m.value("message", ""), [answer] { answer(false); });
    } else if (t == "pageEnded") {
      engine->processPageEnded(m.value("reason", ""));
    } else if (t == "webProcess") {
      engine->processWebProcess(static_cast<pid_t>(m.value("pid", 0)));
    } else if (t == "confirm") {
      engine->processConfirm(m.value("message", ""), dialogAnswer(m.value("v", 0L), m.value("d", 0L)));
    }
  }

  const std::string program_;
  const fs::path folder_;
  fs::path run_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::mutex writeMutex_;
  int fd_ = -1;
  pid_t pid_ = 0;
  bool started_ = false;
  bool ready_ = false;
  bool dead_ = false;
  bool reaped_ = false;
  bool endReported_ = false;
  std::string failure_;
  sys::LoadFreeStopwatch startTime_;           // since the start, until ready
  std::optional<Clock::time_point> pingSent_;  // a ping not yet answered
  sys::LoadFreeStopwatch pingTime_;            // since that ping
  Clock::time_point lastPong_;
  std::deque<sys::PipeMessage> events_;
  std::map<long, Clock::time_point> asked_;  // requests waiting for their answer
  std::set<long> scripts_;                    // those of them that are scripts
  std::set<long> awaited_;
  std::map<long, sys::PipeMessage> answers_;
  // Main thread only.
  std::map<long, WebKitWebEngine*> engines_;
  long nextView_ = 1;
  std::atomic<long> nextCall_{1};
};

namespace {

// The engine process in use, started again after a failure (a few times a minute at most)
// or when the program or the client's home changed, and ended at exit.
class Engines {
 public:
  static Engines& shared() {
    static Engines* engines = new Engines;  // lives until exit: the exit handler uses it
    return *engines;
  }

  std::shared_ptr<EngineProcess> current(bool mayStart) {
    std::lock_guard lock(mutex_);
    const std::string program = engineProgram();
    const fs::path folder = engineFolder();
    if (current_ && (current_->program() != program || current_->folder() != folder)) {
      current_->end("网页引擎已更换");
      current_.reset();
      starts_.clear();
    }
    if (current_ && (current_->alive() || !mayStart)) return current_;
    if (!mayStart) return nullptr;
    const auto now = Clock::now();
    while (!starts_.empty() && now - starts_.front() > std::chrono::minutes(1)) starts_.pop_front();
    // The first start after a failure counts; the first start of all does not.
    if (current_ && static_cast<int>(starts_.size()) >= kRestartsPerMinute) return current_;
    if (current_) starts_.push_back(now);
    if (!exitHandler_) {
      exitHandler_ = true;
      std::atexit([] { Engines::shared().endAll(); });
    }
    current_ = std::make_shared<EngineProcess>(program, folder);
    all_.push_back(current_);
    current_->start();
    return current_;
  }

  void endCurrent() {
    std::lock_guard lock(mutex_);
    if (current_) {
      current_->end("网页引擎已结束");
      current_->endAtExit();
    }
    current_.reset();
    starts_.clear();
  }

  void endAll() {
    std::lock_guard lock(mutex_);
    for (auto& process : all_) process->endAtExit();
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<EngineProcess> current_;
  std::vector<std::shared_ptr<EngineProcess>> all_;
  std::deque<Clock::time_point> starts_;
  bool exitHandler_ = false;
};

// Whether the element at a point of the page takes typing; such a field gets the focus (the
// tap's own events reach the page later, and typing must not wait for them).
std::string editingScript(gfx::Point p) {
  return "(function(x,y){var e=document.elementFromPoint(x,y);"
         "while(e&&e.tagName==='LABEL'&&e.control)e=e.control;if(!e)return false;"
         "var ok=e.isContentEditable||(e.tagName==='TEXTAREA')||(e.tagName==='INPUT'&&"
         "['button','submit','reset','checkbox','radio','image','file','hidden','range','color']"
         ".indexOf((e.type||'text').toLowerCase())<0);"
         "if(!ok||e.readOnly||e.disabled)return false;e.focus();return true;})(" +
         std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

}  // namespace

WebKitWebEngine::WebKitWebEngine() = default;

WebKitWebEngine::~WebKitWebEngine() {
  *alive_ = false;
  if (attached_) process_->removeView(id_);
}

WebView::EngineFactory WebKitWebEngine::factory() {
  return [] { return std::make_unique<WebKitWebEngine>(); };
}

void WebKitWebEngine::setProgramPath(std::string path) {
  std::lock_guard lock(programMutex());
  programOverride() = std::move(path);
}

std::string WebKitWebEngine::programPath() { return engineProgram(); }

void WebKitWebEngine::setAnswerDeadline(double seconds) {
  answerDeadlineSeconds = seconds > 0 ? seconds : kDefaultAnswerDeadlineSeconds;
}

void WebKitWebEngine::setStartDeadline(double seconds) {
  startDeadlineSeconds = seconds > 0 ? seconds : kDefaultStartDeadlineSeconds;
}

bool WebKitWebEngine::available(std::string* reason) {
  auto process = Engines::shared().current(true);
  const bool ok = process && process->alive();
  if (!ok && reason && process) *reason = process->failure();
  return ok;
}

pid_t WebKitWebEngine::processId() {
  auto process = Engines::shared().current(false);
  return process ? process->pid() : 0;
}

void WebKitWebEngine::endProcess() { Engines::shared().endCurrent(); }

bool WebKitWebEngine::attach(bool mayStart) {
  if (attached_ && process_->alive()) return true;
  auto process = Engines::shared().current(mayStart);
  if (!process) return false;
  if (attached_ && process == process_) return false;  // still the dead one: no restart yet
  if (attached_) process_->removeView(id_);
  attached_ = false;
  process_ = std::move(process);
  if (!process_->alive()) return false;
  frame_ = nullptr;
  frameStale_ = true;
  frameRequest_ = 0;
  frameWaits_ = false;
  frameHeld_ = false;
  drawing_.reset();
  pageShown_ = true;
  pageProcess_ = 0;
  id_ = process_->addView(this, size_);
  attached_ = true;
  return true;
}

bool WebKitWebEngine::shown() const { return host_ && host_->engineViewShown(); }

bool WebKitWebEngine::holdsLoadsOffScreen() const { return true; }

void WebKitWebEngine::setLoading(bool loading) {
  if (loading && !loading_) loading_.emplace();
  if (!loading) loading_.reset();
}

void WebKitWebEngine::changed() {
  frameStale_ = true;
  if (shown()) {
    requestFrame();
  } else if (pageShown_ && attached_) {
    // The page changes while the view is off screen: it stops drawing until shown again.
    setPageShown(false);
  }
  if (host_) host_->engineNeedsDisplay();
}

void WebKitWebEngine::setPageShown(bool shown) {
  pageShown_ = shown;
  frameStale_ = true;
  // A hidden page gives no picture: one asked for is given up (its late answer is dropped).
  if (!shown) dropFrameRequest();
  process_->send({{"t", "visible"}, {"v", id_}, {"shown", shown}});
}

void WebKitWebEngine::failLater(const std::string& url) {
  std::weak_ptr<bool> alive = alive_;
  // Posted, as a load's failure always comes after the load call returned.
  sys::MainLoop::shared().post([this, alive, url] {
    if (alive.expired() || !host_) return;
    host_->engineNeedsDisplay();
    host_->engineDidFail(WebError{-1, "qzrWebEngine", hasEnded() ? WebView::endedText() : WebView::unavailableText(), url});
  });
}

void WebKitWebEngine::begin(Pending pending) {
  pageEnded_.clear();
  if (host_) host_->engineDidBeginLoad();
  if (!attach(true)) return failLater(pending.request.url);
  setLoading(true);
  if (pending.html) {
    process_->send({{"t", "html"}, {"v", id_}, {"html", pending.text}, {"base", pending.request.url == "about:blank" ? "" : pending.request.url}});
    return;
  }
  json headers = json::object();
  for (const auto& [name, value] : pending.request.headers) headers[name] = value;
  process_->send({{"t", "load"}, {"v", id_}, {"url", pending.request.url}, {"headers", headers}});
}

void WebKitWebEngine::load(const URLRequest& request) {
  Pending pending{request, false, {}};
  // A view not on screen loads when it is first drawn: no engine starts for a hidden page.
  if (!shown()) {
    pending_ = std::move(pending);
    return;
  }
  pending_.reset();
  begin(std::move(pending));
}

void WebKitWebEngine::loadHTML(const std::string& html, const std::string& baseURL) {
  Pending pending{URLRequest{baseURL.empty() ? "about:blank" : baseURL}, true, html};
  if (!shown()) {
    pending_ = std::move(pending);
    return;
  }
  pending_.reset();
  begin(std::move(pending));
}

void WebKitWebEngine::stop() {
  pending_.reset();
  setLoading(false);
  if (attached_) process_->send({{"t", "stop"}, {"v", id_}});
}

std::string WebKitWebEngine::evaluateScript(const std::string& script) {
  if (!attached_ || !process_->alive()) return {};
  // While an earlier script's answer is late, the page is busy: this one runs in its turn,
  // and its answer is not waited for.
  const bool late = process_->scriptLate();
  const long id = process_->requestScript({{"t", "eval"}, {"v", id_}, {"script", script}});
  if (late) return {};
  return scriptValue(process_->waitAnswer(id, kScriptWaitSeconds));
}

std::string WebKitWebEngine::evaluateScriptWaiting(const std::string& script, double seconds) {
  if (!attached_ || !process_->alive()) return {};
  // Answers come in the order asked: this one waits its turn behind a script still running.
  const long id = process_->requestScript({{"t", "eval"}, {"v", id_}, {"script", script}});
  return scriptValue(process_->waitAnswer(id, seconds));
}

void WebKitWebEngine::setViewSize(gfx::Size points) {
  if (points.width < 1 || points.height < 1 || points == size_) return;
  size_ = points;
  frameStale_ = true;
  if (attached_)
    process_->send({{"t", "resize"}, {"v", id_}, {"w", static_cast<int>(size_.width)}, {"h", static_cast<int>(size_.height)}});
}

void WebKitWebEngine::requestFrame() {
  if (!attached_ || !process_->alive()) return;
  if (frameStale_) {
    // The whole page painted anew (it loaded, came back on screen, took a new size, or the
    // view holds no picture of it): the view is drawing until it comes. It takes the place of
    // a wait for changes.
    if (frameRequest_ && !frameWaits_) return;
    frameStale_ = false;
    frameWaits_ = false;
    frameRequest_ = process_->request({{"t", "snapshot"}, {"v", id_}, {"kind", "page"}});
    drawing_.emplace();
    return;
  }
  if (frameRequest_ || !frameHeld_) return;
  // The view waits for the page's next change: answered with the parts that changed since the
  // picture it holds, whenever that is (a page that stands still never answers).
  frameWaits_ = true;
  frameRequest_ = process_->requestUnbounded({{"t", "snapshot"}, {"v", id_}, {"kind", "changes"}, {"base", true}});
}

void WebKitWebEngine::dropFrameRequest() {
  // The engine counts the parts it sends as taken: a view that drops them needs the whole page.
  if (frameRequest_) {
    frameHeld_ = false;
    frameStale_ = true;
  }
  frameRequest_ = 0;
  frameWaits_ = false;
  drawing_.reset();
}

bool WebKitWebEngine::drawFrame(const sys::PipeMessage& message, gfx::ImagePtr& picture) const {
  const json head = json::parse(message.head, nullptr, false);
  if (!head.is_object()) return false;
  const int w = head.value("w", 0), h = head.value("h", 0);
  const auto parts = head.find("parts");
  if (w <= 0 || h <= 0 || parts == head.end() || !parts->is_array()) return false;
  bool sameSize = picture && picture->pixelWidth() == w && picture->pixelHeight() == h;
  std::size_t offset = 0;
  for (const auto& part : *parts) {
    if (!part.is_object()) return false;
    const int x = part.value("x", -1), y = part.value("y", -1), pw = part.value("w", 0), ph = part.value("h", 0);
    const int stride = part.value("stride", 0);
    const std::size_t size = static_cast<std::size_t>(std::max(stride, 0)) * static_cast<std::size_t>(std::max(ph, 0));
    if (pw <= 0 || ph <= 0 || stride < pw * 4 || message.bytes.size() - offset < size) return false;
    const char* pixels = message.bytes.data() + offset;
    offset += size;
    if (x == 0 && y == 0 && pw == w && ph == h) {
      gfx::ImagePtr whole = gfx::imageFromARGB32(pixels, w, h, stride, w / size_.width);
      if (!whole) return false;
      picture = std::move(whole);
      sameSize = true;
    } else if (!sameSize || !gfx::patchARGB32(picture, pixels, x, y, pw, ph, stride)) {
      return false;
    }
  }
  // No parts: nothing changed, and the picture held stands (when it is of the page's size).
  return parts->empty() ? sameSize : true;
}

void WebKitWebEngine::processFrame(long id, const sys::PipeMessage& message) {
  if (id != frameRequest_) {
    // A picture given up, or a wait the whole page took the place of: the view holds not all
    // the engine sent until the whole page comes.
    frameHeld_ = false;
    return;
  }
  frameRequest_ = 0;
  frameWaits_ = false;
  drawing_.reset();
  const json head = json::parse(message.head, nullptr, false);
  if (head.is_object() && head.value("w", 0) > 0) {
    ++picturesReceived_;
    pictureBytesReceived_ += static_cast<long long>(message.bytes.size());
    frameHeld_ = drawFrame(message, frame_);
    // Parts of a picture this view does not hold: the whole page is asked for.
    if (!frameHeld_) frameStale_ = true;
  } else {
    // No picture (the page is hidden there, or WebKit gave none): nothing more is asked until
    // the page changes as a whole or comes back on screen.
    frameHeld_ = false;
  }
  // The view waits for the page's next change; or, when the page changed as a whole while
  // this picture was on its way (its load finished), the page painted anew follows at once
  // and is pending until it comes.
  if (shown()) requestFrame();
  if (host_) host_->engineNeedsDisplay();
}

gfx::ImagePtr WebKitWebEngine::snapshot(double seconds) {
  if (!attached_ || !process_->alive()) return nullptr;
  if (!pageShown_) setPageShown(true);
  const long id = process_->request({{"t", "snapshot"}, {"v", id_}, {"kind", "look"}});
  auto answer = process_->waitAnswer(id, seconds);
  gfx::ImagePtr picture;
  return answer && drawFrame(*answer, picture) ? picture : nullptr;
}

void WebKitWebEngine::viewMayBeShown() {
  const bool onScreen = shown();
  // The engine follows: a page off screen neither draws nor is watched there; one back on
  // screen is drawn anew.
  if (attached_ && process_->alive() && pageShown_ != onScreen) {
    setPageShown(onScreen);
    if (onScreen && host_) host_->engineNeedsDisplay();
  }
  if (!pending_ || !onScreen) return;
  Pending pending = std::move(*pending_);
  pending_.reset();
  begin(std::move(pending));
}

bool WebKitWebEngine::drawPage(gfx::Context& context, gfx::Rect rect) {
  // Drawn: the view is on screen, and a load that waited for that starts.
  if (pending_) {
    Pending pending = std::move(*pending_);
    pending_.reset();
    begin(std::move(pending));
  }
  if (!attached_ || !process_->alive()) return false;
  // A screen drawn while the application is in the background (a window host's last frame)
  // leaves its pages hidden: they show what they had.
  if (!pageShown_ && !Application::shared().inBackground()) setPageShown(true);
  if (pageShown_) requestFrame();
  if (!frame_) return false;
  context.drawImage(*frame_, gfx::Rect{rect.origin, frame_->size()});
  return true;
}

std::string WebKitWebEngine::unavailableReason() const {
  std::string reason = process_ ? process_->failure() : std::string();
  return reason.empty() ? pageEnded_ : reason;
}

std::string WebKitWebEngine::failureText() const {
  if (!pageEnded_.empty() && !hasEnded() && (process_ && process_->failure().empty())) return pageEnded_;
  return WebEngine::failureText();
}

bool WebKitWebEngine::hasEnded() const { return process_ && process_->ended(); }

bool WebKitWebEngine::drawingPending() const { return frameRequest_ != 0 && !frameWaits_; }

std::optional<bool> WebKitWebEngine::tapAt(gfx::Point point) {
  if (!attached_ || !process_->alive()) return false;
  process_->send({{"t", "tap"}, {"v", id_}, {"x", point.x}, {"y", point.y}});
  // Answered as an event: a busy page must not keep the main thread waiting, nor lose the tap.
  editRequest_ = process_->request({{"t", "eval"}, {"v", id_}, {"script", editingScript(point)}});
  return std::nullopt;
}

void WebKitWebEngine::processEvaluated(long id, const std::string& value) {
  if (id != editRequest_) return;
  editRequest_ = 0;
  if (host_) host_->engineEditingChanged(value == "true");
}

void WebKitWebEngine::scrollBy(gfx::Point delta) {
  if (!attached_) return;
  process_->send({{"t", "scroll"}, {"v", id_}, {"dx", delta.x}, {"dy", delta.y}});
}

void WebKitWebEngine::insertText(const std::string& text) {
  if (!attached_) return;
  process_->send({{"t", "text"}, {"v", id_}, {"text", text}});
}

void WebKitWebEngine::deleteBackward() {
  if (!attached_) return;
  process_->send({{"t", "key"}, {"v", id_}, {"key", "Backspace"}});
}

void WebKitWebEngine::pressReturn() {
  if (!attached_) return;
  process_->send({{"t", "key"}, {"v", id_}, {"key", "Enter"}});
}

void WebKitWebEngine::processNavigate(long ticket, URLRequest request, WebViewNavigationType type) {
  // Allowed, a page's navigation goes on in the engine: the loading signs wait until it
  // becomes the page's load (it may be a frame's, or a move within the page). The view's own
  // load, which WebKit may ask about as it begins, is the engine's to know as such.
  const WebNavigationAnswer answer = host_ ? host_->engineShouldNavigate(request, type) : WebNavigationAnswer::Refuse;
  // A download or a new window has no ticket: the engine took neither, the view did what the
  // delegate allowed.
  if (ticket == 0) return;
  process_->send({{"t", "decide"},
                  {"v", id_},
                  {"d", ticket},
                  {"allow", answer != WebNavigationAnswer::Refuse},
                  {"own", answer == WebNavigationAnswer::OwnLoad}});
}

void WebKitWebEngine::processStarted(const std::string& url, WebViewNavigationType type, bool own) {
  setLoading(true);
  if (host_) host_->engineDidStartPage(URLRequest{url}, type, own);
}

void WebKitWebEngine::processCommitted(const std::string& url, bool newEntry) {
  if (host_) host_->engineDidCommit(url, newEntry);
}

void WebKitWebEngine::processWithinPage(const std::string& url, bool own) {
  if (own) setLoading(false);
  if (host_) host_->engineDidNavigateWithinPage(url, own);
}

void WebKitWebEngine::processFinished(const std::string& url, const std::string& title) {
  setLoading(false);
  title_ = title;
  changed();
  if (host_) host_->engineDidFinish(url);
}

void WebKitWebEngine::processFailed(const WebError& error) {
  setLoading(false);
  if (host_) host_->engineDidFail(error);
}

void WebKitWebEngine::processStopped(const std::string& url) {
  setLoading(false);
  if (host_) host_->engineDidStopLoad(url);
}

void WebKitWebEngine::processAlert(const std::string& message, std::function<void()> closed) {
  if (host_) host_->engineAlert(message, std::move(closed));
}

void WebKitWebEngine::processConfirm(const std::string& message, std::function<void(bool)> answer) {
  if (host_) host_->engineConfirm(message, std::move(answer));
}

void WebKitWebEngine::processPageEnded(const std::string& reason) {
  // The page's web process died or was ended as hung; the engine itself runs on, and the
  // next load gets a new web process.
  pageEnded_ = reason == "unresponsive" ? WebView::pageHungText() : WebView::pageEndedText();
  pageProcess_ = 0;
  dropPage(pageEnded_);
}

void WebKitWebEngine::processEnded() {
  pageProcess_ = 0;
  dropPage(hasEnded() ? WebView::endedText() : WebView::unavailableText());
}

void WebKitWebEngine::dropPage(const std::string& line) {
  frame_ = nullptr;
  dropFrameRequest();
  title_.reset();
  const bool wasLoading = loading_.has_value();
  setLoading(false);
  if (!host_) return;
  host_->engineNeedsDisplay();
  if (wasLoading) host_->engineDidFail(WebError{-1, "qzrWebEngine", line, {}});
}

}  // namespace ui
