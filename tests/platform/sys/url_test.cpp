/*
 * Pins down the URL text helpers by fixed input and output pairs: escapers that differ in which
 * characters they leave alone, decoders that differ in how they read a plus sign, a validity check
 * and a parser. The escape, decode and parse calls tested here answer std::nullopt for input they
 * cannot handle, which keeps failure apart from an empty but good result.
 */
#include "platform/sys/url.h"

#include <gtest/gtest.h>

namespace {

TEST(PercentEscape, Utf8KeepsUrlLegalCharacters) {
  EXPECT_EQ(sys::percentEscapeUtf8("tel:95555"), "tel:95555");
  EXPECT_EQ(sys::percentEscapeUtf8("tel:400 888 8888"), "tel:400%20888%208888");
  EXPECT_EQ(sys::percentEscapeUtf8("http://h/p?a=1&b=\xE4\xB8\xAD"), "http://h/p?a=1&b=%E4%B8%AD");
  // The hash is escaped here, so the "1" after it stays part of the number and does not become a
  // fragment.
  EXPECT_EQ(sys::percentEscapeUtf8("tel:10086#1"), "tel:10086%231");
  EXPECT_EQ(sys::percentEscapeUtf8("100%"), "100%25");
  EXPECT_EQ(sys::percentEscapeUtf8("a\"<>{}|\\^`[]b"), "a%22%3C%3E%7B%7D%7C%5C%5E%60%5B%5Db");
  EXPECT_EQ(sys::percentEscapeUtf8("-_.!~*'();/?:@&=+$,"), "-_.!~*'();/?:@&=+$,");
  // The byte 0xFF never occurs in UTF-8, so the whole call fails and no %FF comes out.
  EXPECT_EQ(sys::percentEscapeUtf8("\xFF"), std::nullopt);
}

TEST(PercentEscape, MacRomanForTelephoneNumbers) {
  EXPECT_EQ(sys::percentEscapeMacRoman("tel:95555"), "tel:95555");
  // The two UTF-8 bytes of é become the single Mac Roman byte 0x8E, hence one escape and not two.
  EXPECT_EQ(sys::percentEscapeMacRoman("tel:\xC3\xA9 1"), "tel:%8E%201");
  EXPECT_EQ(sys::percentEscapeMacRoman("tel:\xE4\xB8\xAD"), std::nullopt);
}

TEST(PercentEscape, WholeUrlKeepsOnlyItsSeparators) {
  EXPECT_EQ(sys::percentEscapeUrl("http://h:80/a b?x=1&y=\xE4\xB8\xAD"),
            "http://h:80/a%20b?x=1&y=%E4%B8%AD");
  // Stricter than percentEscapeUtf8, which leaves the plus, semicolon and at sign as they are.
  EXPECT_EQ(sys::percentEscapeUrl("a+b;c@d#e%"), "a%2Bb%3Bc%40d%23e%25");
  EXPECT_EQ(sys::percentEscapeExcept("a b/c", "/"), "a%20b/c");
}

TEST(PercentDecode, PlusIsBlankThenUtf8) {
  EXPECT_EQ(sys::formDecode("a+b%20c"), "a b c");
  EXPECT_EQ(sys::formDecode("%E4%B8%AD%e6%96%87"), "\xE4\xB8\xAD\xE6\x96\x87");
  // The plus must be turned into a blank before the escapes are decoded; the other order would
  // make this a blank too.
  EXPECT_EQ(sys::formDecode("%2B"), "+");
  EXPECT_EQ(sys::formDecode(""), "");
  EXPECT_EQ(sys::formDecode("%E4%B8"), std::nullopt);  // cut character
  EXPECT_EQ(sys::formDecode("%FF"), std::nullopt);
  EXPECT_EQ(sys::formDecode("%zz"), std::nullopt);
  EXPECT_EQ(sys::formDecode("100%"), std::nullopt);
  EXPECT_EQ(sys::formDecode("%4"), std::nullopt);
  EXPECT_EQ(sys::percentDecode("a+b"), "a+b");
}

TEST(UrlCheck, ValidityTable) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/index.html?a=1&b=2#top", true},
      {"tel:95555", true},
      {"http://action:3100?x=1", true},
      {"/relative/path", true},
      {"file.html", true},
      {"http://[::1]:80/", true},
      {"http://h/a%20b", true},
      {"", false},
      {"http://h/a b", false},
      {"http://h/\xE4\xB8\xAD", false},
      {"http://h/%zz", false},
      {"http://h/a#b#c", false},
      {"1http://h/", false},
      {"http://h:8o/", false},
      {"http://h/<x>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sys::isValidUrl(c.text), c.valid);
  }
}

TEST(UrlParse, SplitsIntoParts) {
  // The scheme comes back in lower case, and "user@" does not end up in the host.
  const auto url = sys::parseUrl("HTTP://user@127.0.0.1:7778/download/a.html.d?x=1&y=2#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "http");
  EXPECT_EQ(url->host, "127.0.0.1");
  EXPECT_EQ(url->port, 7778);
  EXPECT_EQ(url->path, "/download/a.html.d");
  EXPECT_EQ(url->query, "x=1&y=2");
  EXPECT_TRUE(url->hasQuery);
  EXPECT_EQ(url->fragment, "frag");

  const auto tel = sys::parseUrl("tel:95555");
  ASSERT_TRUE(tel);
  EXPECT_EQ(tel->scheme, "tel");
  EXPECT_EQ(tel->host, "");
  EXPECT_EQ(tel->path, "95555");
  EXPECT_FALSE(tel->hasQuery);

  const auto v6 = sys::parseUrl("http://[::1]:81");
  ASSERT_TRUE(v6);
  // The brackets only fence the address off from the port, so the host comes without them.
  EXPECT_EQ(v6->host, "::1");
  EXPECT_EQ(v6->port, 81);
  EXPECT_EQ(v6->path, "");

  EXPECT_EQ(sys::parseUrl("relative/path"), std::nullopt);
  // A port is 16 bits wide, so 99999 exceeds the highest, 65535, and fails the whole parse.
  EXPECT_EQ(sys::parseUrl("http://h:99999/"), std::nullopt);
}

}  // namespace
