// The loopback server's fixture with the client's four links open on qzr-sim in-process:
// what a page's bridge requests need to reach a server.
#pragma once
#include <memory>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_link_token.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "http_server_fixture.h"
#include "sim/engine/simulator.h"

namespace webtest {

class SimLinksTest : public HttpServerTest {
protected:
  void SetUp() override {
    HttpServerTest::SetUp();
    // Tokens are cleared before the links open and again after they close, so none pass from one
    // test to the next.
    QzrLinkTokenTable::shared().reset();
    ASSERT_TRUE(simulator.startAllRoles());
    auto list = QZRServerListDeal::getShareClass();
    list->SetAllAddress("127.0.0.1");
    // The ports are known only once the simulator runs, and the links need them before they are
    // started below.
    list->SetJYPort(simulator.port(sim::Role::Trade));
    list->SetHQPort(simulator.port(sim::Role::Quotes));
    list->SetZXPort(simulator.port(sim::Role::Info));
    list->SetKHPort(simulator.port(sim::Role::AccountOpening));
    for (auto comm : allComms()) comm->onInitGCDDataSocket();
    // Opening finishes later, on the main loop, so a test body starts only when all four links
    // report open.
    ASSERT_TRUE(qzrtest::pumpUntil([&] {
      for (auto comm : allComms())
        if (!isOpen(comm)) return false;
      return true;
    }));
  }
  void TearDown() override {
    // The clients go first and their pending work is run while the simulator is still up; only
    // then is the server side stopped.
    qzrMoblieStockComm::freeAllCommInstance();
    qzrtest::settle();
    simulator.stop();
    QzrLinkTokenTable::shared().reset();
    HttpServerTest::TearDown();
  }

  static std::vector<std::shared_ptr<qzrMoblieStockComm>> allComms() {
    return {qzrMoblieStockComm::getShareInstance(), qzrMoblieStockComm::getSharehqInstance(),
            qzrMoblieStockComm::getSharezxInstance(), qzrMoblieStockComm::getSharekhInstance()};
  }
  static bool isOpen(const std::shared_ptr<qzrMoblieStockComm>& comm) {
    // A link without a socket yet counts as not open, so this can be polled from the start.
    auto link = comm->dataSocket();
    return link && link->sessionflag() == kQzrLinkOpen;
  }

  sim::Simulator simulator;
};

}  // namespace webtest
