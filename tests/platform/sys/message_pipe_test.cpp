// Messages over a socket pair, as the client and its web engine process exchange them: heads
// and bytes of every length go across whole and in order; a length at a cap is read on, one
// past a cap ends the stream at once (nothing after it is read), and bytes past their cap are
// not written.
#include "platform/sys/message_pipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "support/watchdog.h"

namespace {

// Every exchange here is over in far less: a reader or writer that waits longer waits for
// ever (a fault that reads on at a stream's end, or writes on to a reader that is gone).
constexpr double kExchangeBound = 20;

// Both ends of a stream socket pair, closed with the pair.
class SocketPair {
public:
  SocketPair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
      writer_ = fds[0];
      reader_ = fds[1];
    }
  }
  ~SocketPair() {
    closeReader();
    if (writer_ >= 0) ::close(writer_);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  bool ok() const { return writer_ >= 0 && reader_ >= 0; }
  int writer() const { return writer_; }
  int reader() const { return reader_; }
  // The reader gives up: a writer still blocked on the rest of a message is let go.
  void closeReader() {
    if (reader_ >= 0) ::close(reader_);
    reader_ = -1;
  }

private:
  int writer_ = -1;
  int reader_ = -1;
};

// Zero-filled read-only memory of any size, not backed until read: the bytes of a message at
// or past a cap without holding them twice.
class ZeroBytes {
public:
  explicit ZeroBytes(std::size_t size) : size_(size) {
    void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    data_ = at == MAP_FAILED ? nullptr : static_cast<const char*>(at);
  }
  ~ZeroBytes() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
  }
  ZeroBytes(const ZeroBytes&) = delete;
  ZeroBytes& operator=(const ZeroBytes&) = delete;
  bool ok() const { return data_ != nullptr; }
  std::string_view view() const { return {data_, size_}; }

private:
  std::size_t size_;
  const char* data_ = nullptr;
};

bool writeRaw(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A length as the pipe writes it: four bytes, lowest first.
std::string lengthBytes(std::size_t length) {
  const auto v = static_cast<uint32_t>(length);
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
          static_cast<char>((v >> 24) & 0xff)};
}

// A head whose JSON text is exactly `length` bytes (a string of length - 2 letters).
nlohmann::json headOfLength(std::size_t length) { return std::string(length - 2, 'h'); }

// A pattern that shows a byte out of place.
std::string patterned(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

const nlohmann::json kAfter = {{"after", true}};

// Reads the next message as one call does, or through a reader that keeps what came early.
std::optional<sys::PipeMessage> readNext(int fd, std::optional<sys::PipeReader>& reader) {
  return reader ? reader->read() : sys::readPipeMessage(fd);
}

// Each message is followed by a small one: the stream stays in step after it, read message by
// message or through a reader. The writer sends JSON heads; a head of no bytes goes as the
// same bytes written by hand.
TEST(MessagePipe, HeadsAndBytesOfEveryLengthGoAcrossWhole) {
  struct Case {
    std::size_t head;   // length of the head's text
    std::size_t bytes;  // length of the bytes
  };
  const Case cases[] = {
      {0, 0}, {2, 0}, {255, 256}, {256, 255}, {65535, 65536}, {65536, 65535}, {2, 1}, {1 << 20, 1 << 22},
  };
  for (const Case& c : cases)
  for (bool buffered : {false, true}) {
    SCOPED_TRACE(testing::Message() << "head " << c.head << ", bytes " << c.bytes << (buffered ? ", a reader" : ""));
    qzrtest::Watchdog watchdog(kExchangeBound, "a message and the one after it");
    SocketPair pair;
    ASSERT_TRUE(pair.ok());
    const std::string head = c.head >= 2 ? headOfLength(c.head).dump() : std::string(c.head, ' ');
    ASSERT_EQ(head.size(), c.head);
    const std::string bytes = patterned(c.bytes);

    bool written = false;
    std::thread writer([&] {
      if (c.head < 2) {
        written = writeRaw(pair.writer(), lengthBytes(head.size()) + head + lengthBytes(bytes.size()) + bytes);
      } else {
        written = sys::writePipeMessage(pair.writer(), headOfLength(c.head), bytes);
      }
      written = written && sys::writePipeMessage(pair.writer(), kAfter);
      ::shutdown(pair.writer(), SHUT_WR);  // a reader that wants more sees the end, not a hang
    });
    std::optional<sys::PipeReader> reader;
    if (buffered) reader.emplace(pair.reader());
    std::optional<sys::PipeMessage> message = readNext(pair.reader(), reader);
    std::optional<sys::PipeMessage> after = readNext(pair.reader(), reader);
    pair.closeReader();  // a writer still sending what was not read is let go
    writer.join();
    EXPECT_TRUE(written);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->head == head) << "the head, whole";
    ASSERT_EQ(message->bytes.size(), bytes.size());
    EXPECT_TRUE(message->bytes == bytes) << "the bytes, whole and in order";
    ASSERT_TRUE(after);
    EXPECT_EQ(nlohmann::json::parse(after->head), kAfter);
    EXPECT_TRUE(after->bytes.empty());
  }
}

