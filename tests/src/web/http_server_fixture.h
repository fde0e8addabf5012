// The loopback server's test fixture: a fresh home, the shared server started, and raw
// requests that carry the right Host, the secret and a browser's same-origin fetch metadata
// unless a test says otherwise.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_server_list_deal.h"
#include "core/qzr_http_file_path.h"
#include "platform/sys/file.h"
#include "http_raw_client.h"
#include "support/home_fixture.h"
#include "support/local_http_server.h"
#include "support/pump.h"
#include "web/qzr_http_secret.h"
#include "web/qzr_http_server.h"
#include "web/qzr_web_registration.h"

// Tables of requests name only the members that differ from a plain GET: the others keep
// their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace webtest {

struct RawRequest {
  std::string method = "GET";
  std::string target = "/";
  std::vector<std::pair<std::string, std::string>> fields;
  std::string body;
  bool secret = true;  // "qzrsecret" appended to the target
  bool host = true;    // "Host: 127.0.0.1:<port>" sent first
  std::string version = "HTTP/1.1";
  // Sent as "Sec-Fetch-Site" when not empty, as a browser's request of the server's own page.
  std::string fetchSite = "same-origin";
};

// Web files the cache lacks come from a port where nothing listens, unless a test points
// elsewhere; the web-file tree exists (the first-start copy makes it): private files go there.
inline void useOnlyCachedWebFiles() {
  auto list = QZRServerListDeal::getShareClass();
  list->SetZXAddress("127.0.0.1");
  list->SetZXPort(qzrtest::closedLoopbackPort());
  sys::createDirectories(qzrHttpfilepath(""));
}

class HttpServerTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    qzrRegisterWebClasses();  // the web-data object's hooks, as the application has them
    useOnlyCachedWebFiles();
    server = qzrlocalHTTPServer::getShareInstance();
    ASSERT_TRUE(server->isRunning());
    port = server->port();
  }
  void TearDown() override {
    qzrlocalHTTPServer::freeShareInstance();
    server.reset();
    qzrtest::settle();
    HomeTest::TearDown();
  }

  std::string text(const RawRequest& request) const {
    std::string target = request.target;
    if (request.secret) target = qzrHTTPAddSecret(target);
    std::string out = request.method + " " + target + " " + request.version + "\r\n";
    if (request.host) out += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (!request.fetchSite.empty()) out += "Sec-Fetch-Site: " + request.fetchSite + "\r\n";
    for (const auto& [name, value] : request.fields) out += name + ": " + value + "\r\n";
    if (!request.body.empty()) out += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    return out + "\r\n" + request.body;
  }

  // One request on a new connection and its response.
  std::optional<RawResponse> exchange(const RawRequest& request) {
    RawClient client(port);
    if (!client.connected() || !client.send(text(request))) return std::nullopt;
    return client.read(request.method == "HEAD");
  }
  std::optional<RawResponse> get(const std::string& target) {
    RawRequest request;
    request.target = target;
    return exchange(request);
  }
  std::optional<RawResponse> post(const std::string& target, const std::string& body,
                                  std::vector<std::pair<std::string, std::string>> fields = {}) {
    RawRequest request;
    request.method = "POST";
    request.target = target;
    request.body = body;
    request.fields = std::move(fields);
    return exchange(request);
  }

  // The response, or an empty one (status 0) and a failure of the test when none came: a
  // route that never answers fails the test instead of reading a response that is not there.
  static RawResponse answered(std::optional<RawResponse> response) {
    if (response) return std::move(*response);
    ADD_FAILURE() << "no response";
    return {};
  }

  std::shared_ptr<qzrlocalHTTPServer> server;
  int port = 0;
};

}  // namespace webtest
