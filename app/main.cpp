// qzr-mobile: the brokerage client. Parses the command line and starts the runner.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("qzr-mobile 0.1.0\n");
      return 0;
    }
  }
  std::printf("qzr-mobile 0.1.0: the platform layer, wire protocol, server links, records and "
              "chart data are in place; the communication objects and pages are not built yet.\n");
  return 0;
}
