// A skin change while the client runs, in the whole client against qzr-sim on phone and
// tablet: every page a customer goes to afterwards (each tab's page, a page pushed on a tab's
// stack and the page under it) looks as the same page does in a client started in that skin,
// whether the page was opened before the change or not, in both directions. The skin is
// changed by a link ("qzrmobile://ui=N"), as another application or the phone's search word
// changes it. Pages on top when the skin changes (forms, query lists, the date page with its
// picker up, the client's own web pages in the real engine) look as the same page opened afresh.
// With QZR_UI_SAMPLE_DIR set, the screens that differ are written there, each beside its
// reference.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client_sim_fixture.h"
#include "core/qzr_skin.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/app_info.h"
#include "platform/sys/clock.h"
#include "platform/sys/home.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_reset.h"
#include "platform/sys/user_defaults.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit_web_engine.h"
#include "shell/qzr_app_obj_shell.h"
#include "support/pump.h"
#include "trade/qzr_ui_date_view.h"

namespace {

using apptest::shownOnScreen;

// The screen as drawn, one word per pixel.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  std::unique_ptr<gfx::CairoContext> drawn;  // kept for a picture of a difference
};

// The part of the screen's pixels whose colour differs by more than a faint shade (a skin's
// page against the other skin's differs in most of them; figures that moved between two
// runs in a few).
double differingShare(const Screen& a, const Screen& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const uint32_t p = a.pixels[i], q = b.pixels[i];
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    if (most > 40) ++differing;
  }
  return static_cast<double>(differing) / static_cast<double>(a.pixels.size());
}

class SkinChangeSimTest : public apptest::ClientSimTest {
protected:
  // Where the pages may differ from their references, as a share of the screen's pixels:
  // quotes that ticked between the two runs. A page left in the other skin differs in most.
  static constexpr double kMoving = 0.02;

  // The client ended and started again in the same home, as a new process, in the skin given (the
  // configuration's "ThemeColor", which a start applies), against a simulator of its own.
  void relaunch(int skin) {
    apptest::endClientRun(run, simulator);
    // A new process's state, in the same home, as at the test's start.
    sys::SharedReset::resetAll();
    sys::Resources::reset();
    sys::AppInfo::reset();
    sys::UserDefaults::shared().reload();
    sys::Home::setRoot(home());
    sys::Clock::useVirtual();
    ASSERT_TRUE(simulator.startAllRoles());
    ASSERT_TRUE(apptest::writeConfigurationFor(home(), apptest::simulatorPorts(simulator)));
    const std::filesystem::path file = home() / "Documents/qzrSystermSetting.plist";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    const auto key = text.find("<key>ThemeColor</key>");
    const auto value = text.find("<string>0</string>", key);
    ASSERT_NE(key, std::string::npos);
    ASSERT_NE(value, std::string::npos);
    text.replace(value, 18, "<string>" + std::to_string(skin) + "</string>");
    std::ofstream(file, std::ios::binary) << text;
    QzrAppRunSettings settings;
    settings.tablet = tablet();
    run = std::make_unique<QzrAppRun>(settings, [](const std::string&) {});
    run->launch();
    ASSERT_TRUE(sys::MainLoop::shared().runUntil([&] { return run->rootBuilt(); }, 60));
    settle();
    closeAlerts();
    settle();
    ASSERT_EQ(qzrSkinIndex(), skin);
  }

  // The skin changed as a link changes it.
  static void changeSkin(int skin) {
    ASSERT_TRUE(QZRAppObjShell::qzrHandleOpenURL("qzrmobile://ui=" + std::to_string(skin)));
    settle();
    closeAlerts();
    ASSERT_EQ(qzrSkinIndex(), skin);
  }

  static bool tapTab(long index) {
    for (const auto& window : ui::Application::shared().windows())
      if (ui::View* button = window->viewWithTag(kFirstTabTag + index); button && shownOnScreen(*button)) {
        const bool tapped = ui::EventInjector::tapView(*button);
        settle();
        return tapped;
      }
    return false;
  }

