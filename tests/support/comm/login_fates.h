// What a customer of any login form must meet when qzr-sim answers its login at once or late,
// never, or closes the connection instead, or the trading link is down: while the login is
// on its way 登 录 is drawn disabled and a second tap sends nothing; at the client's request
// time-out (on the virtual clock), or at the connection's loss, the customer reads why, the
// wait signs stop and 登 录 works again; an answer that comes after the time-out makes no
// login and says nothing more; a login the link does not take is told at once; and the next
// login after a failure goes through. The controls: an answer at once, and one held back
// within the time-out, log in and say nothing.
//
// Header-only (support/comm): include it from a test program that links qzr_hubtest and
// qzr_sim_engine.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "comm/qzr_comm_services.h"
#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_request_watch.h"
#include "hub/hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/object.h"
#include "platform/ui/control.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "sim/engine/sim_faults.h"
#include "sim/engine/simulator.h"
#include "sim/engine/trade/sim_trade_requests.h"
#include "support/pump.h"

namespace qzrtest {

enum class LoginFate { Answered, LateWithinTimeOut, NeverAnswered, AnsweredAfterTimeOut, ConnectionClosed, LinkDown };

struct LoginFateCase {
  const char* name;
  LoginFate fate;
  sim::FaultRule fault;  // its action filled in by the form's
  std::string_view told;
};

inline const std::vector<LoginFateCase>& loginFates() {
  static const std::vector<LoginFateCase> cases = {
      {"answered", LoginFate::Answered, {}, ""},
      {"answered 20 s late", LoginFate::LateWithinTimeOut, {sim::Fault::Delay, 1, 0, 20000}, ""},
      {"never answered", LoginFate::NeverAnswered, {sim::Fault::Silent, 1, 0}, kQzrRequestTimeoutText},
      {"answered 40 s late", LoginFate::AnsweredAfterTimeOut, {sim::Fault::Delay, 1, 0, 40000}, kQzrRequestTimeoutText},
      {"connection closed instead", LoginFate::ConnectionClosed, {sim::Fault::Close, 1, 0}, kQzrRequestFailedText},
      {"trading link down", LoginFate::LinkDown, {}, kQzrRequestFailedText},
  };
  return cases;
}

// A view drawn alone, as PNG bytes: a control drawn enabled and the same drawn disabled differ.
inline std::string drawnAlone(ui::View& view) {
  gfx::CairoContext ctx(view.bounds().size, 1);
  ctx.translate(-view.frame().origin.x, -view.frame().origin.y);
  ui::Renderer::paintView(view, ctx);
  return ctx.pngBytes().value_or("");
}

// Counts the trading link's answers of one action, as the link delivers them.
class LoginAnswerSpy : public sys::Object, public qzrSocketDataDelegate {
public:
  using qzrSocketDataDelegate::OnCommNotify;
  explicit LoginAnswerSpy(int action) : action_(std::to_string(action)) {}
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) override {
    if (answer && answer->IsAction(action_)) ++heard;
    return 0;
  }
  std::atomic<int> heard{0};

private:
  std::string action_;
};

inline bool tradeLinkOpen() {
  auto link = qzrMoblieStockComm::getShareInstance()->dataSocket();
  return link && link->sessionflag() == kQzrLinkOpen;
}

// A login form as the customer meets it.
struct LoginFormUnderTest {
  int action = 0;  // the request the fault is on
  std::function<std::shared_ptr<ui::View>()> button;  // 登 录 on the screen
  std::function<bool()> onItsWay;
  std::function<bool()> made;  // what the login makes (a login bit, a token)
  // What starts the login; a tap on 登 录 when empty.
  std::function<void()> start;
  // Other controls that send the login (a tool bar's 确定), tapped while one is on its way.
  std::function<std::vector<ui::View*>()> otherSends;
  // What the customer does to log in after a failure, and how many requests of `action` it
  // sends; start when empty.
  std::function<void()> retry;
  int retryRequests = 1;
  // The form's own steps after an answer (timers), run before made() is read.
  std::function<void()> finish;
  // A wait sign of the form's own: shown while the login is on its way, gone once told.
  std::function<bool()> waitShown;
  // For the case never answered: the screen while it waits and once told is drawn to
  // QZR_UI_SAMPLE_DIR (when set) as <picture>_waiting.png and <picture>_told.png.
  std::string picture;
};

// The screen as it is now (the clock left where it is), to QZR_UI_SAMPLE_DIR when it is set.
inline void drawScreen(const std::string& file) {
  sys::MainLoop::shared().drain();
  auto ctx = ui::Renderer::renderScreen();
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
}

