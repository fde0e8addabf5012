// The title bar on a phone: layouts per title type, buttons and their actions, titles and
// the stock title.
#include <optional>

#include <gtest/gtest.h>

#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_theme_color.h"
#include "platform/ui/application.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/window.h"
#include "title_bar_fixture.h"

namespace {

using gfx::Rect;
using qzrtest::shown;
using qzrtest::TitlePage;

// Heights such as 70/3 have no exact binary form, so frames built from them are compared with a
// small tolerance.
void expectNear(const Rect& actual, const Rect& expected, const char* what) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6) << what << " " << actual;
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6) << what << " " << actual;
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6) << what << " " << actual;
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6) << what << " " << actual;
}

class PhoneTitleBar : public qzrtest::TitleBarTest {};

TEST_F(PhoneTitleBar, LayoutsPerTitleType) {
  // The bar is 64 high and its content sits in the 44 points below the status bar's 20. A 30-point
  // button therefore starts at 20 + (44 - 30) / 2 = 27 and the 35-point title at 24.5. Across, the
  // title is centred, (320 - 140) / 2 = 90, and search ends 5 points from the edge, 320 - 5 - 30 =
  // 285.
  const Rect back(5, 27, 30, 30), title(90, 24.5, 140, 35), search(285, 27, 30, 30);
  struct Case {
    int32_t type;
    std::optional<Rect> left;
    long leftTag;
    std::optional<Rect> right;
    long rightTag;
    std::string rightTitle;
    bool arrows;
  };
  // The types are easier to read in hex. The last digit chooses the left button (1 back, 4 edit, 8
  // market), 0x10 adds the arrows and the third digit from the right chooses the right button (1
  // search, 3 account, 4 settings, 5 functions). So 8465 is 0x2111: back, arrows and search; 8209
  // is 0x2011, the same without search.
  const Case cases[] = {
      {257, back, 4371, search, 3302, "", false},
      {8465, back, 4371, search, 3302, "", true},
      {8209, back, 4371, std::nullopt, 0, "", true},
      {4352, std::nullopt, 0, search, 3302, "", false},
      {4096, std::nullopt, 0, std::nullopt, 0, "", false},
      {769, back, 4371, search, 3313, "", false},
      {1025, back, 4371, Rect(267, 27, 48, 30), 0, "设置", false},
      {1281, back, 4371, Rect(270, 20, 45, 44), 0, "功能", false},
      {0x1004, Rect(5, 26, 50, 32), 0, std::nullopt, 0, "", false},  // edit on the left
      {0x1008, Rect(5, 26, 50, 32), 0, std::nullopt, 0, "", false},  // market on the left
      {0, std::nullopt, 0, std::nullopt, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto bar = makeBar(c.type, std::make_shared<TitlePage>(qzrtest::allOwnerOps()), "行情");
    EXPECT_EQ(bar->frame(), Rect(0, 0, 320, 64));
    // A button that was not made and one that is hidden both count as absent, so its frame and tag
    // are looked at only when the row expects one.
    EXPECT_EQ(shown(bar->firstBtn()), c.left.has_value());
    if (c.left) {
      EXPECT_EQ(bar->firstBtn()->frame(), *c.left);
      EXPECT_EQ(bar->firstBtn()->tag(), c.leftTag);
    }
    EXPECT_EQ(shown(bar->fourthBtn()), c.right.has_value());
    if (c.right) {
      EXPECT_EQ(bar->fourthBtn()->frame(), *c.right);
      EXPECT_EQ(bar->fourthBtn()->tag(), c.rightTag);
      EXPECT_EQ(bar->fourthBtn()->currentTitle(), c.rightTitle);
    }
    ASSERT_TRUE(shown(bar->titlelabel())) << "every phone type but the logo title shows the label";
    EXPECT_EQ(bar->titlelabel()->frame(), title);
    EXPECT_EQ(shown(bar->secondBtn()), c.arrows);
    EXPECT_EQ(shown(bar->thirdBtn()), c.arrows);
    if (c.arrows) {
      // Arrows hug the label; each hit area covers its arrow and half the label.
      EXPECT_EQ(bar->viewWithTag(4372)->frame(), Rect(80, 24.5, 10, 35));
      EXPECT_EQ(bar->viewWithTag(4373)->frame(), Rect(230, 24.5, 10, 35));
      // The title runs from 90 to 230, so its middle is 160. The left area goes from the arrow's
      // edge at 80 to 160 and the right one from 160 to 240, which leaves no gap and no overlap.
      EXPECT_EQ(bar->secondBtn()->frame(), Rect(80, 24.5, 80, 35));
      EXPECT_EQ(bar->thirdBtn()->frame(), Rect(160, 24.5, 80, 35));
    }
    EXPECT_TRUE(bar->backgroundColor() == qzrThemeColor::qzrThemeBackgroundColorTitle());
  }
}

TEST_F(PhoneTitleBar, ButtonsActForThePageOnlyWhereItImplementsTheOperation) {
  auto page = std::make_shared<TitlePage>(std::set<qzrOwnerOp>{
      qzrOwnerOp::OnReturnBack, qzrOwnerOp::OnBtnPreStock, qzrOwnerOp::OnBtnNextStock, qzrOwnerOp::OnToolbarMenuClick});
  auto bar = makeBar(8465, page);
  press(bar->firstBtn());
  press(bar->secondBtn());
  press(bar->thirdBtn());
  press(bar->fourthBtn());
  EXPECT_EQ(page->calls, (std::vector<std::string>{"OnReturnBack", "OnBtnPreStock", "OnBtnNextStock",
                                                   "OnToolbarMenuClick:3302"}));
  EXPECT_TRUE(hub.empty());

  // A page without those operations: nothing is attached, and search goes to the hub.
  auto silent = std::make_shared<TitlePage>();
  auto plain = makeBar(8465, silent);
  // Back and the arrows get no action at all when the page lacks the operation. Search differs: it
  // falls back to a hub message, 3302, the same number as its tag.
  for (auto* b : {plain->firstBtn(), plain->secondBtn(), plain->thirdBtn()}) EXPECT_EQ(b->targetActionCount(), 0u);
  press(plain->firstBtn());
  press(plain->secondBtn());
  press(plain->fourthBtn());
  EXPECT_TRUE(silent->calls.empty());
  EXPECT_EQ(hubMessages(), std::vector<int64_t>{3302});
}

TEST_F(PhoneTitleBar, TapsOnTheTitleHalvesStepThroughStocks) {
  auto window = makeKeyWindow();
  auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
  auto bar = makeBar(8465, page);
  window->addSubview(bar);
  // Gives the title its name and code labels, which lie inside the tapped area and must not
  // swallow the touches.
  bar->setCurrentStockInfo("600000", "SH.浦发银行");
  ASSERT_TRUE(ui::EventInjector::tapPoint({85, 40}));   // the left arrow
  ASSERT_TRUE(ui::EventInjector::tapPoint({130, 40}));  // left half of the title
  ASSERT_TRUE(ui::EventInjector::tapPoint({200, 40}));  // right half
  ASSERT_TRUE(ui::EventInjector::tapPoint({235, 40}));  // the right arrow
  ASSERT_TRUE(ui::EventInjector::tapPoint({15, 40}));   // back
  EXPECT_EQ(page->calls, (std::vector<std::string>{"OnBtnPreStock", "OnBtnPreStock", "OnBtnNextStock", "OnBtnNextStock",
                                                   "OnReturnBack"}));
}

// The stock arrows and the own-stock icon are pictures the hit area laid over them acts for:
// every control of the bar that takes touches takes the tap at its middle (the layout audit's
// rule), for the arrows' bar and the icon's.
TEST_F(PhoneTitleBar, EveryControlOfTheBarTakesTheTapAtItsMiddle) {
  for (int32_t type : {8465, 0x141}) {
    SCOPED_TRACE(type);
    auto window = makeKeyWindow();
    auto bar = makeBar(type, std::make_shared<TitlePage>(qzrtest::allOwnerOps()), "行情");
    window->addSubview(bar);
    ui::WholeScreenSettings rules;
    rules.titleBars = {bar.get()};
    std::vector<std::string> found;
    // The audit reports other kinds of findings too; the ones about taps are picked out, so this
    // test does not fail over the rest.
    for (const auto& f : ui::auditWholeScreen(rules))
      if (f.check == ui::LayoutCheck::Taps) found.push_back(f.view + ": " + f.detail);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    // The audit is given rules and no window, so this one is hidden before the next type puts up
    // its own.
    window->setHidden(true);
  }
}

// The back arrow is a 30-point picture in a 64-point bar: taps on the bar's whole height under
// the status bar, and up to 44 points from its left edge, go back; the title beside it does
// not. On the phone upright and sideways (the landscape chart's bar) and on the tablet.
TEST_F(PhoneTitleBar, TheBackArrowTakesTapsAcrossTheBarsHeight) {
  struct Case {
    const char* what;
    ui::Idiom idiom;
    int32_t type;
    double width;
  };
  const Case cases[] = {
      {"phone", ui::Idiom::Phone, 257, 320},
      {"phone sideways", ui::Idiom::Phone, 8209, 568},
      {"tablet", ui::Idiom::Pad, 4097, 1024},
  };
  struct Tap {
    gfx::Point at;
    bool back;
  };
  // The points lie close to the edges of the area that goes back. The picture covers 5 to 35
  // across and 27 to 57 down, so 20,21 and 20,63 and 43,30 miss it and must still work. 20,10 is
  // in the status bar, 46,42 is past the 44 points and 20,66 is below the bar.
  const Tap taps[] = {
      {{20, 42}, true},  {{20, 21}, true},  {{20, 63}, true},  {{20, 58}, true},  {{2, 60}, true},
      {{43, 30}, true},  {{20, 10}, false}, {{46, 42}, false}, {{20, 66}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the bar is made, so that its layout runs for this kind of device.
    ui::Device::current().setIdiom(c.idiom);
    auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, c.width, 200));
    window->makeKeyAndVisible();
    auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
    auto bar = makeBar(c.type, page, "", c.width);
    window->addSubview(bar);
    ASSERT_EQ(bar->firstBtn()->frame(), Rect(5, 27, 30, 30)) << "the picture keeps its place";
    for (const Tap& t : taps) {
      SCOPED_TRACE(t.at);
      page->calls.clear();
      // The result is not asserted, since some of these taps are meant to hit nothing; the page's
      // log decides.
      ui::EventInjector::tapPoint(t.at);
      EXPECT_EQ(page->calls, t.back ? std::vector<std::string>{"OnReturnBack"} : std::vector<std::string>{});
    }
  }
}

