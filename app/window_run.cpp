/*
 * Runs the client either in a desktop window or on a screenless host driven by a walk. Both ways
 * turn the options into settings first, answering 2 if that fails, and launch only once the window
 * or the walk's context is ready. Both finish by turning the main loop briefly and waiting for the
 * stock database and web folders. Closing the window ends the run through a callback, while the
 * walk ends it directly.
 */
#include "window_run.h"

#include <cstdio>
#include <string>

#include "app_options.h"
#include "app_run.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_data_base.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/device.h"
#include "platform/ui/screen_host.h"
#include "walk.h"
#include "window_runner.h"

namespace {

void windowRunSay(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Flushed line by line, so progress shows at once even when the output is a pipe.
  std::fflush(stdout);
}

}  // namespace

int qzrRunWindow(const QzrAppOptions& options) {
  std::string error;
  auto settings = qzrAppRunSettings(options, sys::Home::root(), &error);
  if (!settings) {
    std::fprintf(stderr, "qzr-mobile: %s\n", error.c_str());
    return 2;
  }
  // The window has the device's screen size: the profile is chosen before it opens.
  ui::Device::current().setIdiom(settings->tablet ? ui::Idiom::Pad : ui::Idiom::Phone);
  // Pictures only when F12 asks for them.
  const std::filesystem::path shots = settings->shots.empty() ? sys::Home::root() / "shots" : settings->shots;
  // The folder was copied above for the window; the run itself gets none.
  settings->shots.clear();
  QzrAppRun run(*settings, windowRunSay);
  QzrWindowSettings window;
  window.zoom = options.zoom;
  window.shots = shots;
  window.say = windowRunSay;
  // Holds a reference to `run`, which is declared before the runner and so outlives it.
  window.onClose = [&run] { run.end(); };
  auto runner = QzrWindowRunner::open(window, &error);
  if (!runner) {
    std::fprintf(stderr, "qzr-mobile: no window: %s; --headless runs the client without one\n", error.c_str());
    return kQzrNoWindowStatus;
  }
  windowRunSay("window open (zoom " + std::to_string(runner->zoom()) + "); mouse and keys:\n" + qzrWindowKeysHelp());
  run.launch();
  const int status = runner->run();
  runner.reset();
  sys::MainLoop::shared().runFor(0.05);
  qzrWaitForStockDataBase();
  QZRAppObj::qzrWaitForWebFolders();
  return qzrRunStatus(status);
}

int qzrRunWalkHeadless(const QzrAppOptions& options) {
  std::string error;
  auto settings = qzrAppRunSettings(options, sys::Home::root(), &error);
  if (!settings) {
    std::fprintf(stderr, "qzr-mobile: %s\n", error.c_str());
    return 2;
  }
  settings->shots.clear();
  QzrAppRun run(*settings, windowRunSay);
  ui::HeadlessScreenHost host;
  QzrActionContext context;
  context.shots = options.out.empty() ? sys::Home::root() / "walk" : std::filesystem::path(options.out);
  context.host = &host;
  context.say = windowRunSay;
  context.rootBuilt = [&run] { return run.rootBuilt(); };
  // SIGINT and SIGTERM end the walk after the step under way (its waits return at once) and
  // the run then ends as a plain headless run does: the web engine and its files go with it.
  auto& loop = sys::MainLoop::shared();
  // Set by the signal callback and read by `stopReason`, through which the walk learns that it
  // must stop.
  bool stopping = false;
  QzrSignalWatch signals(loop, [&] {
    stopping = true;
    loop.setWaitsInterrupted(true);
  });
  context.stopReason = [&] { return stopping ? std::string(QzrSignalWatch::signalName()) : std::string(); };
  run.launch();
  const QzrWalkOutcome outcome = qzrRunWalk(options.walk, context, kQzrWalkStepPause,
                                            options.quickWalk ? QzrWalkPace::Quick : QzrWalkPace::Person);
  // Finished before the flag is cleared, since a later signal callback would set it again and
  // interrupt the closing waits.
  signals.finish();
  loop.setWaitsInterrupted(false);
  if (outcome.status != 0) std::fprintf(stderr, "qzr-mobile: walk failed: %s\n", outcome.message.c_str());
  else windowRunSay("walk done: " + std::to_string(context.pictures.size()) + " picture(s) in " + context.shots.string());
  run.end();
  sys::MainLoop::shared().runFor(0.05);
  qzrWaitForStockDataBase();
  QZRAppObj::qzrWaitForWebFolders();
  // A walk stopped by a signal before or during a step counts as failed and gives 1 here.
  return qzrRunStatus(outcome.status == 0 ? 0 : 1);
}
