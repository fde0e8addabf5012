#include "core/qzr_ui_ext.h"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_message_box.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/label.h"
#include "platform/ui/web_view.h"
#include "ui_core_fixture.h"

namespace {

using gfx::Rect;

class UiExtTest : public qzrtest::CoreUiTest {};

TEST_F(UiExtTest, ButtonStateShortcuts) {
  ui::Button b;
  setQzrTitle(b, "买入");
  setQzrTitleColor(b, gfx::Color::red());
  EXPECT_EQ(b.titleForState(ui::ControlStateHighlighted), "买入");
  EXPECT_EQ(b.titleColorForState(ui::ControlStateHighlighted), gfx::Color::red());
  ui::Button all;
  setAllStateTitle(all, "卖出");
  setAllStateTitleColor(all, gfx::Color::blue());
  setQzrTitle(all, "normal only twice");
  for (unsigned s : {ui::ControlStateSelected, ui::ControlStateDisabled}) {
    EXPECT_EQ(all.titleForState(s), "卖出");
    EXPECT_EQ(all.titleColorForState(s), gfx::Color::blue());
  }
  auto img = gfx::Image::blank({10, 10});
  setQzrBackgroundImage(b, img);
  setQzrImage(b, img);
  EXPECT_EQ(b.backgroundImageForState(ui::ControlStateNormal), img);
  EXPECT_EQ(b.imageForState(ui::ControlStateNormal), img);
}

TEST_F(UiExtTest, MultiLineTitleLabelsAndTheirLeftovers) {
  ui::Button b(ui::ButtonType::Custom, Rect(0, 0, 80, 40));
  b.setTitleColor(gfx::Color::red(), ui::ControlStateNormal);
  setQzrTitleEx(b, "上证\r\n3000.12");
  auto* first = b.viewWithTagAs<ui::Label>(kQzrTitleLineTag);
  auto* second = b.viewWithTagAs<ui::Label>(kQzrTitleLineTag + 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->frame(), Rect(0, 0, 80, 20));
  EXPECT_EQ(second->frame(), Rect(0, 20, 80, 20));
  EXPECT_EQ(second->text(), "3000.12");
  EXPECT_NE(first->textColor(), gfx::Color::red()) << "a new label keeps its own defaults";

  setQzrTitleEx(b, "深证");
  EXPECT_EQ(first->frame(), Rect(0, 0, 80, 40));
  EXPECT_EQ(first->text(), "深证");
  EXPECT_EQ(first->font(), gfx::Font::named("HelveticaNeue-Bold", 13));
  EXPECT_EQ(first->textColor(), gfx::Color::red());
  EXPECT_EQ(second->text(), "3000.12") << "the old second line stays";
}

TEST_F(UiExtTest, LabelAlignmentPadsFreeLines) {
  struct Case {
    int lines;
    std::string text;
    std::string top, bottom;
  } cases[] = {
      {3, "one", "one\n \n ", " \n \none"},
      {2, "one", "one\n ", " \none"},
      {1, "one", "one", "one"},
      {3, "a\nb\nc", "a\nb\nc", "a\nb\nc"},
  };
  for (const auto& c : cases) {
    ui::Label top(Rect(0, 0, 200, 60)), bottom(Rect(0, 0, 200, 60));
    for (ui::Label* l : {&top, &bottom}) {
      l->setFont(gfx::Font::system(15));
      l->setNumberOfLines(c.lines);
      l->setText(c.text);
    }
    alignTop(top);
    alignBottom(bottom);
    EXPECT_EQ(top.text(), c.top) << c.lines << " " << c.text;
    EXPECT_EQ(bottom.text(), c.bottom) << c.lines << " " << c.text;
  }
}

TEST_F(UiExtTest, DeviceFacts) {
  sys::Value info = qzrDeviceInfo();
  EXPECT_EQ(info["devicemodel"], "iPhone");
  EXPECT_EQ(info["systemname"], "iOS");
  EXPECT_EQ(info["systemversion"], "9.0");
  EXPECT_EQ(info["screensize"], "{640, 1136}");
  EXPECT_TRUE(info.contains("devicename"));
  EXPECT_TRUE(info.contains("systemnameex"));
  useIdiom(ui::Idiom::Pad);
  EXPECT_EQ(qzrDeviceInfo()["screensize"], "{2048, 1536}");

  struct Case { const char* id; const char* name; } cases[] = {
      {"iPhone3,1", "iPhone4"}, {"iPad2,2", "iPad2(GSM)"}, {"x86_64", "Simulator"}, {"i386", "Simulator"},
      {"iPhone9,9", "iPhone9,9"}, {"aarch64", "aarch64"}};
  for (const auto& c : cases) EXPECT_EQ(qzrMachineName(c.id), c.name);
}

TEST_F(UiExtTest, ScriptConfirmWaitsForTheAnswer) {
  struct Case {
    ui::Idiom idiom;
    bool pressOK;
    bool answer;
  } cases[] = {{ui::Idiom::Phone, true, true}, {ui::Idiom::Phone, false, false},
               {ui::Idiom::Pad, true, true}, {ui::Idiom::Pad, false, false}};
  for (const auto& c : cases) {
    useIdiom(c.idiom);
    sys::MainLoop::shared().postAfter(1, [&] {
      if (c.idiom == ui::Idiom::Pad) {
        ui::EventInjector::pressAlertButton(c.pressOK ? 0 : 1);
      } else {
        auto box = QZRUIMessageBox::openBoxes().back();
        EXPECT_EQ(box->m_nType(), 3);
        ui::EventInjector::tapView(c.pressOK ? *box->ButtonOK() : *box->ButtonCancel());
      }
    });
    EXPECT_EQ(webViewRunJavaScriptConfirmPanel("确定下单?"), c.answer);
  }
  EXPECT_FALSE(webViewRunJavaScriptConfirmPanel("")) << "empty: NO at once";
}

// The box a page's dialog shows on the device: on a phone the message box laid in the page, on
// a tablet the alert over it; its title, text and button count.
struct PageBox {
  std::string title;
  std::string text;
  long buttons = 0;
  ui::View* view = nullptr;  // what stands in the page: the box, or the tablet's alert
};
std::optional<PageBox> pageBoxIn(ui::WebView& page) {
  for (const auto& sub : page.subviews()) {
    if (sub->isHidden()) continue;
    if (auto* box = dynamic_cast<QZRUIMessageBox*>(sub.get()))
      return PageBox{box->m_nsTitle(), box->m_nsContent(), box->m_nType() == 3 ? 2L : 1L, box};
    if (auto* alert = dynamic_cast<ui::AlertView*>(sub.get()); alert && alert->isVisible())
      return PageBox{alert->title(), alert->message(), alert->numberOfButtons(), alert};
  }
  return std::nullopt;
}
// The customer presses 确定 (true) or 取消 on the page's box.
bool pressPageBox(ui::WebView& page, bool ok) {
  ui::EventInjector::settle(1);  // the box has popped in
  auto shown = pageBoxIn(page);
  if (!shown) return false;
  if (auto* box = dynamic_cast<QZRUIMessageBox*>(shown->view))
    return ui::EventInjector::tapView(ok ? *box->ButtonOK() : *box->ButtonCancel());
  auto* alert = static_cast<ui::AlertView*>(shown->view);
  return ui::EventInjector::tapView(*alert->buttonView(ok ? 0 : 1));
}

// Installed for the process, the panel shows every web view's page dialogs over the page alone
// (the client's own boxes and alerts are not touched, and a tap beside the page reaches what
// lies there), titled 系统提示 for a page the judge calls the client's own and after the host
// for any other; the page hears the customer's choice only once it is made, and a tap on the
// page itself reaches the box, not the page.
TEST_F(UiExtTest, InstalledPanelsShowAPagesDialogOverItsPageAndAnswerWhenTheCustomerChooses) {
  qzrInstallScriptPanels([](const ui::WebView&, const ui::ScriptDialog& d) { return d.frameURL == "http://127.0.0.1:1/own.htm"; });
  struct Case {
    ui::Idiom idiom;
    bool pressOK;
    const char* frame;
    const char* title;
  } cases[] = {
      {ui::Idiom::Phone, true, "http://127.0.0.1:1/own.htm", "系统提示"},
      {ui::Idiom::Phone, false, "https://evil.example.com/a.htm", "来自 evil.example.com"},
      {ui::Idiom::Pad, true, "https://evil.example.com/a.htm", "来自 evil.example.com"},
      {ui::Idiom::Pad, false, "http://127.0.0.1:1/own.htm", "系统提示"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.idiom == ui::Idiom::Pad ? "tablet" : "phone") + (c.pressOK ? ", OK" : ", cancel") + ", " + c.frame);
    useIdiom(c.idiom);
    // The page between a title bar and a tab bar, as the client lays out its web pages.
    const Rect screen = ui::Device::current().screenBounds();
    auto bar = std::make_shared<ui::Button>(ui::ButtonType::Custom, Rect(0, 0, screen.size.width, 64));
    window->addSubview(bar);
    auto web = std::make_shared<ui::WebView>(Rect(0, 64, screen.size.width, screen.size.height - 64 - 49));
    window->addSubview(web);
    int barTaps = 0;
    bar->addAction([&](ui::Control&) { ++barTaps; }, ui::ControlEventTouchUpInside);

    ui::ScriptDialog question{ui::ScriptDialog::Kind::Confirm, "确定提交?", c.frame, true};
    std::optional<bool> answer;
    web->pageDialog(question, [&](bool yes) { answer = yes; });
    const auto box = pageBoxIn(*web);
    ASSERT_TRUE(box.has_value()) << "no box over the page";
    EXPECT_EQ(box->title, c.title);
    EXPECT_EQ(box->text, "确定提交?");
    EXPECT_EQ(box->buttons, 2);
    EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty()) << "a page's box joined the client's own";
    EXPECT_FALSE(answer.has_value()) << "answered before the customer chose";
    // The title bar beside the page still takes its tap; the page under the box does not.
    ui::EventInjector::settle(1);
    EXPECT_TRUE(ui::EventInjector::tapPoint({20, 30}));
    EXPECT_EQ(barTaps, 1) << "the title bar beside the page's box took no tap";
    ui::View* hit = window->hitTest({screen.size.width / 2, 80}, nullptr);
    EXPECT_TRUE(hit && hit != web.get() && hit->isDescendantOf(web.get())) << "the page itself takes touches past its box";
    ASSERT_TRUE(pressPageBox(*web, c.pressOK));
    EXPECT_EQ(answer, c.pressOK);
    EXPECT_FALSE(pageBoxIn(*web).has_value());