  // The screen once every answer on its way has come (however loaded the machine), so two
  // screens differ only in what they show, not in what had arrived.
  static Screen screen() {
    qzrtest::settle();
    return drawnScreen();
  }
  // The screen as it is drawn now.
  static Screen drawnScreen() {
    layoutWindows();
    Screen s;
    s.drawn = ui::Renderer::renderScreen(1);
    const auto rows = s.drawn->pixelRows();
    s.width = rows.width;
    s.height = rows.height;
    s.pixels.reserve(static_cast<std::size_t>(rows.width) * rows.height);
    for (int y = 0; y < rows.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(rows.row(y));
      s.pixels.insert(s.pixels.end(), row, row + rows.width);
    }
    return s;
  }

  // Each tab opened as a customer opens it (the trading login filled in) and, on a phone, a
  // market list pushed on the quotes tab's stack.
  void openPages() {
    for (long tab = 0; tab < 5; ++tab) {
      ASSERT_TRUE(tapTab(tab)) << "tab " << tab;
      if (passLogins()) ASSERT_TRUE(tapTab(tab)) << "tab " << tab << " after its login";
      closeAlerts();
      if (tab == 1 && !tablet()) {
        ASSERT_TRUE(ui::EventInjector::tapPoint(textCentre("沪深市场"))) << "沪深市场 on the quotes tab";
        settle();
      }
    }
  }
  // The middle of a text on the screen, as a walk finds it.
  static gfx::Point textCentre(const std::string& text) {
    std::vector<ui::Label*> labels = shownViews<ui::Label>();
    for (ui::Label* label : labels)
      if (label->text() == text && shownOnScreen(*label)) return apptest::onScreen(*label).center();
    return {-1, -1};
  }

  // The screens a customer goes to, by name: each tab's page, and on a phone the market list
  // on the quotes tab's stack and the menu under it (then the list pushed again).
  std::map<std::string, Screen> goThrough() {
    std::map<std::string, Screen> screens;
    const char* names[] = {"home", "quotes", "trade", "info", "service"};
    for (long tab = 0; tab < 5; ++tab) {
      tapTab(tab);
      closeAlerts();
      screens[names[tab]] = screen();
      if (tab == 1 && !tablet()) {
        ui::EventInjector::tapPoint({20, 42});
        settle();
        screens["quotes-under"] = screen();
        ui::EventInjector::tapPoint(textCentre("沪深市场"));
        settle();
      }
    }
    return screens;
  }

  // Each screen against its reference; a differing one is named with its share, and
  // written out with its reference when QZR_UI_SAMPLE_DIR is set.
  std::string differences(const std::map<std::string, Screen>& seen, const std::map<std::string, Screen>& wanted,
                          const std::string& what) const {
    std::string found;
    for (const auto& [name, reference] : wanted) {
      const auto it = seen.find(name);
      if (it == seen.end()) continue;
      const double share = differingShare(it->second, reference);
      if (share <= kMoving) continue;
      found += what + " " + name + ": " + std::to_string(static_cast<int>(std::lround(share * 100))) + "% differs\n";
      if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
        const std::string stem = std::string("skin_") + (tablet() ? "tablet_" : "phone_") + what + "_" + name;
        it->second.drawn->writePng(std::filesystem::path(dir) / (stem + ".png"));
        reference.drawn->writePng(std::filesystem::path(dir) / (stem + "_wanted.png"));
      }
    }
    return found;
  }
};