TEST_F(PhoneTitleBar, BarButtonsSendTheirMessagesToTheHub) {
  struct Case {
    int32_t type;
    bool right;
    int64_t msg;
  };
  // The page made for these bars implements no operation, so the presses have to arrive at the
  // hub.
  const Case cases[] = {
      {0x1004, false, 3303},  // edit own stocks
      {0x1008, false, 3212},  // market menu
      {0x1501, true, 13401},  // functions
      {0x1002, false, 5813},  // logo: contact page, the button as wParam
      {0x1101, true, 3302},   // search, no base page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    hub.clear();
    auto bar = makeBar(c.type, std::make_shared<TitlePage>());
    ui::View* button = c.right ? static_cast<ui::View*>(bar->fourthBtn()) : bar->firstBtn();
    press(button);
    ASSERT_EQ(hubMessages(), std::vector<int64_t>{c.msg});
    if (c.msg == 5813) {
      EXPECT_EQ(hub[0].wParam.asObject<ui::View>().get(), button);
    }
  }
  EXPECT_EQ(makeBar(0x1008)->firstBtn()->currentTitle(), "市场");

  // Pages that implement the operation take it instead of the hub.
  hub.clear();
  // The same logo button that sent 5813 above now calls the page, and the hub stays empty. Page
  // and hub are alternatives: a press must not reach both.
  auto page = std::make_shared<TitlePage>(std::set<qzrOwnerOp>{qzrOwnerOp::OnContactUS, qzrOwnerOp::OnSetButton});
  press(makeBar(0x1002, page)->firstBtn());
  press(makeBar(0x1401, page)->fourthBtn());
  EXPECT_EQ(page->calls, (std::vector<std::string>{"OnContactUS", "OnSetButton"}));
  EXPECT_TRUE(hub.empty());
}

