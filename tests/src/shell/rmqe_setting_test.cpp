// The push-news receive window against qzr-sim in-process on the trading link: the time
// texts both ways, the phone page reading and setting the window (and showing the new one
// when opened again), the tablet view's layout, its queries at every layout, its OK before
// any answer, and its picker in Asia/Shanghai whatever the device's zone. The phone page and
// the tablet view with its picker are drawn to QZR_UI_SAMPLE_DIR when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/date.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "shell/qzr_rmqe_setting_view.h"
#include "shell/qzr_rmqe_setting_view_ipad.h"
#include "sim/engine/simulator.h"
#include "support/comm/sim_trade_link.h"
#include "support/pump.h"

namespace {

// The table pins the accepted form: five characters, a colon in third place, digits elsewhere, an
// hour up to 23 and a minute up to 59. Such a text loses its colon, so "09:30" goes out as "0930".
// A text of another form falls back to "0800" for the begin or "2000" for the end, and the flag
// has no other effect in these cases.
TEST(RMQETimeTexts, ScreenToWire) {
  struct Case {
    std::optional<std::string> screen;
    bool end;
    const char* wire;
  };
  // The rejected texts each break one rule. "7:05" is a real clock time but one character short,
  // so it becomes "0800" or "2000" and not "0705"; "9:305" has the right length with the colon one
  // place too early; "24:00" and "12:60" are one past the last hour and minute.
  const std::vector<Case> cases = {
      {"09:30", false, "0930"}, {"23:59", true, "2359"},  {"00:00", false, "0000"},
      {"7:05", false, "0800"},  {"7:05", true, "2000"},   {std::nullopt, false, "0800"},
      {"", true, "2000"},       {"09300", false, "0800"}, {"24:00", false, "0800"},
      {"12:60", true, "2000"},  {"ab:cd", true, "2000"},  {"09:30:00", false, "0800"},
      {"9:305", false, "0800"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qzrRMQEWireTime(c.screen, c.end), c.wire) << c.screen.value_or("<none>") << (c.end ? " end" : " begin");
  }
}

// The way back is looser about length, since a wire time may come without its leading zeros: "930"
// reads as 09:30 and "0" as 00:00. A sign, a letter, a fifth digit, an hour of 24 or a minute of
// 60 gives the default of that end, as do an empty and an absent value.
TEST(RMQETimeTexts, WireToScreen) {
  struct Case {
    std::optional<std::string> wire;
    bool end;
    const char* screen;
  };
  const std::vector<Case> cases = {
      {"930", false, "09:30"}, {"0", false, "00:00"},   {"2130", true, "21:30"}, {"", false, "08:00"},
      {"", true, "20:00"},     {std::nullopt, true, "20:00"}, {"2400", false, "08:00"}, {"1260", true, "20:00"},
      {"-100", false, "08:00"}, {"12345", true, "20:00"}, {"9a0", false, "08:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qzrRMQEScreenTime(c.wire, c.end), c.screen) << c.wire.value_or("<none>");
  }
}

// Fixture that joins the hub's navigation and message helpers with a simulator on the trading
// link. The tests follow two actions in the simulator's request log: 41037 asks for the window and
// 41034 sets it.
class RMQESettingTest : public hubtest::HubTest, protected qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");  // the brand whose bundle holds the form
    // A fatal failure here keeps the test body from running, but googletest still calls TearDown,
    // so stopSimulator also runs after a start that failed.
    ASSERT_TRUE(startSimulatorWithTradeLink());
  }
  void TearDown() override {
    stopSimulator();
    HubTest::TearDown();
  }
  std::size_t countOf(int action) const { return simRequestsOf(action).size(); }
  // Pumps the loop until at least this many requests of the action are logged. It tells nothing
  // about their answers, and more requests than asked for also pass, so a test that needs an exact
  // number or a shown answer has to settle or wait further.
  bool waitFor(int action, std::size_t count) {
    return qzrtest::pumpUntil([&] { return countOf(action) >= count; });
  }
  // Pushes without animation and drains the loop once. The answer to the page's query may still be
  // on its way, so callers pump before they read the lists. The returned pointer keeps the page
  // alive after it has been popped.
  std::shared_ptr<qzrRMQESettingViewController> openPhonePage() {
    auto page = std::make_shared<qzrRMQESettingViewController>();
    current()->pushViewController(page, false);
    sys::MainLoop::shared().drain();
    return page;
  }
  static void shot(const std::string& file) {
    const char* dir = std::getenv("QZR_UI_SAMPLE_DIR");
    if (!dir) return;
    ui::EventInjector::settle(1);
    auto ctx = ui::Renderer::renderScreen();
    if (ctx) ctx->writePng(std::filesystem::path(dir) / file);
  }
  // A button without a title and a missing button give different texts, so a failed comparison
  // tells which of the two happened.
  static std::string title(const std::shared_ptr<ui::Button>& button) {
    return button ? button->titleForState(ui::ControlStateNormal).value_or("<none>") : "<no button>";
  }
};

