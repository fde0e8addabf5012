// Random numbers: a process-wide 32-bit source (key bytes and other unpredictable values)
// and a seeded generator (choices with "no particular sequence"). Both can be replaced by
// tests.
#pragma once
#include <cstdint>
#include <functional>
#include <random>

namespace sys {

// 32 random bits from the process source (the system's random device by default).
uint32_t random32();
// Replaces the 32-bit source; an empty function restores the system source.
void setRandomSource(std::function<uint32_t()> source);

// A deterministic generator for a given seed.
class SeededRandom {
public:
  explicit SeededRandom(uint32_t seed) : engine_(seed) {}
  uint32_t next() { return static_cast<uint32_t>(engine_()); }
  // Uniform in [0, bound); 0 when bound is 0.
  uint32_t below(uint32_t bound);

private:
  std::mt19937 engine_;
};

// The process-wide seeded generator (seeded from random32() until seedRandom is called).
uint32_t randomBelow(uint32_t bound);
void seedRandom(uint32_t seed);

}  // namespace sys
