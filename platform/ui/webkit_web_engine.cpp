#include "platform/ui/webkit_web_engine.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/gfx/context.h"
#include "platform/gfx/pixel_image.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/message_pipe.h"
#include "platform/sys/thread_rule.h"

extern char** environ;

namespace ui {

namespace {

using nlohmann::json;

constexpr double kScriptSeconds = 10;
constexpr double kSnapshotSeconds = 5;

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
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto beside = self.parent_path() / "qzr-webengine";
    if (std::filesystem::exists(beside, ec)) return beside.string();
  }
#ifdef QZR_WEBENGINE_PROGRAM
  return QZR_WEBENGINE_PROGRAM;
#else
  return "qzr-webengine";
#endif
}

}  // namespace

// The engine process: started once, on the first view that needs it, and kept for the life
// of the client (its pages' cookies live in it). A reader thread takes its messages: answers
// to calls wake the caller, events go to the main loop, where the views live.
class EngineProcess {
 public:
  explicit EngineProcess(std::string program) : program_(std::move(program)) {}

  bool ensureStarted() {
    std::unique_lock lock(mutex_);
    if (started_) return !dead_;
    started_ = true;
    const std::string& program = program_;
    if (::access(program.c_str(), X_OK) != 0) return failLocked("没有网页引擎程序 " + program);
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return failLocked("无法连接网页引擎");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const std::string scale = "2";
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--scale"),
                            const_cast<char*>(scale.c_str()), nullptr};
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      return failLocked("网页引擎无法启动");
    }
    fd_ = fds[0];
    std::thread([this] { read(); }).detach();
    return true;
  }

  std::string failure() {
    std::lock_guard lock(mutex_);
    return dead_ ? failure_ : std::string();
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
    if (fd_ >= 0) sys::writePipeMessage(fd_, m);
  }

  // Sends `m` with an id of its own and waits (real time) for the answer. Meanwhile a page's
  // confirmation question is answered here: the script that asked waits for it.
  std::optional<sys::PipeMessage> call(json m, double seconds) {
    sys::requireMainThread("WebKitWebEngine script or snapshot");
    const long id = nextCall_++;
    m["id"] = id;
    send(m);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::unique_lock lock(mutex_);
    for (;;) {
      if (auto it = answers_.find(id); it != answers_.end()) {
        auto answer = std::move(it->second);
        answers_.erase(answers_.begin(), std::next(it));  // older answers nobody waits for any more
        return answer;
      }
      if (dead_) return std::nullopt;
      if (auto confirm = takeConfirm()) {
        lock.unlock();
        dispatch(*confirm);
        lock.lock();
        continue;
      }
      if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && !answers_.count(id)) return std::nullopt;
    }
  }

 private:
  bool failLocked(std::string reason) {
    dead_ = true;
    failure_ = std::move(reason);
    std::fprintf(stderr, "qzr-mobile: web engine unavailable: %s\n", failure_.c_str());
    return false;
  }

  std::optional<sys::PipeMessage> takeConfirm() {
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if (it->head.find("\"confirm\"") == std::string::npos) continue;
      auto m = std::move(*it);
      events_.erase(it);
      return m;
    }
    return std::nullopt;
  }

  void read() {
    while (auto m = sys::readPipeMessage(fd_)) {
      const json head = json::parse(m->head, nullptr, false);
      const std::string t = head.is_object() ? head.value("t", "") : "";
      {
        std::lock_guard lock(mutex_);
        if (t == "evaluated" || t == "frame") {
          answers_[head.value("id", 0L)] = std::move(*m);
        } else {
          if (t == "fatal") failure_ = head.value("reason", "");
          events_.push_back(std::move(*m));
        }
      }
      cv_.notify_all();
      if (t != "evaluated" && t != "frame") sys::MainLoop::shared().post([this] { drain(); });
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    {
      std::lock_guard lock(mutex_);
      if (failure_.empty()) failure_ = "网页引擎已退出";
      std::fprintf(stderr, "qzr-mobile: web engine ended: %s\n", failure_.c_str());
      dead_ = true;
    }
    cv_.notify_all();
    sys::MainLoop::shared().post([this] { drain(); });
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
    auto it = engines_.find(m.value("v", 0L));
    if (it == engines_.end()) {
      if (m.value("t", "") == "navigate") send({{"t", "decide"}, {"v", m.value("v", 0L)}, {"d", m.value("d", 0L)}, {"allow", false}});
      return;
    }
    WebKitWebEngine* engine = it->second;
    const std::string t = m.value("t", "");
    if (t == "navigate") {
      URLRequest request{m.value("url", "")};
      request.method = m.value("method", "GET");
      const int type = m.value("type", 5);
      engine->processNavigate(m.value("d", 0L), request,
                              static_cast<WebViewNavigationType>(type >= 0 && type <= 5 ? type : 5));
    } else if (t == "committed") {
      engine->processCommitted(m.value("url", ""));
    } else if (t == "finished") {
      engine->processFinished(m.value("url", ""));
    } else if (t == "failed") {
      engine->processFailed(WebError{m.value("code", -1L), m.value("domain", ""), m.value("description", ""), m.value("url", "")});
    } else if (t == "damaged") {
      engine->processDamaged();
    } else if (t == "alert") {
      engine->processAlert(m.value("message", ""));
    } else if (t == "confirm") {
      const bool yes = engine->processConfirm(m.value("message", ""));
      send({{"t", "confirmed"}, {"v", m.value("v", 0L)}, {"d", m.value("d", 0L)}, {"yes", yes}});
    }
  }

  const std::string program_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::mutex writeMutex_;
  int fd_ = -1;
  pid_t pid_ = 0;
  bool started_ = false;
  bool dead_ = false;
  bool endReported_ = false;
  std::string failure_;
  std::deque<sys::PipeMessage> events_;
  std::map<long, sys::PipeMessage> answers_;
  // Main thread only.
  std::map<long, WebKitWebEngine*> engines_;
  long nextView_ = 1;
  long nextCall_ = 1;
};

