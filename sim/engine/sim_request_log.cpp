/*
 * Formats request records as escaped text lines and keeps the newest ones in a ring. add() writes
 * the line under the file lock, then stores the record under the ring lock, so slow file writes
 * don't hold up readers of the ring. oldest_ stays 0 until the ring is full, which lets
 * setCapacity() and recent() walk it the same way in either state.
 */
#include "sim/engine/sim_request_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "comm/comm_log.h"
#include "platform/sys/clock.h"
#include "platform/sys/utf8.h"

namespace sim {

namespace {

// Bytes of one field value written to the log file; the rest is counted, not written.
constexpr std::size_t kLoggedValueBytes = 160;

// Printable ASCII and whole UTF-8 characters as they are; other bytes, and the separators
// of the line (blank, '=', '\'), escaped.
void appendLogText(std::string& out, std::string_view text) {
  // The cut counts input bytes, so 160 control bytes still give 640 characters of escapes.
  const std::size_t shown = std::min(text.size(), kLoggedValueBytes);
  for (std::size_t i = 0; i < shown;) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      const sys::Utf8Char ch = sys::decodeUtf8Char(text, i);
      // A character that would cross the cut is escaped instead of written in half: a three-byte
      // one starting at index 159 leaves a single \xNN.
      if (ch.valid && i + ch.bytes <= shown) {
        out.append(text.substr(i, ch.bytes));
        i += ch.bytes;
        continue;
      }
    } else if (byte > 0x20 && byte < 0x7F && byte != '=' && byte != '\\') {
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    out += fmt::format("\\x{:02X}", byte);
    ++i;
  }
  if (shown < text.size()) {
    // The number is the value's full length, not the part left out.
    out += fmt::format("...({} bytes)", text.size());
  }
}

}  // namespace

std::string requestLogLine(const RequestRecord& record) {
  const SimRequest& request = record.request;
  std::string line = fmt::format("{:.3f} {} conn={} action={} reqno=", sys::Clock::now(),
                                 roleInfo(request.role).name, request.connection, request.action);
  appendLogText(line, request.reqno);
  line += fmt::format(" fault={} token={} answered={}", faultName(record.fault),
                      request.token.empty() ? "-" : "***", record.answerToken.empty() ? "no" : "yes");
  if (!record.httpHead.empty()) {
    line += " http=";
    // Only the request line is logged; without a line end, find gives npos and the whole head is
    // taken.
    appendLogText(line, std::string_view(record.httpHead).substr(0, record.httpHead.find("\r\n")));
  }
  for (const auto& [name, value] : request.fields) {
    line.push_back(' ');
    appendLogText(line, name);
    line.push_back('=');
    if (qzrIsSecretField(name)) {
      line += "***";
    } else {
      appendLogText(line, value);
    }
  }
  line.push_back('\n');
  return line;
}

RequestLog::RequestLog(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

RequestLog::~RequestLog() = default;

void RequestLog::setCapacity(std::size_t capacity) {
  std::lock_guard lock(mutex_);
  std::vector<RequestRecord> kept;
  const std::size_t count = ring_.size();
  for (std::size_t i = 0; i < count; ++i) {
    kept.push_back(std::move(ring_[(oldest_ + i) % count]));
  }
  capacity_ = std::max<std::size_t>(capacity, 1);
  if (kept.size() > capacity_) {
    // The records are now oldest first, so the surplus goes from the front: four slots with
    // oldest_ 1, cut to 2, keep slots 3 and 0.
    kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(capacity_));
  }
  ring_ = std::move(kept);
  oldest_ = 0;
}

bool RequestLog::openFile(const std::string& path, std::string* error) {
  // Opened before the lock is taken, so a failure leaves the file in use untouched.
  std::FILE* file = std::fopen(path.c_str(), "ae");
  if (!file) {
    if (error) {
      *error = path + ": " + std::strerror(errno);
    }
    return false;
  }
  std::lock_guard lock(fileMutex_);
  file_.reset(file);
  return true;
}

// The line is flushed before total_ rises, so a thread woken by waitForTotal() finds it handed to
// the file already. Two threads adding at once may land in the file and in the ring in different
// orders.
void RequestLog::add(RequestRecord record) {
  {
    std::lock_guard lock(fileMutex_);
    if (file_) {
      const std::string line = requestLogLine(record);
      std::fwrite(line.data(), 1, line.size(), file_.get());
      std::fflush(file_.get());
    }
  }
  {
    std::lock_guard lock(mutex_);
    if (ring_.size() < capacity_) {
      ring_.push_back(std::move(record));
    } else {
      ring_[oldest_] = std::move(record);
      // With three slots and oldest_ 2, the new record takes slot 2 and oldest_ wraps to 0.
      oldest_ = (oldest_ + 1) % ring_.size();
    }
    ++total_;
  }
  added_.notify_all();
}

std::vector<RequestRecord> RequestLog::recent() const {
  std::lock_guard lock(mutex_);
  std::vector<RequestRecord> out;
  out.reserve(ring_.size());
  for (std::size_t i = 0; i < ring_.size(); ++i) {
    out.push_back(ring_[(oldest_ + i) % ring_.size()]);
  }
  return out;
}

std::uint64_t RequestLog::total() const {
  std::lock_guard lock(mutex_);
  return total_;
}

// Counts overwritten records too, and returns at once when the count is already reached.
bool RequestLog::waitForTotal(std::uint64_t count, double seconds) const {
  std::unique_lock lock(mutex_);
  return added_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return total_ >= count; });
}

}  // namespace sim
