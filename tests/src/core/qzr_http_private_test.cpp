// The web layer's text helpers: query splitting (both empty-value rules), URL escaping and
// decoding, menu-item fields, file tests, and the cache's path, type and MIME rules.
#include "core/qzr_http_private.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/sys/file.h"
#include "platform/sys/plist.h"
#include "support/home_fixture.h"

namespace {

using sys::Value;

// One split to try: decode applies to values, and empty says whether a key with an empty value is
// kept or skipped.
struct SplitCase {
  const char* text;
  const char* sep;
  bool decode;
  qzrEmptyValue empty;
  Value expected;
};

TEST(HttpPrivateSplit, Table) {
  // Each part is cut at its first "=", so "k=a=b" gives "a=b", and a part without "=" is dropped.
  // With decoding on, a value that cannot be decoded drops its pair, as with "b=%". A separator
  // may be longer than one character: with "&&" a single "&" stays in the value.
  const SplitCase cases[] = {
      {"a=1&&b=2", "&", false, qzrEmptyValue::Keep, Value{{"a", "1"}, {"b", "2"}}},
      {"k=a=b", "&", false, qzrEmptyValue::Keep, Value{{"k", "a=b"}}},
      {"flag&x=1", "&", false, qzrEmptyValue::Keep, Value{{"x", "1"}}},
      {"k=&x=1", "&", false, qzrEmptyValue::Keep, Value{{"k", ""}, {"x", "1"}}},
      {"k=&x=1", "&", false, qzrEmptyValue::Skip, Value{{"x", "1"}}},
      {"k=&x=1", "&", true, qzrEmptyValue::Keep, Value{{"k", ""}, {"x", "1"}}},
      {"a=x+y%20z&b=%", "&", true, qzrEmptyValue::Keep, Value{{"a", "x y z"}}},
      {"a=x+y%20z&b=%", "&", false, qzrEmptyValue::Keep, Value{{"a", "x+y%20z"}, {"b", "%"}}},
      // A later key replaces an earlier one; an undecodable later value leaves the earlier.
      {"a=1&a=2", "&", true, qzrEmptyValue::Keep, Value{{"a", "2"}}},
      {"a=1&a=%FF", "&", true, qzrEmptyValue::Keep, Value{{"a", "1"}}},
      // The key is never decoded.
      {"a%20b=c%20d", "&", true, qzrEmptyValue::Keep, Value{{"a%20b", "c d"}}},
      {"t=1|u=2", "|", false, qzrEmptyValue::Keep, Value{{"t", "1"}, {"u", "2"}}},
      {"a=1&&b=2&c=3", "&&", false, qzrEmptyValue::Keep, Value{{"a", "1"}, {"b", "2&c=3"}}},
      {"", "&", true, qzrEmptyValue::Keep, Value::object()},
      {"=v", "&", false, qzrEmptyValue::Keep, Value{{"", "v"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.sep);
    EXPECT_EQ(qzrNSMutableDictionarySeparatedByString(c.text, c.sep, c.decode, c.empty), c.expected);
  }
  // The form without the flag does not decode.
  EXPECT_EQ(qzrNSMutableDictionarySeparatedByString("a=%20", "&"), (Value{{"a", "%20"}}));
}

TEST(HttpPrivateUrl, EncodeTable) {
  // Characters with a meaning in a URL stay as they are, so a whole address can be passed in. The
  // percent sign is escaped, so text that is already escaped would be escaped a second time.
  const std::pair<std::string, std::string> cases[] = {
      {"a b", "a%20b"},
      {"100%", "100%25"},
      {"p#frag", "p#frag"},
      {"http://h:80/p?a=1&b=2", "http://h:80/p?a=1&b=2"},
      {"\"<>\\^`{}|", "%22%3C%3E%5C%5E%60%7B%7D%7C"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "%E4%B8%AD%E6%96%87"},  // 中文
      {"tab\there\x7F", "tab%09here%7F"},
      {"-._~!$'()*+,;@[]", "-._~!$'()*+,;@[]"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(qzrencodeURLString(in), out);
    // Encoding leaves "+" alone but decoding turns it into a space, so texts with a plus do not
    // survive the round trip and are left out.
    if (in.find('+') == std::string::npos) { EXPECT_EQ(qzrdecodeURLString(qzrencodeURLString(in)), in); }
  }
}

TEST(HttpPrivateUrl, DecodeTable) {
  // Failure is an empty optional and not an empty text, since "" itself decodes to "". The bytes
  // must also form valid UTF-8: %C3 opens a two-byte sequence that %28 cannot complete.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"x+y%20z", "x y z"},
      {"%", std::nullopt},
      {"%4", std::nullopt},
      {"%zz", std::nullopt},
      {"%FF%FE", std::nullopt},  // not UTF-8
      {"%C3%28", std::nullopt},  // broken sequence
      {"%E4%B8%AD", "\xE4\xB8\xAD"},
      {"a%2Bb", "a+b"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(qzrdecodeURLString(in), out);
  }
}

TEST(HttpPrivateMenu, PropertyFields) {
  EXPECT_FALSE(qzrPropertySeparatedByString("", "|"));
  EXPECT_FALSE(qzrPropertySeparatedByString(";icon|title", "|"));
  // The fields are named by position, and the whole unsplit text is kept as well under
  // "qzriconinit".
  EXPECT_EQ(*qzrPropertySeparatedByString("i|t|3", "|"),
            (Value{{"qzriconname", "i"}, {"qzricontitle", "t"}, {"qzriconmsgtype", "3"}, {"qzriconinit", "i|t|3"}}));
  auto six = *qzrPropertySeparatedByString("a|b|c|d|e|f", "|");
  // The fifth field is the one stored as the value.
  EXPECT_EQ(six["qzriconvalue"], "e");
  EXPECT_EQ(six.size(), 6u);
}

// Pairs the two rules that depend on a path's ending, so that differences between them show in one
// row.
struct MimeCase {
  const char* path;
  const char* mime;
  bool enciphered;
};

TEST(HttpPrivateCache, MimeAndEncipheredTypes) {
  // The two rules treat case differently: "/s.JS" still has the script type but does not count as
  // enciphered, because that test matches lower-case endings only. Unknown or missing endings fall
  // back to "application/binary".
  const MimeCase cases[] = {
      {"/a/b.htm", "text/html", true},        {"/a/b.html", "text/html", true},
      {"/a/B.HTM", "text/html", false},       {"/s.css", "text/css", true},
      {"/s.js", "text/javascript", true},     {"/s.JS", "text/javascript", false},
      {"/i.gif", "image/gif", false},         {"/i.bmp", "image/bmp", false},
      {"/i.jpg", "image/jpeg", false},        {"/i.JPEG", "image/jpeg", false},
      {"/i.tif", "image/tiff", false},        {"/i.tiff", "image/tiff", false},
      {"/t.txt", "text/plain", false},        {"/w.wav", "audio/x-wav", false},
      {"/f.ico", "image/x-icon", false},      {"/d.pdf", "application/pdf", false},
      {"/d.doc", "application/msword", false}, {"/p.png", "image/png", false},
      {"/x.xml", "text/xml", false},          {"/x.xhtml", "application/xhtml+xml", false},
      {"/z.json", "application/binary", false}, {"/noext", "application/binary", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(qzrhttpfileExptype(c.path), c.mime);
    EXPECT_EQ(qzrhttpfileIsEnc(c.path), c.enciphered);
  }
}

TEST(HttpPrivateCache, ConfinedPaths) {
  // Whole path segments are judged: ".", ".." and empty ones are refused, which also rules out a
  // trailing slash. Dots inside a longer name, as in "/..d" or "/a..b/c", are fine. Control
  // characters such as a line break are refused as well.
  const std::pair<const char*, bool> cases[] = {
      {"/a/b.htm.d", true}, {"a/b.htm.d", true},     {"/../x", false},    {"/a/../../x", false},
      {"/a/./b", false},    {"/a//b", false},        {"", false},         {"/", false},
      {"/a/b/", false},     {"/a\nb", false},        {"/..d", true},      {"/a..b/c", true},
  };
  for (const auto& [path, ok] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(qzrHttpPathIsConfined(path), ok);
  }
  // Built with an explicit length of 4 so that the zero byte stays inside the string; the table's
  // C strings would end at it.
  EXPECT_FALSE(qzrHttpPathIsConfined(std::string("/a\0b", 4)));
}

class HttpPrivateFiles : public qzrtest::HomeTest {};

TEST_F(HttpPrivateFiles, PathsAndDeletion) {
  const std::string site = (libraryDocuments() / "HttpServer" / "qzrSite").string();
  EXPECT_EQ(qzrHttpfilepath("qzrTabbarStatusFile"), site + "/qzrTabbarStatusFile");
  EXPECT_EQ(qzrHttpfilepath("/x"), site + "/x");
  // The ".d" ending is added only when it is not there yet, so both spellings lead to one cached
  // file.
  EXPECT_EQ(qzrHttpfilepathRSA("/a/b.htm"), site + "/a/b.htm.d");
  EXPECT_EQ(qzrHttpfilepathRSA("/a/b.htm.d"), site + "/a/b.htm.d");
  EXPECT_EQ(qzrhttpcrcPath(), (libraryDocuments() / "HttpServer/Config/qzrhttpfile.plist").string());
  EXPECT_EQ(qzrhttpAccountcrcPath(), (libraryDocuments() / "HttpServer/Config/qzrhttpopenaccountfile.plist").string());

  writeFile(site, "a/b.htm.d", "x");
  writeFile(libraryDocuments(), "HttpServer/outside.d", "keep");
  EXPECT_TRUE(FileExists(qzrHttpfilepath("/a")));
  // From the cache folder, "a/.." leads back to it and the second ".." to HttpServer, which is
  // exactly where outside.d was written. The file must survive.
  EXPECT_FALSE(qzrhttpfiledel("/a/../../outside.d"));
  EXPECT_TRUE(sys::exists(libraryDocuments() / "HttpServer/outside.d"));
  EXPECT_TRUE(qzrhttpfiledel("/a/b.htm.d"));
  // Deleting a file that is already gone answers false, so the result tells whether something was
  // removed.
  EXPECT_FALSE(qzrhttpfiledel("/a/b.htm.d"));
  EXPECT_FALSE(qzrfiledelete(qzrHttpfilepath("/a")));  // a folder stays
  EXPECT_TRUE(FileExists(qzrHttpfilepath("/a")));
  EXPECT_FALSE(FileExists(""));
}

TEST_F(HttpPrivateFiles, CrcOfAListEntry) {
  // With no list on disk the answer is 0, the same as for an entry missing from an existing list.
  EXPECT_EQ(qzrhttpfilecrc("/a.htm.d"), 0);
  // The list's folder is created first, because the fresh home does not have it yet.
  ASSERT_TRUE(sys::createDirectories(std::filesystem::path(qzrhttpcrcPath()).parent_path()));
  ASSERT_TRUE(sys::writePlist(qzrhttpcrcPath(), Value{{"/a.htm.d", "-5"}, {"/b.png.d", "77"}}));
  // The list holds its numbers as texts, and the sign has to survive the conversion: "-5" reads as
  // -5.
  EXPECT_EQ(qzrhttpfilecrc("/a.htm.d"), -5);
  EXPECT_EQ(qzrhttpfilecrc("/b.png.d"), 77);
  EXPECT_EQ(qzrhttpfilecrc("/c.d"), 0);
}

}  // namespace
