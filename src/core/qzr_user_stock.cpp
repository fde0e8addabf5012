/*
 * Keeps the own-stock list as one array property list, stored oldest first. Reading turns the
 * order round and saving does not, so a list taken from GetUserStockArray must be reversed before
 * it goes back through SaveUserStockArray. The import of the older block file saves in file order
 * through that same method.
 */
#include "core/qzr_user_stock.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "platform/sys/encoding.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"

namespace {

constexpr std::string_view kUserStockList = "qzrUserStock";
constexpr std::string_view kLegacyUserStockFile = "QzrData/Block/UserStock.blk";
constexpr std::size_t kLegacyRecordSize = 56;

// A zero-ended field of a legacy record: at most `size` bytes from `offset`.
std::string_view legacyField(std::string_view record, std::size_t offset, std::size_t size) {
  // The offset must lie inside the record, since substr throws beyond its end. A field with no
  // zero byte is kept at its full size, because find then gives npos.
  std::string_view field = record.substr(offset, size);
  return field.substr(0, field.find('\0'));
}

}  // namespace

sys::Value qzrUserStock::defaultUserStockList() {
  sys::Value list = QZRCSystermConfig::getShareClass()->ayDefaultUserStock();
  return list.is_array() ? list : sys::Value::array();
}

// A stored but empty list gives an empty array, which callers can tell from the missing list.
std::optional<sys::Value> qzrUserStock::GetUserStockArray() {
  auto stored = qzrLoadArrayPlist(kUserStockList);
  if (!stored) return std::nullopt;
  sys::Value newestFirst = sys::Value::array();
  for (auto it = stored->rbegin(); it != stored->rend(); ++it) newestFirst.push_back(*it);
  return newestFirst;
}

void qzrUserStock::SaveUserStockArray(const sys::Value& array) {
  if (array.is_array()) qzrSaveArrayPlist(array, kUserStockList);
}

void qzrUserStock::readOldVersionUserStock() {
  auto current = qzrLoadArrayPlist(kUserStockList);
  // A list with entries wins over the legacy file, which then stays where it is.
  if (current && !current->empty()) return;
  auto path = sys::confinedPath(sys::Home::documentsDir(false), kLegacyUserStockFile);
  if (!path || !sys::exists(*path) || sys::isDirectory(*path)) return;
  const std::string bytes = sys::readFile(*path).value_or(std::string());
  sys::Value imported = sys::Value::array();
  // Only whole records are read: 120 bytes give records at 0 and 56, and the last 8 bytes are
  // ignored.
  for (std::size_t at = 0; at + kLegacyRecordSize <= bytes.size(); at += kLegacyRecordSize) {
    const std::string_view record = std::string_view(bytes).substr(at, kLegacyRecordSize);
    const std::string_view code = legacyField(record, 2, 6);
    const std::string name = sys::decodeGB18030(legacyField(record, 8, 16)).value_or(std::string());
    imported.push_back(sys::Value{{"Code", std::string(code)}, {"Name", name}, {"StockType", "0"}});
  }
  if (!imported.empty()) SaveUserStockArray(imported);
  sys::removePath(*path);
}
