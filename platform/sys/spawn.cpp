/*
 * Launches a child program through posix_spawn with a controlled set of descriptors, signals and
 * environment. The request is checked first, then turned into file actions and attributes that
 * take effect in the child before the program starts. Failure is reported through errno, and the
 * caller gets only the pid on success.
 */
#include "platform/sys/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <cerrno>

extern char** environ;

namespace sys {

std::optional<pid_t> spawnProcess(const SpawnOptions& options) {
  int highest = 2;
  for (const auto& [from, to] : options.passed) {
    // Targets must rise strictly from 3, because the gap-closing loop below walks them in order: 3
    // then 6 is accepted, 6 then 3 gives EINVAL.
    if (to <= highest) {
      errno = EINVAL;
      return std::nullopt;
    }
    highest = to;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (const auto& [from, to] : options.passed) posix_spawn_file_actions_adddup2(&actions, from, to);
  // Everything above the last handed-over descriptor goes, and the numbers in between too.
  posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);
  // With targets 3 and 6 this closes 4 and 5, while the action above closes 7 and up.
  for (int fd = 3, i = 0; fd < highest; ++fd) {
    while (i < static_cast<int>(options.passed.size()) && options.passed[static_cast<std::size_t>(i)].second < fd) ++i;
    if (i < static_cast<int>(options.passed.size()) && options.passed[static_cast<std::size_t>(i)].second == fd) continue;
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  short flags = 0;
  if (options.ownProcessGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  // The child starts with the default signal mask and dispositions, whatever the client set.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  posix_spawnattr_setflags(&attributes, flags);

  std::vector<char*> argv;
  // These pointers borrow the strings in options, which must stay unchanged until the spawn call
  // returns.
  argv.push_back(const_cast<char*>(options.program.c_str()));
  for (const auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (options.environment) {
    for (const auto& e : *options.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  char** env = options.environment ? envp.data() : environ;
  pid_t pid = 0;
  const int rc = options.searchPath ? ::posix_spawnp(&pid, options.program.c_str(), &actions, &attributes, argv.data(), env)
                                    : ::posix_spawn(&pid, options.program.c_str(), &actions, &attributes, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    // posix_spawn returns its error code instead of setting errno; storing it after the destroy
    // calls keeps them from overwriting it.
    errno = rc;
    return std::nullopt;
  }
  return pid;
}

bool setCloseOnExec(int fd) {
  // Reading the flags first keeps any others already set.
  const int flags = ::fcntl(fd, F_GETFD);
  return flags >= 0 && ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
}

}  // namespace sys
