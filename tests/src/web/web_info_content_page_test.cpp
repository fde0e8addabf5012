// The web info page (qzrWebInfoContentViewController) opened by hub 10061 with the real
// classes: its title bar and buttons from the parameters, the right button's actions and
// the left button's return, the text-size menu and the kept text size. Pages come from a
// fake fetcher whose title is the URL's path.
#include "web/qzr_web_info_content_view_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/image_ext.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_skin.h"
#include "core/qzr_ui_message.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "framework/qzr_ui_base_vc_other_msg.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/file.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/url.h"
#include "platform/sys/value_text.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "web_info_page_fixture.h"

namespace {

using Info = qzrWebInfoContentViewController;

// The menu view of the shell, standing in: a plain view made by name.
class MenuStandIn : public ui::View {
public:
  std::string className() const override { return "qzrToolbarMoreView"; }
};

class InfoPageTest : public hubtest::WebInfoPageTest {};

TEST_F(InfoPageTest, TheHubBuildsThePageFromItsParameters) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    prepare(pad);
    auto page = open("url=pub/a.htm&&secondtype=1&&firsttype=99&&firsttext=返回首页");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nSecondType(), 1);
    EXPECT_EQ(page->nFirstType(), 99);
    EXPECT_EQ(page->nHasToolbar(), 0);
    EXPECT_EQ(page->nMsgType(), 10061);
    auto bar = page->qzrTitleView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->nType(), 769);
    ASSERT_TRUE(page->pWebView());
    EXPECT_EQ(page->pWebView()->GetAyWebUrls().back(), "http://127.0.0.1:9000/pub/a.htm");
    EXPECT_EQ(page->pWebView()->frame().origin.y, bar->frame().maxY());
    if (ui::Button* left = bar->firstBtn()) {
      EXPECT_EQ(left->currentTitle(), "返回首页");
      EXPECT_EQ(left->frame().size.width, 100);
    } else {
      ADD_FAILURE() << "no left button";
    }
    if (ui::Button* right = bar->fourthBtn()) {
      EXPECT_FALSE(right->isHidden());
      EXPECT_EQ(right->tag(), Info::kRightButtonTag);
    }
  }

  // The page's own link for a plain URL, as a web link sends it: kind 769, its right button
  // hidden.
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    prepare(pad);
    QZRUIBaseVCMsg::OnMsg(3100, sys::Param(Info::pageLinkFor("pub/b.htm")), {});
    settle();
    auto pages = shownPagesOf<Info>();
    ASSERT_FALSE(pages.empty());
    auto plain = pages.back();
    EXPECT_EQ(plain->nSecondType(), 9);
    EXPECT_EQ(plain->nFullScreen(), 1);
    EXPECT_EQ(plain->qzrTitleView()->nType(), 769);
    EXPECT_EQ(plain->pWebView()->GetAyWebUrls().back(), "http://127.0.0.1:9000/pub/b.htm");
    ASSERT_TRUE(plain->qzrTitleView()->fourthBtn());
    EXPECT_TRUE(plain->qzrTitleView()->fourthBtn()->isHidden());
  }
}

