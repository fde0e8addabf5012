// Frame reader over a byte stream: chunking, noise, markers across chunks, zero-length
// frames and oversized announcements.
#include <gtest/gtest.h>

#include <random>

#include "comm/qzr_frame_reader.h"
#include "wire_test_util.h"

using wiretest::u32;

namespace {

// The head is six bytes: two marker bytes and a four-byte payload length. The cuts at 6 in these
// tests rely on that.
std::string frameOf(const std::string& payload) {
  return std::string("\xDD\x07", 2) + u32(static_cast<std::uint32_t>(payload.size())) + payload;
}

// Payloads come as views and are copied at once. The status that feed returns is dropped, so a
// failed stream shows only as payloads absent from the result.
std::vector<std::string> feedAll(QzrFrameReader& reader, const std::vector<std::string>& chunks) {
  std::vector<std::string> out;
  for (const std::string& chunk : chunks)
    reader.feed(chunk, [&](std::string_view p) { out.emplace_back(p); });
  return out;
}

}  // namespace

TEST(FrameReader, AFrameSplitAtAnyByteArrivesWhole) {
  const std::string frame = frameOf("payload-one");
  // Both ends are included: at cut 0 and at the full size one chunk is empty and must change
  // nothing.
  for (std::size_t cut = 0; cut <= frame.size(); ++cut) {
    QzrFrameReader reader;
    EXPECT_EQ(feedAll(reader, {frame.substr(0, cut), frame.substr(cut)}),
              std::vector<std::string>{"payload-one"})
        << cut;
    EXPECT_EQ(reader.buffered(), 0u);
  }
}

TEST(FrameReader, ChunkEndingAfterTheLengthFieldWaitsForThePayload) {
  QzrFrameReader reader;
  EXPECT_TRUE(feedAll(reader, {frameOf("abc").substr(0, 6)}).empty());
  EXPECT_TRUE(reader.awaiting());
  EXPECT_EQ(reader.announcedLength(), 3u);
  EXPECT_EQ(feedAll(reader, {"abc"}), std::vector<std::string>{"abc"});
  EXPECT_FALSE(reader.awaiting());
}

TEST(FrameReader, NoiseBeforeAMarkerIsDropped) {
  QzrFrameReader reader;
  // The head stands at the last place it fits in the first chunk.
  const std::string frame = frameOf("xyz");
  // The noise ends in the marker bytes the wrong way round, so the real marker follows a stray DD,
  // which must not swallow the next one. The head starts at offset 7 of 13 bytes.
  EXPECT_EQ(feedAll(reader, {"noise\x07\xDD" + frame.substr(0, 6), "xyz"}),
            std::vector<std::string>{"xyz"});
}

TEST(FrameReader, NoiseWithoutAMarkerKeepsOnlyItsLastFiveBytes) {
  QzrFrameReader reader;
  EXPECT_TRUE(feedAll(reader, {std::string(100, 'n') + "\xDD"}).empty());
  // Of 101 bytes, four n and the DD stay. An incomplete six-byte head has at most five bytes, so
  // nothing older can belong to one.
  EXPECT_EQ(reader.buffered(), 5u);
  const std::string frame = frameOf("after");
  // The frame goes in without its first byte; the DD kept from the noise takes that place.
  EXPECT_EQ(feedAll(reader, {frame.substr(1)}), std::vector<std::string>{"after"});
}

TEST(FrameReader, TwoFramesInOneChunkComeOutInOrder) {
  QzrFrameReader reader;
  EXPECT_EQ(feedAll(reader, {frameOf("first") + frameOf("second")}),
            (std::vector<std::string>{"first", "second"}));
}

TEST(FrameReader, ZeroLengthFrameIsConsumedSilently) {
  QzrFrameReader reader;
  EXPECT_EQ(feedAll(reader, {frameOf("") + frameOf("next")}), std::vector<std::string>{"next"});
  QzrFrameReader alone;
  EXPECT_TRUE(feedAll(alone, {frameOf("")}).empty());
  EXPECT_FALSE(alone.awaiting());
  EXPECT_EQ(alone.buffered(), 0u);
}

TEST(FrameReader, OversizedLengthFailsTheStreamUntilReset) {
  QzrFrameReader reader;
  std::vector<std::string> got;
  // One call can both deliver and fail: the whole frame ahead of the bad length still comes out.
  auto status = reader.feed(frameOf("ok") + std::string("\xDD\x07", 2) + u32(kQzrMaxPayloadLength + 1),
                            [&](std::string_view p) { got.emplace_back(p); });
  EXPECT_EQ(status, QzrFrameReader::Status::Oversized);
  EXPECT_EQ(got, std::vector<std::string>{"ok"});
  EXPECT_EQ(reader.feed(frameOf("later"), [&](std::string_view p) { got.emplace_back(p); }),
            QzrFrameReader::Status::Oversized);
  EXPECT_EQ(got.size(), 1u);
  reader.reset();
  EXPECT_EQ(feedAll(reader, {frameOf("later")}), std::vector<std::string>{"later"});
}

TEST(FrameReader, LengthAtTheCapIsAccepted) {
  QzrFrameReader reader;
  // Only the head goes in, so next gives nothing because the payload is still to come, not because
  // the stream failed.
  reader.append(std::string("\xDD\x07", 2) + u32(kQzrMaxPayloadLength));
  EXPECT_FALSE(reader.next());
  EXPECT_FALSE(reader.failed());
  EXPECT_TRUE(reader.awaiting());
}

TEST(FrameReader, RandomFramesInRandomChunksArriveInOrder) {
  std::mt19937 rng(42);
  std::vector<std::string> payloads;
  std::string stream;
  for (int i = 0; i < 200; ++i) {
    std::string p(rng() % 300, '\0');
    // Random payloads may hold the marker bytes themselves, so the reader has to go by the
    // announced length inside a frame.
    for (char& c : p) c = static_cast<char>(rng());
    if (p.empty()) continue;
    payloads.push_back(p);
    stream += frameOf(p);
  }
  QzrFrameReader reader;
  std::vector<std::string> got;
  for (std::size_t pos = 0; pos < stream.size();) {
    const std::size_t n = std::min<std::size_t>(1 + rng() % 700, stream.size() - pos);
    reader.feed(std::string_view(stream).substr(pos, n), [&](std::string_view p) { got.emplace_back(p); });
    pos += n;
  }
  EXPECT_EQ(got, payloads);
}
