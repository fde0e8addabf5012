/*
 * Reads time from the system clock or from a stored number, chosen by an atomic flag, so now()
 * takes no lock. Switching clocks and advancing virtual time go through the shared scheduler.
 */
#include "platform/sys/clock.h"

#include <atomic>
#include <chrono>

#include "platform/sys/scheduler.h"

namespace sys {

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<double> g_virtualNow{0.0};

double realNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

double Clock::now() { return g_virtual.load() ? g_virtualNow.load() : realNow(); }

bool Clock::isVirtual() { return g_virtual.load(); }

void Clock::useVirtual(double start) {
  detail::Scheduler::shared().switchClock([start](double) {
    // The time is stored before the flag is raised, so a concurrent now() cannot pair the new
    // virtual mode with an old time.
    g_virtualNow.store(start);
    g_virtual.store(true);
    return start;
  });
}

void Clock::useReal() {
  detail::Scheduler::shared().switchClock([](double) {
    g_virtual.store(false);
    return realNow();
  });
}

void Clock::advance(double seconds) {
  // The negated comparison turns away NaN as well as negative values.
  if (!isVirtual() || !(seconds >= 0)) return;
  advanceTo(g_virtualNow.load() + seconds);
}

void Clock::advanceTo(double time) {
  if (!isVirtual()) return;
  detail::Scheduler::shared().advanceVirtual(time);
}

namespace detail {
void setVirtualNow(double time) { g_virtualNow.store(time); }
}  // namespace detail

}  // namespace sys
