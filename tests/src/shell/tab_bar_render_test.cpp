// The tab bar over a sample page for both skins, phone (names drawn and not) and tablet
// (with the logo), with one tab showing a status variant; and pages with a tool bar and a
// trade bottom bar. Written as PNG files to QZR_UI_SAMPLE_DIR when it is set, to look at.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_base_exten.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/file.h"
#include "platform/sys/plist.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "shell/qzr_tab_bar_profile.h"
#include "shell/qzr_ui_tab_bar_item.h"
#include "shell/qzr_ui_tool_bar_view.h"
#include "support/home_fixture.h"

namespace {

// A tab's root page: its title bar and, optionally, a tool bar or a trade bottom bar.
class SampleTabPage : public QZRUIBaseViewController {
public:
  enum class Bottom { None, ToolBar, TradeBar };
  SampleTabPage(std::string title, Bottom bottom) : title_(std::move(title)), bottom_(bottom) {}
  std::string className() const override { return "SampleTabPage"; }
  void viewDidLoad() override {
    QZRUIBaseViewController::viewDidLoad();
    LoadLayoutView();
  }
  void LoadLayoutView() override {
    onSetQzrTitleView(title_, 257);
    std::weak_ptr<QZRUIBaseViewController> weak = selfShared();
    auto click = [weak](ui::Control& sender) {
      if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
    };
    if (bottom_ == Bottom::ToolBar) {
      CreateToolBar();
      qzrUIBarButtonItem::GetToolBarItemByArray({"修改|6801", "刷新|6802", "前一日|6809", "后一日|6810", "返回|3599"},
                                                weak, click, toolBar().get());
    } else if (bottom_ == Bottom::TradeBar) {
      qzrUIBarButtonItem::getTradeBottomItemByArray({"首页|3200", "买入|3801", "卖出|3802", "撤单|3803", "查询|3804"},
                                                    weak, click, *qzrBaseView());
    }
  }

private:
  std::string title_;
  Bottom bottom_;
};

class TabBarRenderTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    qzrBaseExtenInit();
    QZRCSystermConfig::getShareClass()->setNToolBarHeight(49);
  }
  void TearDown() override {
    window_.reset();
    ui::resetPlatformState();
    HomeTest::TearDown();
  }

  // The root tabs with the tab bar view over the platform tab bar, as the root tab-bar
  // controller lays them out; answers the PNG.
  std::string renderTabs(const std::string& file, SampleTabPage::Bottom bottom = SampleTabPage::Bottom::None) {
    auto profile = QZRTabBarProfile::getShareInstance();
    profile->LoadTabBarItem();
    std::vector<std::shared_ptr<ui::ViewController>> navs;
    for (const auto& item : profile->ayTabBarItem) {
      auto page = std::make_shared<SampleTabPage>(item->pRev1.empty() ? item->nsPageName : item->pRev1, bottom);
      auto nav = qzrUINavigationController::create(page);
      nav->setNavigationBarHidden(true);
      nav->setNPageID(static_cast<int32_t>(item->nPageID));
      nav->setTabBarItem(CreateTabBarItem(*item));
      navs.push_back(nav);
    }
    tabs_ = std::make_shared<ui::TabBarController>();
    tabs_->setViewControllers(navs);
    window_ = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window_->setRootViewController(tabs_);
    window_->makeKeyAndVisible();
    window_->layoutNow();
    strip_ = QZRUIToolBarView::create();
    strip_->setBackgroundColor(gfx::Color::clear());
    tabs_->tabBar()->addSubview(strip_);
    strip_->setFrame(tabs_->tabBar()->bounds());
    window_->layoutNow();
    return write(file);
  }
  std::string write(const std::string& file) {
    auto ctx = ui::Renderer::renderScreen();
    if (!ctx) return {};
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::TabBarController> tabs_;
  std::shared_ptr<QZRUIToolBarView> strip_;
};

TEST_F(TabBarRenderTest, TabBarsOfBothSkinsOnPhoneAndTablet) {
  gfx::ScopedFontMetrics pango(nullptr);
  // The information tab shows its badge variant 2.
  const std::filesystem::path status = qzrHttpfilepath(kQzrTabbarStatusFile);
  std::filesystem::create_directories(status.parent_path());
  ASSERT_TRUE(sys::writePlist(status, sys::Value{{"tab4", "2"}}));
  for (int skin : {0, 1}) {
    qzrSetSkinIndex(skin);
    const std::string s = skin == 0 ? "dark" : "light";
    ui::Device::current().setIdiom(ui::Idiom::Phone);
    EXPECT_FALSE(renderTabs("tab_bar_phone_names_" + s + ".png").empty());
    ASSERT_NE(strip_->viewWithTag(QZRUIToolBarView::kTagTitle + 0), nullptr) << "names drawn";

    // The same profile without names, from the Documents copy the loader prefers.
    auto profile = sys::readPlist(*qzrBundlePlistPath(*QZRTabBarProfile::profileNameForSkin(skin)));
    ASSERT_TRUE(profile);
    // Icons alone: each tab shows its selected icon when checked.
    (*profile)["DrawName"] = 0;
    for (auto& entry : (*profile)["qzrToolbar"]) {
      auto fields = sys::split(entry["qzrToolbarItem"].get<std::string>(), "|");
      ASSERT_GE(fields.size(), 3u);
      fields[2] = fields[1].substr(0, fields[1].find('.')) + "_sel.png";
      std::string text;
      for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "|" : "") + fields[i];
      entry["qzrToolbarItem"] = text;
    }
    ASSERT_TRUE(qzrSaveDictionaryPlist(*profile, *QZRTabBarProfile::profileNameForSkin(skin)));
    EXPECT_FALSE(renderTabs("tab_bar_phone_icons_" + s + ".png").empty());
    EXPECT_EQ(strip_->viewWithTag(QZRUIToolBarView::kTagTitle + 0), nullptr);
    std::filesystem::remove(documents() / (*QZRTabBarProfile::profileNameForSkin(skin) + ".plist"));

    ui::Device::current().setIdiom(ui::Idiom::Pad);
    EXPECT_FALSE(renderTabs("tab_bar_tablet_" + s + ".png").empty());
    EXPECT_NE(strip_->viewWithTag(QZRUIToolBarView::kTagLogo), nullptr);
  }
}

TEST_F(TabBarRenderTest, PagesWithAToolBarAndATradeBottomBar) {
  gfx::ScopedFontMetrics pango(nullptr);
  ui::Device::current().setIdiom(ui::Idiom::Phone);
  EXPECT_FALSE(renderTabs("tab_bar_page_tool_bar.png", SampleTabPage::Bottom::ToolBar).empty());
  EXPECT_FALSE(renderTabs("tab_bar_page_trade_bar.png", SampleTabPage::Bottom::TradeBar).empty());
}

}  // namespace
