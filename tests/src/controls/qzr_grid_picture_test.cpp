// Pictures of the report grid and the market outline table on both devices; written to
// QZR_UI_SAMPLE_DIR when it is set, so they can be looked at.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "controls/qzr_outline_table.h"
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
  for (auto [idiom, name] : {std::pair{ui::Idiom::Phone, "report_grid_phone.png"},
                             std::pair{ui::Idiom::Pad, "report_grid_tablet.png"}}) {
    ui::Device::current().setIdiom(idiom);
    const gfx::Rect screen = ui::Device::current().screenBounds();
    auto window = std::make_shared<ui::Window>(screen);
    window->setBackgroundColor(gfx::Color::rgb255(14, 16, 20));
    auto grid = qzrsample::quoteGrid({0, 20, screen.size.width, screen.size.height - 20}, 200);
    window->addSubview(grid);
    grid->setSelectRow(2);
    ASSERT_EQ(grid->rowCount(), 200);
    ASSERT_EQ(grid->colCount(), 13);
    auto image = render(*window, name);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), screen.size);
    // The title band and the rows are the shipped pictures; the third data row carries the
    // current-row picture. Each is compared with its picture's middle, allowing for scaling.
    const double rowTop = 20 + grid->nTopViewHeight();
    const double rowHeight = grid->nDefaultCellHeight();
    const double x = grid->centerview()->frame().origin.x + 2 * grid->nDefaultCellWidth() + 3;
    auto middleOf = [](const char* name) {
      auto picture = imageQzrNamed(name);
      return picture ? picture->pixel(picture->pixelWidth() / 2, picture->pixelHeight() / 2) : gfx::Color::clear();
    };
    auto near = [](gfx::Color a, gfx::Color b) {
      return std::abs(a.r - b.r) < 0.04 && std::abs(a.g - b.g) < 0.04 && std::abs(a.b - b.b) < 0.04;
    };
    const double titleMiddle = 20 + grid->nTopViewHeight() / 2;
    EXPECT_TRUE(near(image->pixel(static_cast<int>(2 * x), static_cast<int>(2 * titleMiddle)),
                     middleOf("QZRReportTitleBG.png")));
    EXPECT_TRUE(near(image->pixel(static_cast<int>(2 * x), static_cast<int>(2 * (rowTop + 2.5 * rowHeight))),
                     middleOf("QZRReportContentSelect.png")));
    EXPECT_TRUE(near(image->pixel(static_cast<int>(2 * x), static_cast<int>(2 * (rowTop + 4.5 * rowHeight))),
                     middleOf("QZRReportContentBG.png")));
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
