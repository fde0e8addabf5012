// The parameter set of one technical indicator: how many lines it has, its title format,
// its line labels and its parameters, with the dictionary form the settings file stores.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/value.h"

class qzrtechParamSet {
public:
  int32_t valueNums() const { return valueNums_; }
  void setValueNums(int32_t v) { valueNums_ = v; }
  // Title format with "%d" placeholders, a plain title, empty, or nothing.
  const std::optional<std::string>& kindName() const { return kindName_; }
  void setKindName(std::optional<std::string> v) { kindName_ = std::move(v); }
  const std::vector<std::string>& ayNames() const { return ayNames_; }
  std::vector<std::string>& ayNames() { return ayNames_; }
  const std::vector<int32_t>& ayParams() const { return ayParams_; }
  std::vector<int32_t>& ayParams() { return ayParams_; }

  // {"kindName" (when set), "valueNums" as decimal text, "ayNames", "ayParams"}.
  sys::Value GetJsonData() const;
  // Fills the set from that dictionary; nothing for an empty one. "valueNums" is taken
  // only when it is present and non-empty text.
  void setJsonData(const sys::Value& dict);

private:
  int32_t valueNums_ = 0;
  std::optional<std::string> kindName_;
  std::vector<std::string> ayNames_;
  std::vector<int32_t> ayParams_;
};

// Fills the "%d" placeholders of a title or label in order with the parameters; a
// placeholder without a parameter gets 0. "%%" gives "%"; any other "%" stays as it is.
// Titles come from the writable settings file, so they are never used as printf formats.
std::string qzrFormatParamTitle(std::string_view format, const std::vector<int32_t>& params);
