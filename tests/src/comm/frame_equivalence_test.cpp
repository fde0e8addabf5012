// The frame encoder and opener against their straightforward forms kept here: a fresh
// compress2 per body into a buffer as large as the body (above 16 KiB only when a compress2
// of the first 4 KiB into 4 KiB comes out smaller), a fresh uncompress per answer.
// With the same key bytes both give the same frame, byte for byte, and each opens the
// other's frames; also when bodies of every size follow one another on one thread and when
// several threads encode at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "comm/data_ext.h"
#include "comm/qzr_frame.h"
#include "platform/sys/random.h"

namespace {

const QzrFrameFields kEqFields{300, 0, "1=1=0=0=0=1.000", "tok"};

// Whether compress2 at level 1 puts the first 4 KiB of a body into fewer than 4 KiB.
bool eqHeadShrinks(std::string_view records) {
  const std::size_t head = std::min<std::size_t>(records.size(), 4 << 10);
  std::string packed(head, '\0');
  uLongf packedLength = head;
  return compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                   reinterpret_cast<const Bytef*>(records.data()), head, 1) == Z_OK &&
         packedLength < head;
}

// The encoder in its plainest form: compress2 at level 1 into a buffer of the body's size;
// the compressed form is sent when that succeeds. A body above 16 KiB is tried only when its
// head shrinks.
std::string eqReferenceFrame(std::string_view records) {
  if (records.size() > kQzrUncompressedLimit && (records.size() <= (16u << 10) || eqHeadShrinks(records))) {
    std::string packed(records.size(), '\0');
    uLongf packedLength = records.size();
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                  reinterpret_cast<const Bytef*>(records.data()), records.size(), 1) == Z_OK &&
        packedLength > 0) {
      packed.resize(packedLength);
      return *qzrAssembleFrame(kEqFields, static_cast<std::uint32_t>(records.size()), packed);
    }
  }
  return *qzrAssembleFrame(kEqFields, 0, records);
}

// The opener as it was first written: decode, then uncompress into exactly raw length.
std::optional<std::string> eqReferenceOpen(std::string_view payload) {
  const auto header = qzrParsePayloadHeader(payload);
  if (!header) return std::nullopt;
  auto plain = qzrdecodeddata(payload.substr(header->bodyOffset));
  if (!plain) return std::nullopt;
  if (header->rawLength == 0) return plain;
  std::string raw(header->rawLength, '\0');
  uLongf rawLength = header->rawLength;
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLength, reinterpret_cast<const Bytef*>(plain->data()),
                 plain->size()) != Z_OK ||
      rawLength != header->rawLength)
    return std::nullopt;
  return raw;
}

std::string eqRandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Answer-like text: numbers, bars and line breaks.
std::string eqGridText(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += std::to_string(rng() % 100000) + (rng() % 8 ? "|" : "\r\n");
  s.resize(n);
  return s;
}

// Random bytes where a share of 8-byte pieces repeat an earlier piece: as the share grows,
// zlib's output crosses the body's own size, so a sweep brings bodies on both sides of the
// decision and right at it.
std::string eqPartlyRepeated(std::size_t n, double share, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s = eqRandomBytes(n, seed);
  std::uniform_real_distribution<double> coin(0, 1);
  for (std::size_t at = 64; at + 8 <= n; at += 8) {
    if (coin(rng) < share) s.replace(at, 8, s.substr(rng() % (at - 8), 8));
  }
  return s;
}

// How a body goes on the wire: compressed, plain, or whichever the sweep lands on.
enum class EqSent { Compressed, Plain, Either };

struct EqBody {
  std::string name;
  std::string records;
  EqSent sent = EqSent::Either;
};

std::vector<EqBody> eqBodies() {
  using enum EqSent;
  std::vector<EqBody> out = {
      {"empty", "", Plain},
      {"one byte", "x", Plain},
      {"512 text", eqGridText(512, 1), Plain},
      {"513 text", eqGridText(513, 2), Compressed},
      {"513 noise", eqRandomBytes(513, 3), Plain},
      {"1 KiB text", eqGridText(1024, 4), Compressed},
      {"64 KiB noise", eqRandomBytes(64 << 10, 5), Plain},
      {"64 KiB text", eqGridText(64 << 10, 6), Compressed},
      {"1 MiB text", eqGridText(1 << 20, 7), Compressed},
      {"1 MiB noise", eqRandomBytes(1 << 20, 8), Plain},
      {"zeros", std::string(100000, '\0'), Compressed},
      // Above 16 KiB the head decides. These three deflate smaller as a whole (the tail
      // pays for the noise's stored blocks) and were sent compressed before the head was
      // looked at; their noisy head now sends them plain.
      {"60 KiB noise then 4 KiB zeros", eqRandomBytes(60 << 10, 9) + std::string(4 << 10, '\0'), Plain},
      {"64 KiB noise then 300 zeros", eqRandomBytes(64 << 10, 10) + std::string(300, '\0'), Plain},
      {"64 KiB noise then 200 zeros", eqRandomBytes(64 << 10, 11) + std::string(200, '\0'), Plain},
      {"8 KiB noise then 56 KiB text", eqRandomBytes(8 << 10, 13) + eqGridText(56 << 10, 13), Plain},
      // A compressible head: the whole body is deflated as before, and it fits.
      {"4 KiB text then 60 KiB noise", eqGridText(4 << 10, 12) + eqRandomBytes(60 << 10, 12), Compressed},
      // At 16 KiB the whole body still decides; one byte more and the head does.
      {"16 KiB: 12 KiB noise then zeros", eqRandomBytes(12 << 10, 14) + std::string(4 << 10, '\0'), Compressed},
      {"16 KiB + 1: 12 KiB noise then zeros", eqRandomBytes(12 << 10, 14) + std::string((4 << 10) + 1, '\0'),
       Plain},
      {"16 KiB + 1 text", eqGridText((16 << 10) + 1, 15), Compressed},
  };
  for (std::size_t n : {600u, 3000u, 40000u}) {
    for (int step = 0; step <= 40; ++step) {
      const double share = step * 0.005;
      out.push_back({"mixed " + std::to_string(n) + " share " + std::to_string(share),
                     eqPartlyRepeated(n, share, static_cast<unsigned>(n + step))});
    }
  }
  return out;
}

