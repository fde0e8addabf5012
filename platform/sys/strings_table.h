// Strings tables ("<table>.strings" in a bundle): key -> localized text. Read in either
// form the platform accepts: the classic text form (`"key" = "value";` with /* */ and //
// comments, UTF-8 or UTF-16 with a byte-order mark) or a property-list dictionary of texts.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/sys/value.h"

namespace sys {

// A dictionary of texts; nothing when the bytes are neither form.
std::optional<Value> parseStringsTable(std::string_view bytes);
std::optional<Value> readStringsTable(const std::filesystem::path& path);

}  // namespace sys
