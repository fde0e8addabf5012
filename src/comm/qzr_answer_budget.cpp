/*
 * Counts the bytes of answers in flight against a cap, with one mutex guarding the count, the
 * peak, the waiters and the observer. A successful take returns a Room, whose destructor calls
 * give to subtract the bytes and wake the waiters. Waking reserves nothing: a waiter has to call
 * take again and may be refused again.
 */
#include "comm/qzr_answer_budget.h"

#include <algorithm>
#include <utility>

QzrAnswerBudget& QzrAnswerBudget::shared() {
  // Never destroyed: rooms may still be given back from queues during the process's exit.
  static QzrAnswerBudget* budget = new QzrAnswerBudget(kQzrAnswersInFlightCap);
  return *budget;
}

std::shared_ptr<QzrAnswerBudget::Room> QzrAnswerBudget::take(std::size_t bytes, std::function<void()> onRoom) {
  std::shared_ptr<const TakeObserver> observer;
  bool given = false;
  {
    std::lock_guard lock(mutex_);
    observer = observer_;
    // Subtracting from the cap avoids overflow in a sum, and min covers a count above the cap
    // after one oversized answer. With a cap of 100 and 70 in flight, 30 fits and 31 waits.
    if (inFlight_ != 0 && bytes > cap_ - std::min(cap_, inFlight_)) {
      // Queued under the same lock as the test, so room given back in between cannot be missed.
      if (onRoom) waiters_.push_back(std::move(onRoom));
    } else {
      inFlight_ += bytes;
      peak_ = std::max(peak_, inFlight_);
      given = true;
    }
  }
  std::shared_ptr<Room> room = given ? std::make_shared<Room>(*this, bytes) : nullptr;
  // The shared pointer copied under the lock keeps this observer alive even if setTakeObserver
  // replaces it meanwhile.
  if (observer) (*observer)(bytes, given);
  return room;
}

void QzrAnswerBudget::setTakeObserver(TakeObserver observer) {
  std::lock_guard lock(mutex_);
  observer_ = observer ? std::make_shared<const TakeObserver>(std::move(observer)) : nullptr;
}

void QzrAnswerBudget::give(std::size_t bytes) {
  std::vector<std::function<void()>> woken;
  {
    std::lock_guard lock(mutex_);
    inFlight_ -= std::min(inFlight_, bytes);
    woken.swap(waiters_);
  }
  // Outside the lock: a waiter may take room again at once.
  for (auto& wake : woken) wake();
}

std::size_t QzrAnswerBudget::inFlight() const {
  std::lock_guard lock(mutex_);
  return inFlight_;
}

std::size_t QzrAnswerBudget::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

void QzrAnswerBudget::resetPeak() {
  std::lock_guard lock(mutex_);
  peak_ = inFlight_;
}

std::size_t QzrAnswerBudget::waiting() const {
  std::lock_guard lock(mutex_);
  return waiters_.size();
}
