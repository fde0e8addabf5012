// Pictures of the report grid and the market outline table on both devices; written to
// QZR_UI_SAMPLE_DIR when it is set, so they can be looked at.
#include <cmath>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "controls/qzr_outline_table.h"
#include "core/image_ext.h"
#include "core/image_ext.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "report_grid_sample.h"
#include "support/home_fixture.h"

namespace {

class GridPictureTest : public qzrtest::HomeTest {
protected:
  void TearDown() override {
    ui::Device::reset();
    HomeTest::TearDown();
  }
  // Renders the window; writes it under the sample folder when one is set.
  gfx::ImagePtr render(ui::Window& window, const char* name) {
    auto ctx = ui::Renderer::renderWindow(window);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / name);
    auto png = ctx->pngBytes();
    return png ? gfx::Image::fromPngBytes(*png, 2) : nullptr;
  }
  gfx::ScopedFontMetrics pango_{nullptr};
};

TEST_F(GridPictureTest, QuoteGridOnPhoneAndTablet) {
  // The middle pixel of a shipped picture; the rendered bands are compared with it, allowing
  // for the stretching.
  auto middleOf = [](const char* picture) {
    auto image = imageQzrNamed(picture);
    return image ? image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2) : gfx::Color::clear();
  };
  auto near = [](gfx::Color a, gfx::Color b) {
    return std::abs(a.r - b.r) < 0.03 && std::abs(a.g - b.g) < 0.03 && std::abs(a.b - b.b) < 0.03;
  };
  ASSERT_NE(imageQzrNamed("QZRReportTitleBG.png"), nullptr);
  ASSERT_NE(imageQzrNamed("QZRReportContentSelect.png"), nullptr);
  ASSERT_NE(imageQzrNamed("QZRReportContentBG.png"), nullptr);
  // Style "0" draws the shipped bands; style "1" colour fills with grid lines.
  struct Case {
    ui::Idiom idiom;
    const char* style;
    const char* name;
  };
  for (const Case& c : {Case{ui::Idiom::Phone, "0", "report_grid_phone.png"},
                        Case{ui::Idiom::Pad, "0", "report_grid_tablet.png"},
                        Case{ui::Idiom::Phone, "1", "report_grid_lines_phone.png"},
                        Case{ui::Idiom::Pad, "1", "report_grid_lines_tablet.png"}}) {
    SCOPED_TRACE(c.name);
    ui::Device::current().setIdiom(c.idiom);
    const gfx::Rect screen = ui::Device::current().screenBounds();
    auto window = std::make_shared<ui::Window>(screen);
    window->setBackgroundColor(gfx::Color::rgb255(14, 16, 20));
    auto grid = qzrsample::quoteGrid({0, 20, screen.size.width, screen.size.height - 20}, 200);
    grid->setBackBg(c.style);
    window->addSubview(grid);
    grid->setSelectRow(2);
    ASSERT_EQ(grid->rowCount(), 200);
    ASSERT_EQ(grid->colCount(), 13);
    auto image = render(*window, c.name);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), screen.size);
    // Pixels in the centre pane, between two column texts: the middle of the title band, of
    // the third data row (the current row) and of the fifth.
    const double rowTop = 20 + grid->nTopViewHeight();
    const double rowHeight = grid->nDefaultCellHeight();
    const int x = static_cast<int>(2 * (grid->centerview()->frame().origin.x + 2 * grid->shownCellWidth() + 3));
    const gfx::Color title = image->pixel(x, static_cast<int>(2 * (20 + grid->nTopViewHeight() / 2)));
    const gfx::Color current = image->pixel(x, static_cast<int>(2 * (rowTop + 2.5 * rowHeight)));
    const gfx::Color plain = image->pixel(x, static_cast<int>(2 * (rowTop + 4.5 * rowHeight)));
    EXPECT_TRUE(near(current, middleOf("QZRReportContentSelect.png")));
    if (std::string(c.style) == "0") {
      EXPECT_TRUE(near(title, middleOf("QZRReportTitleBG.png")));
      EXPECT_TRUE(near(plain, middleOf("QZRReportContentBG.png")));
    } else {
      EXPECT_EQ(title.toRGB(), qzrThemeColor::qzrThemeHQTitleBackColor().toRGB());
      EXPECT_EQ(plain.toRGB(), qzrThemeColor::qzrThemeHQReportCellColor().toRGB());
    }
  }
}

TEST_F(GridPictureTest, MarketOutlineOnPhoneAndTablet) {
  for (auto [idiom, name] : {std::pair{ui::Idiom::Phone, "market_outline_phone.png"},
                             std::pair{ui::Idiom::Pad, "market_outline_tablet.png"}}) {
    ui::Device::current().setIdiom(idiom);
    const gfx::Rect screen = ui::Device::current().screenBounds();
    auto window = std::make_shared<ui::Window>(screen);
    window->setBackgroundColor(gfx::Color::rgb255(14, 16, 20));
    const double width = idiom == ui::Idiom::Pad ? 320 : screen.size.width;
    auto table = QZRUIBaseTableView::create({0, 20, width, screen.size.height - 20}, 0, false, {});
    table->setM_nRowHeight(44);
    table->setM_nTitleWidth(static_cast<int>(width * 0.45));
    table->setM_nCellMargin(5);
    table->setM_bShowImage(true);
    sys::Value menu = qzrsample::marketMenu();
    table->setTableDataEx(&menu);
    table->reloadTableData();
    window->addSubview(table);
    EXPECT_EQ(table->frame().size.height, 44 * 10);
    auto image = render(*window, name);
    ASSERT_NE(image, nullptr);
    // Header rows take their definition's colour, child rows theirs.
    EXPECT_EQ(image->pixel(2 * 200, 2 * (20 + 22)).toRGB(), 0x282C34u);
    EXPECT_EQ(image->pixel(2 * 200, 2 * (20 + 44 + 22)).toRGB(), 0x1A1C22u);
  }
}

}  // namespace
