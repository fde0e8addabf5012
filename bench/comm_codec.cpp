// Wire codec speed: body encode/decode, frames with and without compression, and answer
// parsing of a 1,000 x 20 grid; beside them a plain loop of the same cipher and zlib's
// crc32 over the same bytes, the floor the codec is measured against.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>

#include <zlib.h>

#include "comm/data_ext.h"
#include "comm/qzr_frame.h"
#include "comm/qzr_new_ms_parse.h"

namespace {

std::string randomBytes(std::size_t n) {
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

void BM_BodyEncode(benchmark::State& state) {
  const std::string plain = randomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qzrencodeddata(plain));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BodyDecode(benchmark::State& state) {
  const std::string block = qzrencodeddata(randomBytes(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(qzrdecodeddata(block));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Frames: range(1) 0 = incompressible bytes (sent as they are), 1 = text records (compressed).
std::string recordsFor(const benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  return state.range(1) ? textRecords(n) : randomBytes(n);
}

void BM_FrameEncode(benchmark::State& state) {
  const std::string records = recordsFor(state);
  for (auto _ : state) benchmark::DoNotOptimize(qzrEncodeFrame({300, 0, "1=1=0=0=0=1.000", "tok"}, records));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_FrameOpen(benchmark::State& state) {
  const std::string records = recordsFor(state);
  const std::string frame = *qzrEncodeFrame({300, 0, "1=1=0=0=0=1.000", "tok"}, records);
  const std::string_view payload = std::string_view(frame).substr(kQzrFrameHeadLength);
  state.counters["raw_length"] = qzrParsePayloadHeader(payload)->rawLength;
  for (auto _ : state) benchmark::DoNotOptimize(qzrOpenPayload(payload));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_AnswerParseGrid(benchmark::State& state) {
  std::string grid;
  for (int r = 0; r < 1000; ++r) {
    for (int c = 0; c < 20; ++c) grid += std::to_string(r * 20 + c) + ".25|";
    grid += "\r\n";
  }
  std::string body;
  qzrAppendBodyRecord(body, "ErrorNo", "0");
  qzrAppendBodyRecord(body, "Grid", grid);
  const std::string frame = *qzrEncodeFrame({300, 0, "1=1=0=0=0=1.000", ""}, body);
  const QzrOpenedPayload opened = qzrOpenPayload(std::string_view(frame).substr(kQzrFrameHeadLength));
  const std::string buffer =
      std::string(std::string_view(frame).substr(kQzrFrameHeadLength, opened.header.bodyOffset)) + opened.body;
  for (auto _ : state) {
    qzrNewMSParse answer;
    answer.setActionAns2013(buffer);
    benchmark::DoNotOptimize(answer.GetArrayByName("Grid"));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(buffer.size()));
}

// Baselines over the same bytes: the cipher as a bare loop, and crc32.
void BM_BaselineCipherLoop(benchmark::State& state) {
  const std::string in = randomBytes(static_cast<std::size_t>(state.range(0)));
  std::string out(in.size(), '\0');
  const char key[] = "12345678901234567890123456789012";
  for (auto _ : state) {
    unsigned s[256];
    for (unsigned i = 0; i < 256; ++i) s[i] = i + 1;
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
      j = (j + s[i] + static_cast<unsigned char>(key[i % 32])) & 255u;
      std::swap(s[i], s[j]);
    }
    unsigned a = 0;
    j = 0;
    for (std::size_t k = 0; k < in.size(); ++k) {
      a = (a + 1) & 255u;
      j = (j + s[a]) & 255u;
      std::swap(s[a], s[j]);
      out[k] = static_cast<char>(in[k] ^ static_cast<char>(s[(s[a] + s[j]) & 255u]));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BaselineCrc32(benchmark::State& state) {
  const std::string in = randomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(crc32_z(0, reinterpret_cast<const Bytef*>(in.data()), in.size()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_BodyEncode)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_BodyDecode)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_FrameEncode)->ArgsProduct({{1 << 10, 64 << 10, 1 << 20}, {0, 1}});
BENCHMARK(BM_FrameOpen)->ArgsProduct({{1 << 10, 64 << 10, 1 << 20}, {0, 1}});
BENCHMARK(BM_AnswerParseGrid);
BENCHMARK(BM_BaselineCipherLoop)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_BaselineCrc32)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);

BENCHMARK_MAIN();
