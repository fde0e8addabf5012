/*
 * Builds two handler rows: one reads a named file from a folder and answers it in Base64, the
 * other answers with the fields it received. The document row keeps its own copy of the folder
 * string, so it outlives the caller's.
 */
#include "sim/engine/sim_documents.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>

#include "platform/sys/crypto.h"
#include "platform/sys/file.h"

namespace sim {

namespace {

constexpr int kSimDocumentAction = 20106;

SimAnswer simDocumentAnswer(const std::string& folder, const SimRequest& request) {
  if (request.role != Role::Trade && request.role != Role::Info) return unknownActionAnswer(request);
  const std::string name = simDocumentName(request.field("FILENAME"));
  std::optional<std::string> bytes;
  // Joined to the folder, an empty name would mean the folder itself, so the read is skipped and
  // the request gets the same error answer as a file that cannot be read.
  if (!name.empty()) bytes = sys::readFile((std::filesystem::path(folder) / name).string());
  if (!bytes) {
    return SimAnswer().set("ErrorNo", "-1").set("ErrorMessage", fmt::format("文件不存在:{}", name));
  }
  return SimAnswer().set("ErrorNo", "0").set("FILENAME", name).set("Grid", sys::base64Encode(*bytes));
}

SimAnswer simEchoAnswer(const SimRequest& request) {
  SimAnswer answer;
  answer.set("ErrorNo", "0");
  for (const auto& [name, value] : request.fields) answer.set(name, value);
  return answer;
}

}  // namespace

std::string defaultDocumentFolder() { return QZR_SIM_DOCUMENT_DIR; }

std::string simDocumentName(std::string_view fileName) {
  // "a/b\c.pdf" gives "c.pdf"; a name ending in a separator gives an empty name.
  const std::size_t cut = fileName.find_last_of("/\\");
  std::string name(cut == std::string_view::npos ? fileName : fileName.substr(cut + 1));
  if (name == "." || name == "..") return {};
  return name;
}

std::vector<SimHandlerRow> documentHandlers(const std::string& folder) {
  return {
      {kSimDocumentAction, "document", [folder](const SimRequest& request) { return simDocumentAnswer(folder, request); }},
      {kSimEchoAction, "echo", simEchoAnswer},
  };
}

}  // namespace sim
