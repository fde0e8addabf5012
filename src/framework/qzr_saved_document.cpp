/*
 * Saving starts in qzrSaveServerDocument, which asks the folder's file system for its longest
 * name, has qzrServerDocumentName build one that fits, and writes the bytes under it. The builder
 * uses the own name as given and strips no folders; that is the work of qzrDocumentOwnName, which
 * has to come before it. Nothing is kept between calls.
 */
#include "framework/qzr_saved_document.h"

#include <algorithm>
#include <cctype>

#include "platform/gfx/document_file.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/text.h"

namespace {

// An extension worth the name: 1 to 8 ASCII letters or digits.
bool plainExtension(std::string_view ext) {
  return !ext.empty() && ext.size() <= 8 &&
         std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The longest prefix of `text` of at most `limit` bytes that ends on a UTF-8 boundary.
std::string_view cutUtf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte dropped. While it is a continuation byte the cut would split a
  // character, so the cut moves back: "查看" (3 bytes each) with limit 4 ends at 3 and gives "查".
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::filesystem::path qzrDocumentFolder() {
  const std::filesystem::path folder = sys::Home::root() / "tmp";
  sys::createDirectories(folder);
  return folder;
}

std::optional<std::string> qzrDocumentOwnName(std::string_view given) {
  const std::size_t cut = given.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? given : given.substr(cut + 1);
  if (name == "." || name == "..") return std::nullopt;
  // The bytes are read unsigned, because as signed chars the bytes of Chinese text would be
  // negative and pass for control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> qzrServerDocumentName(std::string_view ownName, std::string_view bytes,
                                                 std::string_view type, std::size_t longestName) {
  // The name's own extension: after its last dot, unless the dot begins the name.
  const std::size_t dot = ownName.rfind('.');
  std::string_view stem = ownName;
  std::string_view own;
  // ".pdf" has no extension here and stays whole as the stem, as does a name whose last part holds
  // a space.
  if (dot != std::string_view::npos && dot > 0 && plainExtension(ownName.substr(dot + 1))) {
    stem = ownName.substr(0, dot);
    own = ownName.substr(dot + 1);
  }
  std::string ext;
  const auto bySignature = gfx::documentExtensionsBySignature(bytes);
  if (!bySignature.empty()) {
    // Case is ignored in the match, but the name's own spelling is kept.
    const bool named = std::any_of(bySignature.begin(), bySignature.end(),
                                   [own](std::string_view kind) { return sys::equalsIgnoreCase(kind, own); });
    ext = named ? std::string(own) : std::string(bySignature.front());
  } else {
    ext = !own.empty() && gfx::isPreviewedExtension(own) ? std::string(own) : std::string(type);
  }
  const std::string fixed = std::string(kQzrDocumentFilePrefix) + "." + ext;
  // This check also keeps the subtraction below from wrapping. With "pdf" the fixed part takes 12
  // + 1 + 3 = 16 bytes, so a limit of 255 leaves 239 for the stem.
  if (fixed.size() > longestName) return std::nullopt;
  return std::string(kQzrDocumentFilePrefix) + std::string(cutUtf8(stem, longestName - fixed.size())) + "." + ext;
}

std::optional<std::filesystem::path> qzrSaveServerDocument(std::string_view ownName, std::string_view bytes,
                                                           std::string_view type) {
  const std::filesystem::path folder = qzrDocumentFolder();
  const auto name = qzrServerDocumentName(ownName, bytes, type, sys::longestSavedName(folder));
  if (!name) return std::nullopt;
  const std::filesystem::path file = folder / *name;
  if (!sys::writeFileAtomic(file, bytes)) return std::nullopt;
  return file;
}
