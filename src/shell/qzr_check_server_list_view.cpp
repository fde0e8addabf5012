/*
 * Times how long each server in the shared address list takes to answer and reorders that list by
 * the results. The test button makes each row start its probe on the probe's own queue: connect,
 * send the packet, stop the clock at the first bytes. When a row's window ends, its time is read
 * on that same queue and stored in a group shared by the whole test. The window that brings the
 * group's count to zero passes the results to the main loop, where finishTest reorders the list.
 */
#include "shell/qzr_check_server_list_view.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_label.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/color_ext.h"
#include "core/qzr_skin.h"
#include "core/qzr_utility.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/clock.h"
#include "platform/sys/format.h"
#include "platform/sys/queue.h"
#include "platform/sys/thread_rule.h"
#include "platform/ui/device.h"

namespace {

constexpr long kSpeedProbeWriteTag = 3;
constexpr long kSpeedProbeReadTag = 0;
// A row that has not answered counts as this long.
constexpr double kSpeedProbeUnanswered = 100.0;

bool speedTestLightSkin() { return qzrSkinIndex() == 1; }

void speedTestLogDetail(const std::string& text) {
  if (qzrLogMask() & kQzrLogDetails) qzrWriteLog(text, 1);
}

// What the rows' windows collect: one result per row, in row order; the last window to end
// hands them to the main loop.
struct SpeedTestGroup {
  // Guards results and pending, because the rows' windows end on different queues and may do so at
  // the same moment.
  std::mutex mutex;
  std::vector<sys::Value> results;
  std::size_t pending = 0;
};

}  // namespace

// 2003 is 0x07D3, so the packet starts with the bytes D3 07. The text is 11 bytes long, which
// gives 0B 00 00 00 for the length and 17 bytes in total.
std::string qzrServerProbePacket() {
  const std::string text = "Action=46\r\n";
  std::string packet = {static_cast<char>(2003 & 0xFF), static_cast<char>(2003 >> 8)};
  const auto length = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) packet.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  return packet + text;
}

// ---- probe (on its queue)

qzrCheckServerProbe::qzrCheckServerProbe(std::weak_ptr<qzrCheckServerListCell> cell, std::string queueLabel)
    : cell_(std::move(cell)), queue_(sys::Queue::create(std::move(queueLabel))) {}

qzrCheckServerProbe::~qzrCheckServerProbe() {
  if (socket_) socket_->detachDelegate();
}

void qzrCheckServerProbe::start(const std::string& host, int32_t port, const std::string& nameText) {
  sys::requireQueue(*queue_, "qzrCheckServerProbe::start");
  // The time stays at 100.0 until the first bytes arrive, so a refused, timed-out or silent server
  // needs no handling of its own: it reports "100.000".
  theDateCount_ = kSpeedProbeUnanswered;
  // A new number tells a delayed close left over from an earlier test that the connection is no
  // longer the one it was meant for.
  ++generation_;
  freeDataSocket();
  nameText_ = nameText;
  std::weak_ptr<sys::Queue> queue = queue_;
  // The socket gets only weak references to the probe and its queue. The probe owns both, so
  // strong ones would form a cycle; work that arrives after the queue has gone is dropped.
  socket_ = std::make_unique<net::TcpClient>(std::weak_ptr<net::TcpClientDelegate>(shared_from_this()),
                                             [queue](std::function<void()> work) {
                                               if (auto q = queue.lock()) q->async(std::move(work));
                                             });
  // The clock starts before the connect, so the measured time covers the TCP handshake as well as
  // the wait for the answer.
  theOnlineDate_ = sys::Clock::now();
  // A failure to start is not reported: the row keeps its status and counts as unanswered.
  socket_->connect(host, static_cast<uint16_t>(port), kWindowSeconds);
}

void qzrCheckServerProbe::freeDataSocket() {
  if (!socket_) return;
  // Detaching comes before disconnecting so that closing on purpose does not run
  // socketDidDisconnect, which would replace the measured time in the row with the "连接中断" status.
  socket_->detachDelegate();
  socket_->disconnect();
  socket_.reset();
}

std::string qzrCheckServerProbe::dateCountText() const { return sys::sprintf("%.3f", theDateCount_); }

