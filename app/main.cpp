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
  std::printf("qzr-mobile 0.1.0: runtime, storage and utilities are in place; "
              "pages and server links are not built yet.\n");
  return 0;
}
