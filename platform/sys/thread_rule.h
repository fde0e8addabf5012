// Thread rules in code. An object whose state is confined to one serial queue, or to the
// main thread, states at each public operation where it must be called; a call from
// anywhere else is a programming error that would race on that state, so the process says
// which operation ran where and aborts, in every build (the checks are a thread-local
// compare).
#pragma once

namespace sys {

class Queue;

// Aborts with "thread rule broken: <operation> must run on <where>".
[[noreturn]] void threadRuleBroken(const char* operation, const char* where);

// The calling code runs on the main thread (outside or inside queue work it runs inline).
void requireMainThread(const char* operation);
// The calling code runs on `queue` (a serial queue's work, or its sync from itself).
void requireQueue(const Queue& queue, const char* operation);

}  // namespace sys