void qzrCheckServerProbe::socketDidConnect(net::TcpClient& socket, const std::string&, int) {
  setServerInfo("连接建立");
  socket.write(qzrServerProbePacket(), -1, kSpeedProbeWriteTag);
  socket.read(kSpeedProbeReadTag);
}

void qzrCheckServerProbe::socketDidWrite(net::TcpClient& socket, long, std::size_t) {
  setServerInfo("发送检测包");
  socket.read(kSpeedProbeReadTag);
}

void qzrCheckServerProbe::socketDidRead(net::TcpClient&, const std::string&, long) {
  theDateCount_ = sys::Clock::now() - theOnlineDate_;
  setServerInfo(dateCountText());
  speedTestLogDetail(sys::sprintf("%s=%s", nameText_, "接收数据"));
  // The first bytes are the answer: the connection has done its work.
  freeDataSocket();
}

// The time is left untouched: a connection that breaks before any answer keeps the 100.0 set by
// start().
void qzrCheckServerProbe::socketDidDisconnect(net::TcpClient&, const net::SocketError&) {
  setServerInfo("连接中断");
  if (socket_) socket_->detachDelegate();
}

void qzrCheckServerProbe::setServerInfo(std::string text) const {
  // The block carries the text and a weak row pointer, not the probe, so it reads no probe state
  // on the main loop and does nothing once the row has gone.
  sys::Queue::main()->async([cell = cell_, text = std::move(text)] {
    if (auto row = cell.lock()) row->setServerInfo(text);
  });
}

// ---- row

std::shared_ptr<qzrCheckServerListCell> qzrCheckServerListCell::create() {
  return std::make_shared<qzrCheckServerListCell>();
}

// The block's copy of the pointer keeps the probe alive until the close has run, even though the
// row itself is already being destroyed.
qzrCheckServerListCell::~qzrCheckServerListCell() {
  // The socket goes on the row's queue, where its callbacks run.
  if (probe_) probe_->queue()->async([probe = probe_] { probe->freeDataSocket(); });
}

void qzrCheckServerListCell::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  ui::View::setFrame(frame);
  const gfx::Rect b = bounds();
  const bool light = speedTestLightSkin();
  if (!gridLine_) {
    gridLine_ = std::make_shared<ui::View>();
    gridLine_->setAlpha(0.5);
    gridLine_->setBackgroundColor(light ? colorWithQzrRGBStr("200,200,200") : colorWithRGBULong(0x2F2F2F));
    addSubview(gridLine_);
  }
  gridLine_->setFrame(gfx::Rect(b.origin.x, b.origin.y, b.size.width, 1));
  auto label = [this, light](std::shared_ptr<qzrUILabel>& made, gfx::TextAlignment alignment) {
    if (made) return;
    made = std::make_shared<qzrUILabel>();
    made->setTextAlignment(alignment);
    made->setBackgroundColor(gfx::Color::clear());
    if (light) made->setTextColor(qzrThemeColor::qzrThemeTextColorLabel());
    addSubview(made);
  };
  label(labelindex_, gfx::TextAlignment::Left);
  label(labelname_, gfx::TextAlignment::Right);
  const bool statusMade = !labelinfo_;
  label(labelinfo_, gfx::TextAlignment::Center);
  // The waiting text is set only when the label is first made; a later layout must not wipe a
  // status or time already shown.
  if (statusMade) labelinfo_->setText("待检测");
  labelindex_->setFrame(gfx::Rect(10, 5, 20, 30));
  labelindex_->setText(sys::sprintf("%d.", nIndex_ + 1));
  labelname_->setFrame(gfx::Rect(35, 5, 160, 30));
  // The status takes what is left after the 200 points before it and a margin of 10: a row 320
  // wide gives it 110.
  labelinfo_->setFrame(gfx::Rect(200, 5, b.size.width - 210, 30));
}

std::string qzrCheckServerListCell::nameText() const { return sys::sprintf("%s:%d", hostname_, hostport_); }

void qzrCheckServerListCell::setServer(const std::string& host, int32_t port) {
  hostname_ = host;
  hostport_ = port;
  if (labelindex_) labelindex_->setText(sys::sprintf("%d.", nIndex_ + 1));
  // The labels exist only after the first setFrame, which itself writes the number but not the
  // name. A caller must therefore place the row first and set the server second, as the list view
  // does.
  if (labelname_) labelname_->setText(nameText());
}

