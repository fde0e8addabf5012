/*
 * Builds the replies to four start-up requests and hands them out as a table of code, label and
 * function. The menu and home page replies share one scheme: a hash of the content goes out as its
 * version, and the rows follow only when the version the client sent differs. Nothing is cached
 * here, so menu, hash and web address are worked out again for each request.
 */
#include "sim/engine/sim_startup.h"

#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "platform/sys/file.h"
#include "platform/sys/resources.h"
#include "platform/sys/text.h"
#include "sim/engine/sim_accounts.h"
#include "sim/engine/sim_market.h"
#include "sim/engine/sim_roles.h"

namespace sim {

namespace {

// Paired by index with kSimHomePagePictures, so both arrays must keep the same order and length.
const std::array<std::string_view, 3> kHomePageTitles = {"行情中心", "资讯中心", "交易中心"};

// 32-bit FNV-1a, wrapping modulo 2^32. Passing an earlier result as `hash` continues it: hashing
// "a" and then "b" gives the hash of "ab".
uint32_t startupHash(std::string_view text, uint32_t hash = 2166136261u) {
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

std::string startupWebAddress(const std::function<int()>& webPort) {
  // An empty function counts as port 0.
  int port = webPort ? webPort() : 0;
  if (port == 0) port = kDemoWebDownloadPort;
  return fmt::format("http://127.0.0.1:{}", port);
}

// 20190: the whole menu when the client's version differs, else no rows.
SimAnswer marketMenuAnswer(const SimRequest& request) {
  auto menu = simMarketMenu();
  if (!menu) return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", "市场菜单暂不可用");
  SimAnswer answer;
  answer.set("ErrorNo", "0").set("Volume", menu->volume).set("BankIndent", "1.00");
  if (request.field("Volume") != menu->volume) {
    std::string grid;
    for (const auto& row : menu->rows) grid += row + "\r\n";
    answer.set("Grid", grid);
  }
  return answer;
}

// 28001: three pictures and their version; no rows when the client holds that version.
SimAnswer homePageAnswer(const SimRequest& request, const std::function<int()>& webPort) {
  const std::string crc = simHomePageCrc();
  SimAnswer answer;
  answer.set("ErrorNo", "0").set("Crc", crc);
  if (request.field("Crc") != crc) {
    const std::string address = startupWebAddress(webPort);
    std::string grid;
    for (std::size_t i = 0; i < kSimHomePagePictures.size(); ++i)
      grid += fmt::format("{}|{}|{}/qzrHomePage/{}\r\n", kSimHomePagePictures[i], kHomePageTitles[i], address,
                          kSimHomePagePictures[i]);
    answer.set("Grid", grid);
  }
  return answer;
}

// 44001: the information page.
SimAnswer infoUrlAnswer(const SimRequest&, const std::function<int()>& webPort) {
  return SimAnswer().set("ErrorNo", "0").set("url", startupWebAddress(webPort) + "/news/index.htm");
}

// 41081: whether a saved common login is still valid (its check key is the account's log
// volume).
SimAnswer logVolumeAnswer(const SimRequest& request) {
  const SimAccount* account = findSimAccount(request.field("Account"));
  if (!account) return SimAnswer().set("ErrorNo", "-410").set("ErrorMessage", "账号不存在,请重新登录");
  // Compared as text, so a key of "07" does not match a log volume of 7.
  const bool valid = request.field("CheckKEY") == std::to_string(account->logVolume);
  return SimAnswer().set("ErrorNo", "0").set("Volume", valid ? "1" : "0");
}

}  // namespace

std::optional<SimMarketMenu> loadSimMarketMenu(const std::filesystem::path& path) {
  auto text = sys::readFile(path);
  if (!text) return std::nullopt;
  SimMarketMenu menu;
  uint32_t hash = 2166136261u;
  bool header = true;
  for (std::string line : sys::split(*text, "\n")) {
    // Dropping the '\r' gives CRLF and LF copies of a file the same version.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // True only for the first non-empty line, so blank lines above the header do no harm.
    if (std::exchange(header, false)) continue;
    // Must run before the move below empties `line`. The added "\n" keeps rows "ab", "c" distinct
    // from "a", "bc".
    hash = startupHash(line + "\n", hash);
    menu.rows.push_back(std::move(line));
  }
  menu.volume = std::to_string(hash);
  return menu;
}

std::optional<SimMarketMenu> simMarketMenu() {
  return loadSimMarketMenu(sys::Resources::root() / "qzrMarketMenu.csv");
}

// Covers names and titles only: a changed image under the same name keeps its version.
std::string simHomePageCrc() {
  uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < kSimHomePagePictures.size(); ++i)
    hash = startupHash(fmt::format("{}|{}\n", kSimHomePagePictures[i], kHomePageTitles[i]), hash);
  return std::to_string(hash);
}

// The lambdas hold their own copies of `webPort` and call it per request, so a port that changes
// later is picked up.
std::vector<SimHandlerRow> startupHandlers(std::function<int()> webPort) {
  return {
      {20190, "market menu", marketMenuAnswer},
      {28001, "home page", [webPort](const SimRequest& r) { return homePageAnswer(r, webPort); }},
      {44001, "information URL", [webPort](const SimRequest& r) { return infoUrlAnswer(r, webPort); }},
      {41081, "common-login check", logVolumeAnswer},
  };
}

}  // namespace sim
