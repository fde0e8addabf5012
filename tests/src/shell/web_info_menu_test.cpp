// The web info page's text-size menu with the shell's real pop-up menu (qzrToolbarMoreView):
// its form (top, cells of 40 in the title colour, no tiled grid image, three cells), a tap
// on a cell reaching the page's script and the kept size, and its pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/qzr_http_file_path.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/file.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "shell/qzr_toolbar_more_view.h"
#include "web/qzr_web_info_content_view_controller.h"
#include "src/web/web_info_page_fixture.h"

namespace {

class WebInfoMenuTest : public hubtest::WebInfoPageTest {
protected:
  void SetUp() override {
    qzrRegisterToolbarMoreView();
    WebInfoPageTest::SetUp();
  }
  // A text-size page with its menu open.
  std::shared_ptr<Info> openMenu() {
    auto page = open("url=pub/a.htm&&secondtype=1");
    if (!page) return nullptr;
    page->setTitle("资讯详情");
    page->qzrTitleView()->fourthBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    sys::MainLoop::shared().runFor(0.5);
    settle();
    return page;
  }
  static qzrToolbarMoreView* menuOf(Info& page) {
    return dynamic_cast<qzrToolbarMoreView*>(page.view()->viewWithTag(kQzrTagMorePanel));
  }
};

TEST_F(WebInfoMenuTest, TheMenuIsARowOfThreeSizesInTheTitleColour) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    prepare(pad);
    auto page = openMenu();
    ASSERT_TRUE(page);
    qzrToolbarMoreView* menu = menuOf(*page);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->nPosition(), qzrToolbarMoreView::kPositionTop);
    EXPECT_EQ(menu->fCellHeight(), 40);
    EXPECT_EQ(menu->ayGrid(),
              (std::vector<std::string>{"qzrFontSmall.png||75|", "qzrFontMiddle.png||100|", "qzrFontBig.png||125|"}));
    const gfx::Color title = qzrThemeColor::qzrThemeBackgroundColorTitle();
    ASSERT_TRUE(menu->bgColor());
    EXPECT_EQ(menu->bgColor()->toRGB(), title.toRGB());
    auto grid = menu->pNineGridView();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->nsBackImage(), "") << "no tiled grid image";
    EXPECT_EQ(grid->backgroundColor().toRGB(), title.toRGB());
    EXPECT_FALSE(grid->backgroundColor().isPattern());
    EXPECT_EQ(menu->panelFrame().size.height, 40) << "one row of three";
    EXPECT_EQ(grid->aycelldata().size(), 3u);

    // The big cell: the menu closes and the page's text grows to 125 %, kept for later pages.
    ASSERT_TRUE(ui::EventInjector::tapView(*grid->cellViewAt(2)->cellbtn()));
    sys::MainLoop::shared().runFor(0.5);
    EXPECT_EQ(menuOf(*page), nullptr);
    const std::string script = "document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '125%'";
    EXPECT_EQ(engineOf(*page).scripts().back(), script);
    EXPECT_EQ(sys::readFile(qzrHttpfilepath("qzrFontSize")).value_or(""), script);
  }
}

TEST_F(WebInfoMenuTest, Pictures) {
  const char* dir = std::getenv("QZR_UI_SAMPLE_DIR");
  if (!dir) GTEST_SKIP() << "QZR_UI_SAMPLE_DIR is not set";
  for (bool pad : {false, true}) {
    prepare(pad);
    auto page = openMenu();
    ASSERT_TRUE(page);
    ASSERT_NE(menuOf(*page), nullptr);
    ui::Renderer::renderScreen()->writePng(std::filesystem::path(dir) /
                                           (std::string("web_info_right1_menu") + (pad ? "_tablet.png" : "_phone.png")));
  }
}

}  // namespace
