// qzrUserStock's import of the legacy own-stock block file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/qzr_user_stock.h"
#include "core/qzr_utility.h"
#include "platform/sys/encoding.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"

namespace {

constexpr std::size_t kLegacyStockRecordSize = 56;
constexpr std::string_view kOwnStockListName = "qzrUserStock";

// The bytes of a field up to its first zero byte.
std::string_view legacyStockField(std::string_view record, std::size_t offset, std::size_t length) {
  std::string_view field = record.substr(offset, length);
  return field.substr(0, field.find('\0'));
}

}  // namespace

// Turns each legacy record into a list entry, in file order, and removes the block file
// afterwards. An existing list with entries ends the import before the file is read or removed.
void qzrUserStock::readOldVersionUserStock() {
  const std::filesystem::path path = sys::Home::documentsDir(false) / "QzrData" / "Block" / "UserStock.blk";
  std::error_code error;
  // The error_code form answers false for a missing path instead of throwing.
  if (!std::filesystem::is_regular_file(path, error)) return;
  const std::optional<sys::Value> stored = qzrLoadArrayPlist(kOwnStockListName);
  if (stored && stored->is_array() && !stored->empty()) return;
  const std::optional<std::string> bytes = sys::readFile(path);
  sys::Value list = sys::Value::array();
  if (bytes) {
    const std::string_view data(*bytes);
    // The bound admits whole records only, so both fields, which end at byte 24, stay inside the
    // 56 bytes.
    for (std::size_t at = 0; at + kLegacyStockRecordSize <= data.size(); at += kLegacyStockRecordSize) {
      const std::string_view record = data.substr(at, kLegacyStockRecordSize);
      const std::string code(legacyStockField(record, 2, 6));
      // A name that does not decode becomes empty, and the record is still imported with its code.
      const std::string name = sys::decodeGB18030(legacyStockField(record, 8, 16)).value_or(std::string());
      list.push_back(sys::Value{{"Code", code}, {"Name", name}, {"StockType", "0"}});
    }
  }
  // Without a single whole record nothing is saved, so no empty list is written.
  if (!list.empty()) qzrSaveArrayPlist(list, kOwnStockListName);
  std::filesystem::remove(path, error);
}