// One fate of the table for the form, with qzr-sim in-process behind the trading link.
inline void runLoginFate(sim::Simulator& simulator, const LoginFateCase& c, const LoginFormUnderTest& form) {
  simulator.faults().clear();
  settle();
  auto button = std::dynamic_pointer_cast<ui::Control>(form.button());
  ASSERT_TRUE(button);
  const std::string enabledLook = drawnAlone(*button);
  auto comm = qzrMoblieStockComm::getShareInstance();
  auto spy = std::make_shared<LoginAnswerSpy>(form.action);
  comm->addObj(spy);
  struct Unlisten {
    std::shared_ptr<LoginAnswerSpy> spy;
    ~Unlisten() { qzrMoblieStockComm::getShareInstance()->removeObj(spy.get()); }
  } unlisten{spy};
  const std::size_t before = sim::simCountRequests(simulator.requests(), form.action);
  if (c.fate == LoginFate::LinkDown) {
    // No link, and none may connect: the link refuses the login.
    comm->freeSocketComm();
    qzrSetConnectionMode(kQzrConnModeOff);
  } else if (c.fault.fault != sim::Fault::None) {
    sim::FaultRule rule = c.fault;
    rule.action = form.action;
    simulator.faults().setForRole(sim::Role::Trade, rule);
  }
  const auto tap = [&] { ASSERT_TRUE(ui::EventInjector::tapView(*form.button())) << "登 录 on the screen"; };
  if (form.start) form.start();
  else ASSERT_NO_FATAL_FAILURE(tap());

  const auto settleSteps = [&] {
    settle();
    if (form.finish) form.finish();
  };
  if (c.fate == LoginFate::LinkDown) {
    EXPECT_EQ(hubtest::messageShown(), c.told) << "told at once";
    EXPECT_FALSE(form.onItsWay());
    EXPECT_TRUE(button->isEnabled());
    if (form.waitShown) EXPECT_FALSE(form.waitShown()) << "no wait";
    hubtest::pressMessage(0);
    qzrSetConnectionMode(kQzrConnModeDirect);
    comm->onInitGCDDataSocket();
    comm->dataSocket()->onConnect();
    ASSERT_TRUE(pumpUntil([] { return tradeLinkOpen(); }));
    settle();
  } else {
    settle();
    // On its way: 登 录 drawn disabled and deaf (no second login: the count at the end). A
    // connection closed instead of the answer ends it at once.
    if (c.fate != LoginFate::Answered && c.fate != LoginFate::ConnectionClosed) {
      EXPECT_TRUE(form.onItsWay());
      EXPECT_FALSE(button->isEnabled());
      EXPECT_NE(drawnAlone(*button), enabledLook) << "drawn disabled";
      if (form.waitShown) EXPECT_TRUE(form.waitShown()) << "the wait shown";
      if (!form.picture.empty() && c.fate == LoginFate::NeverAnswered) drawScreen(form.picture + "_waiting.png");
      ui::EventInjector::tapView(*form.button());
      if (form.otherSends)
        for (ui::View* send : form.otherSends()) EXPECT_TRUE(ui::EventInjector::tapView(*send));
      settle();
    }
    switch (c.fate) {
      case LoginFate::LateWithinTimeOut: sys::Clock::advance(20); break;
      case LoginFate::NeverAnswered:
      case LoginFate::AnsweredAfterTimeOut:
        sys::Clock::advance(kQzrRequestTimeout - 0.5);
        settle();
        EXPECT_TRUE(form.onItsWay()) << "still waited for before the time-out";
        EXPECT_EQ(hubtest::messageShown(), "");
        sys::Clock::advance(0.5);
        break;
      default: break;
    }
    if (c.told.empty()) {
      settleSteps();
      ASSERT_TRUE(pumpUntil([&] { return form.made() || !hubtest::messageShown().empty(); }));
      EXPECT_EQ(hubtest::messageShown(), "");
      EXPECT_TRUE(form.made()) << "logged in";
    } else {
      ASSERT_TRUE(pumpUntil([&] { return !hubtest::messageShown().empty(); })) << "told";
      EXPECT_EQ(hubtest::messageShown(), c.told);
      EXPECT_FALSE(form.onItsWay());
      EXPECT_TRUE(button->isEnabled()) << "登 录 works again";
      EXPECT_EQ(drawnAlone(*button), enabledLook) << "drawn enabled";
      EXPECT_FALSE(qzrNetworkActivityIndicatorVisible()) << "the status bar's activity sign stopped";
      if (form.waitShown) EXPECT_FALSE(form.waitShown()) << "the wait ended";
      EXPECT_FALSE(form.made());
      if (!form.picture.empty() && c.fate == LoginFate::NeverAnswered) {
        sys::Clock::advance(0.5);  // the message box's fade-in
        drawScreen(form.picture + "_told.png");
      }
      hubtest::pressMessage(0);
      if (c.fate == LoginFate::AnsweredAfterTimeOut) {
        sys::Clock::advance(10);
        ASSERT_TRUE(pumpUntil([&] { return spy->heard > 0; })) << "the late answer came";
        settleSteps();
        EXPECT_FALSE(form.made()) << "a late answer makes no login";
        EXPECT_EQ(hubtest::messageShown(), "") << "nothing more said";
      }
      if (c.fate == LoginFate::ConnectionClosed) {
        for (int step = 0; step < 60 && !tradeLinkOpen(); ++step) {
          sys::Clock::advance(1);
          settle();
        }
        ASSERT_TRUE(tradeLinkOpen());
      }
    }
  }
  if (!c.told.empty()) {
    // The next login goes through.
    simulator.faults().clear();
    if (form.retry) form.retry();
    else if (form.start) form.start();
    else ASSERT_NO_FATAL_FAILURE(tap());
    settleSteps();
    ASSERT_TRUE(pumpUntil([&] { return form.made() || !hubtest::messageShown().empty(); }));
    EXPECT_EQ(hubtest::messageShown(), "");
    EXPECT_TRUE(form.made()) << "the next login logs in";
  }
  EXPECT_EQ(sim::simCountRequests(simulator.requests(), form.action),
            before + (c.fate == LoginFate::LinkDown ? 0 : 1) + (c.told.empty() ? 0 : form.retryRequests))
      << "one login per tap";
}

}  // namespace qzrtest
