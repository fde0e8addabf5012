// gfx::DocumentFile: what a document preview makes of a file: PDF pages (poppler), a
// picture (the PNG, JPEG and GIF decoders) or plain text (UTF-8, UTF-16 with its mark, or
// GB18030), told apart by their content and the file's extension. Anything else, a damaged
// file or one past the size caps is unpreviewable, and the preview says so with the file's
// name and size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/gfx/pdf_document.h"

namespace gfx {

struct DocumentFile {
  enum class Kind { Pdf, Picture, Text, Unpreviewable };
  // Why a file is unpreviewable, as the preview tells the customer.
  enum class Problem { None, Missing, Empty, TooLarge, Damaged, Locked, Unsupported };
  // Text files longer than this are not shown (a preview lays the whole text out).
  static constexpr std::uint64_t kMaxTextBytes = 1024 * 1024;
  // Picture files longer than this are not read (the decoders cap the pixels as well).
  static constexpr std::uint64_t kMaxPictureBytes = 32u * 1024 * 1024;

  Kind kind = Kind::Unpreviewable;
  std::string name;        // the file's name, as shown
  std::uint64_t size = 0;  // in bytes
  std::shared_ptr<PdfDocument> pdf;
  ImagePtr picture;
  std::string text;  // UTF-8, line breaks as in the file
  std::string why;   // for the log when unpreviewable
  Problem problem = Problem::None;

  // Reads and classifies the file; never throws. Runs on any thread.
  static DocumentFile open(const std::filesystem::path& path);
};

// The extensions a document is named with by what its first bytes show (a PDF, or a PNG,
// JPEG or GIF picture, as the preview tells them apart), its usual one first; none when they
// show none of these.
std::vector<std::string_view> documentExtensionsBySignature(std::string_view bytes);
// Whether the preview shows a file of this extension (any letter case) as what it names: a
// PDF, a picture or text.
bool isPreviewedExtension(std::string_view extension);

// The reason the preview gives for a problem ("" for none): "文件为空", "文件过大", ...
std::string documentProblemText(DocumentFile::Problem problem);

// A byte count as people read it: "588 字节", "12.3 KB", "4.5 MB".
std::string documentSizeText(std::uint64_t bytes);

}  // namespace gfx
