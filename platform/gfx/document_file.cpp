/*
 * Opens a file as a PDF, a picture or text for preview, or returns a refusal carrying a reason and
 * a problem code. Cheap checks on existence and size come before reading, and the kind is then
 * settled from the bytes together with the extension, PDF first, then picture, then text. The
 * signature checks also serve documentExtensionsBySignature, and the extension lists also serve
 * isPreviewedExtension, so a new format has to be added to both and to the branches of open.
 */
#include "platform/gfx/document_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/sys/encoding.h"
#include "platform/sys/file.h"
#include "platform/sys/text.h"

namespace gfx {

namespace {

constexpr std::string_view kPdfSignature = "%PDF-";
// The format lets the signature start anywhere in the first kilobyte.
constexpr std::size_t kPdfSignatureWindow = 1024;

// Entries are lower case without a dot, because among compares exactly and its callers lower the
// extension first.
constexpr std::array<std::string_view, 12> kTextExtensions = {"txt", "text", "log", "csv", "tsv", "json",
                                                              "xml", "md",   "ini", "cfg", "conf", "yaml"};
constexpr std::array<std::string_view, 5> kPictureExtensions = {"png", "jpg", "jpeg", "gif", "jpe"};

std::string lowerExtension(const std::filesystem::path& path) {
  // A name such as ".profile" has no extension by the standard library's rules, so it counts as a
  // file without one.
  std::string ext = path.extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 0x7F can be as plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

template <std::size_t N>
bool among(const std::array<std::string_view, N>& list, const std::string& ext) {
  return std::find(list.begin(), list.end(), ext) != list.end();
}

bool looksLikePdf(std::string_view bytes) {
  // The whole signature must lie inside the window, so the last offset at which it is found is
  // 1019. Shorter input is fine, since substr stops at the end.
  return bytes.substr(0, kPdfSignatureWindow).find(kPdfSignature) != std::string_view::npos;
}

// The picture formats the decoders read, by their signatures, with their extensions.
struct PictureSignature {
  std::vector<std::string_view> starts;
  std::vector<std::string_view> extensions;
};
const std::array<PictureSignature, 3>& pictureSignatures() {
  // Being static, the table outlives each call, so pictureSignatureOf can return a pointer into
  // it.
  static const std::array<PictureSignature, 3> table = {{
      {{std::string_view("\x89PNG\r\n\x1a\n", 8)}, {"png"}},
      {{"\xFF\xD8\xFF"}, {"jpg", "jpeg", "jpe"}},
      {{"GIF87a", "GIF89a"}, {"gif"}},
  }};
  return table;
}

const PictureSignature* pictureSignatureOf(std::string_view bytes) {
  for (const auto& picture : pictureSignatures())
    for (std::string_view start : picture.starts)
      if (bytes.starts_with(start)) return &picture;
  return nullptr;
}

bool looksLikePicture(std::string_view bytes) { return pictureSignatureOf(bytes) != nullptr; }

// Control characters other than tab, line breaks and form feed mark a binary file.
bool cleanText(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
  });
}

// Byte order marks are looked at first because UTF-16 holds zero bytes that cleanText refuses: "A"
// is 41 00 in little-endian order. GB18030 comes last because much valid UTF-8 would also decode
// as GB18030, into the wrong characters.
std::optional<std::string> decodeText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    auto text = sys::decodeUtf16(bytes);
    if (text && cleanText(*text)) return text;
    return std::nullopt;
  }
  // This can run before the encoding is known, since neither UTF-8 nor GB18030 uses bytes below
  // 0x20 inside a longer character.
  if (!cleanText(bytes)) return std::nullopt;
  if (sys::isValidUtf8(bytes)) return std::string(bytes);
  auto text = sys::decodeGB18030(bytes);
  if (text && cleanText(*text)) return text;
  return std::nullopt;
}

}  // namespace

