// What a test double or the simulator recorded (requests sent, requests read), as lists and
// single finds whose missing element throws instead of being read: GoogleTest reports the
// test as failed with the reason and the program goes on with its other tests, where reading
// the newest request that was never sent would crash it.
#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qzrtest {

// A list of recorded items; back(), front() and [] on an item that is not there throw.
template <class T>
class Recorded : public std::vector<T> {
public:
  Recorded() = default;
  Recorded(std::vector<T> items) : std::vector<T>(std::move(items)) {}  // NOLINT: a list converts

  T& back() { return std::vector<T>::at(checkedIndex(size() - 1)); }
  const T& back() const { return std::vector<T>::at(checkedIndex(size() - 1)); }
  T& front() { return std::vector<T>::at(checkedIndex(0)); }
  const T& front() const { return std::vector<T>::at(checkedIndex(0)); }
  T& operator[](std::size_t i) { return std::vector<T>::at(checkedIndex(i)); }
  const T& operator[](std::size_t i) const { return std::vector<T>::at(checkedIndex(i)); }

  using std::vector<T>::size;

private:
  // i itself, once it is known to be there (back() of an empty list asks for a wrapped index).
  std::size_t checkedIndex(std::size_t i) const {
    if (i >= size())
      throw std::out_of_range("nothing recorded there: " + std::to_string(size()) +
                              " item(s) recorded (the request was never sent or read)");
    return i;
  }
};

// One recorded item that may be missing; * and -> on a missing one throw.
template <class T>
class Found : public std::optional<T> {
public:
  Found() = default;
  Found(std::nullopt_t) {}                                       // NOLINT: as std::optional
  Found(T item) : std::optional<T>(std::move(item)) {}           // NOLINT: as std::optional
  Found(std::optional<T> item) : std::optional<T>(std::move(item)) {}  // NOLINT: as std::optional

  T& operator*() & { return get(); }
  const T& operator*() const& { return get(); }
  T* operator->() { return &get(); }
  const T* operator->() const { return &get(); }

private:
  T& get() {
    check();
    return std::optional<T>::value();
  }
  const T& get() const {
    check();
    return std::optional<T>::value();
  }
  void check() const {
    if (!this->has_value()) throw std::out_of_range("nothing recorded: the request was never sent or read");
  }
};

}  // namespace qzrtest