// Pages opened in one skin, the skin changed by a link: every page then looks as in a client
// started in the new skin, in both directions and after changing back. The pictures of a
// client started in a skin are the references (the control: they do not depend on the
// change).
TEST_P(SkinChangeSimTest, PagesOpenedBeforeAChangeFollowIt) {
  // Started dark (the shipped configuration).
  ASSERT_NO_FATAL_FAILURE(openPages());
  const std::map<std::string, Screen> dark = goThrough();
  ASSERT_NO_FATAL_FAILURE(changeSkin(1));
  const std::map<std::string, Screen> darkThenLight = goThrough();
  ASSERT_NO_FATAL_FAILURE(changeSkin(0));
  const std::map<std::string, Screen> darkLightDark = goThrough();

  // Started light.
  ASSERT_NO_FATAL_FAILURE(relaunch(1));
  ASSERT_NO_FATAL_FAILURE(openPages());
  const std::map<std::string, Screen> light = goThrough();
  ASSERT_NO_FATAL_FAILURE(changeSkin(0));
  const std::map<std::string, Screen> lightThenDark = goThrough();

  EXPECT_EQ(differences(darkThenLight, light, "dark-to-light"), "");
  EXPECT_EQ(differences(lightThenDark, dark, "light-to-dark"), "");
  EXPECT_EQ(differences(darkLightDark, dark, "dark-light-dark"), "");
  // The references tell the skins apart: each page differs between them.
  const std::string apart = differences(light, dark, "skins");
  for (const char* name : {"home", "trade", "service"}) {
    EXPECT_NE(apart.find(std::string(" ") + name + ":"), std::string::npos) << name << " looks alike in both skins";
  }
}

// A page on top when the skin changes, in either direction, looks as the same page opened
// afresh in the new skin: forms, query lists, menus, settings, the server list, a stock's
// quote page and the search. The pages opened afresh are the references (the control).
TEST_P(SkinChangeSimTest, PageOnTopFollowsAChange) {
  struct Opened {
    const char* name;
    int64_t id;
    // What the customer does on the page once it is open (nothing for most).
    std::function<void()> then = {};
  };
  // The phone's date page with its picker on the end date (the tablet's date bar has none).
  auto pickEndDate = [] {
    for (qzrUIDateView* dates : shownViews<qzrUIDateView>()) dates->pTableV()->tapRow({0, 1});
    settle();
  };
  const Opened pages[] = {{"buy-form", 12310},      {"holdings", 12342},     {"orders", 3805},
                          {"functions", 4000},      {"settings", 5802},      {"own-stock-edit", 3303},
                          {"fund-form", 4002},      {"margin-form", 3922},   {"stock", 3300},
                          {"search", 3302},         {"dates", 12385},        {"dates-picker", 12385, pickEndDate},
                          {"password", 12312},      {"fund-list", 4199},     {"fund-holdings", 4011},
                          {"margin-query", 3932},   {"third-board", 3901},   {"voting", 3956},
                          {"bank", 12330},          {"servers", 5812}};
  auto stock = qzrStockInfo::create();
  stock->setStockCode("600000");
  stock->setStockName("浦发银行");
  stock->setStockType(4353);
  auto open = [&](int64_t id, const std::function<void()>& then) {
    goHome();
    const sys::Param word = id == 3300 ? sys::Param(std::static_pointer_cast<sys::Object>(stock)) : sys::Param();
    QZRUIBaseVCMsg::OnMsg(id, word);
    settle();
    if (passLogins()) {
      QZRUIBaseVCMsg::OnMsg(id, word);
      settle();
      passLogins();
    }
    closeAlerts();
    settle();
    if (then) then();
    std::map<std::string, Screen> shown;
    shown["page"] = screen();
    return shown;
  };
  std::string found;
  for (const Opened& page : pages) {
    SCOPED_TRACE(page.name);
    open(page.id, page.then);
    ASSERT_NO_FATAL_FAILURE(changeSkin(1));
    std::map<std::string, Screen> changed;
    changed["page"] = screen();
    found += differences(changed, open(page.id, page.then), std::string("to-light-") + page.name);
    ASSERT_NO_FATAL_FAILURE(changeSkin(0));
    changed["page"] = screen();
    found += differences(changed, open(page.id, page.then), std::string("to-dark-") + page.name);
  }
  EXPECT_EQ(found, "");
}

