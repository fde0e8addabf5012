// net::HttpRequestReader cut at every byte: whatever the two pieces, the reader gives the
// requests and the error (with the version the refused request's line named) it gives when the
// bytes come at once, and each case's expected outcome. A line end whose CR and LF arrive in
// two reads reads as one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/http_request_reader.h"

namespace {

using Kind = net::HttpRequestReader::Result::Kind;

// What one reading of the bytes gave, comparable as a whole. Requests read before an error stay in
// the list, so losing one of them shows as a difference.
struct Outcome {
  std::vector<std::string> requests;  // "METHOD target|body" of each request read
  net::HttpReadError error = net::HttpReadError::None;
  int errorVersion = 0;  // the error's version as major * 10 + minor; 0 when its line named none
  bool operator==(const Outcome&) const = default;
};

// Takes results until the reader wants more bytes or reports an error. One append may complete
// several pipelined requests, so a single call to next would leave some behind.
void drain(net::HttpRequestReader& reader, Outcome& outcome) {
  for (;;) {
    auto result = reader.next();
    if (result.kind == Kind::NeedMore) return;
    if (result.kind == Kind::Error) {
      outcome.error = result.error;
      // HTTP/1.0 becomes 10 and HTTP/2.0 becomes 20. Without a version the field keeps its 0.
      if (result.version) outcome.errorVersion = result.version->first * 10 + result.version->second;
      return;
    }
    outcome.requests.push_back(result.request.method + " " + result.request.target + "|" + result.request.body);
  }
}

// The header cap, then the body cap. The cases are sized around them: 600 filler bytes overrun the
// 512, and a Content-Length of 65 is one past the 64.
constexpr net::HttpRequestReader::Limits kLimits{512, 64};

// Feeds the bytes in pieces that end at the given offsets, then the rest, and drains after each
// piece so that the reader has to stop and resume there. No cuts means everything at once. The
// offsets must ascend and lie within the bytes, because cut - at is unsigned and would wrap.
Outcome readInPieces(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  net::HttpRequestReader reader(kLimits);
  Outcome outcome;
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    reader.append(bytes.substr(at, cut - at));
    at = cut;
    drain(reader, outcome);
    // The outcome is settled by the first error, so the remaining pieces are not fed.
    if (outcome.error != net::HttpReadError::None) return outcome;
  }
  reader.append(bytes.substr(at));
  drain(reader, outcome);
  return outcome;
}

struct Case {
  const char* name;
  std::string bytes;
  Outcome expected;
};

// The Content-Length matches the 5 bytes of "a=1&b" exactly, so a request appended to this one
// starts right after the body.
const std::string kPost = "POST /reqsavemap HTTP/1.1\r\nHost: 127.0.0.1:1\r\nContent-Length: 5\r\n\r\na=1&b";
const std::string kGet = "GET /pub/a.htm?x=1 HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n";

// An expected outcome that names no version expects 0. That is so where the request line itself is
// at fault, as with a bare LF at its end, even if an earlier request on the connection had a
// version.
const std::vector<Case>& cases() {
  using E = net::HttpReadError;
  static const std::vector<Case> table = {
      {"a GET", kGet, {{"GET /pub/a.htm?x=1|"}}},
      {"a POST with a body", kPost, {{"POST /reqsavemap|a=1&b"}}},
      {"two pipelined", kPost + kGet, {{"POST /reqsavemap|a=1&b", "GET /pub/a.htm?x=1|"}}},
      {"a chunked body",
       "POST /c HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n2;x=y\r\nef\r\n0\r\n\r\n" + kGet,
       {{"POST /c|abcdef", "GET /pub/a.htm?x=1|"}}},
      {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", {{"GET /|"}}},
      {"a bare LF in the header", "GET / HTTP/1.1\r\nHost: h\nX: 1\r\n\r\n", {{}, E::BadRequest, 11}},
      {"a bare LF ending the header", "GET / HTTP/1.0\r\nHost: h\r\n\n", {{}, E::BadRequest, 10}},
      {"a bare LF in the second request", kGet + "GET / HTTP/1.1\nHost: h\r\n\r\n", {{"GET /pub/a.htm?x=1|"}, E::BadRequest}},
      {"a second request refused in its own version", kGet + "GET / HTTP/1.0\r\nHost: h\nX: 1\r\n\r\n",
       {{"GET /pub/a.htm?x=1|"}, E::BadRequest, 10}},
      {"a refused request of another version", "GET / HTTP/2.0\r\nHost: h\nX: 1\r\n\r\n", {{}, E::BadRequest, 20}},
      {"a short version", "GET / 4\r\n\r\n\x03P\xea\xea\rc\n", {{}, E::BadRequest}},
      {"a bare LF in a chunk line",
       "POST /c HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\xf0\n\r\n",
       {{}, E::BadRequest, 11}},
      {"a body past its cap", "POST / HTTP/1.0\r\nHost: h\r\nContent-Length: 65\r\n\r\n", {{}, E::BodyTooLarge, 10}},
      // Small chunks with long extensions: the body stays within its cap, the bytes kept to
      // read it do not.
      {"a chunked body whose framing outgrows its bound",
       "POST /c HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + [] {
         std::string chunks;
         // Each chunk takes 44 bytes of size line and 3 of data to carry one body byte: 40 chunks
         // make 1880 bytes for a body of 40.
         for (int i = 0; i < 40; ++i) chunks += "1;" + std::string(40, 'x') + "\r\na\r\n";
         return chunks;
       }(),
       {{}, E::BodyTooLarge, 11}},
      {"a header past its cap", "GET / HTTP/1.1\r\nX: " + std::string(600, 'a') + "\r\n\r\n", {{}, E::HeaderTooLarge, 11}},
      {"a request line past the header cap", "GET /" + std::string(600, 'a') + " HTTP/1.0\r\n\r\n", {{}, E::HeaderTooLarge}},
  };
  return table;
}

