#include "platform/webengine/page_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace webengine {

namespace {

using Clock = PageWatch::Clock;

// The engine's web processes are looked over for stopped ones at every second look (each look
// at /proc costs some tens of microseconds).
constexpr unsigned kLooksPerSweep = 2;

// A question unanswered for this many answer limits of real time ends the page, whatever its
// own time: a page that loops on a core the machine's other work keeps busy runs a small share
// of the time, and would otherwise be ended as late as the machine is loaded.
constexpr int kRealTimeLimits = 3;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A small file of /proc read whole ("" when it cannot be read).
std::string readProcFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

struct ProcessState {
  char state = 0;
  pid_t parent = 0;
  bool webProcess = false;  // WebKit's web process ("WebKitWebProces", as the kernel cuts it)
};

// A process's state, parent and kind from its main thread's stat ("pid (name) state ppid ...";
// the name may hold blanks and parentheses; the thread's file, unlike the process's, sums
// nothing over its threads). A stopped process's threads are all stopped.
std::optional<ProcessState> stateOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", static_cast<int>(pid), static_cast<int>(pid));
  const std::string stat = readProcFile(path);
  const auto open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  ProcessState s;
  int parent = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %c %d", &s.state, &parent) != 2) return std::nullopt;
  s.parent = parent;
  s.webProcess = std::string_view(stat).substr(open + 1, close - open - 1).starts_with("WebKitWebProces");
  return s;
}

// One of this engine's web processes: a WebKit web process whose parent is this process.
bool isOwnWebProcess(pid_t pid, std::optional<ProcessState>* state = nullptr) {
  auto s = pid > 0 ? stateOf(pid) : std::nullopt;
  if (state) *state = s;
  return s && s->webProcess && s->parent == ::getpid() && s->state != 'Z' && s->state != 'X';
}

// This process's children (WebKit starts its processes, and this process Xvfb, from the main
// thread).
std::set<pid_t> ownChildren() {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/children", static_cast<int>(::getpid()));
  std::set<pid_t> children;
  const std::string text = readProcFile(path);
  const char* p = text.c_str();
  char* end = nullptr;
  for (long pid; (pid = std::strtol(p, &end, 10)), end != p; p = end) children.insert(static_cast<pid_t>(pid));
  return children;
}

bool stopped(char state) { return state == 'T' || state == 't'; }

}  // namespace

// A page on screen is looked at every half the answer limit (a second at least): one that
// stops answering is asked within two looks and ended within about twice the limit on a free
// core (four times at most, on a loaded one), and an idle page costs a look every few seconds.
PageWatch::PageWatch(Clock::duration answerLimit, bool on)
    : limit_(answerLimit),
      realLimit_(kRealTimeLimits * answerLimit),
      lookEvery_(std::max<Clock::duration>(std::chrono::seconds(1), answerLimit / 2)),
      on_(on) {}

void PageWatch::addPage(long view, WebKitWebView* web) { pages_[view].web = web; }

void PageWatch::removePage(long view) {
  pages_.erase(view);
  plan(Clock::now());
}

void PageWatch::setShown(long view, bool shown) {
  auto it = pages_.find(view);
  if (it == pages_.end() || it->second.shown == shown) return;
  it->second.shown = shown;
  // A page off screen is not asked; one back on screen is looked at afresh.
  lookAfresh(it->second);
}

bool PageWatch::setProcess(long view, pid_t pid) {
  auto it = pages_.find(view);
  if (it == pages_.end() || !isOwnWebProcess(pid)) return false;
  if (it->second.process == pid) return true;
  it->second.process = pid;
  lookAfresh(it->second);
  return true;
}

void PageWatch::processEnded(long view) {
  auto it = pages_.find(view);
  if (it == pages_.end()) return;
  it->second.process = 0;
  lookAfresh(it->second);
}

void PageWatch::setWaitingForClient(long view, bool waiting) {
  auto it = pages_.find(view);
  if (it == pages_.end() || it->second.waiting == waiting) return;
  it->second.waiting = waiting;
  // Its question is not counted while the client is asked; it is looked at afresh after.
  lookAfresh(it->second);
}

void PageWatch::lookAfresh(Page& page) {
  page.asked = false;
  page.lastTimes.reset();
  plan(Clock::now());
}

bool PageWatch::watched(const Page& page) const { return on_ && page.shown && page.process > 0 && !page.waiting; }

bool PageWatch::busySinceLastLook(Page& page, Clock::time_point now) {
  const auto times = sys::coreTimesOf(page.process);
  const auto before = page.lastTimes;
  const auto then = page.lastLook;
  page.lastTimes = times;
  page.lastLook = now;
  if (!times || !before || now <= then) return false;
  const auto busy = (times->running - before->running) + (times->waiting - before->waiting);
  return busy * 2 >= now - then;
}

std::vector<pid_t> PageWatch::processesOf(const Page& page) const {
  // Its web process, and this engine's web processes that carry no page (workers WebKit runs
  // in a process of their own).
  std::vector<pid_t> own{page.process};
  for (pid_t pid : ownChildren()) {
    if (pid == page.process || otherChildren_.count(pid)) continue;
    const bool anothersPage =
        std::any_of(pages_.begin(), pages_.end(), [&](const auto& other) { return other.second.process == pid; });
    if (!anothersPage && isOwnWebProcess(pid)) own.push_back(pid);
  }
  return own;
}

