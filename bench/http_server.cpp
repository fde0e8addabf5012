// The loopback HTTP server beside a minimal Asio server, in one process.
//
// Replies measured on the client's server (qzrlocalHTTPServer, a fresh home):
//   cached page   a 20 KiB stored enciphered web file, served from the cache (gzip, ETag)
//   reqlocal      a /reqlocal JSON reply of a few local values
//   404 page      the not-found page (/reqloadfile with nothing to load)
// The reference is a bare Asio server on its own thread that reads up to the end of each
// request head and writes a prepared reply of the same length (no parsing, no routing, no
// log), the floor for the socket work. 1 and 8 keep-alive clients, each on its own thread,
// send a request and read the whole reply in a closed loop, in five short samples that
// alternate between the two servers (the fastest of each counts). Printed per
// case: requests per second and MB/s of reply bytes, for both servers; the ratio lines give
// the project's rate over the bare server's (goals: cached pages at least half of it, small
// replies at least a fifth).
// A last row compares the CPU a request costs whose 2 MiB body ends in 400 bytes trickled in
// one at a time, chunked against Content-Length (goal: at most twice).
// Measured (8 shared cores, others building, project rate over bare, the spread of runs):
//                       before             a thread change    one context per network
//                                          less (3 runs)      thread, stored files kept (3)
//   cached page, 1      0.14-0.15          0.37-0.43          0.52-0.60
//   cached page, 8      0.22-0.24          0.58-0.59          0.65-0.74
//   /reqlocal, 1        0.14-0.15          0.22-0.23          0.29-0.30
//   /reqlocal, 8        0.25-0.30          0.38-0.50          0.34-0.43
//   404 page, 1         0.22-0.27          0.39-0.48          0.43-0.55
//   404 page, 8         0.43-0.57          0.63-0.67          0.54-0.67
// (The middle column's code measured 0.36-0.37 for a cached page on one connection in three
// runs alternating with the last column's, 0.36-0.47 in ten that day.)
// A stored page is read, deciphered and written on the network thread that read the request,
// and while its file is unchanged it is answered from memory; each network thread runs its
// own context, so one connection's events are never handed between threads. A /reqlocal
// reply still goes to the main loop and back (its values live there).
//
//   bench_http_server [--seconds S]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/qzr_http_file_path.h"
#include "core/qzr_web_stored_form.h"
#include "platform/sys/clock.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/random.h"
#include "support/http_client.h"
#include "support/qzr_bench.h"
#include "web/qzr_http_secret.h"
#include "web/qzr_http_server.h"
#include "web/qzr_web_registration.h"

namespace {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;

// The floor: reads request heads and writes the same prepared reply to each.
class BareAsioServer {
public:
  explicit BareAsioServer(std::string reply)
      : reply_(std::move(reply)), acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~BareAsioServer() {
    io_.stop();
    thread_.join();
  }
  int port() const { return acceptor_.local_endpoint().port(); }

private:
  struct Session : std::enable_shared_from_this<Session> {
    Session(asio::ip::tcp::socket s, const std::string& r) : socket(std::move(s)), reply(r) {
      socket.set_option(asio::ip::tcp::no_delay(true));
    }
    void read() {
      auto self = shared_from_this();
      asio::async_read_until(socket, buffer, "\r\n\r\n", [self](boost::system::error_code ec, std::size_t n) {
        if (ec) return;
        self->buffer.consume(n);
        asio::async_write(self->socket, asio::buffer(self->reply), [self](boost::system::error_code ec2, std::size_t) {
          if (!ec2) self->read();
        });
      });
    }
    asio::ip::tcp::socket socket;
    asio::streambuf buffer;
    const std::string& reply;
  };
  void accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, asio::ip::tcp::socket socket) {
      if (!ec) std::make_shared<Session>(std::move(socket), reply_)->read();
      accept();
    });
  }

  std::string reply_;
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
};

struct Rate {
  double requestsPerSecond = 0;
  double megabytesPerSecond = 0;
};