TEST_F(RMQESettingTest, PhonePageReadsSetsAndShowsTheNewWindow) {
  // The window has to be in the simulator before the page opens and asks for it. Both values lack
  // leading zeros, so the lists must show "09:30" and "00:00".
  simulator.push().setWindow("", {"930", "0"});
  auto page = openPhonePage();
  ASSERT_TRUE(page->pTitleView());
  EXPECT_EQ(page->pTitleView()->frame(), gfx::Rect(0, 0, page->view()->bounds().size.width, 64));
  auto form = page->pSetView()->pVCBaseView();
  ASSERT_TRUE(form);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return form->getComBoxText(kQzrRMQEBeginTime) == "09:30"; }));
  EXPECT_EQ(form->getComBoxText(kQzrRMQEEndTime), "00:00");
  EXPECT_EQ(form->GetLabelText(kQzrRMQEAddress), QZRServerListDeal::getShareClass()->GetJYAddress());
  shot("rmqe_setting_phone.png");

  // Set: the drop lists' texts go out as "HHmm"; the sim's message is shown.
  form->setComBoxText("10:00", kQzrRMQEBeginTime);
  form->setComBoxText("22:30", kQzrRMQEEndTime);
  auto set = std::dynamic_pointer_cast<qzrUIButton>(form->getViewWithTag(kQzrRMQESetButton));
  ASSERT_TRUE(set);
  page->pSetView()->OnButtonClick(*set);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !shownMessage().empty(); }));
  EXPECT_EQ(shownMessage(), "设置成功");
  EXPECT_EQ(lastSimRequest(41034).field("begindate"), "1000");
  EXPECT_EQ(lastSimRequest(41034).field("enddate"), "2230");
  answerMessage(0);

  // Back pops the page; opened again it shows the new window.
  auto back = std::dynamic_pointer_cast<qzrUIButton>(form->getViewWithTag(kQzrRMQEBackButton));
  ASSERT_TRUE(back);
  page->pSetView()->OnButtonClick(*back);
  EXPECT_EQ(shownOf(*page), hubtest::Shown::None);
  // This is a new page object with a form of its own, so "10:00" and "22:30" must come from a
  // fresh query and not from texts left in the first form.
  auto again = openPhonePage();
  auto form2 = again->pSetView()->pVCBaseView();
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return form2->getComBoxText(kQzrRMQEBeginTime) == "10:00"; }));
  EXPECT_EQ(form2->getComBoxText(kQzrRMQEEndTime), "22:30");
}

TEST_F(RMQESettingTest, PhoneBodiesFromTheDropLists) {
  struct Case {
    const char* begin;
    const char* end;
    const char* wireBegin;
    const char* wireEnd;
  };
  const std::vector<Case> cases = {
      {"07:30", "21:00", "0730", "2100"},
      {"7:05", "9:00", "0800", "2000"},   // short texts: the defaults
      {"0730x", "21:0", "0800", "2000"},  // five characters without ":" / short
      {"25:00", "21:75", "0800", "2000"},
  };
  auto page = openPhonePage();
  auto view = page->pSetView();
  auto form = view->pVCBaseView();
  ASSERT_TRUE(waitFor(41037, 1));
  std::size_t sent = 0;
  // The lists are filled and sent without pumping in between, so an answer to the opening query
  // cannot arrive between the two steps.
  for (const auto& c : cases) {
    form->setComBoxText(c.begin, kQzrRMQEBeginTime);
    form->setComBoxText(c.end, kQzrRMQEEndTime);
    view->SetPushTime();
    // The expected count grows by one per case. Without that, the request of the case before would
    // satisfy the wait and lastSimRequest could return its fields.
    ASSERT_TRUE(waitFor(41034, ++sent));
    EXPECT_EQ(lastSimRequest(41034).field("begindate"), c.wireBegin) << c.begin;
    EXPECT_EQ(lastSimRequest(41034).field("enddate"), c.wireEnd) << c.end;
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !shownMessage().empty(); }));
    // The message is answered before the next case; left open, it would end the next wait for a
    // message at once.
    answerMessage(0);
  }
}

