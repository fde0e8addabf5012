/*
 * Collects the message IDs a device's menu lists carry. The plist folders are put in order of
 * precedence, the first list file found under each name is kept, and every kept file is walked for
 * menu entries. The result is sorted and free of duplicates.
 */
#include "audit_menus.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "platform/sys/value.h"

namespace fs = std::filesystem;

namespace {

bool allDigits(const std::string& text) {
  // The limit of nine digits keeps the later std::stoll in range; a sign, a space or an empty
  // field is refused too.
  return !text.empty() && text.size() < 10 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A menu entry's message ID: the third of its "|" fields; property strings ("tag=...") and
// other texts carry none.
void collectIds(const sys::Value& value, std::vector<int64_t>& ids) {
  if (value.is_object() || value.is_array()) {
    for (const auto& item : value) collectIds(item, ids);
    return;
  }
  if (!value.is_string()) return;
  const std::string text = value.get<std::string>();
  if (text.find('=') != std::string::npos) return;
  std::vector<std::string> fields;
  std::size_t start = 0;
  // "icon|title|3300|" splits into "icon", "title", "3300" and an empty last field, so the ID is
  // fields[2] with or without a closing bar.
  for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
    fields.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  fields.push_back(text.substr(start));
  if (fields.size() >= 3 && allDigits(fields[2]) && std::stoll(fields[2]) > 0) ids.push_back(std::stoll(fields[2]));
}

}  // namespace

std::vector<int64_t> shippedMenuMessageIds(bool tablet) {
  const fs::path root = sys::Resources::root();
  std::vector<fs::path> folders;
  const std::string brand = std::string("WKVN_iphone.bundle");
  if (tablet) folders.push_back(root / brand / "ipad" / "plist");
  folders.push_back(root / brand / "plist");
  folders.push_back(root / (std::string(sys::Resources::kGenericBundle) + ".bundle") / "plist");
  // The first bundle that has a list file is the one the client reads.
  std::map<std::string, fs::path> lists;
  for (const auto& folder : folders) {
    // With the error code, a folder that does not exist yields no entries instead of throwing.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      if (entry.path().extension() != ".plist") continue;
      // emplace leaves a name already present alone, so the order of `folders` decides which
      // bundle wins.
      lists.emplace(entry.path().filename().string(), entry.path());
    }
  }
  std::vector<int64_t> ids;
  for (const auto& [name, path] : lists) {
    if (auto value = sys::readPlist(path)) collectIds(*value, ids);
  }
  std::sort(ids.begin(), ids.end());
  // unique drops only neighbouring duplicates, so the sort must come first.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}
