// Whose a page's alert or confirm is: the client's own only when the frame the engine names as
// its opener shows a page of the running loopback server (its exact origin) or a file of the
// application, or is the main frame of HTML text the client loaded itself; never an outside
// address, another port or name of this machine, a frame inside the client's HTML, a dialog
// whose frame the engine could not name, or the server's origin once it has stopped.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/qzr_msg_host.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/resources.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/web_view.h"
#include "support/home_fixture.h"

namespace {

class OwnPageDialogTest : public qzrtest::HomeTest {};

TEST_F(OwnPageDialogTest, OnlyTheClientsOwnFramesAreItsOwn) {
  qzrmsg::setLocalServerPort(9000);
  auto html = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 320, 480));
  static_cast<ui::HeadlessWebEngine*>(html->engine())->setSynchronous(true);
  html->loadHTMLString("<p>文章</p>");
  auto page = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 320, 480));
  static_cast<ui::HeadlessWebEngine*>(page->engine())->setSynchronous(true);
  // A page loaded from an address (a file of the home folder the double can read).
  writeFile(home(), "a.htm", "<p>页面</p>");
  page->loadRequest("file://" + (home() / "a.htm").string());
  sys::MainLoop::shared().drain();
  ASSERT_TRUE(html->committedFromHTMLString());
  ASSERT_EQ(html->committedRequest().url, "about:blank");
  ASSERT_TRUE(page->hasCommittedPage() && !page->committedFromHTMLString());

  const std::string shipped = "file://" + (sys::Resources::root() / "web/pub/sample/store2.htm").string();
  struct Case {
    const char* what;
    const ui::WebView* view;
    std::string frame;
    bool main;
    bool own;
  } cases[] = {
      {"the server's page", page.get(), "http://127.0.0.1:9000/pub/a.htm?qzrsecret=x", true, true},
      {"a frame of the server's in any page", html.get(), "http://127.0.0.1:9000/pub/b.htm", false, true},
      {"another port", page.get(), "http://127.0.0.1:9001/pub/a.htm", true, false},
      {"another name of this machine", page.get(), "http://localhost:9000/pub/a.htm", true, false},
      {"user information", page.get(), "http://x@127.0.0.1:9000/pub/a.htm", true, false},
      {"an outside page", page.get(), "https://evil.example.com/a.htm", true, false},
      {"a frame the engine could not name", page.get(), "", true, false},
      {"a shipped file", page.get(), shipped, true, true},
      {"a file elsewhere", page.get(), "file:///etc/passwd", true, false},
      {"the client's HTML text", html.get(), "about:blank", true, true},
      {"a frame within the client's HTML text", html.get(), "about:blank", false, false},
      {"a blank page the client did not load", page.get(), "about:blank", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qzrmsg::isOwnPageDialog(*c.view, {ui::ScriptDialog::Kind::Alert, "x", c.frame, c.main}), c.own);
  }
  qzrmsg::setLocalServerStopped();
  EXPECT_FALSE(qzrmsg::isOwnPageDialog(*page, {ui::ScriptDialog::Kind::Confirm, "x", "http://127.0.0.1:9000/pub/a.htm", true}))
      << "the stopped server's origin belongs to nobody";
}

}  // namespace