// `clients` threads in a closed loop for `seconds`; the main thread runs the main loop
// meanwhile, since some routes answer from it, as the client runs it (a pump that also wakes
// for the end of every socket operation would cost the project a context switch each).
Rate measure(int port, const std::string& request, int clients, double seconds) {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> requests{0}, bytes{0};
  std::atomic<int> running{clients};
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&] {
      qzrbench::HttpClient client(port);
      while (!stop) {
        const std::size_t n = client.exchange(request);
        if (n == 0) break;
        ++requests;
        bytes += n;
      }
      --running;
    });
  }
  const auto start = SteadyClock::now();
  auto& loop = sys::MainLoop::shared();
  loop.postAfter(seconds, [&loop] { loop.stop(); });
  loop.run();
  stop = true;
  sys::MainLoop::shared().pumpUntil([&] { return running == 0; }, 10);
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
  return {static_cast<double>(requests) / elapsed, static_cast<double>(bytes) / elapsed / 1e6};
}

// One reply as the project's server sends it, to size the reference's.
std::string oneReply(int port, const std::string& request) {
  std::string reply;
  std::thread client([&] {
    qzrbench::HttpClient c(port);
    const std::size_t n = c.exchange(request);
    reply.assign(n, 'x');
  });
  sys::MainLoop::shared().pumpUntil([&] { return !reply.empty(); }, 10);
  client.join();
  return reply;
}

double processCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// CPU seconds of the whole process (server, main loop and the client's thread) while one
// connection sends a 2 MiB body and then its last 400 bytes one at a time, each in a read of
// its own: chunked (a one-byte chunk each) or with Content-Length (a byte each).
double tricklingCpu(int port, const std::string& head, bool chunked) {
  constexpr std::size_t kBulk = 2 * 1024 * 1024;
  constexpr int kTrickled = 400;
  const std::string bulk(kBulk, 'b');
  std::string request = head;
  if (chunked) {
    request += "Transfer-Encoding: chunked\r\n\r\n" + fmt::format("{:x}\r\n", kBulk) + bulk + "\r\n";
  } else {
    request += fmt::format("Content-Length: {}\r\n\r\n", kBulk + kTrickled) + bulk;
  }
  std::atomic<bool> done{false};
  std::size_t replied = 0;
  const double before = processCpuSeconds();
  std::thread client([&] {
    qzrbench::HttpClient c(port);
    bool ok = c.send(request);
    for (int i = 0; ok && i < kTrickled; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      ok = c.send(chunked ? "1\r\nt\r\n" : "t");
    }
    if (ok && chunked) ok = c.send("0\r\n\r\n");
    if (ok) replied = c.receive();
    done = true;
  });
  sys::MainLoop::shared().pumpUntil([&] { return done.load(); }, 120);
  client.join();
  const double cpu = processCpuSeconds() - before;
  return replied > 0 ? cpu : -1;
}

struct BenchCase {
  std::string row;
  std::string target;
  std::string goal;  // of the project's rate over the bare server's
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = qzrbench::serverRateSeconds(argc, argv);

  const auto home = std::filesystem::temp_directory_path() / fmt::format("qzr-bench-http-{}", ::getpid());
  std::filesystem::remove_all(home);
  sys::Home::setRoot(home);
  qzrRegisterWebClasses();

  // The cached page: 20 KiB of stored form.
  std::string page = "<html><head><title>bench</title></head><body>";
  sys::SeededRandom random(7);
  while (page.size() < 60 * 1024) page += fmt::format("<p>{:08X} 行情 {}</p>\n", random.next(), random.next() % 1000);
  page += "</body></html>";
  std::string stored = qzrPackWebFile(page, true, qzrWebDownloadKey());
  while (stored.size() > 20 * 1024 + 64) {
    page.resize(page.size() * 9 / 10);
    stored = qzrPackWebFile(page, true, qzrWebDownloadKey());
  }
  const std::string cacheFile = qzrHttpfilepath("/bench/page.htm") + ".d";
  sys::createDirectories(std::filesystem::path(cacheFile).parent_path());
  sys::writeFileAtomic(cacheFile, stored);