TEST_F(RMQESettingTest, AFailedOrEmptyQueryShowsTheDefaults) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  const std::vector<Case> cases = {
      {"failed", {{"ErrorNo", "-1"}, {"ErrorMessage", "系统忙"}}},
      {"empty", {{"ErrorNo", "0"}, {"begindate", ""}, {"enddate", ""}}},
      {"out of range", {{"ErrorNo", "0"}, {"begindate", "2500"}, {"enddate", "1299"}}},
  };
  for (const auto& c : cases) {
    // The handler takes its own copy of the fields, so it does not depend on the table. All three
    // answers must lead to 08:00 and 20:00: an error, empty times, and times out of range ("2500"
    // has hour 25, "1299" has minute 99).
    simulator.addHandler({41037, "push-news receive window", [fields = c.fields](const sim::SimRequest&) {
                            return sim::SimAnswer{fields, std::nullopt, 0};
                          }});
    // Queries of earlier cases stay in the log, so the count is taken before the page opens and
    // the wait asks for one more.
    const std::size_t queries = countOf(41037);
    auto page = openPhonePage();
    auto form = page->pSetView()->pVCBaseView();
    ASSERT_TRUE(waitFor(41037, queries + 1)) << c.name;
    qzrtest::settle();
    // The lists start empty (their placeholders aside): the answer wrote the defaults.
    EXPECT_EQ(form->getComBoxText(kQzrRMQEBeginTime), "08:00") << c.name;
    EXPECT_EQ(form->getComBoxText(kQzrRMQEEndTime), "20:00") << c.name;
    EXPECT_EQ(shownMessage(), "") << c.name;
    current()->popViewControllerAnimated(false);
  }
}

TEST_F(RMQESettingTest, TabletPositions) {
  useDevice(true);
  auto view = qzrRMQESettingView_iPad::create();
  window_->addSubview(view);
  view->setFrame(gfx::Rect(0, 0, 540, 300));
  struct Case {
    const char* name;
    ui::View* shown;
    gfx::Rect frame;
  };
  // Both time groups use the same offsets from their background: the select image starts 5 to its
  // left and the button 5 to its right. That gives 165, 170 and 175 for the begin, and 330, 335
  // and 340 for the end.
  const std::vector<Case> cases = {
      {"pPreLable", view->pPreLable().get(), {10, 10, 150, 30}},
      {"pPreBG", view->pPreBG().get(), {170, 10, 120, 30}},
      {"pBtnBegDate", view->pBtnBegDate().get(), {175, 10, 120, 30}},
      {"pPreSelectBG", view->pPreSelectBG().get(), {165, 10, 27, 30}},
      {"pNextLable", view->pNextLable().get(), {305, 10, 30, 30}},
      {"pNextBG", view->pNextBG().get(), {335, 10, 120, 30}},
      {"pBtnEndDate", view->pBtnEndDate().get(), {340, 10, 120, 30}},
      {"pNextSelectBG", view->pNextSelectBG().get(), {330, 10, 27, 30}},
      {"pServiceLocate", view->pServiceLocate().get(), {10, 70, 400, 30}},
      {"pBtnOnOK", view->pBtnOnOK().get(), {175, 150, 200, 40}},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.shown, nullptr) << c.name;
    EXPECT_EQ(c.shown->frame(), c.frame) << c.name;
  }
  EXPECT_EQ(view->pPreLable()->text(), "接收速递时间:");
  EXPECT_EQ(view->pServiceLocate()->text(),
            "速递服务地址：    " + QZRServerListDeal::getShareClass()->GetJYAddress());
  EXPECT_EQ(title(view->pBtnOnOK()), "确定");
  view->removeFromSuperview();
}

