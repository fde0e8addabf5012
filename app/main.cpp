// qzr-mobile: the brokerage client. Parses the command line and starts the runner.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app_registration.h"
#include "core/qzr_data_base.h"
#include "headless_links.h"
#include "platform/sys/home.h"

int main(int argc, char** argv) {
  bool headless = false;
  double seconds = -1;
  std::string home;
  qzrRegisterApplicationClasses();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("qzr-mobile 0.1.0\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--list-classes") == 0) {
      qzrPrintRegisteredClasses(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
      home = argv[++i];
    }
  }
  if (!home.empty()) sys::Home::setRoot(home);
  // First start: the shipped stock database into Documents (kept once there), copied on a
  // thread of its own while the links open; the run waits for it before it ends.
  qzrPrepareStockDataBaseInBackground([](bool ready) {
    if (!ready) std::fprintf(stderr, "qzr-mobile: no stock database\n");
  });
  if (headless) {
    const int status = qzrRunHeadlessLinks(seconds);
    qzrWaitForStockDataBase();
    return status;
  }
  qzrWaitForStockDataBase();
  std::printf("qzr-mobile 0.1.0: pages are not built yet; run with --headless [--seconds N] to run the "
              "server links against qzr-sim.\n");
  return 0;
}