    bool closed = false;
    web->pageDialog({ui::ScriptDialog::Kind::Alert, "请输入金额", c.frame, true}, [&](bool) { closed = true; });
    ASSERT_TRUE(pageBoxIn(*web).has_value());
    EXPECT_EQ(pageBoxIn(*web)->buttons, 1) << "one button";
    EXPECT_FALSE(closed);
    ASSERT_TRUE(pressPageBox(*web, true));
    EXPECT_TRUE(closed);
    web->removeFromSuperview();
    bar->removeFromSuperview();
  }
  auto web = std::make_shared<ui::WebView>(Rect{0, 0, 320, 480});
  window->addSubview(web);
  std::optional<bool> empty;
  web->pageDialog({ui::ScriptDialog::Kind::Confirm, "", "https://evil.example.com/", true}, [&](bool yes) { empty = yes; });
  EXPECT_EQ(empty, false) << "an empty question: no at once";
  EXPECT_FALSE(pageBoxIn(*web).has_value());
  ui::WebView::setProcessScriptPanel(nullptr);
}

// A page box's title: 系统提示 for the client's own page, else the host that opened it as the
// address holds it (its port when not the scheme's own; user information, letter case and a
// blob's wrapping do not hide it), the page's when the frame has none; cut at its front, so
// the end that names its owner shows, where the room ends.
TEST_F(UiExtTest, APageBoxIsTitledAfterTheHostOfAnOutsidePage) {
  struct Case {
    bool own;
    const char* frame;
    const char* page;
    const char* title;
  } cases[] = {
      {true, "http://127.0.0.1:9000/a.htm", "", "系统提示"},
      {false, "https://evil.example.com/x?y#z", "", "来自 evil.example.com"},
      {false, "HTTPS://Evil.Example.COM:443/", "", "来自 evil.example.com"},
      {false, "http://evil.example.com:80/", "", "来自 evil.example.com"},
      {false, "http://127.0.0.1:9000/a.htm", "", "来自 127.0.0.1:9000"},
      {false, "https://localhost:8443/", "", "来自 localhost:8443"},
      {false, "http://www.bank.com.cn@evil.example.com/", "", "来自 evil.example.com"},
      {false, "http://[::1]:8080/", "", "来自 [::1]:8080"},
      {false, "blob:https://evil.example.com/0d8e", "", "来自 evil.example.com"},
      {false, "about:blank", "https://evil.example.com/page.htm", "来自 evil.example.com"},
      {false, "", "http://partner.example.com/", "来自 partner.example.com"},
      {false, "data:text/html,x", "about:blank", "来自网页"},
      {false, "file:///etc/passwd", "", "来自网页"},
  };
  for (const auto& c : cases) EXPECT_EQ(qzrPageDialogTitle(c.own, c.frame, c.page), c.title) << c.frame;
  const auto fitsIn = [](std::size_t bytes) { return [bytes](std::string_view t) { return t.size() <= bytes; }; };
  EXPECT_EQ(qzrPageDialogTitle(false, "https://www.bank.com.cn.evil.example.com/", "", fitsIn(30)),
            "来自 ….cn.evil.example.com");
  EXPECT_EQ(qzrPageDialogTitle(false, "https://evil.example.com/", "", fitsIn(30)), "来自 evil.example.com");
  EXPECT_EQ(qzrPageDialogTitle(true, "https://evil.example.com/", "", fitsIn(3)), "系统提示");
}

TEST_F(UiExtTest, ScriptAlertShowsAMessageBoxAndReturns) {
  webViewRunJavaScriptAlertPanel("页面提示");
  ASSERT_EQ(QZRUIMessageBox::openBoxes().size(), 1u);
  EXPECT_EQ(QZRUIMessageBox::openBoxes()[0]->m_nsContent(), "页面提示");
  EXPECT_EQ(QZRUIMessageBox::openBoxes()[0]->m_nType(), 1);
}

}  // namespace