// Every button type on either side, phone and tablet: image, title, width and place, and
// whether the right button shows. Left cases carry a right button of type 2, so that the
// types that hide the right button show it.
TEST_F(InfoPageTest, ButtonTypes) {
  struct Case {
    int32_t type;
    const char* image;  // background image ("" none)
    const char* title;
    double width;  // 0: the button's own width
    bool hidesRight;
  };
  const Case cases[] = {
      {0, "", "", 0, false},  // (not dressed; checked below)
      {1, "QZRNoAccount.png", "", 0, false},
      {2, "qzrNavBarBtnBg.png", "订阅", 0, false},
      {3, "qzrNavBarModify.png", "", 0, false},
      {4, "qzrNavBarBtnBg.png", "我要开户", 80, false},
      {5, "qzrNavBarBtnBg.png", "在线客服", 80, false},
      {6, "qzrNavBarBtnBg.png", "筛选", 0, false},
      {7, "", "", 0, false},
      {8, "", "", 0, true},
      {9, "", "", 0, true},
      {10, "QZRnavbarbackbg.png", "", 0, false},
      {11, "qzrNavBarBtnBg.png", "退出", 0, false},
      {12, "", "", 0, true},
      {13, "", "", 0, true},
      {14, "", "", 0, true},
      {15, "qzrNavBarBtnBg.png", "查看地图", 80, false},
      {16, "qzrNavBarBtnBg.png", "一键清除", 80, false},
      {98, "qzrFontBig.png", "", 0, false},
      {99, "", "返回资讯", 100, false},
      {42, "", "", 0, true},
  };
  auto text = [](int32_t type) { return type == 98 ? "qzrFontBig.png" : "返回资讯"; };
  for (bool pad : {false, true}) {
    prepare(pad);
    for (bool left : {false, true}) {
      // The undressed button of this side: a type-7 page.
      auto plain = open(left ? "url=pub/a.htm&&secondtype=2&&firsttype=7" : "url=pub/a.htm&&secondtype=7");
      ASSERT_TRUE(plain);
      ui::Button* reference = left ? plain->qzrTitleView()->firstBtn() : plain->qzrTitleView()->fourthBtn();
      ASSERT_TRUE(reference);
      const gfx::Rect own = reference->frame();
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pad ? "tablet " : "phone ") + (left ? "left " : "right ") + std::to_string(c.type));
        const std::string t = std::to_string(c.type);
        auto page = open(left ? "url=pub/a.htm&&secondtype=2&&firsttype=" + t + "&&firsttext=" + text(c.type)
                              : "url=pub/a.htm&&secondtype=" + t + "&&secondtext=" + text(c.type));
        ASSERT_TRUE(page);
        auto bar = page->qzrTitleView();
        // Kind 1 on a tablet shows the title in the centre (4097), as every tablet page does.
        EXPECT_EQ(bar->nType(), !left && c.type == 0 ? (pad ? 4097 : 1) : 769);
        ui::Button* right = bar->fourthBtn();
        ui::Button* button = left ? bar->firstBtn() : right;
        if (!left && c.type == 0) {
          EXPECT_TRUE(!right || right->isHidden()) << "no right button without a type";
        } else if (left && c.type == 0) {
          ASSERT_TRUE(button);
          EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), imageQzrNamed("QZRnavbarbackbg.png"))
              << "the back button stays";
        } else {
          ASSERT_TRUE(button);
          ASSERT_TRUE(right);
          EXPECT_EQ(right->isHidden(), c.hidesRight);
          if (left) EXPECT_FALSE(button->isHidden());
          if (*c.image) ASSERT_TRUE(imageQzrNamed(c.image)) << c.image;
          EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), imageQzrNamed(c.image));
          EXPECT_EQ(button->currentTitle(), c.title);
          const gfx::Rect f = button->frame();
          EXPECT_EQ(f.size.width, c.width > 0 ? c.width : own.size.width);
          if (c.type == 11) {
            EXPECT_EQ(f.size.height, 35);
            EXPECT_EQ(f.origin.y, own.origin.y - 6);
          }
          if (c.width == 80) {
            // A right button keeps its right edge; a left one its place.
            if (left) EXPECT_EQ(f.origin.x, own.origin.x);
            else EXPECT_EQ(f.maxX(), own.maxX());
          }
          if (c.type == 99) {
            EXPECT_EQ(button->contentHorizontalAlignment(),
                      left ? ui::ContentHorizontalAlignment::Left : ui::ContentHorizontalAlignment::Right);
            if (!left) EXPECT_EQ(f.origin.x, bar->frame().size.width - 115);
          }
        }
        current()->popViewControllerAnimated(false);
        settle();
      }
      current()->popViewControllerAnimated(false);
      settle();
    }
    // A left type 99 with a title of fewer than four characters keeps its width; without a
    // right type the bar is of kind 1.
    auto shortTitle = open("url=pub/a.htm&&firsttype=99&&firsttext=自选");
    ASSERT_TRUE(shortTitle);
    EXPECT_EQ(shortTitle->qzrTitleView()->nType(), pad ? 4097 : 1);
    EXPECT_EQ(shortTitle->qzrTitleView()->firstBtn()->currentTitle(), "自选");
    EXPECT_NE(shortTitle->qzrTitleView()->firstBtn()->frame().size.width, 100);
    // A right button 60 wide that becomes type 4 grows to 80 and moves 20 to the left.
    auto grown = open("url=pub/a.htm&&secondtype=4");
    ui::Button* right = grown->qzrTitleView()->fourthBtn();
    right->setFrame(gfx::Rect(200, 7, 60, 30));
    grown->DealNavButton(right, 4, false);
    EXPECT_EQ(right->frame(), gfx::Rect(180, 7, 80, 30));
  }
}

