#include "platform/net/io_threads.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <thread>
#include <vector>

#include "platform/net/io_context_internal.h"
#include "platform/sys/queue.h"

namespace net {
namespace detail {
namespace {

constexpr int kIoThreadCount = 2;

// The context is deliberately never destroyed: at exit the threads are stopped and joined,
// and handlers still queued (holding sockets) are left alone instead of being torn down
// while other static objects may already be gone.
class IoThreads {
public:
  IoThreads()
      : context_(new boost::asio::io_context(kIoThreadCount)),
        work_(boost::asio::make_work_guard(*context_)) {
    for (int i = 0; i < kIoThreadCount; ++i) {
      threads_.emplace_back([this] { context_->run(); });
    }
  }
  ~IoThreads() {
    work_.reset();
    context_->stop();
    for (auto& thread : threads_) {
      thread.join();
    }
  }
  boost::asio::io_context& context() { return *context_; }

private:
  boost::asio::io_context* context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
};

}  // namespace

boost::asio::io_context& ioContext() {
  static IoThreads threads;
  return threads.context();
}

}  // namespace detail

Executor makeSerialExecutor() {
  auto strand = boost::asio::make_strand(detail::ioContext());
  return [strand](std::function<void()> work) { boost::asio::post(strand, std::move(work)); };
}

Executor onQueue(std::shared_ptr<sys::Queue> queue) {
  return [queue = std::move(queue)](std::function<void()> work) { queue->async(std::move(work)); };
}

}  // namespace net
