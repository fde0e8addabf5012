// Documents for web pages (action 20106) and the simulator's echo action: rows of the
// built-in handler table.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "sim/engine/sim_handlers.h"

namespace sim {

// The echo action: a number no client request uses. It answers on every role with every
// field it received (names as sent), so tests and the sample pages can see what reached
// the server.
inline constexpr int kSimEchoAction = 65001;

// The folder the documents come from (sim/data/documents of the source tree).
std::string defaultDocumentFolder();

// The file name a document request names: the text after the last "/" or "\" of its
// FILENAME; empty for "." and "..".
std::string simDocumentName(std::string_view fileName);

// The rows: 20106 (trade and information roles; other roles get the unknown-action answer)
// answers the document named by FILENAME from the folder, Base64 in "Grid", or ErrorNo -1
// with a message for a name the folder does not have; the echo action.
std::vector<SimHandlerRow> documentHandlers(const std::string& folder);

}  // namespace sim