void qzrCheckServerListCell::onTestServer() {
  if (!probe_) {
    // The probe and its queue are made at the first test and then kept. The queue's label holds
    // the name the row had at that moment, even if the row is later given another server.
    probe_ = std::make_shared<qzrCheckServerProbe>(
        std::static_pointer_cast<qzrCheckServerListCell>(shared_from_this()), nameText());
  }
  // Host, port and name are copied into the block because the row's own fields belong to the main
  // loop and may change before the block runs.
  probe_->queue()->async([probe = probe_, host = hostname_, port = hostport_, name = nameText()] {
    probe->start(host, port, name);
  });
}

// The call blocks until the row's queue has reached it, so it must not be made from that queue. A
// row that was never tested gives "0.000", not the 100.0 of an unanswered one.
std::string qzrCheckServerListCell::getDateCount() const {
  if (!probe_) return sys::sprintf("%.3f", 0.0);
  std::string text;
  probe_->queue()->sync([&] { text = probe_->dateCountText(); });
  return text;
}

void qzrCheckServerListCell::setServerInfo(const std::string& text) {
  if (!sys::Queue::main()->isCurrent()) {
    sys::Queue::main()->async([weak = weak_from_this(), text] {
      if (auto self = std::static_pointer_cast<qzrCheckServerListCell>(weak.lock())) self->setServerInfo(text);
    });
    return;
  }
  if (labelinfo_) labelinfo_->setText(text);
}

void qzrCheckServerListCell::onSetServer() {
  auto list = QZRServerListDeal::getShareClass();
  list->SetJYAddress(hostname_);
  list->SetServerOK(QZRServerListDeal::kTrade);
}

void qzrCheckServerListCell::freeDataSocket() {
  if (probe_) probe_->queue()->async([probe = probe_] { probe->freeDataSocket(); });
}

// ---- list view

qzrCheckServerListView::~qzrCheckServerListView() = default;

void qzrCheckServerListView::setFrame(gfx::Rect frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  qzrUIBaseSetView::setFrame(frame);
  if (auto form = qzrTableView()) form->setHidden(true);
  const gfx::Rect b = bounds();
  gfx::Rect R(b.origin.x + 10, b.origin.y + 5, b.size.width - 20, b.size.height - 10);
  double W = R.size.width;
  // On a tablet the button and the list use only the left half. A phone view 320 wide gives W =
  // 300, which puts the button at 210 to 290.
  if (ui::isPad()) W /= 2;
  if (!btnTest_) {
    btnTest_ = qzrUIButton::initWithProperty("title=检测排序");
    btnTest_->setTitleColor(qzrThemeColor::qzrThemeTintColor(), ui::ControlStateNormal);
    btnTest_->setQzrdelegate(std::static_pointer_cast<qzrUIButtonDelegate>(
        std::static_pointer_cast<qzrCheckServerListView>(shared_from_this())));
    addSubview(btnTest_);
  }
  btnTest_->setFrame(gfx::Rect(W - 90, 5, 80, 30));
  const gfx::Rect R2(R.origin.x + 5, R.origin.y + 5, W - 10, R.size.height - 10);
  gfx::Rect listFrame(R2.origin.x, 40, R2.size.width, R2.size.height - 40);
  if (!scrollView_) {
    scrollView_ = std::make_shared<ui::ScrollView>(listFrame);
    scrollView_->layer().borderWidth = 1;
    scrollView_->layer().cornerRadius = 10;
    if (speedTestLightSkin()) {
      scrollView_->setBackgroundColor(colorWithQzrRGBStr("255,255,255"));
      scrollView_->layer().borderColor = colorWithQzrRGBStr("200,200,200");
    } else {
      scrollView_->setBackgroundColor(colorWithRGBULong(0x262626));
    }
    addSubview(scrollView_);
  }
  auto list = QZRServerListDeal::getShareClass();
  const std::vector<std::string> addresses = list->ayAddList();
  const int32_t port = list->GetJyPort();
  double bottom = 0;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    // Rows are reused by position and added only when the list has grown, so a row may show a
    // different server after the list was reordered.
    if (i >= ayLabel_.size()) {
      auto row = qzrCheckServerListCell::create();
      scrollView_->addSubview(row);
      ayLabel_.push_back(row);
    }
    auto& row = ayLabel_[i];
    row->setNIndex(static_cast<int32_t>(i));
    row->setFrame(gfx::Rect(0, kRowHeight * static_cast<double>(i), R2.size.width, kRowHeight));
    row->setServer(addresses[i], port);
    bottom = row->frame().maxY();
  }
  // Five rows end at 200; with 400 available the list shrinks to 200 and does not scroll. Fifteen
  // rows end at 600, so the list keeps its full frame and scrolls.
  if (bottom > R.size.height) {
    scrollView_->setFrame(listFrame);
    scrollView_->setContentSize(gfx::Size(R2.size.width, bottom));
  } else {
    listFrame.size.height = bottom;
    scrollView_->setFrame(listFrame);
    scrollView_->setContentSize(gfx::Size(0, 0));
  }
}