TEST_F(InfoPageTest, RightButtonAndReturn) {
  // A script without a URL runs in the page.
  auto script = open("url=pub/a.htm&&secondtype=2&&secondjsfuncname=subscribe()");
  ASSERT_TRUE(script);
  sent_.clear();
  script->OnBtnClickDeal();
  EXPECT_EQ(engineOf(*script).scripts().back(), "subscribe()");
  // An action link and a plain URL become the hub's 3100 texts.
  auto action = open("url=pub/a.htm&&secondtype=2&&secondurl=http://action:3303/?a=1");
  sent_.clear();
  // (A tap on the right button: its target is the page's OnToolbarMenuClick:.)
  action->qzrTitleView()->fourthBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_FALSE(hub().empty());
  EXPECT_EQ(hub().front(), "3100 text:3303/?a=1");  // (then what the hub does with it)
  auto plain = open("url=pub/a.htm&&secondtype=2&&secondurl=pub/next.htm");
  sent_.clear();
  plain->OnBtnClickDeal();
  ASSERT_FALSE(hub().empty());
  EXPECT_EQ(hub().front(), "3100 text:10061/?type=9&&fullscreen=1&&url=pub/next.htm");
  // Type 16 clears only with a second URL.
  auto clear = open("url=pub/a.htm&&secondtype=16");
  const std::size_t scripts = engineOf(*clear).scripts().size();
  clear->OnBtnClickDeal();
  EXPECT_EQ(engineOf(*clear).scripts().size(), scripts);
  clear->setNsSecondURL("pub/keys.htm");
  clear->OnBtnClickDeal();
  EXPECT_EQ(engineOf(*clear).scripts().back(), "clearKey();");

  // A left type 98 with a script and no URL runs it; the page stays.
  auto left = open("url=pub/a.htm&&firsttype=98&&firsttext=QZRnavbarbackbg.png&&firstjsfuncname=goHome()");
  left->OnReturnBack();
  settle();
  EXPECT_EQ(engineOf(*left).scripts().back(), "goHome()");
  EXPECT_EQ(current()->topViewController(), left.get());
  // A left type 99 with an action link sends it.
  auto leftAction = open("url=pub/a.htm&&firsttype=99&&firsttext=回&&firsturl=http://action:3213/?x=2");
  sent_.clear();
  leftAction->OnReturnBack();
  ASSERT_FALSE(hub().empty());
  EXPECT_EQ(hub().front(), "3100 text:3213/?x=2");

  // The replay message of the "client…" parameters reaches a registered qzrDoNextStep:.
  auto replay = open("url=pub/a.htm&&clientistradelogin=1&&clientmsgid=3803&&clientwparam=5&&clientlparam=6");
  replay->OnReturnBack();  // nothing registered: nothing happens
  std::vector<uint64_t> replayed;
  sys::Hooks::add<sys::Object>("qzrUIBaseVCOtherMsg", "qzrDoNextStep:", [&](sys::Object&, const sys::Param& m) {
    if (auto message = m.asObject<QZRUIMessage>())
      replayed.push_back(message->m_nMsgType() * 100 + static_cast<uint64_t>(message->m_wParam().asInt() * 10 +
                                                                               message->m_lParam().asInt()));
  });
  auto again = open("url=pub/a.htm&&clientistradelogin=1&&clientmsgid=3803&&clientwparam=5&&clientlparam=6");
  again->OnReturnBack();
  sys::Hooks::remove("qzrUIBaseVCOtherMsg", "qzrDoNextStep:");
  EXPECT_EQ(replayed, (std::vector<uint64_t>{380356}));

  // OK of box 4369 closes the page.
  auto boxed = open("url=pub/a.htm");
  auto box = QZRUIMessageBox::create(gfx::Rect(0, 0, 320, 480));
  box->setTag(Info::kCloseBox);
  boxed->QZRUIMessageBox_clickedButtonAtIndex(*box, 1);
  settle();
  EXPECT_EQ(current()->topViewController(), boxed.get());
  boxed->QZRUIMessageBox_clickedButtonAtIndex(*box, 0);
  ui::EventInjector::settle(1);
  settle();
  EXPECT_NE(current()->topViewController(), boxed.get());
}

// A page hosted by another (parentVC) on a tablet: its return hands the web parameters to
// the host and closes the host's pop-over, and nothing else; its links name the page.
class InfoHostPage : public ui::ViewController {
public:
  std::string className() const override { return "InfoHostPage"; }
};