void PageWatch::ask(long view, Page& page, Clock::time_point now) {
  page.asked = true;
  page.lastAsked = now;
  // Its own time: the web process's main thread, which answers, and this process's, where
  // the answer is taken; their waits for a core that the page's other threads and processes
  // took are the page's.
  page.answerTime.start({{page.process, 0}, {::getpid(), 0}}, processesOf(page), now);
  webkit_web_view_send_message_to_page(page.web, webkit_user_message_new("qzr-ping", nullptr), nullptr, answered,
                                       new Question{this, view, ++page.serial});
}

void PageWatch::answered(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Question> question(static_cast<Question*>(data));
  GError* error = nullptr;
  // An error (its process ended meanwhile) is an answer too: the end is reported apart.
  if (WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error))
    g_object_unref(reply);
  if (error) g_error_free(error);
  auto& pages = question->watch->pages_;
  auto it = pages.find(question->view);
  if (it != pages.end() && it->second.serial == question->serial) it->second.asked = false;
}

gboolean PageWatch::lookNow(gpointer data) {
  auto* watch = static_cast<PageWatch*>(data);
  watch->source_ = nullptr;
  watch->look();
  return G_SOURCE_REMOVE;
}

void PageWatch::look() {
  const auto now = Clock::now();
  // A page whose web process was not busy is still asked now and then: one stuck while it
  // sleeps (waiting for something that never comes) is found too.
  const auto askIdleEvery = 2 * limit_;
  std::optional<Clock::time_point> due;
  const auto sooner = [&](Clock::time_point t) {
    if (!due || t < *due) due = t;
  };
  for (auto& [view, page] : pages_) {
    if (!watched(page)) continue;
    if (!page.asked) {
      if (busySinceLastLook(page, now) || now - page.lastAsked >= askIdleEvery) ask(view, page, now);
      sooner(now + std::min(lookEvery_, limit_));
      continue;
    }
    const auto own = page.answerTime.elapsed(now);
    const auto real = now - page.answerTime.startedAt();
    const bool overdue = own >= limit_ || real >= realLimit_;
    if (overdue && !isOwnWebProcess(page.process)) {
      // It died meanwhile (gone, or a zombie WebKit has not reaped yet): WebKit reports how.
      page.asked = false;
      continue;
    }
    if (overdue) {
      std::fprintf(stderr,
                   "qzr-webengine: a page's web process (%d) did not answer for %.1f s of its own time (%.1f s in all); "
                   "it is ended\n",
                   static_cast<int>(page.process), seconds(own), seconds(real));
      page.asked = false;
      webkit_web_view_terminate_web_process(page.web);
      continue;
    }
    // Looked at again when its own time could have reached the limit, or the real time does,
    // and meanwhile as often as the others.
    sooner(now + std::min({Clock::duration(limit_ - own), realLimit_ - real, lookEvery_}));
  }
  if (due && looks_++ % kLooksPerSweep == 0) endStoppedProcesses(now);
  plan(due);
}

void PageWatch::endStoppedProcesses(Clock::time_point now) {
  const std::set<pid_t> children = ownChildren();
  // What no longer is a child is forgotten (its id may come back as another process).
  std::erase_if(otherChildren_, [&](pid_t pid) { return !children.count(pid); });
  std::set<pid_t> candidates;
  for (pid_t pid : children)
    if (!otherChildren_.count(pid)) candidates.insert(pid);
  for (const auto& [view, page] : pages_)
    if (page.process > 0) candidates.insert(page.process);
  std::map<pid_t, Clock::time_point> seen;
  for (pid_t pid : candidates) {
    std::optional<ProcessState> state;
    if (!isOwnWebProcess(pid, &state)) {
      if (state && children.count(pid) && !state->webProcess) otherChildren_.insert(pid);
      continue;
    }
    if (!stopped(state->state)) continue;
    auto it = stoppedSince_.find(pid);
    const auto since = it == stoppedSince_.end() ? now : it->second;
    if (now - since < limit_) {
      seen[pid] = since;
      continue;
    }
    std::fprintf(stderr, "qzr-webengine: a web process (%d) was stopped for %.1f s; it is ended\n", static_cast<int>(pid),
                 seconds(now - since));
    end(pid);
  }
  stoppedSince_.swap(seen);
}

void PageWatch::end(pid_t pid) {
  bool told = false;
  // Its pages hear of it as of any web process that stopped answering.
  for (auto& [view, page] : pages_) {
    if (page.process != pid) continue;
    page.asked = false;
    webkit_web_view_terminate_web_process(page.web);
    told = true;
  }
  if (!told) ::kill(pid, SIGKILL);
}

void PageWatch::plan(std::optional<Clock::time_point> due) {
  if (!on_) return;
  if (!due) {
    // Nothing on screen to watch: the watch sleeps.
    if (source_) g_source_destroy(source_);
    source_ = nullptr;
    return;
  }
  if (source_ && due_ <= *due) return;
  if (source_) g_source_destroy(source_);
  due_ = *due;
  const auto wait = std::max<Clock::duration>(Clock::duration::zero(), *due - Clock::now());
  source_ = g_timeout_source_new(static_cast<guint>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
  // Below WebKit's own sources: an answer that has come is taken before the watch looks.
  g_source_set_priority(source_, G_PRIORITY_LOW);
  g_source_set_callback(source_, lookNow, this, nullptr);
  g_source_attach(source_, nullptr);
  g_source_unref(source_);
}

}  // namespace webengine
