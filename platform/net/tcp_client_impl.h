// Private to platform/net sources: the state behind net::TcpClient.
//
// Two kinds of state, two guards. What callers ask about at once (connected or not, the
// delegate, the connection's generation) sits under `mutex`. The Asio socket, its timers and
// its read and write queues belong to `strand`, the socket's own queue. Every connect starts
// a new generation; work and completions of an older generation are ignored, so a late
// completion of a closed connection never reaches the delegate of the next one.
#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/net/io_context_internal.h"
#include "platform/net/tcp_client.h"
#include "platform/sys/timer.h"

namespace net {

struct TcpClient::Impl : std::enable_shared_from_this<TcpClient::Impl> {
  using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
  enum class State { Disconnected, Connecting, Connected };

  // The socket, its strand and its resolver live on `context`, one network thread's.
  Impl(std::weak_ptr<TcpClientDelegate> delegate, Executor delegateQueue, boost::asio::io_context& context);

  // Makes the state of a connection the listener accepted; called before the object is
  // handed out (no other thread sees it yet), from the listener's accept handler.
  void adoptAccepted(boost::asio::ip::tcp::socket socket);

  // Guarded by mutex.
  mutable std::mutex mutex;
  State state = State::Disconnected;
  std::uint64_t generation = 0;
  std::weak_ptr<TcpClientDelegate> delegate;
  Executor delegateQueue;
  TcpClient* owner = nullptr;
  std::string host;
  int port = 0;
  int localPort = 0;
  // The connect time-out of the current generation, cancelled once it connects.
  std::shared_ptr<sys::Timer> connectTimeout;

  // Owned by the strand, which runs on the network thread of the socket's context (the watch
  // itself is safe to read from any thread).
  Strand strand;
  std::shared_ptr<detail::IoWatch> watch;
  std::uint64_t socketGeneration = 0;
  bool socketOpen = false;
  boost::asio::ip::tcp::socket socket;
  boost::asio::ip::tcp::resolver resolver;
  std::deque<long> readTags;
  bool reading = false;
  std::unique_ptr<char[]> readBuffer;  // made on the first read
  struct PendingWrite {
    std::shared_ptr<const std::string> bytes;
    double timeoutSeconds;
    long tag;
    std::uint64_t serial;
    bool report;  // the delegate hears of the completed write
  };
  std::deque<PendingWrite> writes;
  // The time-out of the write in progress, cancelled when it completes: a finished write
  // leaves no timer behind to wake the process later.
  std::shared_ptr<sys::Timer> writeTimeout;
  bool writing = false;
  bool sendShutdownWanted = false;  // the sending side ends once `writes` is empty
  std::size_t writeOffset = 0;  // bytes of writes.front() already sent
  std::uint64_t writeSerial = 0;

  bool liveLocked(std::uint64_t gen) const {
    return generation == gen && state != State::Disconnected;
  }
  // Posts a delegate call for generation gen while it is live; call with mutex held.
  void deliverLocked(std::function<void(TcpClientDelegate&, TcpClient&)> call);
  void deliverIfLive(std::uint64_t gen, std::function<void(TcpClientDelegate&, TcpClient&)> call);

  // Runs check on the strand once seconds have passed on sys::Clock, unless the socket is
  // gone or the returned timer is cancelled by then. Time-outs read sys::Clock so tests on
  // the virtual clock control them.
  std::shared_ptr<sys::Timer> afterOnStrand(double seconds, std::function<void(Impl&)> check);

  // Strand work.
  void startConnect(std::uint64_t gen, std::string host, int port);
  void connectTo(std::uint64_t gen, boost::asio::ip::tcp::resolver::results_type endpoints, std::size_t index,
                 std::string lastError);
  void onConnected(std::uint64_t gen);
  void fail(std::uint64_t gen, SocketErrorCode code, const std::string& message);
  void closeSocket(std::uint64_t gen);
  void startReading();
  void startWriting();
  // Ends the sending side when it is wanted and no write is left.
  void shutdownSendWhenWritten();
  // Sends what the kernel takes of writes.front(), then waits for room for the rest.
  void continueWriting(std::uint64_t gen, std::uint64_t serial);
};

}  // namespace net
