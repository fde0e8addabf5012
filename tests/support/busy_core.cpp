#include "support/busy_core.h"

#include <filesystem>
#include <string>

namespace qzrtest {

BusyCore::BusyCore(pid_t process, int spinners) {
  CPU_ZERO(&core_);
  CPU_SET(::sched_getcpu(), &core_);
  if (process > 0) add(process);
  for (int i = 0; i < spinners; ++i)
    threads_.emplace_back([this] {
      ::sched_setaffinity(0, sizeof core_, &core_);
      while (!stop_) {
      }
    });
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
  stop_ = true;
  for (auto& t : threads_) t.join();
}

}  // namespace qzrtest
