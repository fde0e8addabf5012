/*
 * Hands out random numbers from process-wide state behind one mutex: raw 32-bit values come from a
 * replaceable source or the system device, bounded ones from a generator seeded on first use or by
 * seedRandom.
 */
#include "platform/sys/random.h"

#include <mutex>

#include <optional>

namespace sys {

namespace {

struct RandomState {
  std::mutex mutex;
  std::function<uint32_t()> source;
  std::random_device device;
  std::optional<SeededRandom> generator;
};

RandomState& state() {
  static auto* s = new RandomState;
  return *s;
}

// The caller holds the mutex, and a replaced source runs under it, so that source must not call
// random32 or randomBelow.
uint32_t sourceLocked(RandomState& s) { return s.source ? s.source() : static_cast<uint32_t>(s.device()); }

}  // namespace

uint32_t random32() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return sourceLocked(s);
}

void setRandomSource(std::function<uint32_t()> source) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.source = std::move(source);
}

uint32_t SeededRandom::below(uint32_t bound) {
  if (bound == 0) return 0;
  // The distribution includes both ends: bound 6 draws 0 to 5.
  return std::uniform_int_distribution<uint32_t>(0, bound - 1)(engine_);
}

uint32_t randomBelow(uint32_t bound) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.generator) s.generator.emplace(sourceLocked(s));
  return s.generator->below(bound);
}

void seedRandom(uint32_t seed) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.generator.emplace(seed);
}

namespace detail {
void resetRandom() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.source = nullptr;
  s.generator.reset();
}
}  // namespace detail

}  // namespace sys
