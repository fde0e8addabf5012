#include "support/busy_core.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace qzrtest {

BusyCore::BusyCore(pid_t process, int spinners) {
  CPU_ZERO(&core_);
  CPU_SET(::sched_getcpu(), &core_);
  if (process > 0) add(process);
  const pid_t maker = ::getpid();
  for (int i = 0; i < spinners; ++i) {
    const pid_t spinner = ::fork();
    if (spinner == 0) {
      // Only what is safe after a fork in a process with threads: system calls and a loop. A
      // spinner ends with the thread that made it, however that ends (a test program that
      // crashes or is killed at its time limit leaves no core busy behind it).
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != maker) ::_exit(0);
      ::sched_setaffinity(0, sizeof core_, &core_);
      for (volatile unsigned long spins = 0;; spins = spins + 1) {
      }
    }
    if (spinner > 0) spinners_.push_back(spinner);
  }
}

void BusyCore::add(pid_t process) {
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", ec))
    ::sched_setaffinity(static_cast<pid_t>(std::stol(task.path().filename().string())), sizeof core_, &core_);
}

int BusyCore::core() const {
  for (int core = 0; core < CPU_SETSIZE; ++core)
    if (CPU_ISSET(core, &core_)) return core;
  return 0;
}

BusyCore::~BusyCore() {
  for (pid_t spinner : spinners_) ::kill(spinner, SIGKILL);
  for (pid_t spinner : spinners_) ::waitpid(spinner, nullptr, 0);
}

}  // namespace qzrtest
