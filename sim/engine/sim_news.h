// qzr-sim's news service on the quote role: information menus, article lists and articles
// from a small catalogue folder (menus.tsv, articles.tsv, stocks.tsv), answering the menu
// and list requests (80, 81, 82), the brand's list request (44152) and the column list
// (41011). The brand mode answers menu requests with the brand's action and cell order.
#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/engine/sim_handlers.h"

namespace sim {

// The answer actions of a menu request: the usual one and the brand's.
inline constexpr int kSimNewsMenuAnswer = 40130;
inline constexpr int kSimNewsBrandMenuAnswer = 44151;

struct SimNewsCatalogue;

class SimNews {
public:
  // The catalogue the build points at (sim/data/info of the source tree).
  static std::filesystem::path defaultFolder();

  SimNews();
  ~SimNews();

  // Reads a catalogue folder; false (and the old catalogue kept) when menus.tsv is missing.
  bool setFolder(const std::filesystem::path& folder);
  void setBrand(bool on) { brand_ = on; }
  bool brand() const { return brand_; }

  SimAnswer answer(const SimRequest& request) const;

private:
  std::shared_ptr<const SimNewsCatalogue> catalogue() const;

  mutable std::mutex mutex_;
  std::shared_ptr<const SimNewsCatalogue> catalogue_;
  std::atomic<bool> brand_{false};
};

// The news rows (80, 81, 82, 44152, 41011), answered by `news`, which must outlive them.
std::vector<SimHandlerRow> newsHandlers(const SimNews& news);

}  // namespace sim
