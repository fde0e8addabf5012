// The end of a program's run. Work handed to the queues (sys::Queue: the global queue, serial
// queues, the saves' queues), timed work and the network threads must not run while exit()
// destroys the static objects that work uses, so every program's main() ends its run with
// sys::endRun before it returns.
#pragma once
#include <functional>

namespace sys {

// Real seconds the end waits for the work of the queues before it gives up on it.
inline constexpr double kRunEndPatience = 20;

// True once the end of the run has begun: long work (a download) gives up at its next look.
bool runEnding();

// A step the end takes once the queues have run their work: a layer that runs threads of its
// own (the network threads) stops them there. Steps run in the reverse order of their adding.
void addRunEndStep(std::function<void()> step);

// Ends the run's background work and answers `status`, for main() to return. Timed work
// (sys::Timer, Queue::after, delayed posts) fires no more; long work is told to give up
// (runEnding); the main thread serves the main loop until the queues have run all they were
// given, saves included; the steps run; and the queues close (Queue::closeAll). Work still
// running after `patience` real seconds is not waited for further: the process then ends at
// once with `status`, without the exit handlers and static destructors that work may still
// use, and says so on standard error. Called once, on the main thread.
int endRun(int status, double patience = kRunEndPatience);

}  // namespace sys