// The client's own web pages in the real engine: the about page and the online service (pages of
// the loopback server that take its skin style sheet), the disclaimer (HTML text in the skin's page
// template) and a push's detail page, each opened in one skin, then the skin changed by a link,
// look as the same page opened afresh in the new skin, in both directions. The pages opened
// afresh are the references (the control), and they tell the skins apart.
TEST_P(SkinChangeSimTest, WebPagesFollowAChange) {
#ifndef QZR_HAVE_WEBENGINE
  GTEST_SKIP() << "built without WebKitGTK";
#endif
  ui::WebView::setDefaultEngineFactory(ui::WebKitWebEngine::factory());
  struct WebPage {
    const char* name;
    std::function<void()> open;
    // Where the customer is while the skin changes, when not on the page: away, then back.
    std::function<void()> away = {}, back = {};
  };
  auto message = [](int64_t id, const char* word = "") {
    return [id, word] { QZRUIBaseVCMsg::OnMsg(id, *word ? sys::Param(std::string(word)) : sys::Param()); };
  };
  std::vector<WebPage> pages = {{"about", message(5805)},
                                {"disclaimer", message(5806)},
                                {"online-service", message(3307)},
                                {"push-detail", message(3216, "1|1")}};
  // The phone: the skin changed while the search is pushed over the page.
  if (!tablet()) {
    pages.push_back({"about-under", message(5805),
                     [] {
                       QZRUIBaseVCMsg::OnMsg(3302);
                       settle();
                       closeAlerts();
                     },
                     [] {
                       ui::EventInjector::tapPoint({20, 42});
                       settle();
                     }});
  }
  // The tablet's service tab shows its about page in a web view of its own (made afresh by
  // choosing another entry and 关于我们 again; a layout of the tab, a skin change's too, shows
  // 关于我们 again).
  if (tablet()) {
    auto serviceTab = [] {
      tapTab(4);
      ui::EventInjector::tapPoint(textCentre("免责条款"));
      settle();
      ui::EventInjector::tapPoint(textCentre("关于我们"));
    };
    pages.push_back({"service-tab", serviceTab});
    // The skin changed while another tab is shown.
    pages.push_back({"service-tab-hidden", serviceTab, [] { tapTab(0); }, [] { tapTab(4); }});
  }
  // The screen once every web page shown has loaded and drawn its page.
  auto drawn = [&] {
    EXPECT_TRUE(qzrtest::pumpUntil([] {
      layoutWindows();
      for (ui::WebView* web : shownViews<ui::WebView>())
        if (shownOnScreen(*web) && (web->isLoading() || web->isDrawingPending() || !web->hasCommittedPage())) return false;
      return true;
    })) << "a web page never drew";
    return drawnScreen();
  };
  auto open = [&](const WebPage& page) {
    goHome();
    page.open();
    settle();
    closeAlerts();
    std::map<std::string, Screen> shown;
    shown["page"] = drawn();
    return shown;
  };
  std::string found;
  for (const WebPage& page : pages) {
    SCOPED_TRACE(page.name);
    std::map<std::string, Screen> wanted[2];
    for (const int to : {1, 0}) {
      ASSERT_NO_FATAL_FAILURE(changeSkin(to));
      wanted[to] = open(page);
      ASSERT_NO_FATAL_FAILURE(changeSkin(1 - to));
      open(page);
      if (page.away) page.away();
      ASSERT_NO_FATAL_FAILURE(changeSkin(to));
      if (page.back) page.back();
      // The page takes the new skin's files as they come: it is waited for until it looks as
      // the one opened afresh, and else shown as it is.
      std::map<std::string, Screen> changed;
      qzrtest::pumpUntil([&] {
        changed["page"] = drawnScreen();
        return differingShare(changed["page"], wanted[to]["page"]) <= kMoving;
      });
      found += differences(changed, wanted[to], std::string(to ? "to-light-" : "to-dark-") + page.name);
    }
    EXPECT_GT(differingShare(wanted[0]["page"], wanted[1]["page"]), kMoving) << "the skins look alike";
  }
  EXPECT_EQ(found, "");
  goHome();
  ui::WebView::setDefaultEngineFactory(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, SkinChangeSimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
