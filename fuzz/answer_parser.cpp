// Fuzzes the answer parser: an arbitrary answer buffer, then every getter, the grid split,
// the web-page dictionary and the request match.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "comm/qzr_new_ms_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qzrNewMSParse answer;
  answer.setActionAns2013(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [name, value] : answer.dictvalue()) {
    (void)answer.GetNSData(name);
    (void)answer.GetByName(name);
    (void)answer.GetValueData(name);
    (void)answer.GetNSDataBase64(name);
    (void)answer.GetIntByName(name);
    (void)answer.GetArrayByName(name);
  }
  (void)answer.GetAction();
  (void)answer.IsAction("25026");
  (void)answer.GetErrorNo();
  (void)answer.GetErrorMessage();
  (void)answer.GetReqno();
  (void)answer.IsIphoneKey(1, 1);
  if (auto json = answer.GetJsonData()) (void)json->dump();
  return 0;
}
