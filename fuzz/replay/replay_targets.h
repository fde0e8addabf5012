// The fuzz targets linked into the replay program, by the name of their file in fuzz/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

namespace qzrfuzz {

// A target's entry point (LLVMFuzzerTestOneInput in its own file).
using Target = int (*)(const std::uint8_t* data, std::size_t size);

// Every target, by name ("plist" for fuzz/plist.cpp).
const std::map<std::string_view, Target>& replayTargets();

}  // namespace qzrfuzz