// Chunked bodies, decoded as they come: sizes, extensions, trailers and their faults.
const std::vector<Case>& chunkCases() {
  using E = net::HttpReadError;
  // Ends with the blank line after the header, so what a case adds begins at its first chunk size.
  static const std::string head = "POST /c HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Sizes are hexadecimal: "A" announces 10 bytes and "40" announces 64, which just fills the body
  // cap. The chunk of 1 after it is refused on its size line, before any data comes.
  static const std::vector<Case> table = {
      {"upper-case sizes, an extension after blanks, a trailer",
       head + "A\r\n0123456789\r\n1 ;a=\"b\"\r\nx\r\n0\r\nX-T: 1\r\n\r\n" + kGet,
       {{"POST /c|0123456789x", "GET /pub/a.htm?x=1|"}}},
      {"an empty body", head + "0\r\n\r\n", {{"POST /c|"}}},
      {"leading zeros", head + "0003\r\nabc\r\n0\r\n\r\n", {{"POST /c|abc"}}},
      {"data longer than its size", head + "2\r\nabc\r\n0\r\n\r\n", {{}, E::BadRequest, 11}},
      {"no size", head + ";x\r\nab\r\n0\r\n\r\n", {{}, E::BadRequest, 11}},
      {"a size that is no number", head + "g\r\n", {{}, E::BadRequest, 11}},
      {"a trailer without a colon", head + "0\r\nX-T\r\n\r\n", {{}, E::BadRequest, 11}},
      {"chunks past the body cap", head + "40\r\n" + std::string(64, 'a') + "\r\n1\r\n", {{}, E::BodyTooLarge, 11}},
      {"a size past every cap", head + "FFFFFFFFFFFFFFFFFFFF\r\n", {{}, E::BodyTooLarge, 11}},
      // Seventeen digits: taken modulo 2^64 it would read as a chunk of 5.
      {"a size of more digits than 64 bits hold", head + "10000000000000005\r\nabcde\r\n0\r\n\r\n",
       {{}, E::BodyTooLarge, 11}},
      {"a size line past its bound", head + "1;" + std::string(5000, 'x'), {{}, E::BadRequest, 11}},
      {"a trailer past the header cap", head + "0\r\nX: " + std::string(600, 'a') + "\r\n\r\n", {{}, E::HeaderTooLarge, 11}},
      {"framing past its bound", head + [] {
         std::string chunks;
         // 107 bytes for each body byte, 856 in all for a body of 8.
         for (int i = 0; i < 8; ++i) chunks += "1;" + std::string(100, 'x') + "\r\na\r\n";
         return chunks;
       }(), {{}, E::BodyTooLarge, 11}},
  };
  return table;
}

// Checks the whole reading against the table, then compares the cut readings with the whole one,
// not with the table. A failure at a cut therefore points to a result that depends on where the
// bytes were split.
void expectEveryCutGivesWhatTheWholeGives(const std::vector<Case>& table) {
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    const Outcome whole = readInPieces(c.bytes, {});
    EXPECT_EQ(whole, c.expected);
    // Both pieces are non-empty. A case of n bytes is read n - 1 times here, so long cases cost
    // quadratic time.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      EXPECT_EQ(readInPieces(c.bytes, {cut}), whole) << "cut at " << cut;
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(readInPieces(c.bytes, everyByte), whole) << "a byte at a time";
  }
}

TEST(HttpRequestReader, EveryCutGivesWhatTheWholeGives) { expectEveryCutGivesWhatTheWholeGives(cases()); }

TEST(HttpRequestReader, ChunkedBodiesReadTheSameHoweverCut) { expectEveryCutGivesWhatTheWholeGives(chunkCases()); }

TEST(HttpRequestReader, AnErrorStaysAndNothingMoreIsKept) {
  net::HttpRequestReader reader(kLimits);
  reader.append("GET / HTTP/1.1\nHost: h\r\n\r\n");
  EXPECT_EQ(reader.next().error, net::HttpReadError::BadRequest);
  reader.append(kGet);
  // The request just appended is well formed, so an empty buffer shows that it was dropped because
  // of the earlier error.
  EXPECT_EQ(reader.buffered(), 0u);
  const auto again = reader.next();
  EXPECT_EQ(again.kind, Kind::Error);
  EXPECT_EQ(again.error, net::HttpReadError::BadRequest);
}

// The first request of a connection and each one after it, sent after the one before was
// read or together with it.
TEST(HttpRequestReader, AnotherVersionIsReadAndKeptAsSent) {
  // Well formed apart from its version, which alone does not get a request refused; the HTTP/2.0
  // case in the table fails for its bare LF.
  const std::string other = "GET / HTTP/2.0\r\nHost: h\r\n\r\n";
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together ? "pipelined" : "one after the other");
    net::HttpRequestReader reader(kLimits);
    reader.append(other + (together ? kGet + other : ""));
    for (const int version : {20, 11, 20}) {
      if (!together && version == 11) reader.append(kGet);
      // In the first round the request appended before the loop is still buffered, so this adds
      // nothing. By the third round the buffer is empty and the request has to be sent again.
      if (!together && version == 20 && reader.buffered() == 0) reader.append(other);
      const auto result = reader.next();
      ASSERT_EQ(result.kind, Kind::Request) << version;
      EXPECT_EQ(result.request.versionMajor * 10 + result.request.versionMinor, version);
    }
  }
}

}  // namespace
