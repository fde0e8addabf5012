/*
 * Answers from the shared scheduler that timers add their entries to.
 */
#include "platform/sys/timed_work.h"

#include "platform/sys/scheduler.h"

namespace sys {

std::optional<double> nextTimedDeadline() { return detail::Scheduler::shared().nextDeadline(); }

}  // namespace sys