// The caps, seen by what the reader takes from the stream. A length at a cap is taken: the
// reader goes on to read the message, which is cut short here, and so consumes the stream to
// its end. A length one past a cap ends the stream at once: the reader answers nothing and
// leaves what follows the length unread.
TEST(MessagePipe, ALengthPastACapEndsTheStreamAndOneAtTheCapIsRead) {
  struct Case {
    const char* name;
    bool inBytes;        // the length is the bytes' (after a head of "{}"), else the head's
    std::size_t length;  // the length sent
    bool readOn;
  };
  const Case cases[] = {
      {"head at its cap", false, sys::kPipeHeadLimit, true},
      {"head one past its cap", false, sys::kPipeHeadLimit + 1, false},
      {"bytes at their cap", true, sys::kPipeBytesLimit, true},
      {"bytes one past their cap", true, sys::kPipeBytesLimit + 1, false},
  };
  const std::string rest = "what follows the length";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qzrtest::Watchdog watchdog(kExchangeBound, std::string("the reader's verdict on the ") + c.name);
    SocketPair pair;
    ASSERT_TRUE(pair.ok());
    const std::string before = c.inBytes ? lengthBytes(2) + "{}" : std::string();
    ASSERT_TRUE(writeRaw(pair.writer(), before + lengthBytes(c.length) + rest));
    ::shutdown(pair.writer(), SHUT_WR);
    EXPECT_FALSE(sys::readPipeMessage(pair.reader()));
    char left[64];
    const ssize_t unread = ::recv(pair.reader(), left, sizeof left, MSG_DONTWAIT);
    if (c.readOn) {
      EXPECT_EQ(unread, 0) << "the reader went on reading to the stream's end";
    } else {
      EXPECT_EQ(std::string(left, static_cast<std::size_t>(std::max<ssize_t>(unread, 0))), rest)
          << "nothing after the length was read";
    }
  }
}

