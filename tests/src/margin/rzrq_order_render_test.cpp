// The margin order form drawn filled on both devices, written as PNG files to
// QZR_UI_SAMPLE_DIR when it is set, to look at: an ordinary buy and a lending sell with the
// stock's information, funds and a price and quantity entered.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "margin_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/renderer.h"

namespace {

using margintest::MarginTest;

class MarginRenderTest : public MarginTest {
protected:
  static std::string shot(const std::string& file) {
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    return ctx->pngBytes().value_or("");
  }
  void renderFilled(bool pad, int64_t id, const char* file) {
    gfx::ScopedFontMetrics pango(nullptr);
    if (pad) window_->setHidden(true);
    usePad(pad);
    auto page = open(id, "600000");
    ASSERT_TRUE(page);
    auto form = page->pRZRQBuySell();
    ASSERT_TRUE(form);
    answerInfo(*form);
    if (id == 3922) {
      answerLast("402", {{"ErrorNo", "0"}, {"UsableIndex", "1"}, {"Grid", "币种|可用资金|冻结|\r\n人民币|286543.21|0|"}});
    } else {
      answerLast("406", {{"ErrorNo", "0"}, {"fzzjeindex", "1"}, {"Grid", "项目|金额|x|\r\n融券专户|52000.00|x|"}});
    }
    setText(*form, kRZRQVolume, "1000");
    window_->layoutNow();
    EXPECT_FALSE(shot(file).empty());
  }
};

TEST_F(MarginRenderTest, OrdinaryBuyOnThePhone) { renderFilled(false, 3922, "margin_order_buy_phone.png"); }
TEST_F(MarginRenderTest, LendingSellOnThePhone) { renderFilled(false, 3925, "margin_order_lending_sell_phone.png"); }
TEST_F(MarginRenderTest, OrdinaryBuyOnATablet) { renderFilled(true, 3922, "margin_order_buy_tablet.png"); }
TEST_F(MarginRenderTest, LendingSellOnATablet) { renderFilled(true, 3925, "margin_order_lending_sell_tablet.png"); }

}  // namespace
