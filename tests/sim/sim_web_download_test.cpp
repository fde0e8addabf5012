// qzr-sim's web-file service on the loopback: the info role answers "GET /download<path>.d"
// with the stored form (404 otherwise) and closes; the web-download role also answers plain
// pages unpacked; GETs are logged; a request split across writes is still read; frames
// sent to the web-download role close the connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qzr_http_private.h"
#include "core/qzr_web_stored_form.h"
#include "platform/sys/file.h"
#include "sim/engine/simulator.h"
#include "support/temp_dir.h"

namespace {

// Sends the pieces (pausing between them) and reads until the server closes.
std::string webExchange(int port, const std::vector<std::string>& pieces, int waitMs = 10000) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "<no connection>";
  }
  for (const auto& piece : pieces) {
    ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
    ::usleep(20000);
  }
  timeval limit{waitMs / 1000, (waitMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string answer;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return answer;
}

std::string bodyOf(const std::string& answer) {
  const auto at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

class SimWebDownloadTest : public ::testing::Test {
protected:
  void SetUp() override {
    page_ = "<html>\xE6\x96\xB0\xE9\x97\xBB</html>";
    stored_ = qzrPackWebFile(page_, true, qzrDefaultWebDownloadKey());
    ASSERT_TRUE(sys::createDirectories(folder_.path() / "news"));
    ASSERT_TRUE(sys::writeFileAtomic(folder_.path() / "news/index.htm.d", stored_));
    ASSERT_TRUE(sys::writeFileAtomic(folder_.path() / "logo.png.d", qzrPackWebFile("PNG", false, "")));
    simulator_.webFiles().setFolder(folder_.path());
    std::string error;
    ASSERT_TRUE(simulator_.start({{sim::Role::Info, 0}, {sim::Role::WebDownload, 0}, {sim::Role::Trade, 0}}, &error))
        << error;
  }

  qzrtest::TempDir folder_;
  sim::Simulator simulator_;
  std::string page_;
  std::string stored_;
};

TEST_F(SimWebDownloadTest, StoredFormsOnTheInfoRole) {
  const int info = simulator_.port(sim::Role::Info);
  const std::string ok = webExchange(info, {"GET /download/news/index.htm.d HTTP/1.1\r\nHost: x\r\n\r\n"});
  EXPECT_TRUE(ok.starts_with("HTTP/1.1 200 OK\r\n")) << ok;
  EXPECT_NE(ok.find("Content-Length: " + std::to_string(stored_.size()) + "\r\n"), std::string::npos);
  EXPECT_EQ(bodyOf(ok), stored_);
  // Split across writes, the method cut in the middle.
  EXPECT_EQ(bodyOf(webExchange(info, {"G", "ET /download/news/inde", "x.htm.d HTTP/1.1\r\n", "\r\n"})), stored_);
  for (const char* target : {"/news/index.htm", "/download/news/index.htm", "/download/../etc/passwd.d",
                             "/download/none.htm.d", "/download%2F..%2Fx.d"}) {
    SCOPED_TRACE(target);
    EXPECT_TRUE(webExchange(info, {std::string("GET ") + target + " HTTP/1.1\r\n\r\n"}).starts_with("HTTP/1.1 404"));
  }
  std::size_t gets = 0;
  for (const auto& record : simulator_.requests()) gets += record.httpHead.starts_with("GET /download/news/index.htm.d");
  EXPECT_EQ(gets, 2u);
  // The trade role has no web service: a GET there is read as frames and not answered.
  EXPECT_EQ(webExchange(simulator_.port(sim::Role::Trade), {"GET /download/news/index.htm.d HTTP/1.1\r\n\r\n"}, 300),
            "");
}

TEST_F(SimWebDownloadTest, PlainPagesOnTheWebDownloadRole) {
  const int web = simulator_.port(sim::Role::WebDownload);
  ASSERT_GT(web, 0);
  const std::string page = webExchange(web, {"GET /news/?x=1 HTTP/1.1\r\n\r\n"});
  EXPECT_NE(page.find("Content-Type: text/html\r\n"), std::string::npos) << page;
  EXPECT_EQ(bodyOf(page), page_);
  EXPECT_EQ(bodyOf(webExchange(web, {"GET /logo.png HTTP/1.1\r\n\r\n"})), "PNG");
  EXPECT_EQ(bodyOf(webExchange(web, {"GET /download/news/index.htm.d HTTP/1.1\r\n\r\n"})), stored_);
  // A new version gets a new CRC; controls shape the answer.
  simulator_.webFiles().put("/news/index.htm", "<html>v2</html>");
  const std::string v2 = bodyOf(webExchange(web, {"GET /download/news/index.htm.d HTTP/1.1\r\n\r\n"}));
  EXPECT_NE(qzrUnpackWebFile(v2, true, qzrDefaultWebDownloadKey())->crc,
            qzrUnpackWebFile(stored_, true, qzrDefaultWebDownloadKey())->crc);
  EXPECT_EQ(bodyOf(webExchange(web, {"GET /news/index.htm HTTP/1.1\r\n\r\n"})), "<html>v2</html>");
  simulator_.webFiles().setControls({.fiveByteBody = true});
  EXPECT_EQ(bodyOf(webExchange(web, {"GET /download/news/index.htm.d HTTP/1.1\r\n\r\n"})).size(), 5u);
  simulator_.webFiles().setControls({.cutShort = true});
  const std::string cut = webExchange(web, {"GET /download/news/index.htm.d HTTP/1.1\r\n\r\n"});
  EXPECT_LT(bodyOf(cut).size(), v2.size());
  EXPECT_NE(cut.find("Content-Length: " + std::to_string(v2.size())), std::string::npos);
  // Frames or POST on the web-download role: closed without an answer.
  simulator_.webFiles().setControls({});
  EXPECT_EQ(webExchange(web, {"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n"}), "");
  EXPECT_EQ(webExchange(web, {std::string("\x02\x00\x13", 3)}), "");
}

}  // namespace
