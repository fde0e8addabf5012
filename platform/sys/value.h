// sys::Value: the dynamic value of dictionaries and arrays read from property lists, JSON
// and request parameters (objects, arrays, text, integers, reals, booleans, binary data).
#pragma once
#include <nlohmann/json_fwd.hpp>

namespace sys {
using Value = nlohmann::json;
}  // namespace sys
