// The function-list page and a menu page drawn on both devices; written as PNG files to
// QZR_UI_SAMPLE_DIR when it is set, to look at.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_function_list.h"
#include "framework/qzr_menu_list_view.h"
#include "framework/qzr_navigation.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"

namespace {

class HubRenderTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
  }

  // Shows the page in a tab's navigation controller in a key window and renders the screen.
  std::string render(const std::shared_ptr<ui::ViewController>& page, const char* file) {
    auto nav = qzrUINavigationController::create(page);
    // Base pages draw their own title bar; the shell hides the platform bar for them.
    if (dynamic_cast<QZRUIBaseViewController*>(page.get())) nav->setNavigationBarHidden(true);
    window_ = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window_->setRootViewController(nav);
    window_->makeKeyAndVisible();
    window_->layoutNow();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }

  std::shared_ptr<ui::Window> window_;
};

// A plain page holding a menu list with rounded corners, as the menu pages show it.
class MenuSamplePage : public ui::ViewController {
public:
  MenuSamplePage() { setEdgesForExtendedLayout(ui::RectEdgeNone); }
  std::string className() const override { return "hubtestMenuSamplePage"; }
  void viewDidLoad() override {
    auto content = view();
    content->setBackgroundColor(qzrMenuListColors::background());
    list = qzrUITableListView::create(content->bounds());
    list->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    list->setPlistfile("qzrUITradeRZRQListSetting", "QZRTradeGrid");
    list->aylist()[0]->setCellExpand(true);
    list->aylist()[0]->cellayChild()[2]->setBSelected(true);
    content->addSubview(list);
    list->reloadData();
  }
  std::shared_ptr<qzrUITableListView> list;
};

TEST_F(HubRenderTest, FunctionListAndMenuPagesRenderOnBothDevices) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (auto [idiom, suffix] : {std::pair{ui::Idiom::Phone, "phone"}, std::pair{ui::Idiom::Pad, "tablet"}}) {
    SCOPED_TRACE(suffix);
    ui::Device::current().setIdiom(idiom);

    auto functions = std::make_shared<qzrUIFuctionListViewController>();
    functions->setProfileName("qzrUIStockTradeListSetting");
    functions->SetTitle("股票交易");
    functions->view();
    ASSERT_TRUE(functions->pMenuView());
    auto& items = functions->pMenuView()->aylist();
    ASSERT_EQ(items.size(), 8u);
    items[3]->setCellExpand(true);  // the query group
    functions->pMenuView()->reloadData();
    std::string png = render(functions, (std::string("hub_function_list_") + suffix + ".png").c_str());
    EXPECT_FALSE(png.empty());
    EXPECT_EQ(functions->pMenuView()->tableview()->numberOfRowsInSection(3), 8);  // the eight queries

    auto menu = std::make_shared<MenuSamplePage>();
    menu->setTitle("融资融券");
    png = render(menu, (std::string("hub_menu_") + suffix + ".png").c_str());
    EXPECT_FALSE(png.empty());
    // The transfer item of the margin list needs that right on the trading login: dropped.
    for (auto& item : menu->list->aylist()) EXPECT_NE(item->cellImageName(), "QZRRZRQTrade_ZRT_Own.png");
  }
}

}  // namespace
