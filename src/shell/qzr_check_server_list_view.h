// The server speed test ("服务器测速"): one row per address of the shared server list, each
// measuring the time from starting a TCP connection to the address (on the trade port) to
// the first bytes answering a probe packet; "检测排序" tests every row at once, gives each
// about 2 s, then reorders the shared address list fastest first.
//
// Threads: a row's measurement lives on the row's own serial queue (qzrCheckServerProbe: the
// socket, its callbacks, the start time and the measured time); the rows' windows run on the
// global queue; the status texts change on the main loop, and the times collected at the end
// of each window are sorted and the shared list reordered on the main loop, which owns it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/tcp_client.h"
#include "platform/sys/value.h"
#include "platform/ui/scroll_view.h"
#include "shell/qzr_ui_base_set_view.h"

namespace sys {
class Queue;
}
class qzrUIButton;
class qzrUILabel;
class qzrCheckServerListCell;

// The probe packet: 2003 as a little-endian 16-bit marker, the text's length as a
// little-endian 32-bit number, then "Action=46\r\n" (17 bytes).
std::string qzrServerProbePacket();

// One row's measurement, confined to its serial queue (made with the row).
class qzrCheckServerProbe : public net::TcpClientDelegate, public std::enable_shared_from_this<qzrCheckServerProbe> {
public:
  // Connect time-out and answer window of a test.
  static constexpr double kWindowSeconds = 2.0;

  qzrCheckServerProbe(std::weak_ptr<qzrCheckServerListCell> cell, std::string queueLabel);
  ~qzrCheckServerProbe() override;
  const std::shared_ptr<sys::Queue>& queue() const { return queue_; }

  // On the queue: drops the previous connection, sets the time to 100.0 and connects.
  void start(const std::string& host, int32_t port, const std::string& nameText);
  // On the queue: the connection goes without a callback (after the first bytes, at the end
  // of a test, or when the row goes).
  void freeDataSocket();
  // On the queue: the measured time as "%.3f".
  std::string dateCountText() const;
  double theDateCount() const { return theDateCount_; }
  // On the queue: counts the measurements started.
  uint64_t generation() const { return generation_; }

  // Socket callbacks, on the queue.
  void socketDidConnect(net::TcpClient& socket, const std::string& host, int port) override;
  void socketDidWrite(net::TcpClient& socket, long tag, std::size_t length) override;
  void socketDidRead(net::TcpClient& socket, const std::string& data, long tag) override;
  void socketDidDisconnect(net::TcpClient& socket, const net::SocketError& error) override;

private:
  // The status text, set on the main loop.
  void setServerInfo(std::string text) const;

  std::weak_ptr<qzrCheckServerListCell> cell_;
  std::shared_ptr<sys::Queue> queue_;
  std::unique_ptr<net::TcpClient> socket_;
  std::string nameText_;
  double theOnlineDate_ = 0;
  double theDateCount_ = 0;
  uint64_t generation_ = 0;
};

class qzrCheckServerListCell : public ui::View {
public:
  static std::shared_ptr<qzrCheckServerListCell> create();
  ~qzrCheckServerListCell() override;
  std::string className() const override { return "qzrCheckServerListCell"; }

  // Separator, number, "host:port" and status; made once, then placed. Nothing for a null
  // or empty rectangle.
  void setFrame(gfx::Rect frame) override;
  // Stores the server; the number text "%d." and the name text "%s:%d".
  void setServer(const std::string& host, int32_t port);
  // Starts one measurement on the row's queue.
  void onTestServer();
  // The measured time as "%.3f", read from the row's queue.
  std::string getDateCount() const;
  // The status text, set on the main loop (later, when called elsewhere).
  void setServerInfo(const std::string& text);
  // This row's address becomes the trade server and the trade link reconnects.
  void onSetServer();
  // Ends the row's connection (on its queue).
  void freeDataSocket();

  const std::string& hostname() const { return hostname_; }
  int32_t hostport() const { return hostport_; }
  int32_t nIndex() const { return nIndex_; }
  void setNIndex(int32_t v) { nIndex_ = v; }
  const std::shared_ptr<qzrCheckServerProbe>& probe() const { return probe_; }
  qzrUILabel* labelindex() const { return labelindex_.get(); }
  qzrUILabel* labelname() const { return labelname_.get(); }
  qzrUILabel* labelinfo() const { return labelinfo_.get(); }
  ui::View* gridLine() const { return gridLine_.get(); }

private:
  std::string nameText() const;

  std::shared_ptr<ui::View> gridLine_;
  std::shared_ptr<qzrUILabel> labelindex_, labelname_, labelinfo_;
  std::string hostname_;
  int32_t hostport_ = 0;
  int32_t nIndex_ = 0;
  std::shared_ptr<qzrCheckServerProbe> probe_;
};

class qzrCheckServerListView : public qzrUIBaseSetView {
public:
  static constexpr double kRowHeight = 40;

  ~qzrCheckServerListView() override;
  std::string className() const override { return "qzrCheckServerListView"; }

  // The form hidden; the button, the bordered list and a row per address of the server list.
  void setFrame(gfx::Rect frame) override;
  // Only the "检测排序" button starts the test.
  void OnButtonClick(qzrUIButton& button) override;
  // Every row measured at once, each with a window of about 2 s on the global queue; then
  // the shared address list reordered by the times (on the main loop) and the probes closed.
  void startTest();
  bool testRunning() const { return testRunning_; }

  const std::shared_ptr<qzrUIButton>& btnTest() const { return btnTest_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::vector<std::shared_ptr<qzrCheckServerListCell>>& ayLabel() const { return ayLabel_; }

private:
  // On the main loop: the times ({"Server", "DateCount"} per row) reorder the shared list.
  void finishTest(std::vector<sys::Value> results, std::vector<std::shared_ptr<qzrCheckServerListCell>> rows);

  std::shared_ptr<qzrUIButton> btnTest_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::vector<std::shared_ptr<qzrCheckServerListCell>> ayLabel_;
  bool testRunning_ = false;
};
