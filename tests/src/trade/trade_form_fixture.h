// Shared pieces of the trade-form tests: a page fixture whose hub messages are recorded
// instead of routed, a form that applies the answer rule to every answer it is offered and
// records what it saw, and a page that hosts a form.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_new_ms_parse.h"
#include "framework/qzr_base_view_controller.h"
#include "hub_harness.h"
#include "page_fixture.h"
#include "platform/sys/main_loop.h"
#include "trade/qzr_base_trade_view.h"

namespace tradetest {

// A trade form that takes its answers by the shared rule and counts refresh ticks.
class RecordingTradeForm : public qzrBaseTradeView {
public:
  using qzrBaseTradeView::OnRequestData;
  std::string className() const override { return "tradetestRecordingForm"; }

  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    if (answer) results.push_back(TakeAnswer(*answer));
    return 1;
  }
  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override {
    ++ticks;
    return 1;
  }
  bool OnToolbarMenuClick(ui::View* sender) override {
    tags.push_back(sender ? sender->tag() : 0);
    return qzrBaseTradeView::OnToolbarMenuClick(sender);
  }

  std::vector<qzrTradeAnswer> results;
  int ticks = 0;
  std::vector<long> tags;
};

// A page whose content holds one form.
class FormHostPage : public QZRUIBaseViewController {
public:
  std::string className() const override { return "tradetestFormHostPage"; }
  void viewDidLoad() override {
    QZRUIBaseViewController::viewDidLoad();
    form = std::make_shared<RecordingTradeForm>();
    form->setDelegate(weak_from_this());
    form->setNMsgType(formPageId);
    const gfx::Rect b = qzrBaseView()->bounds();
    form->setFrame(gfx::Rect(0, 64, b.size.width, b.size.height - 64 - 44));
    qzrBaseView()->addSubview(form);
  }
  int64_t formPageId = 3810;
  std::shared_ptr<RecordingTradeForm> form;
};

struct HubCall {
  int64_t id;
  std::string w;
  std::string l;
};

class TradeFormTest : public qzrtest::PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    qzrPageHub::setOnMsg([this](int64_t id, const sys::Param& w, const sys::Param& l) {
      hub.push_back({id, hubtest::describeParam(w), hubtest::describeParam(l)});
      if (auto* dict = w.asValue()) hubDicts.push_back(*dict);
      return true;
    });
  }
  void TearDown() override {
    qzrPageHub::setOnMsg({});
    PageTest::TearDown();
  }
  void usePad(bool pad) { ui::Device::current().setIdiom(pad ? ui::Idiom::Pad : ui::Idiom::Phone); }

  std::vector<HubCall> hub;
  std::vector<sys::Value> hubDicts;
};

}  // namespace tradetest
