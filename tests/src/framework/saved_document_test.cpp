// The file a server document is saved as: its own name from the name given, the extension of
// its kind (by its first bytes, else a previewed extension of its own name, else the type the
// page named), never one a name picks to make a page, and a long name shortened at a
// character boundary with its extension kept, so that the name and its temporary fit.
#include "framework/qzr_saved_document.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(SavedDocument, OwnNamesAreTheLastPartOfThePlainNamesGiven) {
  struct Case {
    const char* given;
    std::optional<std::string> own;
  };
  const Case cases[] = {
      {"report.pdf", "report.pdf"},     {"dir\\report.pdf", "report.pdf"}, {"../../x", "x"},
      {"", ""},                         {"a/", ""},                        {"..", std::nullopt},
      {"a\\.", std::nullopt},           {"a\x01" "b.pdf", std::nullopt},   {"年报.pdf", "年报.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(qzrDocumentOwnName(c.given), c.own) << c.given;
}

TEST(SavedDocument, TheExtensionComesFromTheDocumentsKindAndLongNamesKeepIt) {
  const std::string pdf = "%PDF-1.4\n";
  const std::string png("\x89PNG\r\n\x1a\n....", 12);
  const std::string jpeg = "\xFF\xD8\xFF\xE0....";
  const std::string page = "<html><script>alert(1)</script></html>";
  const std::string a300(300, 'A');
  const std::string zi100 = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "资";  // three bytes each
    return s;
  }();
  constexpr std::size_t kLongest = 255 - 11;  // a 255-byte name less the temporary's 11
  struct Case {
    const char* name;
    std::string own;
    std::string bytes;
    std::string type;
    std::size_t longest;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {"a PDF named as one", "report.pdf", pdf, "pdf", kLongest, "查看资讯report.pdf"},
      {"a PDF named otherwise", "report.txt", pdf, "txt", kLongest, "查看资讯report.pdf"},
      {"a picture of its own kind's other extension", "photo.JPEG", jpeg, "pdf", kLongest, "查看资讯photo.JPEG"},
      {"a picture named as a text", "photo.txt", png, "pdf", kLongest, "查看资讯photo.png"},
      {"a page named to be served", "probe.xhtml.d", page, "pdf", kLongest, "查看资讯probe.xhtml.pdf"},
      {"a page named as a page", "probe.html", page, "txt", kLongest, "查看资讯probe.txt"},
      {"text named as text", "notes.csv", "a,b\n", "pdf", kLongest, "查看资讯notes.csv"},
      {"an empty document named as a PDF", "年报.pdf", "", "pdf", kLongest, "查看资讯年报.pdf"},
      {"no extension of its own", "公告", "", "txt", kLongest, "查看资讯公告.txt"},
      {"a dot that begins the name", ".profile", "", "pdf", kLongest, "查看资讯.profile.pdf"},
      {"no name of its own", "", pdf, "doc", kLongest, "查看资讯.pdf"},
      {"no name and no kind", "", "", "doc", kLongest, "查看资讯.doc"},
      {"300 A and .txt", a300 + ".txt", "seventeen bytes.\n", "pdf", kLongest,
       "查看资讯" + std::string(kLongest - std::string("查看资讯.txt").size(), 'A') + ".txt"},
      {"a long name cut between characters", zi100 + ".pdf", pdf, "pdf", 30,
       "查看资讯" + zi100.substr(0, 12) + ".pdf"},
      {"only the prefix and the extension fit", "report.pdf", pdf, "pdf", 16, "查看资讯.pdf"},
      {"not even they fit", "report.pdf", pdf, "pdf", 15, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = qzrServerDocumentName(c.own, c.bytes, c.type, c.longest);
    EXPECT_EQ(file, c.file);
    if (file) EXPECT_LE(file->size(), c.longest);
  }
}

}  // namespace
