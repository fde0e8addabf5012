#include "core/qzr_compress.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <libdeflate.h>
#include <zlib.h>

#include "platform/sys/thread_owned.h"

namespace {

// The blocks one deflate state asks for (state, window, prev, head, pending buffer), kept
// per thread once allocated: initialising a stream then costs no allocation and no page
// faults, while every frame still starts from a freshly initialised state, exactly as
// compress2 does.
class ZlibBlockPool {
public:
  ZlibBlockPool() = default;
  ZlibBlockPool(const ZlibBlockPool&) = delete;
  ZlibBlockPool& operator=(const ZlibBlockPool&) = delete;
  ~ZlibBlockPool() {
    for (Block& b : blocks_) std::free(b.memory);
  }

  void* take(std::size_t size) {
    for (Block& b : blocks_) {
      if (!b.inUse && b.size == size) {
        b.inUse = true;
        return b.memory;
      }
    }
    void* memory = std::malloc(size);
    if (!memory) return nullptr;
    if (used_ < kCapacity) {
      blocks_[used_++] = Block{memory, size, true};
    }
    return memory;
  }

  void give(void* memory) {
    for (Block& b : blocks_) {
      if (b.memory == memory) {
        b.inUse = false;
        return;
      }
    }
    std::free(memory);  // a block beyond the pool's capacity
  }

private:
  struct Block {
    void* memory = nullptr;
    std::size_t size = 0;
    bool inUse = false;
  };
  static constexpr std::size_t kCapacity = 8;
  Block blocks_[kCapacity];
  std::size_t used_ = 0;
};

ZlibBlockPool& zlibBlockPool() { return sys::threadOwned<ZlibBlockPool>(); }

voidpf zlibPoolAlloc(voidpf, uInt items, uInt size) {
  return zlibBlockPool().take(static_cast<std::size_t>(items) * size);
}

void zlibPoolFree(voidpf, voidpf address) { zlibBlockPool().give(address); }

// The largest head qzrHeadCompresses deflates (its output room lives on the stack).
constexpr unsigned long kMaxProbeLength = 8u << 10;

// One whole-buffer decompressor per thread (libdeflate: the body and its room are both
// whole in memory, and it inflates about twice as fast as zlib's streaming inflate).
class ThreadDecompressor {
public:
  ThreadDecompressor() : decompressor_(libdeflate_alloc_decompressor()) {}
  ThreadDecompressor(const ThreadDecompressor&) = delete;
  ThreadDecompressor& operator=(const ThreadDecompressor&) = delete;
  ~ThreadDecompressor() {
    if (decompressor_) libdeflate_free_decompressor(decompressor_);
  }
  libdeflate_decompressor* get() const { return decompressor_; }

private:
  libdeflate_decompressor* decompressor_;
};

}  // namespace

int qzrCompressData(uint8_t* dest, unsigned long* destLen, const uint8_t* src, unsigned long srcLen) {
  if (!dest || !destLen || !src) return 0;
  *destLen = srcLen;
  std::memset(dest, 0, srcLen);
  // compress2 at level 1, with the stream's blocks taken from the thread's pool.
  z_stream stream{};
  stream.zalloc = zlibPoolAlloc;
  stream.zfree = zlibPoolFree;
  if (deflateInit(&stream, 1) != Z_OK) return 0;
  constexpr unsigned long kMaxChunk = static_cast<uInt>(-1);
  unsigned long outLeft = srcLen;
  unsigned long inLeft = srcLen;
  stream.next_out = dest;
  stream.avail_out = 0;
  stream.next_in = const_cast<Bytef*>(src);
  stream.avail_in = 0;
  int err = Z_OK;
  do {
    if (stream.avail_out == 0) {
      stream.avail_out = static_cast<uInt>(outLeft > kMaxChunk ? kMaxChunk : outLeft);
      outLeft -= stream.avail_out;
    }
    if (stream.avail_in == 0) {
      stream.avail_in = static_cast<uInt>(inLeft > kMaxChunk ? kMaxChunk : inLeft);
      inLeft -= stream.avail_in;
    }
    err = deflate(&stream, inLeft ? Z_NO_FLUSH : Z_FINISH);
  } while (err == Z_OK);
  const unsigned long produced = stream.total_out;
  deflateEnd(&stream);
  if (err != Z_STREAM_END) return 0;
  *destLen = produced;
  return 1;
}

bool qzrHeadCompresses(const uint8_t* src, unsigned long srcLen, unsigned long probeLength) {
  if (!src || srcLen == 0 || probeLength == 0) return false;
  const unsigned long head = srcLen < probeLength ? srcLen : probeLength;
  if (head > kMaxProbeLength) return false;
  // Level 1 as the body's own deflate, on a stream whose blocks come from the thread's pool;
  // the output room is the head's size, so noise stops as soon as the room is full.
  z_stream stream{};
  stream.zalloc = zlibPoolAlloc;
  stream.zfree = zlibPoolFree;
  if (deflateInit(&stream, 1) != Z_OK) return false;
  Bytef room[kMaxProbeLength];
  stream.next_in = const_cast<Bytef*>(src);
  stream.avail_in = static_cast<uInt>(head);
  stream.next_out = room;
  stream.avail_out = static_cast<uInt>(head);
  const int err = deflate(&stream, Z_FINISH);
  const bool shrinks = err == Z_STREAM_END && stream.total_out < head;
  deflateEnd(&stream);
  return shrinks;
}

int qzrUncompressData(const uint8_t* src, long srcLen, uint8_t* dest, long expectedLen) {
  if (!src || !dest || srcLen < 1 || expectedLen < 1) return 0;
  libdeflate_decompressor* decompressor = sys::threadOwned<ThreadDecompressor>().get();
  if (!decompressor) return 0;
  // Without a place for the produced length, success means exactly expectedLen bytes, as
  // uncompress into that room with the length checked. Bytes after the end of the stream
  // are ignored, as uncompress ignores them.
  return libdeflate_zlib_decompress(decompressor, src, static_cast<std::size_t>(srcLen), dest,
                                    static_cast<std::size_t>(expectedLen), nullptr) == LIBDEFLATE_SUCCESS
             ? 1
             : 0;
}

long qzrStreamCrypt(std::string_view key, const uint8_t* in, uint8_t* out, std::size_t len) {
  const std::size_t n = key.size();
  if (n == 0) return 0;
  // State holds 1..256, every use of it is taken modulo 256, so 256 is kept as 0; key bytes
  // are taken unsigned so every index stays in 0..255.
  unsigned state[256];
  for (unsigned i = 0; i < 256; ++i) state[i] = (i + 1) & 255u;
  // The key index wraps by comparison: a division per step cost more than the schedule.
  unsigned j = 0;
  std::size_t k = 0;
  for (unsigned i = 0; i < 256; ++i) {
    j = (j + state[i] + static_cast<uint8_t>(key[k])) & 255u;
    std::swap(state[i], state[j]);
    if (++k == n) k = 0;
  }
  unsigned i = 0;
  j = 0;
  for (std::size_t k = 0; k < len; ++k) {
    // Both entries are read before the swap is stored, so no load waits on a store.
    i = (i + 1) & 255u;
    const unsigned si = state[i];
    j = (j + si) & 255u;
    const unsigned sj = state[j];
    state[i] = sj;
    state[j] = si;
    out[k] = static_cast<uint8_t>(in[k] ^ state[(si + sj) & 255u]);
  }
  return static_cast<long>(n);
}

long long qzrRoundHalfAway(double value) {
  return static_cast<long long>(value > 0 ? value + 0.5 : value - 0.5);
}
