// qzr-sim's answers to the client's start-up requests on the quote role: the market menu
// (20190) from the authored menu "qzrMarketMenu.csv" of the resources, the home page (28001:
// three pictures the web-download role serves), the information URL (44001), the check of a
// saved common login (41081, against the account table). The own stocks' quotes (60) are
// a code list of sim_lists.h.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_handlers.h"

namespace sim {

// The authored market menu: one row per entry with the columns ID, parent, name, type,
// market, sort, first market, parent market and show flag (the answer's "Grid" rows), and
// its version (a hash of the rows, the answer's "Volume").
struct SimMarketMenu {
  std::vector<std::string> rows;
  std::string volume;
};

// The menu in a file of "|"-separated lines after a header line; nothing when unreadable.
std::optional<SimMarketMenu> loadSimMarketMenu(const std::filesystem::path& path);
// The resources' "qzrMarketMenu.csv" (read on every call: it is small and tests swap the
// resources root).
std::optional<SimMarketMenu> simMarketMenu();

// The home page's pictures below the web-download role's "/qzrHomePage/" (PNG files of the
// sim's web folder), and the version the answer carries for them.
inline constexpr std::array<std::string_view, 3> kSimHomePagePictures = {"home1", "home2", "home3"};
std::string simHomePageCrc();

// The start-up rows. `webPort` answers the web-download role's port (0 when it does not
// listen: the demo port is named instead).
std::vector<SimHandlerRow> startupHandlers(std::function<int()> webPort);

}  // namespace sim
