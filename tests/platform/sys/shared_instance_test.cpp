#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/sys/shared_instance.h"
#include "runtime_fixture.h"

namespace {

struct Store {
  static inline std::atomic<int> made{0};
  Store() { ++made; }
};

sys::SharedInstance<Store>& storeInstance() {
  static sys::SharedInstance<Store> instance;
  return instance;
}

class SharedInstanceTest : public qzrtest::RuntimeTest {};

TEST_F(SharedInstanceTest, MadeOnceOnFirstUseFromManyThreads) {
  Store::made = 0;
  std::vector<std::thread> threads;
  std::vector<Store*> seen(8);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = storeInstance().get().get(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Store::made, 1);
  EXPECT_EQ(std::set<Store*>(seen.begin(), seen.end()).size(), 1u);
}

TEST_F(SharedInstanceTest, FreeAndResetMakeANewOneOnNextUse) {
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

}  // namespace