TEST_F(InfoPageTest, AHostedPageClosesItsHostOnReturn) {
  prepare(true);
  auto host = std::make_shared<InfoHostPage>();
  std::vector<std::string> handed;
  sys::Hooks::add<InfoHostPage>("InfoHostPage", "OnDealReturn:", [&](InfoHostPage&, const sys::Param& p) {
    handed.push_back(p.isDictionary() ? sys::dictText(*p.asValue(), "firsturl") : "?");
  });
  QZRUIBaseVCMsg::IPadPushViewController(current(), host);
  settle();
  ASSERT_EQ(current()->topViewController()->presentedViewController(), host.get());

  auto page = std::dynamic_pointer_cast<Info>(sys::ClassRegistry::shared().create(Info::kClassName));
  ASSERT_TRUE(page);
  page->setDictWebParams(sys::Value{{"firsturl", "pub/x.htm"}, {"secondurl", "pub/y.htm"}});
  page->setNFirstType(99);
  page->setNSecondType(2);
  page->setParentVC(host);
  sent_.clear();
  page->OnBtnClickDeal();
  ASSERT_FALSE(hub().empty());
  EXPECT_EQ(hub().front(), "3100 text:10061/?type=9&&fullscreen=1&&url=pub/y.htm");
  for (const auto& m : sent_)
    if (m.id == 3100 && m.w.find("10061/?") != std::string::npos)
      EXPECT_EQ(m.l, "object:qzrWebInfoContentViewController") << "the hosted page names itself";
  sent_.clear();
  page->OnReturnBack();
  ui::EventInjector::settle(1);
  settle();
  sys::Hooks::remove("InfoHostPage", "OnDealReturn:");
  EXPECT_EQ(handed, (std::vector<std::string>{"pub/x.htm"}));
  EXPECT_EQ(current()->topViewController()->presentedViewController(), nullptr) << "the host is closed";
  EXPECT_TRUE(hub().empty()) << "its left URL is not followed";
}

// A page whose right button is type 8 posts its back script when it is left; every page
// runs its back script when it shows again.
TEST_F(InfoPageTest, LeavingAShortcutPagePostsItsBackScriptAndComingBackRunsIt) {
  std::vector<std::string> posted;
  auto token = sys::NotificationCenter::shared().addObserver(
      "QZRNotifi_ChangeShortCut", [&](const sys::Notification& n) { posted.push_back(n.object.asText()); });
  auto page = open("url=pub/a.htm&&secondtype=8");
  ASSERT_TRUE(page);
  page->pWebView()->strJsGoBack = "Again();";
  auto over = open("url=pub/b.htm&&secondtype=2");
  ASSERT_TRUE(over);
  EXPECT_EQ(posted, (std::vector<std::string>{"Again();"}));
  current()->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(posted.size(), 1u) << "leaving a page of another type posts nothing";
  EXPECT_EQ(engineOf(*page).scripts().back(), "Again();");
}

TEST_F(InfoPageTest, TextSize) {
  sys::ClassRegistry::shared().add(
      "qzrToolbarMoreView", [] { return std::static_pointer_cast<sys::Object>(std::make_shared<MenuStandIn>()); });
  auto page = open("url=pub/a.htm&&secondtype=1");
  ASSERT_TRUE(page);
  page->OnBtnClickDeal();
  ASSERT_TRUE(page->view()->viewWithTag(kQzrTagMorePanel));
  page->OnMore();
  EXPECT_FALSE(page->view()->viewWithTag(kQzrTagMorePanel)) << "a second press removes the menu";

  const std::pair<int64_t, const char*> sizes[] = {{75, "75%"}, {100, "100%"}, {125, "125%"}, {150, "100%"}, {10, "100%"}};
  for (const auto& [cell, percent] : sizes) {
    SCOPED_TRACE(cell);
    page->qzrNineGridView_clickCellData(nullptr, cell);
    const std::string script =
        std::string("document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '") + percent + "'";
    EXPECT_EQ(engineOf(*page).scripts().back(), script);
    EXPECT_EQ(sys::readFile(qzrHttpfilepath("qzrFontSize")).value_or(""), script);
  }
  page->qzrNineGridView_clickCellData(nullptr, 125);
  const std::string kept = sys::readFile(qzrHttpfilepath("qzrFontSize")).value_or("");
  // The next page's title applies it again, on a text-size page only.
  auto next = open("url=pub/next.htm&&secondtype=1");
  EXPECT_EQ(engineOf(*next).scripts().back(), kept);
  auto other = open("url=pub/other.htm&&secondtype=2");
  for (const auto& s : engineOf(*other).scripts()) EXPECT_NE(s, kept);
}

TEST_F(InfoPageTest, Pictures) {
  const char* dir = std::getenv("QZR_UI_SAMPLE_DIR");
  if (!dir) GTEST_SKIP() << "QZR_UI_SAMPLE_DIR is not set";
  for (bool pad : {false, true}) {
    prepare(pad);
    const std::pair<const char*, const char*> pages[] = {
        {"web_info_right1", "url=pub/a.htm&&secondtype=1"},
        {"web_info_right4", "url=pub/a.htm&&secondtype=4"},
        {"web_info_right99_left99", "url=pub/a.htm&&secondtype=99&&secondtext=自选股&&firsttype=99&&firsttext=返回资讯"},
    };
    for (const auto& [name, params] : pages) {
      auto page = open(params);
      ASSERT_TRUE(page);
      page->setTitle("资讯详情");
      settle();
      ui::Renderer::renderScreen()->writePng(std::filesystem::path(dir) /
                                             (std::string(name) + (pad ? "_tablet.png" : "_phone.png")));
    }
  }
}

}  // namespace
