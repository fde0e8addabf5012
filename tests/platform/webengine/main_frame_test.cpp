// What the client hears of a view's page loads when its own load crosses the page's
// navigation: the client's load replaces the navigation whichever of the two WebKit reports
// first, and a navigation the client did not replace still tells its start and its end.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/webengine/main_frame.h"

namespace {

using webengine::MainFrameLoad;

const std::string kShown = "http://127.0.0.1:8000/a.htm";
const std::string kHeld = "http://127.0.0.1:9000/held";  // the page's navigation, never answered
const std::string kOwn = "http://127.0.0.1:8000/b.htm";  // the client's own load
constexpr int kLinkType = 5;

// What the client heard: the kind of each event told ("started own", "committed new entry"...),
// in order.
struct Heard {
  std::vector<std::string> events;
  void operator()(const std::optional<MainFrameLoad::Event>& event) {
    if (!event) return;
    std::string text = event->value("t", "");
    if (text == "started") text += event->value("own", false) ? " own" : " page";
    if (text == "committed") text += event->value("newEntry", false) ? " new entry" : " same entry";
    events.push_back(text);
  }
};

// The page asks to go to kHeld and the client allows it; WebKit then reports its start, and the
// client asks for kOwn (`clientFirst`: the client's request reaches the engine before WebKit's
// report of the start). WebKit cancels the navigation, takes up the client's load and loads it.
std::vector<std::string> crossing(bool clientFirst) {
  MainFrameLoad main;
  Heard heard;
  EXPECT_EQ(main.judge(kHeld, true), MainFrameLoad::Verdict::Ask);
  main.allowed(kHeld, kLinkType, false);
  // WebKit names the page shown while the page's navigation starts.
  if (clientFirst) {
    main.clientLoads(kOwn);
    heard(main.started(kShown));
  } else {
    heard(main.started(kShown));
    main.clientLoads(kOwn);
  }
  heard(main.failed(kHeld, true, {}));
  heard(main.finished(kOwn));
  EXPECT_EQ(main.judge(kOwn, false), MainFrameLoad::Verdict::Own);
  heard(main.started(kOwn));
  main.entryAdded();
  heard(main.committed(kOwn));
  heard(main.finished(kOwn));
  return heard.events;
}

TEST(MainFrameLoadTest, TheClientsLoadReplacesThePagesNavigationWhicheverWebKitReportsFirst) {
  // The client ignores a start of the page's navigation while its own load has not started;
  // a quiet end would end its own load.
  const std::vector<std::string> own = {"started own", "committed new entry", "finished"};
  EXPECT_EQ(crossing(true), own) << "the client's request reached the engine first";
  std::vector<std::string> startedFirst = {"started page"};
  startedFirst.insert(startedFirst.end(), own.begin(), own.end());
  EXPECT_EQ(crossing(false), startedFirst) << "WebKit's report of the start reached the engine first";
}

TEST(MainFrameLoadTest, APagesNavigationTheClientDidNotReplaceTellsItsStartAndItsEnd) {
  struct Case {
    const char* name;
    bool quiet;  // answered with nothing to show (a 204), or failed with an error
    std::vector<std::string> heard;
  } cases[] = {
      {"stopped with no page of its own", true, {"started page", "stopped"}},
      {"failed", false, {"started page", "failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainFrameLoad main;
    Heard heard;
    main.allowed(kHeld, kLinkType, false);
    heard(main.started(kShown));
    heard(main.failed(kHeld, c.quiet, {{"code", 7}, {"domain", "soup"}, {"description", "refused"}}));
    heard(main.finished(kShown));
    EXPECT_EQ(heard.events, c.heard);
  }
}

// A navigation that fails before it started, while the client's own load waits for WebKit to
// take it up, is the client's load's business: its failure is not told (it would end the
// client's load); with no load of the client's, it is.
TEST(MainFrameLoadTest, AFailureBeforeTheStartIsToldUnlessTheClientsLoadReplacedIt) {
  for (const bool clientLoads : {true, false}) {
    SCOPED_TRACE(clientLoads ? "the client asked for a load" : "no load of the client's");
    MainFrameLoad main;
    Heard heard;
    main.allowed(kHeld, kLinkType, false);
    if (clientLoads) main.clientLoads(kOwn);
    heard(main.failed(kHeld, false, {{"code", 7}, {"domain", "soup"}, {"description", "refused"}}));
    heard(main.finished(kShown));
    EXPECT_EQ(heard.events, clientLoads ? std::vector<std::string>{} : std::vector<std::string>{"failed"});
  }
}

}  // namespace