  auto server = qzrlocalHTTPServer::getShareInstance();
  const int port = server->port();
  const std::string secret = "qzrsecret=" + qzrHTTPSecret();
  auto requestFor = [&](const std::string& target) {
    // As the server's own page asks: the "/req" routes want a browser's same-origin signal.
    return fmt::format("GET {}{}{} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nSec-Fetch-Site: same-origin\r\n"
                       "Connection: keep-alive\r\n\r\n", target,
                       target.find('?') == std::string::npos ? "?" : "&", secret, port);
  };

  const std::vector<BenchCase> cases = {
      {"cached 20 KiB enciphered page", "/bench/page.htm", "ratio>=0.5"},
      {"/reqlocal JSON reply", "/reqlocal?devicemodel=1&maxcount=1&webserverport=1&qzrskintype=1", "ratio>=0.2"},
      {"404 page", "/reqloadfile", "ratio>=0.2"},
  };
  std::printf("%-32s %8s %12s %10s %12s %10s %8s\n", "reply", "clients", "project r/s", "MB/s", "bare r/s", "MB/s",
              "bare/prj");
  for (const BenchCase& c : cases) {
    const std::string request = requestFor(c.target);
    const std::string reply = oneReply(port, request);
    if (reply.empty()) {
      std::printf("%-32s no reply\n", c.row.c_str());
      continue;
    }
    BareAsioServer bare(std::string(reply.size() - 4, 'x') + "\r\n\r\n");
    for (int clients : {1, 8}) {
      // Short samples of the two servers alternate and the fastest of each counts: on a busy
      // machine both are slowed alike rather than one at a time.
      constexpr int kSamples = 5;
      Rate project, reference;
      for (int sample = 0; sample < kSamples; ++sample) {
        const Rate p = measure(port, request, clients, seconds / kSamples);
        const Rate r = measure(bare.port(), request, clients, seconds / kSamples);
        if (p.requestsPerSecond > project.requestsPerSecond) project = p;
        if (r.requestsPerSecond > reference.requestsPerSecond) reference = r;
      }
      const double ratio = project.requestsPerSecond > 0 ? reference.requestsPerSecond / project.requestsPerSecond : 0;
      std::printf("%-32s %8d %12.0f %10.1f %12.0f %10.1f %8.2f   (%zu bytes per reply)\n", c.row.c_str(), clients,
                  project.requestsPerSecond, project.megabytesPerSecond, reference.requestsPerSecond,
                  reference.megabytesPerSecond, ratio, reply.size());
      qzrbench::RatioLine line;
      line.row = fmt::format("loopback server, {}, {} keep-alive client{}", c.row, clients, clients == 1 ? "" : "s");
      line.mode = "warm";
      line.project = project.requestsPerSecond;
      line.reference = reference.requestsPerSecond;
      line.unit = "requests/s";
      line.goal = c.goal;
      line.note = fmt::format("bare Asio server, same reply size ({} bytes); MB/s {:.1f} vs {:.1f}", reply.size(),
                              project.megabytesPerSecond, reference.megabytesPerSecond);
      qzrbench::printRatioLine(line);
    }
  }
  // A chunked body trickled in costs about what the same body with Content-Length costs: the
  // server reads each byte once, however the body is cut.
  {
    const std::string head = fmt::format("POST /bench/nothing.htm?{} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n", secret, port);
    double chunked = -1, counted = -1;
    for (int round = 0; round < 3; ++round) {
      const double c = tricklingCpu(port, head, true);
      const double l = tricklingCpu(port, head, false);
      if (c >= 0 && (chunked < 0 || c < chunked)) chunked = c;
      if (l >= 0 && (counted < 0 || l < counted)) counted = l;
    }
    std::printf("%-32s chunked %.1f ms CPU, Content-Length %.1f ms CPU\n", "trickled 2 MiB body", chunked * 1e3,
                counted * 1e3);
    qzrbench::RatioLine line;
    line.row = "loopback server, 2 MiB body then 400 bytes trickled, chunked vs Content-Length";
    line.mode = "warm";
    line.project = chunked * 1e3;
    line.reference = counted * 1e3;
    line.unit = "CPU ms";
    line.goal = "ratio<=2";
    line.note = "whole process CPU per request (server, main loop, client), fastest of 3";
    qzrbench::printRatioLine(line);
  }
  qzrlocalHTTPServer::freeShareInstance();
  std::filesystem::remove_all(home);
  return 0;
}
