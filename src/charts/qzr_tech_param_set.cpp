/*
 * Converts an indicator's parameter set to and from JSON and fills its parameters into a title
 * format. Reading is lenient about element types, while writing produces the forms that reading
 * accepts, so a set survives the round trip.
 */
#include "charts/qzr_tech_param_set.h"

#include <nlohmann/json.hpp>

#include "platform/sys/text.h"

namespace {

// The text form of a stored element: texts as they are, numbers as decimal text.
std::string textOf(const sys::Value& v) {
  if (v.is_string()) return v.get<std::string>();
  // Integers are tested before general numbers, which include them; otherwise 5 would become
  // "5.000000".
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number()) return std::to_string(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  return "";
}

}  // namespace

sys::Value qzrtechParamSet::GetJsonData() const {
  sys::Value dict = sys::Value::object();
  if (kindName_) dict["kindName"] = *kindName_;
  // Written as text because setJsonData takes valueNums only from a non-empty string.
  dict["valueNums"] = std::to_string(valueNums_);
  dict["ayNames"] = ayNames_;
  sys::Value params = sys::Value::array();
  for (int32_t p : ayParams_) params.push_back(p);
  dict["ayParams"] = std::move(params);
  return dict;
}

// An empty or non-object value leaves the set untouched. Otherwise a missing name, name list or
// parameter list clears the old one, whereas a missing valueNums keeps the old count.
void qzrtechParamSet::setJsonData(const sys::Value& dict) {
  if (!dict.is_object() || dict.empty()) return;
  auto kind = dict.find("kindName");
  kindName_ = kind == dict.end() ? std::optional<std::string>{} : std::optional<std::string>{textOf(*kind)};
  ayNames_.clear();
  if (auto names = dict.find("ayNames"); names != dict.end() && names->is_array()) {
    for (const auto& n : *names) ayNames_.push_back(textOf(n));
  }
  ayParams_.clear();
  if (auto params = dict.find("ayParams"); params != dict.end() && params->is_array()) {
    for (const auto& p : *params) ayParams_.push_back(sys::intValue(p));
  }
  if (auto nums = dict.find("valueNums"); nums != dict.end() && nums->is_string() && !nums->get_ref<const std::string&>().empty()) {
    valueNums_ = sys::intValue(nums->get_ref<const std::string&>());
  }
}

// Replaces each %d with the next parameter, using 0 once they run out: "MA%d,%d" with only 5 gives
// "MA5,0". Surplus parameters are ignored, "%%" gives one percent sign, and any other percent sign
// is copied as it stands.
std::string qzrFormatParamTitle(std::string_view format, const std::vector<int32_t>& params) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
      out += std::to_string(next < params.size() ? params[next] : 0);
      ++next;
      // Skips the second character of the pair, which would otherwise be copied to the title.
      ++i;
    } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}