// The writer refuses bytes past their cap and writes nothing of the message: the next message
// is the first the reader gets.
TEST(MessagePipe, BytesPastTheirCapAreNotWritten) {
  qzrtest::Watchdog watchdog(kExchangeBound, "the refused write and the next message");
  ZeroBytes tooMany(sys::kPipeBytesLimit + 1);
  ASSERT_TRUE(tooMany.ok());
  SocketPair pair;
  ASSERT_TRUE(pair.ok());
  // Nobody reads meanwhile: a writer that wrongly began would wait, and then fail.
  const timeval patience{2, 0};
  ASSERT_EQ(::setsockopt(pair.writer(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience), 0);
  EXPECT_FALSE(sys::writePipeMessage(pair.writer(), headOfLength(2), tooMany.view()));
  ASSERT_TRUE(sys::writePipeMessage(pair.writer(), kAfter));
  const std::optional<sys::PipeMessage> first = sys::readPipeMessage(pair.reader());
  ASSERT_TRUE(first);
  EXPECT_EQ(nlohmann::json::parse(first->head), kAfter);
}

// The other side going away: a message cut short and a closed stream read as its end; a
// write to a closed reader fails instead of stopping the process.
TEST(MessagePipe, AStreamCutShortEndsAndAWriteToAClosedReaderFails) {
  for (std::size_t cut : {0, 2, 4, 9, 10, 14, 16})
  for (bool buffered : {false, true}) {
    SCOPED_TRACE(testing::Message() << "cut after " << cut << " bytes" << (buffered ? ", a reader" : ""));
    qzrtest::Watchdog watchdog(kExchangeBound, "the end of a stream cut short");
    SocketPair pair;
    ASSERT_TRUE(pair.ok());
    const std::string whole = lengthBytes(6) + "\"head\"" + lengthBytes(3) + "abc";
    ASSERT_TRUE(writeRaw(pair.writer(), std::string_view(whole).substr(0, cut)));
    ::shutdown(pair.writer(), SHUT_WR);
    std::optional<sys::PipeReader> reader;
    if (buffered) reader.emplace(pair.reader());
    EXPECT_FALSE(readNext(pair.reader(), reader));
  }
  qzrtest::Watchdog watchdog(kExchangeBound, "a write to a closed reader to fail");
  SocketPair pair;
  ASSERT_TRUE(pair.ok());
  pair.closeReader();
  EXPECT_FALSE(sys::writePipeMessage(pair.writer(), kAfter, "bytes"));
}

// A reader takes what came of the stream in one read and hands it out message by message: it
// holds a message that came whole with the one before (a loop that waits for the stream to be
// readable must not wait for it), and one that came in pieces is read on until whole.
TEST(MessagePipe, AReaderHandsOutMessagesThatCameTogetherAndOnesThatCameInPieces) {
  qzrtest::Watchdog watchdog(kExchangeBound, "messages through a reader");
  SocketPair pair;
  ASSERT_TRUE(pair.ok());
  const std::string bytes = patterned(300);
  ASSERT_TRUE(sys::writePipeMessage(pair.writer(), {{"n", 1}}, bytes));
  ASSERT_TRUE(sys::writePipeMessage(pair.writer(), {{"n", 2}}));
  sys::PipeReader reader(pair.reader());
  EXPECT_FALSE(reader.holdsMessage()) << "nothing read yet";
  const auto first = reader.read();
  ASSERT_TRUE(first);
  EXPECT_EQ(nlohmann::json::parse(first->head)["n"], 1);
  EXPECT_TRUE(first->bytes == bytes);
  EXPECT_TRUE(reader.holdsMessage()) << "the second message came with the first";
  const auto second = reader.read();
  ASSERT_TRUE(second);
  EXPECT_EQ(nlohmann::json::parse(second->head)["n"], 2);
  EXPECT_FALSE(reader.holdsMessage());

  // The next one a byte at a time, and a part of the one after it.
  const std::string whole = lengthBytes(8) + "{\"n\":3} " + lengthBytes(4) + "abcd";
  std::thread writer([&] {
    for (char c : whole + lengthBytes(8) + "{\"n\"") {
      writeRaw(pair.writer(), std::string_view(&c, 1));
      std::this_thread::yield();
    }
  });
  const auto third = reader.read();
  writer.join();
  ASSERT_TRUE(third);
  EXPECT_EQ(nlohmann::json::parse(third->head)["n"], 3);
  EXPECT_EQ(third->bytes, "abcd");
  EXPECT_FALSE(reader.holdsMessage()) << "only a part of the next message came";
  ASSERT_TRUE(writeRaw(pair.writer(), ":4} " + lengthBytes(0)));
  const auto fourth = reader.read();
  ASSERT_TRUE(fourth);
  EXPECT_EQ(nlohmann::json::parse(fourth->head)["n"], 4);
}

}  // namespace
