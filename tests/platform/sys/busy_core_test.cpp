// The tests' busy core (tests/support/busy_core.h): its spinning processes are other work for
// as long as the test runs, and end with it, whether the object goes or the process that made
// them ends without it (a test program that crashes or is killed at its time limit).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sys/core_time.h"
#include "support/busy_core.h"
#include "support/pump.h"

namespace {

// The processes of `parent`'s that run (zombies are no longer running).
std::vector<pid_t> liveChildrenOf(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& p : sys::liveProcesses())
    if (p.parent == parent) found.push_back(p.pid);
  return found;
}

bool anyLives(const std::vector<pid_t>& pids) {
  const auto live = sys::liveProcesses();
  return std::any_of(pids.begin(), pids.end(), [&](pid_t pid) {
    return std::any_of(live.begin(), live.end(), [&](const sys::LiveProcess& p) { return p.pid == pid; });
  });
}

TEST(BusyCoreTest, ItsSpinnersEndWithItOrWithTheProcessThatMadeThem) {
  struct Case {
    const char* name;
    bool objectGoes;  // the maker drops the object before it ends; else it ends without
  } cases[] = {{"the object goes", true}, {"the maker ends without the object going", false}};
  // Spinners whose maker ended become this process's children, which reaps them.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t maker = ::fork();
    ASSERT_GE(maker, 0);
    if (maker == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      auto* core = new qzrtest::BusyCore(2);
      char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
      while (::read(go[0], &byte, 1) > 0) {
      }
      if (c.objectGoes) delete core;
      ::_exit(0);  // no destructor, no exit handler: as a crash or a kill ends a program
    }
    ::close(ready[1]);
    ::close(go[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the maker never made its busy core";
    ::close(ready[0]);
    const std::vector<pid_t> spinners = liveChildrenOf(maker);
    EXPECT_EQ(spinners.size(), 2u) << "the spinners do not run while their maker lives";
    ::close(go[1]);
    ASSERT_EQ(::waitpid(maker, nullptr, 0), maker);
    const bool ended = qzrtest::pumpUntil([&] { return !anyLives(spinners); });
    EXPECT_TRUE(ended) << "a spinner still runs after the process that made it ended";
    if (!ended)
      for (pid_t spinner : spinners) ::kill(spinner, SIGKILL);
    for (pid_t spinner : spinners) ::waitpid(spinner, nullptr, 0);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