TEST_F(PhoneTitleBar, LogoFollowsTheBadgeAndIsScaledToTheBarHeight) {
  registerImage("QZRLogo.png", 40, 30);
  registerImage("QZRLogo+1.png", 88, 88);
  auto bar = makeBar(0x1002);
  EXPECT_EQ(bar->firstBtn()->frame(), Rect(0, 27, 40, 30));
  ui::Application::shared().setApplicationIconBadgeNumber(1);
  // Setting the frame it already has lays the bar out again, which is what picks up the new badge.
  // Skipping the work for an unchanged frame would keep the old logo.
  bar->setFrame(bar->frame());
  EXPECT_EQ(bar->firstBtn()->frame(), Rect(0, 20, 44, 44)) << "a picture taller than 44 is scaled down";
  // The scaling changes the button's frame, by 44 / 88 = 0.5, and leaves the picture at its own
  // size.
  EXPECT_EQ(bar->firstBtn()->currentBackgroundImage()->size(), gfx::Size(88, 88));
}

TEST_F(PhoneTitleBar, StockTitleShowsNameOverCodeWithMarketIconAndStatusBadge) {
  auto bar = makeBar(8465, nullptr, "个股");
  bar->setNStockType(110);
  bar->setNStatus(3);
  bar->setCurrentStockInfo("600000", "HK.汇丰控股");
  ui::Label* label = bar->titlelabel();
  auto* name = label->viewWithTagAs<ui::Label>(39030);
  auto* code = label->viewWithTagAs<ui::Label>(39029);
  auto* icon = label->viewWithTagAs<ui::ImageView>(39064);
  auto* badge = label->viewWithTagAs<ui::Label>(39065);
  auto* badgeBack = label->viewWithTag(39168);
  ASSERT_TRUE(name && code && icon && badge && badgeBack);
  EXPECT_EQ(name->text(), "汇丰控股");
  EXPECT_EQ(code->text(), "600000");
  EXPECT_EQ(label->text(), "") << "the label's own text does not show under the two lines";
  // Code 33 wide (six digits of HelveticaNeue 11), icon 11, badge 30: line 84 wide.
  expectNear(name->frame(), Rect(0, 0, 140, 70.0 / 3), "name");
  // The 84 points are 33 + 5 + 11 + 5 + 30, with gaps of 5. The line starts at (140 - 84) / 2 =
  // 28, the icon at 28 + 33 + 5 = 66 and the badge at 66 + 11 + 5 = 82. The label's height of 35
  // is split two to one between name and code.
  expectNear(code->frame(), Rect(28, 70.0 / 3, 33, 35.0 / 3), "code");
  expectNear(icon->frame(), Rect(66, 70.0 / 3 + (35.0 / 3 - 9) / 2, 11, 9), "icon");
  expectNear(badgeBack->frame(), Rect(82, icon->frame().origin.y, 30, 9), "badge background");
  // The badge text is 11.25 high, taller than its 9-point background, so it is centred on it and
  // starts 1.125 points above.
  EXPECT_NEAR(badge->frame().origin.y, icon->frame().origin.y + (9 - 11.25) / 2, 1e-6);
  EXPECT_EQ(badge->text(), "可买卖");
  EXPECT_TRUE(shown(icon) && shown(badge) && shown(badgeBack));

  // Another market: the status is reset, no badge, the code centred alone.
  bar->setStockDetailInfo(5, 3);
  // Status 3 was passed in, but stock type 5 has no status badge here, so the stored value becomes
  // 0. With icon and badge gone, the code is centred by itself: (140 - 33) / 2 = 53.5.
  EXPECT_EQ(bar->nStatus(), 0);
  EXPECT_FALSE(shown(badge));
  EXPECT_FALSE(shown(badgeBack));
  EXPECT_EQ(icon->image(), nullptr);
  expectNear(code->frame(), Rect(53.5, 70.0 / 3, 33, 35.0 / 3), "centred code");

  // No market: no icon; a badge left from an earlier stock stays with its text.
  bar->setStockDetailInfo(110, 2);
  EXPECT_EQ(badge->text(), "可卖");
  // Type 0 hides the icon but does not touch the badge. The call before it is needed to bring a
  // badge back, as type 5 had hidden it.
  bar->setStockDetailInfo(0, 2);
  EXPECT_FALSE(shown(icon));
  EXPECT_TRUE(shown(badge));
  EXPECT_EQ(badge->text(), "可卖");

  // Neither name nor code: the plain title in the label.
  auto untitled = makeBar(8465, nullptr, "个股");
  untitled->setStockDetailInfo(1, 1);
  auto* l = untitled->titlelabel();
  EXPECT_EQ(l->text(), "个股");
  EXPECT_FALSE(shown(l->viewWithTag(39030)));
  EXPECT_FALSE(shown(l->viewWithTag(39029)));
}