void qzrCheckServerListView::OnButtonClick(qzrUIButton& button) {
  if (&button != btnTest_.get()) return;
  startTest();
}

void qzrCheckServerListView::startTest() {
  if (testRunning_) return;
  // Rows are never removed when the address list gets shorter, so only those that still have an
  // address are tested.
  const std::size_t rowCount = std::min(ayLabel_.size(), QZRServerListDeal::getShareClass()->ayAddList().size());
  std::vector<std::shared_ptr<qzrCheckServerListCell>> rows(ayLabel_.begin(), ayLabel_.begin() + rowCount);
  // This must come before the flag is set: only finishTest clears it, and without rows no window
  // would ever call finishTest.
  if (rows.empty()) return;
  testRunning_ = true;
  auto group = std::make_shared<SpeedTestGroup>();
  group->results.resize(rows.size());
  group->pending = rows.size();
  std::weak_ptr<qzrCheckServerListView> weakView = std::static_pointer_cast<qzrCheckServerListView>(shared_from_this());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto& row = rows[i];
    // This queues the start on the row's queue ahead of the window's read, so the read sees the
    // time and generation of this test.
    row->onTestServer();
    auto probe = row->probe();
    const std::string host = row->hostname();
    // The row's window on the global queue; at its end the row's time is read on its queue.
    sys::Queue::global()->async([=] {
      sys::Queue::global()->after(qzrCheckServerProbe::kWindowSeconds, [=] {
        probe->queue()->async([=] {
          sys::Value result{{"DateCount", probe->dateCountText()}, {"Server", host}};
          // An answer later than the window still shows its time; one window after it the
          // connection is closed, answered or not (unless a new test took the row).
          probe->queue()->after(qzrCheckServerProbe::kWindowSeconds, [probe, generation = probe->generation()] {
            // If the close was set up at generation 1 and a new test has raised it to 2, the new
            // connection is left open.
            if (probe->generation() == generation) probe->freeDataSocket();
          });
          std::lock_guard lock(group->mutex);
          // Results are stored by row index, so their order does not depend on which window ends
          // first.
          group->results[i] = std::move(result);
          // The count drops under the lock, so exactly one window sees it reach zero. With three
          // rows, the first two to finish leave 2 and 1 and return.
          if (--group->pending > 0) return;
          sys::Queue::main()->async([weakView, group, rows] {
            std::vector<sys::Value> results;
            {
              std::lock_guard lock(group->mutex);
              results = group->results;
            }
            // If the view was closed during the test, the results are dropped and the shared list
            // keeps its order.
            if (auto view = weakView.lock()) view->finishTest(std::move(results), rows);
          });
        });
      });
    });
  }
}

void qzrCheckServerListView::finishTest(std::vector<sys::Value> results,
                                        std::vector<std::shared_ptr<qzrCheckServerListCell>>) {
  // From here a new test may start, even while closes from this one are still waiting; the
  // generation check keeps them apart.
  testRunning_ = false;
  auto list = QZRServerListDeal::getShareClass();
  list->ReorderBySpeedResults(std::move(results));
  if (qzrLogMask() & kQzrLogDetails) {
    std::string order;
    for (const auto& address : list->ayAddList()) order += address + "\r\n";
    speedTestLogDetail(order);
  }
}