TEST_F(RMQESettingTest, TabletQueriesAtEveryLayoutAndOkBeforeAnAnswerSendsTheDefaults) {
  useDevice(true);
  auto view = qzrRMQESettingView_iPad::create();
  window_->addSubview(view);
  view->setFrame(gfx::Rect(0, 0, 540, 300));
  // Answers reach the view only through the main loop: none has arrived yet.
  view->OnButton(view->pBtnOnOK().get());
  view->setFrame(gfx::Rect());  // ignored
  view->setFrame(gfx::Rect(0, 0, 600, 300));
  view->setFrame(gfx::Rect(0, 0, 540, 300));
  ASSERT_TRUE(waitFor(41037, 3));
  ASSERT_TRUE(waitFor(41034, 1));
  qzrtest::settle();
  // Four frames were set but three queries are expected, so the empty frame sent none. The wait
  // above would also accept a fourth query; the exact count after settling is what rules it out.
  EXPECT_EQ(countOf(41037), 3u);
  EXPECT_EQ(lastSimRequest(41034).field("begindate"), "0800");
  EXPECT_EQ(lastSimRequest(41034).field("enddate"), "2000");
  EXPECT_EQ(simulator.push().window(""), (sim::SimPushWindow{"0800", "2000"}));
  view->removeFromSuperview();
}

TEST_F(RMQESettingTest, TabletPickerShowsInAPopoverAndWritesShanghaiTime) {
  useDevice(true);
  const char* old = std::getenv("TZ");
  // The zone is copied because setenv may invalidate the text getenv returned. Afterwards the old
  // pointer serves only to tell whether TZ was set at all.
  const std::string oldZone = old ? old : "";
  setenv("TZ", "America/New_York", 1);
  simulator.push().setWindow("", {"0930", "2100"});
  auto page = std::make_shared<QZRUIBaseViewController>();
  current()->pushViewController(page, false);
  sys::MainLoop::shared().drain();
  auto view = qzrRMQESettingView_iPad::create();
  page->qzrBaseView()->addSubview(view);
  view->setFrame(gfx::Rect(0, 70, 540, 300));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return title(view->pBtnBegDate()) == "09:30"; }));
  EXPECT_EQ(title(view->pBtnEndDate()), "21:00");

  // Pressing the end button sets pIsEnd, which decides where the picked time goes: the end title
  // changes to 22:45 below while the begin title keeps 09:30.
  view->OnButton(view->pBtnEndDate().get());
  EXPECT_TRUE(view->pIsEnd());
  auto sheet = view->pickerSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(shownOf(*sheet), hubtest::Shown::Popover);
  EXPECT_EQ(popoverSize(*sheet), gfx::Size(270, 250));
  auto picker = view->datePicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->datePickerMode(), ui::DatePickerMode::Time);
  EXPECT_EQ(picker->frame(), gfx::Rect(12, 12, 270, 250));
  // It starts at the button's time, read in Shanghai.
  EXPECT_EQ(sys::formatDate("HH:mm", picker->date(), "Asia/Shanghai"), "21:00");
  shot("rmqe_setting_tablet_picker.png");

  // 22:45 in Shanghai is 14:45 UTC (9:45 in New York): the title says 22:45.
  picker->setDate(*sys::parseDate("yyyy-MM-dd HH:mm", "2026-12-15 14:45", "UTC"));
  // The test calls the change handler itself after setting the date. OK then sends the new title
  // without its colon, "22:45" as "2245".
  view->shouldDatePickerChanged(picker.get());
  EXPECT_EQ(title(view->pBtnEndDate()), "22:45");
  EXPECT_EQ(title(view->pBtnBegDate()), "09:30");
  view->OnButton(view->pBtnOnOK().get());
  ASSERT_TRUE(waitFor(41034, 1));
  EXPECT_EQ(lastSimRequest(41034).field("enddate"), "2245");
  // The environment belongs to the whole process, so the zone is put back for later tests. TZ is
  // removed if it was absent, because an empty TZ is not the same as none.
  if (old) setenv("TZ", oldZone.c_str(), 1);
  else unsetenv("TZ");
}

}  // namespace