TEST_F(PhoneTitleBar, TitlesSplitOnlyAtTheLiteralBackslashSequence) {
  // In the source this is a backslash, r, backslash, n: four visible characters, not a line break.
  // The real line break set further down stays in one label. The two halves use the same tagged
  // labels as a stock's name and code.
  auto bar = makeBar(257, nullptr, "沪深\\r\\n行情");
  ui::Label* label = bar->titlelabel();
  auto* upper = label->viewWithTagAs<ui::Label>(39030);
  auto* lower = label->viewWithTagAs<ui::Label>(39029);
  ASSERT_TRUE(upper && lower);
  EXPECT_EQ(upper->text(), "沪深");
  EXPECT_EQ(lower->text(), "行情");
  expectNear(upper->frame(), Rect(0, 0, 140, 70.0 / 3), "upper");
  expectNear(lower->frame(), Rect(0, 70.0 / 3, 140, 35.0 / 3), "lower");
  EXPECT_EQ(lower->textColor(), gfx::Color::lightText());

  bar->setTitle("沪深\r\n行情");
  EXPECT_EQ(bar->nsTitle(), "沪深\r\n行情");
  EXPECT_EQ(label->text(), "沪深\r\n行情");
  EXPECT_FALSE(shown(upper)) << "a one-line title replaces the two lines";
}

