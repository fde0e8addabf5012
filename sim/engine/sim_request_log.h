// The simulator's record of the requests it read: the newest ones in a ring of fixed size
// (tests read them), the count of all of them, and, when a file is given, one line per
// request appended to it. Thread-safe: every role's loop adds to it.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/engine/sim_faults.h"
#include "sim/engine/sim_handlers.h"

namespace sim {

// One request as the simulator saw it, with what it did about it.
struct RequestRecord {
  SimRequest request;
  std::string lastIssuedToken;  // the token this connection gave out last before it
  std::string answerToken;      // the token its answer carried (empty when not answered)
  Fault fault = Fault::None;
  std::string httpHead;  // the HTTP request line and header lines (HTTP mode only)
};

// The line the log file gets for a record: role, connection, action, request number, fault
// and the fields. Link tokens and the values of secret fields (passwords, check keys) show
// as "***"; bytes outside printable ASCII and UTF-8 show as \xNN, and long values are cut.
std::string requestLogLine(const RequestRecord& record);

class RequestLog {
public:
  explicit RequestLog(std::size_t capacity);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // Keeps at most capacity records (at least 1), the newest.
  void setCapacity(std::size_t capacity);
  // Appends a line per request to the file from now on; false (and *error) when it cannot
  // be opened.
  bool openFile(const std::string& path, std::string* error);

  void add(RequestRecord record);
  // The records kept, oldest first.
  std::vector<RequestRecord> recent() const;
  // Requests added since the log was made.
  std::uint64_t total() const;
  // Waits until total() reaches count; false after seconds of real time.
  bool waitForTotal(std::uint64_t count, double seconds) const;

private:
  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::vector<RequestRecord> ring_;
  std::size_t capacity_;
  std::size_t oldest_ = 0;  // index of the oldest record once the ring is full
  std::uint64_t total_ = 0;

  std::mutex fileMutex_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
};

}  // namespace sim