DocumentFile DocumentFile::open(const std::filesystem::path& path) {
  DocumentFile file;
  file.name = path.filename().string();
  // Refusals return the same file object, so the name, and the size once known, are still there to
  // show.
  auto refuse = [&file](std::string why, Problem problem = Problem::Damaged) {
    file.kind = Kind::Unpreviewable;
    file.why = std::move(why);
    file.problem = problem;
    return file;
  };
  const auto size = sys::fileSize(path);
  if (!size) return refuse("no such file", Problem::Missing);
  file.size = *size;
  if (file.size == 0) return refuse("empty file", Problem::Empty);
  const std::string ext = lowerExtension(path);
  const bool textByName = among(kTextExtensions, ext);
  // Without a text extension the kind is unknown until the bytes are read, so the larger of the
  // two limits applies here and the branches below check their own.
  const std::uint64_t cap = textByName ? kMaxTextBytes : std::max<std::uint64_t>(PdfDocument::kMaxBytes, kMaxPictureBytes);
  if (file.size > cap) return refuse("file too large", Problem::TooLarge);
  auto bytes = sys::readFile(path);
  if (!bytes) return refuse("unreadable", Problem::Missing);
  // The file may have grown between the size query and the read, so the limit is checked again on
  // what was read.
  if (bytes->size() > cap) return refuse("file too large", Problem::TooLarge);
  file.size = bytes->size();

  // Either sign is enough. A PDF named report.txt opens as a PDF, and a .pdf without the signature
  // gets its refusal from PdfDocument::open.
  if (looksLikePdf(*bytes) || ext == "pdf") {
    std::string error;
    file.pdf = PdfDocument::open(*bytes, &error);
    if (!file.pdf) {
      // A prefix test, so the error may carry more text after kEncrypted. The size test below
      // needs an exact match and depends on that wording staying the same.
      const bool locked = error.rfind(PdfDocument::kEncrypted, 0) == 0;
      const bool large = error == "file too large";
      return refuse("pdf: " + error, locked ? Problem::Locked : large ? Problem::TooLarge : Problem::Damaged);
    }
    file.kind = Kind::Pdf;
    return file;
  }
  if (looksLikePicture(*bytes) || among(kPictureExtensions, ext)) {
    if (bytes->size() > kMaxPictureBytes) return refuse("file too large", Problem::TooLarge);
    file.picture = Image::fromBytes(*bytes);
    if (!file.picture) return refuse("picture does not decode");
    file.kind = Kind::Picture;
    return file;
  }
  // Plain text by its extension, or a file without one whose bytes read as text.
  if (!textByName && !ext.empty()) return refuse("no preview for ." + ext, Problem::Unsupported);
  // A file without an extension has only passed the larger limit so far.
  if (bytes->size() > kMaxTextBytes) return refuse("file too large", Problem::TooLarge);
  auto text = decodeText(*bytes);
  // A file named as text that does not decode is reported as damaged; one without an extension was
  // only a guess, so it is unsupported.
  if (!text) return refuse("not text", textByName ? Problem::Damaged : Problem::Unsupported);
  file.text = std::move(*text);
  file.kind = Kind::Text;
  return file;
}

// Checks PDF before pictures, as open does. JPEG bytes give three extensions, and unrecognised
// bytes give an empty list.
std::vector<std::string_view> documentExtensionsBySignature(std::string_view bytes) {
  if (looksLikePdf(bytes)) return {"pdf"};
  if (const PictureSignature* picture = pictureSignatureOf(bytes)) return picture->extensions;
  return {};
}

// Expects the extension without its dot: "PDF" matches, ".pdf" does not.
bool isPreviewedExtension(std::string_view extension) {
  std::string ext(extension);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "pdf" || among(kPictureExtensions, ext) || among(kTextExtensions, ext);
}

std::string documentProblemText(DocumentFile::Problem problem) {
  switch (problem) {
    case DocumentFile::Problem::None: return "";
    case DocumentFile::Problem::Missing: return "文件不存在";
    case DocumentFile::Problem::Empty: return "文件为空";
    case DocumentFile::Problem::TooLarge: return "文件过大";
    case DocumentFile::Problem::Damaged: return "文件已损坏";
    case DocumentFile::Problem::Locked: return "文件有密码保护";
    case DocumentFile::Problem::Unsupported: return "不支持此类文件";
  }
  // Reached only by a value outside the enumerators, since the switch returns for each of them.
  return "";
}

std::string documentSizeText(std::uint64_t bytes) {
  if (bytes < 1024) return fmt::format("{} 字节", bytes);
  // The cast keeps the fraction: 1536 bytes show as 1.5 KB, where integer division would give 1.
  // From 1048576 bytes on the unit is MB.
  if (bytes < 1024 * 1024) return fmt::format("{:.1f} KB", static_cast<double>(bytes) / 1024);
  return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024 * 1024));
}

}  // namespace gfx
