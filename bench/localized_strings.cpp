// Function titles from the brand bundle's strings table, as the trading menus and the screens
// they open ask for them: every title of the shipped table (72 functions) looked up by its
// message ID, one call each. Beside it, the same titles found in a map made once from the
// table: the least a look-up by key costs. The client's look-up also checks that the bundle
// is there and that the table's file is the one it read (a few file-system calls).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/qzr_base_exten.h"
#include "platform/sys/format.h"
#include "platform/sys/resources.h"
#include "platform/sys/strings_table.h"
#include "support/qzr_bench.h"

namespace {

struct Titles {
  std::vector<int64_t> ids;
  std::map<std::string, std::string, std::less<>> byKey;
};

// The shipped table's function IDs and titles.
std::shared_ptr<const Titles> shippedTitles() {
  qzrBaseExtenInit();
  auto titles = std::make_shared<Titles>();
  const auto table = sys::readStringsTable(
      sys::Resources::bundlePath(sys::Resources::brandBundleName()) / "qzrLocalizable.strings");
  if (!table) return titles;
  for (const auto& [key, text] : table->items()) {
    if (!key.starts_with("Fuction:") || !text.is_string()) continue;
    titles->ids.push_back(std::stoll(key.substr(8)));
    titles->byKey.emplace(key, text.get<std::string>());
  }
  return titles;
}

qzrbench::Setup clientLooksUp() {
  return [] {
    auto titles = shippedTitles();
    return qzrbench::Operation([titles] {
      for (const int64_t id : titles->ids) benchmark::DoNotOptimize(qzrLocalizedFunctionName(id));
    });
  };
}

qzrbench::Setup mapLooksUp() {
  return [] {
    auto titles = shippedTitles();
    return qzrbench::Operation([titles] {
      for (const int64_t id : titles->ids) {
        const auto it = titles->byKey.find(sys::sprintf("Fuction:%ld", static_cast<long>(id)));
        benchmark::DoNotOptimize(it == titles->byKey.end() ? std::string() : it->second);
      }
    });
  };
}

void BM_FunctionTitles(benchmark::State& state) {
  const auto titles = shippedTitles();
  if (titles->ids.empty()) {
    state.SkipWithError("the shipped strings table has no function titles");
    return;
  }
  for (auto _ : state)
    for (const int64_t id : titles->ids) benchmark::DoNotOptimize(qzrLocalizedFunctionName(id));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(titles->ids.size()));
}
BENCHMARK(BM_FunctionTitles);

}  // namespace

int main(int argc, char** argv) {
  qzrbench::Comparison c;
  c.row = "function titles of the shipped strings table, 72 look-ups by message ID";
  c.goal = "ratio<=40";
  c.referenceName = "the same titles found in a map made once";
  c.project = clientLooksUp();
  c.reference = mapLooksUp();
  qzrbench::compare(std::move(c));
  return qzrbench::runMain(argc, argv);
}