namespace {

// The engine process of the program in use: one per program for the life of the client
// (never destroyed: its reader thread may still run when the client ends).
EngineProcess& currentProcess() {
  static std::mutex mutex;
  static std::map<std::string, EngineProcess*> processes;
  const std::string program = engineProgram();
  std::lock_guard lock(mutex);
  EngineProcess*& process = processes[program];
  if (!process) process = new EngineProcess(program);
  return *process;
}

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

bool WebKitWebEngine::available(std::string* reason) {
  EngineProcess& process = currentProcess();
  const bool ok = process.ensureStarted();
  if (!ok && reason) *reason = process.failure();
  return ok;
}

bool WebKitWebEngine::attach() {
  if (attached_) return process_->failure().empty();
  if (!process_) process_ = &currentProcess();
  if (!process_->ensureStarted()) return false;
  id_ = process_->addView(this, size_);
  attached_ = true;
  return true;
}

void WebKitWebEngine::setLoading(bool loading) {
  if (loading && !loading_) loading_.emplace();
  if (!loading) loading_.reset();
}

void WebKitWebEngine::failLater(const std::string& url) {
  std::weak_ptr<bool> alive = alive_;
  // Posted, as a load's failure always comes after the load call returned.
  sys::MainLoop::shared().post([this, alive, url] {
    if (alive.expired() || !host_) return;
    host_->engineNeedsDisplay();
    host_->engineDidFail(WebError{-1, "qzrWebEngine", WebView::unavailableText(), url});
  });
}

void WebKitWebEngine::load(const URLRequest& request) {
  if (!attach()) return failLater(request.url);
  json headers = json::object();
  for (const auto& [name, value] : request.headers) headers[name] = value;
  setLoading(true);
  process_->send({{"t", "load"}, {"v", id_}, {"url", request.url}, {"headers", headers}});
}

void WebKitWebEngine::loadHTML(const std::string& html, const std::string& baseURL) {
  if (!attach()) return failLater(baseURL.empty() ? "about:blank" : baseURL);
  setLoading(true);
  process_->send({{"t", "html"}, {"v", id_}, {"html", html}, {"base", baseURL}});
}

void WebKitWebEngine::stop() {
  setLoading(false);
  if (attached_) process_->send({{"t", "stop"}, {"v", id_}});
}

std::string WebKitWebEngine::evaluateScript(const std::string& script) {
  if (!attach()) return {};
  frameStale_ = true;
  auto answer = process_->call({{"t", "eval"}, {"v", id_}, {"script", script}}, kScriptSeconds);
  if (!answer) return {};
  const json head = json::parse(answer->head, nullptr, false);
  return head.is_object() ? head.value("value", "") : std::string();
}

void WebKitWebEngine::setViewSize(gfx::Size points) {
  if (points.width < 1 || points.height < 1 || points == size_) return;
  size_ = points;
  frameStale_ = true;
  if (attached_)
    process_->send({{"t", "resize"}, {"v", id_}, {"w", static_cast<int>(size_.width)}, {"h", static_cast<int>(size_.height)}});
}

gfx::ImagePtr WebKitWebEngine::snapshot() {
  if (!attached_ || !process_->failure().empty()) return nullptr;
  auto answer = process_->call({{"t", "snapshot"}, {"v", id_}}, kSnapshotSeconds);
  if (!answer) return nullptr;
  const json head = json::parse(answer->head, nullptr, false);
  if (!head.is_object()) return nullptr;
  const int w = head.value("w", 0), h = head.value("h", 0), stride = head.value("stride", 0);
  if (w <= 0 || h <= 0 || answer->bytes.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(h)) return nullptr;
  return gfx::imageFromARGB32(answer->bytes.data(), w, h, stride, w / size_.width);
}

bool WebKitWebEngine::drawPage(gfx::Context& context, gfx::Rect rect) {
  if (!attached_ || !process_->failure().empty()) return false;
  if (frameStale_ || !frame_) {
    if (auto taken = snapshot()) frame_ = std::move(taken);
    frameStale_ = false;
  }
  if (!frame_) return false;
  context.drawImage(*frame_, gfx::Rect{rect.origin, frame_->size()});
  return true;
}

std::string WebKitWebEngine::unavailableReason() const { return process_ ? process_->failure() : std::string(); }

bool WebKitWebEngine::tapAt(gfx::Point point) {
  if (!attached_) return false;
  process_->send({{"t", "tap"}, {"v", id_}, {"x", point.x}, {"y", point.y}});
  return evaluateScript(editingScript(point)) == "true";
}

void WebKitWebEngine::scrollBy(gfx::Point delta) {
  if (!attached_) return;
  process_->send({{"t", "scroll"}, {"v", id_}, {"dx", delta.x}, {"dy", delta.y}});
  frameStale_ = true;
  if (host_) host_->engineNeedsDisplay();
}

void WebKitWebEngine::insertText(const std::string& text) {
  if (!attached_) return;
  process_->send({{"t", "text"}, {"v", id_}, {"text", text}});
  frameStale_ = true;
  if (host_) host_->engineNeedsDisplay();
}

void WebKitWebEngine::deleteBackward() {
  if (!attached_) return;
  process_->send({{"t", "key"}, {"v", id_}, {"key", "Backspace"}});
  frameStale_ = true;
  if (host_) host_->engineNeedsDisplay();
}

void WebKitWebEngine::pressReturn() {
  if (!attached_) return;
  process_->send({{"t", "key"}, {"v", id_}, {"key", "Enter"}});
  frameStale_ = true;
  if (host_) host_->engineNeedsDisplay();
}

void WebKitWebEngine::processNavigate(long ticket, const URLRequest& request, WebViewNavigationType type) {
  const bool allow = host_ && host_->engineShouldNavigate(request, type);
  if (allow) setLoading(true);
  process_->send({{"t", "decide"}, {"v", id_}, {"d", ticket}, {"allow", allow}});
}

void WebKitWebEngine::processCommitted(const std::string& url) {
  if (host_) host_->engineDidCommit(url);
}

void WebKitWebEngine::processFinished(const std::string& url) {
  setLoading(false);
  frameStale_ = true;
  if (!host_) return;
  host_->engineNeedsDisplay();
  host_->engineDidFinish(url);
}

void WebKitWebEngine::processFailed(const WebError& error) {
  setLoading(false);
  if (host_) host_->engineDidFail(error);
}

void WebKitWebEngine::processDamaged() {
  frameStale_ = true;
  if (host_) host_->engineNeedsDisplay();
}

void WebKitWebEngine::processAlert(const std::string& message) {
  if (host_) host_->engineAlert(message);
}

bool WebKitWebEngine::processConfirm(const std::string& message) { return host_ && host_->engineConfirm(message); }

void WebKitWebEngine::processEnded() {
  frame_ = nullptr;
  const bool wasLoading = loading_.has_value();
  setLoading(false);
  if (!host_) return;
  host_->engineNeedsDisplay();
  if (wasLoading) host_->engineDidFail(WebError{-1, "qzrWebEngine", WebView::unavailableText(), {}});
}

}  // namespace ui
