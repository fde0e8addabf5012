// The socket layer's own threads: a process-wide pool that runs every socket's I/O, and
// serial executors ("queues") for code that has no sys::Queue of its own to run callbacks on.
// Each network thread runs an Asio context of its own, and every socket, listener and serial
// executor is bound to one context for its whole life, so one connection's waits and handlers
// all run on one thread (no event is handed from the thread that waited for it to another).
// Connections a listener accepts take the contexts in turn and spread over the threads;
// connecting sockets, listeners and serial executors share the first, whose one thread keeps
// the order of their work (a connection closed before the next is opened is closed first).
// Work on a network thread delays every other socket of that thread: it must be short and
// never wait for another thread.
#pragma once
#include <functional>
#include <memory>

namespace sys {
class Queue;
}

namespace net {

// Where a socket delivers its callbacks: any function that runs the given work later, one
// piece at a time, in the order given (a serial queue, a strand, the main loop). It must
// defer the work, never run it inside the call: sockets post to it while holding a lock.
using Executor = std::function<void(std::function<void()>)>;

// Starts the I/O threads now; otherwise the first socket starts them. Making a thread waits
// while another thread is opening a shared library, so a program that opens libraries on
// workers while its first sockets connect starts these first.
void startIoThreads();

// A new serial executor on the socket layer's I/O threads. Work posted to it runs in order,
// never two pieces at once.
Executor makeSerialExecutor();

// Runs the work on a sys::Queue (a link's serial queue, or the main loop's queue).
Executor onQueue(std::shared_ptr<sys::Queue> queue);

// As onQueue, for a serial queue whose work is short and never waits for another thread's
// answer: an event delivered on an I/O thread while the queue is idle runs there, right after
// the socket's handler, instead of waking a worker (the queue stays serial; its turn on the
// I/O thread is bounded, see sys::Queue::kRunnerTurnItems). A reply written from there to a
// socket of the same thread goes out on that thread too.
Executor onQueueOrIoThread(std::shared_ptr<sys::Queue> queue);

}  // namespace net
