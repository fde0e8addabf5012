// The engine's watch over its pages' web processes. While a page is on the client's screen
// the watch looks, every half the answer limit, at the main thread of its web process (where
// its scripts run): one that was busy since the last look, and any page now and then, is asked
// a question (the web process extension answers "qzr-ping" on that thread). A web process that
// has not answered by the answer limit (looping in a script, stuck) is ended through WebKit,
// and its view hears the reason "unresponsive". The limit is counted on the page's own time: a
// stopwatch that stands still while that web process's main thread or this one waits for a
// core the machine's other work took (sys::LoadFreeStopwatch; a core the page's other threads
// or worker processes took is the page's own doing), so a page a loaded machine only slows is
// not ended. Whatever the load, a question unanswered for three times the limit of real time
// ends the page: one that stops answering is ended within about four times the limit (it is
// asked within two looks), and a page slowed by the machine's load is spared only while it
// answers within three limits of the question. A page waiting for the client's answer to its
// question is not asked, nor is a page off screen. A web process of this engine stopped for
// longer than the limit is ended as well, its pages told the same, whether a page on screen
// uses it or none does, so stopped ones do not pile up. The watch looks only at this engine's
// own processes (those its pages name, which the extension reports, and this process's
// children) and sleeps while no page is on screen.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <glib.h>
#include <webkit2/webkit2.h>

#include "platform/sys/core_time.h"

namespace webengine {

class PageWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // `answerLimit`: how long a web process may take to answer. A watch that is not `on`
  // does nothing (to measure what the watch costs).
  PageWatch(Clock::duration answerLimit, bool on);

  // A view of the engine and its web view; views start on screen.
  void addPage(long view, WebKitWebView* web);
  void removePage(long view);
  // The view came on the client's screen or left it.
  void setShown(long view, bool shown);
  // The web process of the view's page, as that process reported itself; false (and not
  // taken) when it is none of this engine's web processes.
  bool setProcess(long view, pid_t pid);
  // WebKit reported that the view's web process ended.
  void processEnded(long view);
  // A script dialog of the page waits for the client's answer (or no longer does).
  void setWaitingForClient(long view, bool waiting);

 private:
  struct Page {
    WebKitWebView* web = nullptr;
    bool shown = true;
    pid_t process = 0;
    bool waiting = false;
    bool asked = false;   // a question is out and not yet answered
    unsigned serial = 0;  // of the last question
    Clock::time_point lastAsked{};
    sys::LoadFreeStopwatch answerTime;  // since the question went out
    // The main thread's times at the last look, to tell whether it was busy since.
    std::optional<sys::CoreTimes> lastTimes;
    Clock::time_point lastLook{};
  };
  struct Question {
    PageWatch* watch;
    long view;
    unsigned serial;
  };

  bool watched(const Page& page) const;
  // The processes whose time is the page's: its web process, and this engine's web processes
  // that carry no page.
  std::vector<pid_t> processesOf(const Page& page) const;
  // Forgets the page's question and last look (its process, or whether it is watched, changed)
  // and looks soon.
  void lookAfresh(Page& page);
  // Whether the page's main thread was running or ready to run for most of the time since
  // the last look.
  bool busySinceLastLook(Page& page, Clock::time_point now);
  void ask(long view, Page& page, Clock::time_point now);
  static void answered(GObject* source, GAsyncResult* result, gpointer data);
  // Ends the web processes whose answer is overdue, asks the pages that are due, and plans
  // the next look.
  void look();
  static gboolean lookNow(gpointer data);
  // Ends this engine's web processes stopped for longer than the limit.
  void endStoppedProcesses(Clock::time_point now);
  void end(pid_t pid);
  // Plans the next look for `due` (nothing: none, the watch sleeps).
  void plan(std::optional<Clock::time_point> due);

  const Clock::duration limit_;
  const Clock::duration realLimit_;  // an answer's limit in real time, whatever the load
  const Clock::duration lookEvery_;
  const bool on_;
  std::map<long, Page> pages_;
  std::map<pid_t, Clock::time_point> stoppedSince_;
  std::set<pid_t> otherChildren_;  // children of this process that are no web process
  unsigned looks_ = 0;
  GSource* source_ = nullptr;
  Clock::time_point due_{};
};

}  // namespace webengine
