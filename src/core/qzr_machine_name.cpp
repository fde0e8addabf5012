/*
 * Reads the machine identifier from the system and maps it to a model name through a fixed table.
 */
#include "core/qzr_machine_name.h"

#include <sys/utsname.h>

#include <utility>

std::string qzrMachineIdentifier() {
  utsname u{};
  // A failed call leaves nothing worth reading in the struct, so the answer is empty.
  if (::uname(&u) != 0) return {};
  return u.machine;
}

std::string qzrMachineName(std::string_view identifier) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"iPhone1,1", "iPhone1G"},       {"iPhone1,2", "iPhone3G"},      {"iPhone2,1", "iPhone3GS"},
      {"iPhone3,1", "iPhone4"},        {"iPhone4,1", "iPhone4S"},      {"iPhone5,2", "iPhone5"},
      {"iPhone3,2", "VerizoniPhone4"}, {"iPod1,1", "iPodTouch1G"},     {"iPod2,1", "iPodTouch2G"},
      {"iPod3,1", "iPodTouch3G"},      {"iPod4,1", "iPodTouch4G"},     {"iPad1,1", "iPad1"},
      {"iPad2,1", "iPad2(WiFi)"},      {"iPad2,2", "iPad2(GSM)"},      {"iPad2,3", "iPad2(CDMA)"},
      {"i386", "Simulator"},           {"x86_64", "Simulator"},
  };
  // The match is exact, case and comma included: "iPhone5,2" gives "iPhone5", while "iPhone5,1"
  // has no entry and comes back unchanged.
  for (const auto& [id, name] : kNames) {
    if (identifier == id) return std::string(name);
  }
  return std::string(identifier);
}