TEST_F(PhoneTitleBar, StockNameKeepsThePartAfterTheFirstDot) {
  auto bar = makeBar(8465);
  // The rows share one bar and their order matters: the empty name in the last row keeps the name
  // stored by the row before. "a.b.c" gives "b", so the name ends at the second dot.
  const std::pair<const char*, const char*> cases[] = {
      {"SH.浦发银行", "浦发银行"}, {"a.b.c", "b"}, {"平安银行", "平安银行"}, {"", "平安银行"}};
  for (auto [given, stored] : cases) {
    bar->setCurrentStockInfo("000001", given);
    EXPECT_EQ(bar->nsStockName(), stored) << given;
    EXPECT_EQ(bar->nsStockCode(), "000001");
  }
}

TEST_F(PhoneTitleBar, SetNTypeOnlyShowsOrHidesUntilTheNextLayout) {
  auto bar = makeBar(8465, std::make_shared<TitlePage>(qzrtest::allOwnerOps()));
  bar->setNType(257);
  // 257 has a back button too, yet the old one is hidden until the layout runs. The hit area over
  // the arrow stays until then as well, so a change of type has to be followed by a frame.
  EXPECT_FALSE(shown(bar->viewWithTag(4371)));
  EXPECT_FALSE(shown(bar->viewWithTag(4372)));
  EXPECT_TRUE(shown(bar->secondBtn())) << "no layout yet";
  bar->setFrame(bar->frame());
  EXPECT_TRUE(shown(bar->viewWithTag(4371)));
  EXPECT_FALSE(shown(bar->secondBtn()));
  bar->setNType(8465);
  EXPECT_TRUE(shown(bar->viewWithTag(4372)));
  EXPECT_TRUE(shown(bar->viewWithTag(4373)));
}

TEST_F(PhoneTitleBar, AnExistingRightButtonKeepsItsPictureAndAction) {
  auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
  auto bar = makeBar(769, page);
  // Shared ownership keeps the button alive after the bar drops it. That allows its superview to
  // be read at the end and keeps its address from being reused by the new button it is compared
  // with.
  auto account = std::static_pointer_cast<ui::Button>(bar->fourthBtn()->sharedView());
  bar->setNType(257);
  bar->setFrame(bar->frame());
  EXPECT_EQ(bar->fourthBtn(), account.get());
  // A new bar of type 257 would have search here, tag 3302. This one already had the account
  // button, and the layout keeps it with its picture and action.
  EXPECT_EQ(account->tag(), 3313);
  EXPECT_EQ(account->currentBackgroundImage(), imageQzrNamed("QZRNoAccount.png"));
  press(account.get());
  EXPECT_EQ(page->calls, std::vector<std::string>{"OnToolbarMenuClick:3313"});
  // Settings and functions are made anew at every layout.
  bar->setNType(1025);
  bar->setFrame(bar->frame());
  EXPECT_NE(bar->fourthBtn(), account.get());
  EXPECT_EQ(account->superview(), nullptr);
}

