// The memory that answers take between being inflated on a link's queue and being handed to
// the main thread's listeners. A link takes room for an answer's opened size before it
// inflates the answer; the room comes back when the main loop has handed the answer on (or
// dropped it). A link that finds no room holds the answer's compressed payload, stops reading
// its socket and waits, so a server that floods compressed answers faster than the main
// thread takes them fills the socket's window instead of the client's memory.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Opened bytes allowed in flight, all links together. One answer is always let through when
// nothing is in flight, so an answer of the largest allowed size is never stuck.
inline constexpr std::size_t kQzrAnswersInFlightCap = std::size_t{24} << 20;

class QzrAnswerBudget {
public:
  // Room for one answer, given back when the last copy of it is destroyed.
  class Room {
  public:
    Room(QzrAnswerBudget& budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
    ~Room() { budget_.give(bytes_); }
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

  private:
    QzrAnswerBudget& budget_;
    std::size_t bytes_;
  };

  explicit QzrAnswerBudget(std::size_t cap) : cap_(cap) {}
  static QzrAnswerBudget& shared();

  // Room for bytes when it fits under the cap (or nothing is in flight); otherwise nothing,
  // and onRoom is called (on the thread that gives room back, once) when room was given back.
  std::shared_ptr<Room> take(std::size_t bytes, std::function<void()> onRoom);

  std::size_t cap() const { return cap_; }
  std::size_t inFlight() const;
  // The most ever in flight at once since the last resetPeak.
  std::size_t peak() const;
  void resetPeak();
  // Takers told to wait and not yet called back.
  std::size_t waiting() const;

  // Called after each take, outside the lock, on the taker's thread, with the bytes asked
  // for and whether room was given (a refused taker is already waiting). Lets a test give
  // room back at an exact point of a link's reading; empty by default.
  using TakeObserver = std::function<void(std::size_t bytes, bool given)>;
  void setTakeObserver(TakeObserver observer);

private:
  void give(std::size_t bytes);

  const std::size_t cap_;
  mutable std::mutex mutex_;
  std::size_t inFlight_ = 0;
  std::size_t peak_ = 0;
  std::vector<std::function<void()>> waiters_;
  std::shared_ptr<const TakeObserver> observer_;
};
