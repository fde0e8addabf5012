// sys::Value: the dynamic value of dictionaries and arrays read from property lists, JSON
// and request parameters (objects, arrays, text, integers, reals, booleans, binary data).
// The complete JSON type: nearly every user builds or reads values, and the shared
// precompiled header makes the include cheap.
#pragma once
#include <nlohmann/json.hpp>

namespace sys {
using Value = nlohmann::json;
}  // namespace sys
