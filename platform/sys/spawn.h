// Starting a helper program (the web engine, the URL opener) so that it gets nothing of the
// client by accident: every descriptor but standard input, output and error and the ones
// handed over explicitly is closed in the child, and the environment is the one given.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sys {

struct SpawnOptions {
  std::string program;             // a path, or a name looked up in PATH when `searchPath`
  std::vector<std::string> args;   // after argv[0] (the program)
  // The whole environment ("NAME=value"); nothing = the client's own.
  std::optional<std::vector<std::string>> environment;
  // Descriptors handed over: the client's descriptor `first` becomes `second` in the child.
  // Children's numbers are 3 and up, in increasing order.
  std::vector<std::pair<int, int>> passed;
  bool searchPath = false;
  // The child leads a process group of its own (ended as a whole with killProcessGroup).
  bool ownProcessGroup = false;
};

// The child's id, or nothing (errno tells why).
std::optional<pid_t> spawnProcess(const SpawnOptions& options);

// Sets close-on-exec on a descriptor the client opened without it; false on a bad descriptor.
bool setCloseOnExec(int fd);

}  // namespace sys
