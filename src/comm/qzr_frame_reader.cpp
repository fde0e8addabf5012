/*
 * Finds frames in a byte stream by their two-byte marker and cuts out their payloads, whether a
 * frame arrives whole or in pieces. cut does the work on either a fresh chunk or the held buffer,
 * and awaiting_ and announced_ carry a half-read frame from one call to the next. After an
 * oversized length nothing more is taken until reset.
 */
#include "comm/qzr_frame_reader.h"

#include <cstring>

#include "comm/qzr_frame.h"

void QzrFrameReader::append(std::string_view chunk) {
  if (chunk.empty() || failed()) return;
  // Compact when the consumed prefix outweighs what is left, so the buffer stays bounded.
  if (start_ > 0 && start_ >= available()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(chunk);
}

void QzrFrameReader::dropConsumed() {
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
}

// Alternates between two steps: take a head, then wait for the announced_ bytes behind it. The
// returned view points into region, so it must be used before region changes.
std::optional<std::string_view> QzrFrameReader::cut(std::string_view region, std::size_t& pos) {
  const std::string_view marker = qzrJYData2013();
  while (!failed()) {
    const std::size_t available = region.size() - pos;
    if (awaiting_) {
      if (available < announced_) return std::nullopt;
      const std::string_view payload = region.substr(pos, announced_);
      pos += announced_;
      awaiting_ = false;
      announced_ = 0;
      if (!payload.empty()) return payload;
      continue;
    }
    if (available < kQzrFrameHeadLength) return std::nullopt;
    const char* data = region.data() + pos;
    const std::size_t last = available - kQzrFrameHeadLength;  // last place a head fits
    std::size_t found = std::string_view::npos;
    for (const char* p = data; p <= data + last;) {
      // The search stops at last, so p[1] and the four length bytes behind a hit always lie inside
      // region.
      const void* hit = std::memchr(p, marker[0], static_cast<std::size_t>(data + last - p) + 1);
      if (!hit) break;
      p = static_cast<const char*>(hit);
      if (p[1] == marker[1]) {
        found = static_cast<std::size_t>(p - data);
        break;
      }
      ++p;
    }
    if (found == std::string_view::npos) {
      // Keep the last 5 bytes: a marker and part of its length may straddle chunks.
      pos += available - (kQzrFrameHeadLength - 1);
      return std::nullopt;
    }
    const std::uint32_t length = qzrReadU32(data + found + 2);
    pos += found + kQzrFrameHeadLength;
    if (length > kQzrMaxPayloadLength) {
      status_ = Status::Oversized;
      buffer_.clear();
      start_ = 0;
      return std::nullopt;
    }
    awaiting_ = true;
    announced_ = length;
  }
  return std::nullopt;
}

std::optional<std::string> QzrFrameReader::next() {
  std::optional<std::string> payload;
  // The payload is copied out first, because dropConsumed may clear the buffer the view points
  // into.
  if (std::optional<std::string_view> view = cut(buffer_, start_)) payload.emplace(*view);
  dropConsumed();
  return payload;
}

void QzrFrameReader::reset() {
  buffer_.clear();
  start_ = 0;
  awaiting_ = false;
  announced_ = 0;
  status_ = Status::Ok;
}
