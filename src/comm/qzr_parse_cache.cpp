#include "comm/qzr_parse_cache.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_file_write_queue.h"
#include "platform/sys/queue.h"
#include "platform/sys/shared_instance.h"

namespace {

// A digest of the fields a cache write holds (names and bytes, in order).
std::uint64_t fieldsDigest(const qzrNewMSParse::Fields& fields) {
  std::uint64_t digest = 14695981039346656037ull;
  const auto mix = [&digest](std::string_view bytes) {
    digest = (digest ^ std::hash<std::string_view>{}(bytes)) * 1099511628211ull;
    digest = (digest ^ bytes.size()) * 1099511628211ull;
  };
  for (const auto& [name, bytes] : fields) {
    mix(name);
    mix(bytes);
  }
  return digest;
}

// What the last write dispatched for each cache file holds. An answer that brings the same
// fields again (a ranking refreshed every few seconds) then costs no trip to the "filewrite"
// queue at all: no thread woken, no file read to compare. A write that fails forgets its
// entry, so the next answer tries again.
struct ParseCacheWrites {
  std::mutex mutex;
  std::unordered_map<std::string, std::uint64_t> dispatched;
};

ParseCacheWrites& parseCacheWrites() {
  static sys::SharedState<ParseCacheWrites> writes("qzrParseCacheWrites", [](ParseCacheWrites& w) {
    std::lock_guard lock(w.mutex);
    w.dispatched.clear();
  });
  return writes.get();
}

}  // namespace

void qzrWriteParseInBackground(const qzrNewMSParse& answer, std::string path, std::function<void(bool)> done) {
  auto snapshot = std::make_shared<qzrNewMSParse>();
  // The request number changes with every request and no cache read uses it: left out, an
  // answer that did not change leaves its file as it was (no write at all).
  qzrNewMSParse::Fields fields = answer.dictvalue();
  fields.erase("REQNO");
  const std::uint64_t digest = fieldsDigest(fields);
  ParseCacheWrites& writes = parseCacheWrites();
  {
    std::lock_guard lock(writes.mutex);
    auto [it, fresh] = writes.dispatched.try_emplace(path, digest);
    if (!fresh && it->second == digest) {
      if (done) sys::Queue::main()->async([done] { done(true); });
      return;
    }
    it->second = digest;
  }
  snapshot->setDictvalue(fields);
  qzrFileWriteQueue()->async([snapshot, path = std::move(path), digest, done = std::move(done), &writes] {
    const bool written = snapshot->WriteParse(path);
    if (!written) {
      std::lock_guard lock(writes.mutex);
      auto it = writes.dispatched.find(path);
      if (it != writes.dispatched.end() && it->second == digest) writes.dispatched.erase(it);
    }
    if (done) sys::Queue::main()->async([done, written] { done(written); });
  });
}

void qzrReadParseInBackground(std::string path, std::function<void(std::shared_ptr<qzrNewMSParse>)> onMain) {
  qzrFileWriteQueue()->async([path = std::move(path), onMain = std::move(onMain)] {
    auto answer = std::make_shared<qzrNewMSParse>();
    answer->ReadParse(path);
    sys::Queue::main()->async([answer, onMain] {
      if (onMain) onMain(answer);
    });
  });
}
