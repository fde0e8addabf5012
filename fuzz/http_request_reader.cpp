// Fuzzes the loopback server's request reader: the input's first byte seeds the sizes of
// the segments the rest arrives in. Whatever the cut, the reader gives the requests it gives
// when the bytes arrive at once, in order, and the same error (naming the same version) or
// none; never a body or header past its cap; and after an error nothing more. The address
// helper that hides a query parameter is fed the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/http_request_reader.h"
#include "platform/sys/url.h"

namespace {

constexpr net::HttpRequestReader::Limits kFuzzLimits{2048, 4096};

struct FuzzOutcome {
  std::vector<net::HttpRequest> requests;
  net::HttpReadError error = net::HttpReadError::None;
  std::optional<std::pair<int, int>> errorVersion;
};

void drainReader(net::HttpRequestReader& reader, FuzzOutcome& outcome) {
  for (;;) {
    auto result = reader.next();
    if (result.kind == net::HttpRequestReader::Result::Kind::NeedMore) return;
    if (result.kind == net::HttpRequestReader::Result::Kind::Error) {
      if (outcome.error != net::HttpReadError::None && outcome.error != result.error) std::abort();
      outcome.error = result.error;
      outcome.errorVersion = result.version;
      if (reader.next().kind != net::HttpRequestReader::Result::Kind::Error) std::abort();
      return;
    }
    if (result.request.body.size() > kFuzzLimits.bodyBytes) std::abort();
    std::size_t head = result.request.method.size() + result.request.target.size();
    for (const auto& [name, value] : result.request.fields) head += name.size() + value.size();
    if (head > kFuzzLimits.headerBytes) std::abort();
    outcome.requests.push_back(std::move(result.request));
  }
}

// The segmented outcome `b` is the whole one `a`: the same requests and the same error.
bool sameRequests(const FuzzOutcome& a, const FuzzOutcome& b) {
  if (a.requests.size() != b.requests.size() || a.error != b.error || a.errorVersion != b.errorVersion) return false;
  for (std::size_t i = 0; i < b.requests.size(); ++i) {
    const auto& x = a.requests[i];
    const auto& y = b.requests[i];
    if (x.method != y.method || x.target != y.target || x.versionMajor != y.versionMajor ||
        x.versionMinor != y.versionMinor || x.fields != y.fields || x.body != y.body)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint32_t seed = data[0] * 2654435761u + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  FuzzOutcome whole;
  {
    net::HttpRequestReader reader(kFuzzLimits);
    reader.append(stream);
    drainReader(reader, whole);
  }
  FuzzOutcome pieces;
  {
    net::HttpRequestReader reader(kFuzzLimits);
    for (std::size_t at = 0; at < stream.size();) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t length = 1 + (seed >> 16) % 64;
      reader.append(stream.substr(at, length));
      at += length;
      drainReader(reader, pieces);
    }
  }
  if (!sameRequests(whole, pieces)) std::abort();

  const std::string hidden = sys::urlWithoutQueryParameter(stream, "qzrsecret");
  if (hidden.size() > stream.size()) std::abort();
  return 0;
}
