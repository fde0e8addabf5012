// qzr-mobile: the brokerage client. Parses the command line and runs the client.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_options.h"
#include "app_run.h"
#include "app_registration.h"
#include "platform/sys/allocator.h"
#include "platform/sys/app_info.h"
#include "platform/net/io_threads.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/queue.h"
#include "platform/sys/run_end.h"
#include "platform/ui/webkit_web_engine.h"
#include "window_run.h"

namespace {

// Workers busy at once during start-up: the drawing set-up, the picture download, the wait
// indicator's font set-up, the stock database, the links' queues, the file writes.
constexpr int kStartWorkers = 10;

// Ends the process: the web engine and everything it started go, with its temporary folder;
// then the run's background work is finished or given up (a picture download) and what it
// wrote has reached its files (sys::endRun). Static destructors and exit handlers are not
// run: nothing is left that needs them, and the end spends no time freeing what the run built.
[[noreturn]] void endProcess(int status) {
  ui::WebKitWebEngine::endProcess();
  status = sys::endRun(status);
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  sys::tuneAllocator();
  std::string error;
  const auto options = qzrParseAppOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) {
    std::fprintf(stderr, "qzr-mobile: %s\n\n%s", error.c_str(), qzrAppUsage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(qzrAppUsage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    // The version the About page shows and the server is told (Info.plist's).
    std::printf("qzr-mobile %s\n", sys::AppInfo::value("CFBundleVersion").c_str());
    return 0;
  }
  qzrRegisterApplicationClasses();
  // Pages are shown by the real engine, started when the first one loads.
  ui::WebView::setProcessEngineFactory(ui::WebKitWebEngine::factory());
  if (options->listClasses) {
    qzrPrintRegisteredClasses(stdout);
    return 0;
  }
  if (!options->home.empty()) sys::Home::setRoot(options->home);
  // Settings and the server list are saved on a background queue: no start-up step waits
  // for a disk sync (the end of the run waits for the writes).
  sys::setSavesInBackground(true);
  // The start-up opens the download and drawing libraries on workers while its links
  // connect, and making a thread waits for a library being opened: the threads the links
  // need are made first.
  sys::Queue::prepareWorkers(kStartWorkers);
  net::startIoThreads();
  if (!options->walk.empty()) endProcess(qzrRunWalkHeadless(*options));
  if (options->headless) endProcess(qzrRunHeadless(*options));
  endProcess(qzrRunWindow(*options));
}
