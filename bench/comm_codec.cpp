// Wire codec speed beside bare references, with ratio lines (support/qzr_bench.h):
// - frame encode + open of text bodies (1 KiB, 64 KiB, 1 MiB) against a bare loop of the same
//   work: deflate at level 1 on a reused zlib stream, the cipher, CRC-32, then CRC-32, the
//   cipher and inflate on a reused stream;
// - encode + open of an incompressible 64 KiB body against the bare cipher + CRC path;
// - receive + parse of a 1,000 x 20 grid answer (frame reader, decode, inflate, parse,
//   GetArrayByName) against a bare split of the same grid text into rows and columns, and
//   against the bare decode plus that split.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "comm/data_ext.h"
#include "comm/qzr_frame.h"
#include "comm/qzr_frame_reader.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_new_ms_parse.h"
#include "support/qzr_bench.h"

namespace {

const QzrFrameFields kCodecFields{300, 0, "1=1=0=0=0=1.000", "tok"};

std::string noiseBytes(std::size_t n) {
  std::mt19937 rng(static_cast<unsigned>(n));
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Body records that look like real answers (digits, names, separators): compressible.
std::string textRecords(std::size_t n) {
  std::mt19937 rng(1);
  std::string body;
  for (int i = 0; body.size() < n; ++i) {
    std::string value;
    for (int k = 0; k < 40; ++k) value += std::to_string(600000 + rng() % 1000) + (k % 5 == 4 ? "\r\n" : "|");
    qzrAppendBodyRecord(body, "FIELD" + std::to_string(i), value);
  }
  body.resize(n);
  return body;
}

// The grid answer: 1,000 rows of 20 columns.
std::string gridText() {
  std::string grid;
  for (int r = 0; r < 1000; ++r) {
    for (int c = 0; c < 20; ++c) grid += std::to_string(r * 20 + c) + ".25|";
    grid += "\r\n";
  }
  return grid;
}

std::string gridFrame(const std::string& grid) {
  std::string body;
  qzrAppendBodyRecord(body, "ErrorNo", "0");
  qzrAppendBodyRecord(body, "Grid", grid);
  return *qzrEncodeFrame({300, 0, "1=1=0=0=0=1.000", ""}, body);
}

// ---- the bare reference: cipher loop, zlib streams kept, CRC-32, buffers kept ----

void bareCipher(const unsigned char* in, unsigned char* out, std::size_t n) {
  static const char key[] = "12345678901234567890123456789012";
  unsigned s[256];
  for (unsigned i = 0; i < 256; ++i) s[i] = i + 1;
  unsigned j = 0;
  for (unsigned i = 0; i < 256; ++i) {
    j = (j + s[i] + static_cast<unsigned char>(key[i % 32])) & 255u;
    std::swap(s[i], s[j]);
  }
  unsigned a = 0;
  j = 0;
  for (std::size_t k = 0; k < n; ++k) {
    a = (a + 1) & 255u;
    j = (j + s[a]) & 255u;
    std::swap(s[a], s[j]);
    out[k] = static_cast<unsigned char>(in[k] ^ s[(s[a] + s[j]) & 255u]);
  }
}

class BareCodec {
public:
  BareCodec() {
    deflateInit(&deflater_, 1);
    inflateInit(&inflater_);
  }
  ~BareCodec() {
    deflateEnd(&deflater_);
    inflateEnd(&inflater_);
  }
  BareCodec(const BareCodec&) = delete;
  BareCodec& operator=(const BareCodec&) = delete;

  // Deflate (when asked), cipher and CRC: the work of encoding one frame's body.
  std::size_t encode(const std::string& plain, bool compress) {
    const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
    std::size_t n = plain.size();
    packed_.resize(plain.size() + 64);
    wire_.resize(plain.size() + 64);
    if (compress) {
      deflateReset(&deflater_);
      deflater_.next_in = const_cast<Bytef*>(in);
      deflater_.avail_in = static_cast<uInt>(n);
      deflater_.next_out = packed_.data();
      deflater_.avail_out = static_cast<uInt>(packed_.size());
      deflate(&deflater_, Z_FINISH);
      n = deflater_.total_out;
      in = packed_.data();
    }
    bareCipher(in, wire_.data(), n);
    crc_ = static_cast<std::uint32_t>(crc32_z(0, wire_.data(), n));
    return n;
  }

  // CRC, cipher and inflate (when asked): the work of opening it again.
  void open(std::size_t n, std::size_t rawLength) {
    crc_ ^= static_cast<std::uint32_t>(crc32_z(0, wire_.data(), n));
    bareCipher(wire_.data(), packed_.data(), n);
    if (rawLength == 0) return;
    plain_.resize(rawLength);
    inflateReset(&inflater_);
    inflater_.next_in = packed_.data();
    inflater_.avail_in = static_cast<uInt>(n);
    inflater_.next_out = plain_.data();
    inflater_.avail_out = static_cast<uInt>(rawLength);
    inflate(&inflater_, Z_FINISH);
  }

  std::uint32_t crc() const { return crc_; }
  std::string_view plain() const { return {reinterpret_cast<const char*>(plain_.data()), plain_.size()}; }

private:
  z_stream deflater_{};
  z_stream inflater_{};
  std::vector<unsigned char> packed_, wire_, plain_;
  std::uint32_t crc_ = 0;
};

using Grid = std::vector<std::vector<std::string>>;

// A bare split of grid text at "\r\n" and "|".
Grid bareSplit(std::string_view text) {
  Grid rows;
  rows.reserve(1024);
  while (!text.empty()) {
    const std::size_t cut = text.find("\r\n");
    std::string_view row = text.substr(0, cut);
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 2);
    if (row.empty()) continue;
    std::vector<std::string>& columns = rows.emplace_back();
    columns.reserve(21);
    std::size_t start = 0;
    for (std::size_t bar = row.find('|'); bar != std::string_view::npos; bar = row.find('|', start)) {
      columns.emplace_back(row.substr(start, bar - start));
      start = bar + 1;
    }
    if (start < row.size()) columns.emplace_back(row.substr(start));
  }
  return rows;
}

// ---- the project's paths, one operation each ----

void projectEncodeOpen(const std::string& records) {
  const std::optional<std::string> frame = qzrEncodeFrame(kCodecFields, records);
  benchmark::DoNotOptimize(qzrOpenPayload(std::string_view(*frame).substr(kQzrFrameHeadLength)));
}

// The link's receive path, without the thread hop: the stream arrives in 64 KiB reads.
std::size_t projectReceiveGrid(const std::string& stream) {
  QzrFrameReader reader;
  std::size_t cells = 0;
  for (std::size_t at = 0; at < stream.size(); at += 64 << 10) {
    reader.feed(std::string_view(stream).substr(at, 64 << 10), [&](std::string_view payload) {
      QzrAnswerDelivery delivery = qzrReceiveAnswerPayload(payload, 16);
      auto buffer = std::make_shared<const std::string>(std::move(delivery.buffer));
      qzrNewMSParse answer;
      answer.setActionAns2013(buffer);
      for (const auto& row : answer.GetArrayByName("Grid")) cells += row.size();
    });
  }
  return cells;
}

// The bare receive: decode as the bare codec does, then split the grid record's text (it
// starts 24 bytes into the body, after the "ErrorNo" record and its own key).
std::size_t bareReceiveGrid(BareCodec& codec, std::size_t wireLength, std::size_t rawLength) {
  codec.open(wireLength, rawLength);
  std::size_t cells = 0;
  for (const auto& row : bareSplit(codec.plain().substr(24))) cells += row.size();
  return cells;
}

// ---- the comparisons ----

qzrbench::Setup projectFrame(std::string (*make)(std::size_t), std::size_t n) {
  return [make, n] {
    auto records = std::make_shared<std::string>(make(n));
    return qzrbench::Operation([records] { projectEncodeOpen(*records); });
  };
}

// The bare codec kept across calls, as a reused zlib stream is. It is made by the first call,
// as the project's thread makes its streams and buffers on its first frame, so the first
// calls of a fresh process compare like with like.
qzrbench::Setup referenceFrame(std::string (*make)(std::size_t), std::size_t n, bool compress) {
  return [make, n, compress] {
    auto records = std::make_shared<std::string>(make(n));
    auto kept = std::make_shared<std::unique_ptr<BareCodec>>();
    return qzrbench::Operation([records, kept, compress] {
      if (!*kept) *kept = std::make_unique<BareCodec>();
      BareCodec* codec = kept->get();
      const std::size_t wire = codec->encode(*records, compress);
      codec->open(wire, compress ? records->size() : 0);
      benchmark::DoNotOptimize(codec->crc());
    });
  };
}

void frameRow(std::string row, std::string goal, std::string (*make)(std::size_t), std::size_t n, bool compress,
              std::string referenceName) {
  qzrbench::Comparison c;
  c.row = std::move(row);
  c.goal = std::move(goal);
  c.project = projectFrame(make, n);
  c.referenceName = std::move(referenceName);
  c.reference = referenceFrame(make, n, compress);
  qzrbench::compare(std::move(c));
}

qzrbench::Setup projectGrid() {
  return [] {
    auto stream = std::make_shared<std::string>(gridFrame(gridText()));
    return qzrbench::Operation([stream] { benchmark::DoNotOptimize(projectReceiveGrid(*stream)); });
  };
}

void registerCodecComparisons() {
  // At least 0.9 times the bare path's speed: at most 1/0.9 of its time.
  const std::string textGoal = "ratio<=1.111";
  const std::string bare = "bare deflate (reused stream) + cipher + CRC-32 and back";
  frameRow("frame encode + open, 1 KiB text body", textGoal, textRecords, 1 << 10, true, bare);
  frameRow("frame encode + open, 64 KiB text body", textGoal, textRecords, 64 << 10, true, bare);
  frameRow("frame encode + open, 1 MiB text body", textGoal, textRecords, 1 << 20, true, bare);
  // At least half the bare path's speed.
  frameRow("frame encode + open, incompressible 64 KiB body", "ratio<=2", noiseBytes, 64 << 10, false,
           "bare cipher + CRC-32 and back");

  // The bare split does none of the decoding the answer needs (check bytes, cipher, inflate),
  // so its ratio only shows what the decoding costs; the answer is judged by its time here and
  // against the bare decode plus split below, which does the same work.
  qzrbench::Comparison split;
  split.row = "receive + parse, 1,000 x 20 grid answer";
  split.goal = "project<500";
  split.project = projectGrid();
  split.referenceName = "bare split of the grid text into rows and columns";
  split.reference = [] {
    auto grid = std::make_shared<std::string>(gridText());
    return qzrbench::Operation([grid] { benchmark::DoNotOptimize(bareSplit(*grid)); });
  };
  qzrbench::compare(std::move(split));

  qzrbench::Comparison decoded;
  decoded.row = "receive + parse, 1,000 x 20 grid answer, beside bare decode + split";
  decoded.goal = "ratio<=1.0";
  decoded.project = projectGrid();
  decoded.referenceName = "bare CRC-32 + cipher + inflate (reused stream), then the bare split";
  decoded.reference = [] {
    std::string body;
    qzrAppendBodyRecord(body, "ErrorNo", "0");
    qzrAppendBodyRecord(body, "Grid", gridText());
    auto codec = std::make_shared<BareCodec>();
    const std::size_t wireLength = codec->encode(body, true);
    const std::size_t rawLength = body.size();
    return qzrbench::Operation(
        [codec, wireLength, rawLength] { benchmark::DoNotOptimize(bareReceiveGrid(*codec, wireLength, rawLength)); });
  };
  qzrbench::compare(std::move(decoded));
}

}  // namespace

int main(int argc, char** argv) {
  registerCodecComparisons();
  return qzrbench::runMain(argc, argv);
}
