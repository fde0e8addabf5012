/*
 * Exercises slots that build their object on first use and give it up again, either singly through
 * free() and take() or together through SharedReset::resetAll(). Apart from Reader's, the slots
 * are function-local statics and outlive a single test, so a test that counts constructions or
 * releases first empties the slot or the record it counts in. Store keeps both records in static
 * members, which lets a test tell a plain release from a reset.
 */
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/shared_instance.h"
#include "runtime_fixture.h"

namespace {

struct Store {
  static inline std::atomic<int> made{0};
  static inline std::vector<std::string> closed;
  Store() { ++made; }
  std::string name = "store";
};

sys::SharedInstance<Store>& storeInstance() {
  // The second callback is the release action. It records the name the instance has at that
  // moment, so a test renames the instance first and can then see which release ran the action.
  static sys::SharedInstance<Store> instance("SharedInstanceTest.store", [] { return std::make_shared<Store>(); },
                                             [](Store& released) { Store::closed.push_back(released.name); });
  return instance;
}

struct Counters {
  int hits = 0;
  std::string label = "start";
};

Counters& counters() {
  static sys::SharedState<Counters> state("SharedInstanceTest.counters");
  return state.get();
}

struct Partial {
  int kept = 0;
  int cleared = 0;
};

Partial& partial() {
  // The custom reset touches one field, so after a reset kept still reads 7 while cleared is back
  // to 0.
  static sys::SharedState<Partial> state("SharedInstanceTest.partial", [](Partial& p) { p.cleared = 0; });
  return state.get();
}

class SharedInstanceTest : public qzrtest::RuntimeTest {};

TEST_F(SharedInstanceTest, MadeOnceOnFirstUseFromManyThreads) {
  // The slot is emptied before the counter is zeroed; an instance left by another test would
  // otherwise be handed out and made would stay 0.
  storeInstance().free();
  Store::made = 0;
  std::vector<std::thread> threads;
  std::vector<Store*> seen(8);
  // Each thread writes its own element of a vector sized beforehand, so the writes need no lock;
  // the joins come before the results are read.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = storeInstance().get().get(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Store::made, 1);
  EXPECT_EQ(std::set<Store*>(seen.begin(), seen.end()).size(), 1u);
}

TEST_F(SharedInstanceTest, FreeAndResetMakeANewOneOnNextUse) {
  // Holding first keeps the old object alive, so the new one cannot land at the same address and
  // make the comparison below fail.
  auto first = storeInstance().get();
  storeInstance().free();
  EXPECT_EQ(storeInstance().peek(), nullptr);
  auto second = storeInstance().get();
  EXPECT_NE(first, second);
  sys::SharedReset::resetAll();
  EXPECT_EQ(storeInstance().peek(), nullptr);
  auto fake = std::make_shared<Store>();
  storeInstance().set(fake);
  EXPECT_EQ(storeInstance().get(), fake);
}

TEST_F(SharedInstanceTest, OnlyTheTestResetRunsTheReleaseAction) {
  Store::closed.clear();
  storeInstance().get()->name = "freed";
  storeInstance().free();
  EXPECT_TRUE(Store::closed.empty()) << "free() releases without the reset's action";

  auto kept = storeInstance().get();
  kept->name = "taken";
  EXPECT_EQ(storeInstance().take(), kept);
  EXPECT_EQ(storeInstance().peek(), nullptr);
  EXPECT_TRUE(Store::closed.empty());

  storeInstance().get()->name = "reset";
  sys::SharedReset::resetAll();
  EXPECT_EQ(Store::closed, std::vector<std::string>{"reset"});
  sys::SharedReset::resetAll();
  EXPECT_EQ(Store::closed.size(), 1u) << "nothing to release the second time";
}

TEST_F(SharedInstanceTest, SharedStateGoesBackToItsStartOnReset) {
  counters().hits = 3;
  counters().label = "changed";
  partial().kept = 7;
  partial().cleared = 9;
  sys::SharedReset::resetAll();
  EXPECT_EQ(counters().hits, 0);
  EXPECT_EQ(counters().label, "start");
  EXPECT_EQ(partial().kept, 7) << "a state's own reset decides what goes back";
  EXPECT_EQ(partial().cleared, 0);
}

// An instance whose release reads its shared slot back (a listener taking itself off the
// link that owns it) finds the slot empty while the slot itself goes away, as the
// function-local statics do when the process ends: it is released once, never brought back.
struct Reader {
  static inline sys::SharedInstance<Reader>* slot = nullptr;
  static inline int released = 0;
  // Sticky flag: the destructor sets it and the test reads it once the object is gone.
  static inline bool sawItself = false;
  ~Reader() {
    ++released;
    if (slot && slot->peek()) sawItself = true;
  }
};

TEST_F(SharedInstanceTest, AnInstanceReleasedWithItsSlotDoesNotFindItselfThere) {
  const std::string key = "SharedInstanceTest.reader";
  Reader::slot = new sys::SharedInstance<Reader>(key);
  Reader::slot->get();
  delete Reader::slot;
  // The destroyed slot's reset hook is replaced, so later resets do not reach it.
  sys::SharedReset::add(key, [] {});
  Reader::slot = nullptr;
  EXPECT_EQ(Reader::released, 1);
  EXPECT_FALSE(Reader::sawItself);
}

}  // namespace