// The key bytes both encoders draw: the same fixed sequence for each frame.
class EqFixedKeyBytes {
public:
  EqFixedKeyBytes() {
    sys::setRandomSource([] { return 0x9E3779B9u; });
  }
  ~EqFixedKeyBytes() { sys::setRandomSource({}); }
};

}  // namespace

TEST(FrameEquivalence, NewEncoderGivesTheReferenceBytesAndBothOpenEachOther) {
  EqFixedKeyBytes fixed;
  int compressed = 0, plain = 0;
  // Bodies of every kind follow one another, so whatever the thread keeps between frames
  // is exercised with a different size and content each time.
  for (const EqBody& body : eqBodies()) {
    const std::string expected = eqReferenceFrame(body.records);
    const std::optional<std::string> frame = qzrEncodeFrame(kEqFields, body.records);
    ASSERT_TRUE(frame) << body.name;
    ASSERT_EQ(*frame, expected) << body.name;

    // The length field covers the payload; the raw length flags a compressed body.
    ASSERT_GE(frame->size(), kQzrFrameHeadLength) << body.name;
    EXPECT_EQ(qzrReadU32(frame->data() + 2), frame->size() - kQzrFrameHeadLength) << body.name;
    const std::string_view payload = std::string_view(*frame).substr(kQzrFrameHeadLength);
    const QzrOpenedPayload opened = qzrOpenPayload(payload);
    if (body.sent != EqSent::Either) {
      EXPECT_EQ(opened.header.rawLength != 0, body.sent == EqSent::Compressed) << body.name;
    }
    if (opened.header.rawLength != 0) {
      EXPECT_EQ(opened.header.rawLength, body.records.size()) << body.name;
    }
    if (body.records.empty()) {
      EXPECT_EQ(opened.status, QzrPayloadStatus::DecodeFailed) << body.name;
      continue;
    }
    ASSERT_EQ(opened.status, QzrPayloadStatus::Ok) << body.name;
    EXPECT_EQ(opened.body, body.records) << body.name;
    EXPECT_EQ(eqReferenceOpen(payload), body.records) << body.name;
    (opened.header.rawLength ? compressed : plain) += 1;
  }
  // The sweep reached both sides of the decision.
  EXPECT_GT(compressed, 10);
  EXPECT_GT(plain, 10);
}

TEST(FrameEquivalence, ThreadsEncodingAtOnceGiveTheReferenceBytes) {
  EqFixedKeyBytes fixed;
  const std::vector<EqBody> all = eqBodies();
  std::vector<std::string> expected;
  for (const EqBody& body : all) expected.push_back(eqReferenceFrame(body.records));

  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread walks the bodies from its own starting point.
      for (std::size_t k = 0; k < all.size(); ++k) {
        const std::size_t i = (k * 7 + static_cast<std::size_t>(t) * 13) % all.size();
        const std::optional<std::string> frame = qzrEncodeFrame(kEqFields, all[i].records);
        if (!frame || *frame != expected[i]) ++mismatches[static_cast<std::size_t>(t)];
        const std::string_view payload = std::string_view(expected[i]).substr(kQzrFrameHeadLength);
        const QzrOpenedPayload opened = qzrOpenPayload(payload);
        if (!all[i].records.empty() && opened.body != all[i].records) ++mismatches[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(FrameEquivalence, BodiesThatDoNotInflateToRawLengthFailAsTheReferenceDoes) {
  EqFixedKeyBytes fixed;
  const std::string records = eqGridText(5000, 9);
  const std::string frame = eqReferenceFrame(records);
  const std::string payload = frame.substr(kQzrFrameHeadLength);
  const auto header = *qzrParsePayloadHeader(payload);
  ASSERT_GT(header.rawLength, 0u);
  // The same compressed body announced one byte short and one byte long, and cut short.
  const std::string packed = *qzrdecodeddata(std::string_view(payload).substr(header.bodyOffset));
  struct Case {
    const char* name;
    std::uint32_t rawLength;
    std::string body;
  };
  const Case cases[] = {
      {"one short", header.rawLength - 1, packed},
      {"one long", header.rawLength + 1, packed},
      {"cut", header.rawLength, packed.substr(0, packed.size() - 5)},
      {"trailing bytes", header.rawLength, packed + "tail"},
  };
  for (const Case& c : cases) {
    const std::string changed = *qzrAssembleFrame(kEqFields, c.rawLength, c.body);
    const std::string_view changedPayload = std::string_view(changed).substr(kQzrFrameHeadLength);
    const QzrOpenedPayload opened = qzrOpenPayload(changedPayload);
    const std::optional<std::string> reference = eqReferenceOpen(changedPayload);
    EXPECT_EQ(opened.status == QzrPayloadStatus::Ok, reference.has_value()) << c.name;
    if (reference) {
      EXPECT_EQ(opened.body, *reference) << c.name;
    }
  }
}