TEST_F(PhoneTitleBar, UnlistedLeftValuesHideTheLeftButton) {
  // The left value is compared whole, not bit by bit: 3, 5, 7, 9 and 15 contain the 1 that stands
  // for back, and still no button shows. Starting from 257 means a visible back button has to be
  // hidden.
  for (int left : {3, 5, 6, 7, 9, 15}) {
    auto bar = makeBar(257);
    bar->setNType(0x1100 | left);
    bar->setFrame(bar->frame());
    EXPECT_FALSE(shown(bar->firstBtn())) << left;
  }
}

TEST_F(PhoneTitleBar, EmptyFramesLeaveTheBarUntouched) {
  auto bar = std::make_shared<QZRUIBaseTitleView>();
  bar->setNType(257);
  bar->setFrame(Rect());
  // Zero height alone makes the frame empty. Such a frame is not even stored, and no subviews are
  // made for it.
  bar->setFrame(Rect(0, 0, 320, 0));
  EXPECT_EQ(bar->frame(), Rect());
  EXPECT_TRUE(bar->subviews().empty());
}

TEST_F(PhoneTitleBar, EditIconMovesToTheRightEdgeWhenSearchIsOffTheBar) {
  auto page = std::make_shared<TitlePage>(qzrtest::allOwnerOps());
  auto bar = makeBar(0x141, page);
  EXPECT_EQ(bar->viewWithTag(4373)->frame(), Rect(215, 30, 24, 24));
  EXPECT_TRUE(shown(bar->fourthBtn()));
  press(bar->thirdBtn());
  EXPECT_EQ(page->calls, std::vector<std::string>{"OnBtnEditUserStock"});

  // True takes search off the bar, as the missing fourth button shows. The icon then moves to the
  // edge: 320 - 5 - 24 = 291.
  QZRCSystermConfig::getShareClass()->setBNSearchFunc(true);
  auto off = makeBar(0x141, page);
  EXPECT_EQ(off->fourthBtn(), nullptr);
  EXPECT_EQ(off->viewWithTag(4373)->frame(), Rect(291, 30, 24, 24));
  EXPECT_EQ(off->thirdBtn()->frame(), Rect(291, 30, 24, 24));
}

TEST_F(PhoneTitleBar, CloseButtonSitsAtTheRightEdgeOnTopAndClosesThePage) {
  auto root = std::make_shared<ui::ViewController>();
  auto page = std::make_shared<ui::ViewController>();
  auto nav = qzrUINavigationController::create(root);
  nav->pushViewController(page, false);
  nav->setNavigationBarHidden(true);
  qzrSetCurrentNavigationController(nav);
  std::vector<std::pair<bool, bool>> menuBar;
  // The handler is global and refers to the local list, so it is removed at the end of the test
  // before the list goes away.
  qzrSetMenuBarHandler([&](bool hidden, bool animated) { menuBar.emplace_back(hidden, animated); });
  ui::Application::shared().setNetworkActivityIndicatorVisible(true);

  auto bar = std::make_shared<QZRUIBaseTitleView>();
  bar->setBHasCloseBtn(true);
  bar->setNType(257);
  bar->setFrame(Rect(0, 0, 320, 64));
  // The second layout is deliberate: it must reuse the close button, which the count below
  // confirms, and leave it as the last subview, in front of the others. Its place is 320 - 32 =
  // 288 across and 20 + (44 - 32) / 2 = 26 down.
  bar->setFrame(Rect(0, 0, 320, 64));
  auto* close = bar->viewWithTag(4376);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->frame(), Rect(288, 26, 32, 32));
  EXPECT_EQ(bar->subviews().back().get(), close);
  std::size_t closeButtons = 0;
  for (auto& v : bar->subviews()) closeButtons += v->tag() == 4376;
  EXPECT_EQ(closeButtons, 1u);

  press(close);
  EXPECT_EQ(nav->topViewController(), root.get());
  EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  // The page below is not a base page: the navigation and menu bars come back.
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_EQ(menuBar, (std::vector<std::pair<bool, bool>>{{false, true}}));
  qzrSetMenuBarHandler(nullptr);
}

}  // namespace
