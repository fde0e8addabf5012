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

// Installed for the process, the panels show every web view's page dialogs in the message
// box and answer the page only once the customer has chosen; the call itself returns at once.
TEST_F(UiExtTest, InstalledPanelsAnswerAWebViewsPageWhenTheCustomerChooses) {
  qzrInstallScriptPanels();
  auto web = std::make_shared<ui::WebView>(Rect{0, 0, 320, 480});
  const auto press = [](bool ok) {
    ui::EventInjector::settle(1);  // the box has popped in
    if (ui::Device::current().isPad()) return ui::EventInjector::pressAlertButton(ok ? 0 : 1);
    auto box = QZRUIMessageBox::openBoxes().back();
    return ui::EventInjector::tapView(ok ? *box->ButtonOK() : *box->ButtonCancel());
  };
  struct Case {
    ui::Idiom idiom;
    bool pressOK;
  } cases[] = {{ui::Idiom::Phone, true}, {ui::Idiom::Phone, false}, {ui::Idiom::Pad, true}, {ui::Idiom::Pad, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.idiom == ui::Idiom::Pad ? "tablet" : "phone") + (c.pressOK ? ", OK" : ", cancel"));
    useIdiom(c.idiom);
    std::optional<bool> answer;
    web->pageConfirm("确定提交?", [&](bool yes) { answer = yes; });
    EXPECT_FALSE(answer.has_value()) << "answered before the customer chose";
    ASSERT_TRUE(press(c.pressOK));
    EXPECT_EQ(answer, c.pressOK);
    bool closed = false;
    web->pageAlert("请输入金额", [&] { closed = true; });
    if (c.idiom == ui::Idiom::Phone) {
      ASSERT_FALSE(QZRUIMessageBox::openBoxes().empty());
      EXPECT_EQ(QZRUIMessageBox::openBoxes().back()->m_nsContent(), "请输入金额");
      EXPECT_EQ(QZRUIMessageBox::openBoxes().back()->m_nType(), 1) << "one button";
    }
    EXPECT_FALSE(closed);
    ASSERT_TRUE(press(true));
    EXPECT_TRUE(closed);
  }
  std::optional<bool> empty;
  web->pageConfirm("", [&](bool yes) { empty = yes; });
  EXPECT_EQ(empty, false) << "an empty question: no at once";
  ui::WebView::setProcessScriptPanels(nullptr, nullptr);
}

TEST_F(UiExtTest, ScriptAlertShowsAMessageBoxAndReturns) {
  webViewRunJavaScriptAlertPanel("页面提示");
  ASSERT_EQ(QZRUIMessageBox::openBoxes().size(), 1u);
  EXPECT_EQ(QZRUIMessageBox::openBoxes()[0]->m_nsContent(), "页面提示");
  EXPECT_EQ(QZRUIMessageBox::openBoxes()[0]->m_nType(), 1);
}

}  // namespace
