// Renders the message boxes, the status-bar overlay and the toast over a sample page for
// phone and tablet with real text metrics. Writes the pictures to QZR_UI_SAMPLE_DIR when
// it is set (look at them); always checks that every picture renders at the screen's size.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "core/qzr_message_box.h"
#include "core/qzr_message_label.h"
#include "core/qzr_status_bar.h"
#include "core/qzr_view_ext.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/home.h"
#include "platform/sys/shared_reset.h"
#include "platform/ui/application.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/sample_screen.h"
#include "support/home_fixture.h"

namespace {

// Each render() call starts from a fresh platform, so one test can draw many pictures in turn
// without boxes or toasts of an earlier one showing up in the next. The caller's `show` runs after
// the sample page is built, and therefore opens its boxes over it.
class CoreUiRenderTest : public qzrtest::HomeTest {
protected:
  // Builds the sample page, runs `show`, lets animations end and renders the screen (kept in
  // *picture when asked).
  void render(ui::Idiom idiom, const std::string& name, const std::function<void()>& show,
              gfx::ImagePtr* picture = nullptr) {
    // The resets come first because the lines after them set up state again: home folder, virtual
    // clock, then idiom. The idiom has to be in place before the sample screen is built for it.
    ui::resetPlatformState();
    sys::SharedReset::resetAll();
    sys::Home::setRoot(home());
    sys::Clock::useVirtual();
    ui::Device::current().setIdiom(idiom);
    auto screen = qzrsample::buildSampleScreen(false);
    show();
    ui::EventInjector::settle(1.0);
    auto ctx = ui::Renderer::renderScreen();
    // A failed ASSERT leaves only render(), not the test that called it. *picture then stays null,
    // so a caller that reads the picture must check it first.
    ASSERT_NE(ctx, nullptr) << name;
    auto bytes = ctx->pngBytes();
    ASSERT_TRUE(bytes) << name;
    // The 2 is the scale, pixels per point. With it the image's size can be compared with the
    // screen bounds, and pixelsNear can turn points into pixels.
    auto image = gfx::Image::fromPngBytes(*bytes, 2);
    ASSERT_NE(image, nullptr) << name;
    EXPECT_EQ(image->size(), ui::Device::current().screenBounds().size) << name;
    if (picture) *picture = image;
    // An empty name marks a picture that is only checked, never written, even when the folder is
    // set.
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"); dir && !name.empty()) {
      const std::string prefix = idiom == ui::Idiom::Phone ? "phone_" : "tablet_";
      ctx->writePng(std::filesystem::path(dir) / (prefix + name + ".png"));
    }
  }
};

// The attributed-runs test finds its two runs by their text, "12.35 元" and "平安银行(000001)", so a
// change of wording here has to be made there too.
const char* kQuestion = "您的委托将以限价 12.35 元买入 平安银行(000001) 1000 股，是否确认提交？";

TEST_F(CoreUiRenderTest, MessageBoxesStatusBarAndToastOverASamplePage) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (ui::Idiom idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    // Type 0 gets the short notice and the other types the question, all with the same two
    // buttons. With the five renders below, that makes nine pictures for each idiom, such as
    // phone_message_box_type0.png.
    for (int32_t type : {0, 1, 2, 3}) {
      render(idiom, "message_box_type" + std::to_string(type), [type] {
        qzrShowMessageWithButtons(type == 0 ? "行情数据已刷新，轻触任意处关闭。" : kQuestion, "",
                                  {"确定", "取消"}, type, {}, true);
      });
    }
    render(idiom, "message_box_long_with_close", [] {
      std::string text;
      // Thirty numbered lines, with order numbers ending in 1001 to 1030, make the text much
      // longer than that of the other boxes.
      for (int i = 1; i <= 30; ++i) text += "第" + std::to_string(i) + "条：委托编号 20261214" + std::to_string(1000 + i) + " 已成交。\n";
      qzrShowMessageBoxEx(text, "成交回报", {}, 3, {}, true, {}, true);
    });
    render(idiom, "message_boxes_stacked", [] {
      qzrShowMessage("第一个提示框");
      qzrShowMessageWithTitle("第二个提示框盖在第一个上面。", "后来的", true);
    });
    render(idiom, "status_bar_top", [] {
      qzrStatusBar::qzrShowMessageInStatusBar("通讯超时,请确认您的网络状态并重试。", gfx::Color::black(),
                                              gfx::Color::grey(0.75), -1, {}, 0);
    });
    render(idiom, "status_bar_banner", [] {
      qzrStatusBar::qzrShowMessageInStatusBar("【公告】新股申购：中国平安 今日可申购，申购代码 780001。",
                                              gfx::Color::rgb255(67, 148, 255), gfx::Color::white(), -1, {}, 1);
    });
    render(idiom, "toast", [] {
      // This pointer is gone when the lambda returns, before render() settles and draws. For the
      // toast to be in the picture, something else must own it by then.
      auto toast = std::make_shared<qzrMessageLabel>();
      toast->setNsContent("已添加到自选股");
      toast->ShowForView(nullptr);
    });
  }
}

// Pixels of an area (in points) whose colour is close to the given one.
int pixelsNear(const gfx::Image& image, gfx::Rect area, const gfx::Color& colour) {
  // Counts pixels whose red, green and blue each differ by less than 0.15, so the blended edges of
  // glyphs mostly drop out. The area's far edges are excluded: at scale 2, x from 10 to 30 points
  // covers pixels 20 to 59.
  int n = 0;
  const double s = image.scale();
  for (int y = static_cast<int>(area.minY() * s); y < static_cast<int>(area.maxY() * s); ++y) {
    for (int x = static_cast<int>(area.minX() * s); x < static_cast<int>(area.maxX() * s); ++x) {
      const gfx::Color c = image.pixel(x, y);
      if (std::abs(c.r - colour.r) < 0.15 && std::abs(c.g - colour.g) < 0.15 && std::abs(c.b - colour.b) < 0.15) ++n;
    }
  }
  return n;
}

// The price in red and the stock underlined on a yellow band; the rest of the text black.
TEST_F(CoreUiRenderTest, MessageBoxWithAttributedRuns) {
  gfx::ScopedFontMetrics pango(nullptr);
  // The plain round is the control. It shows that the box itself has no red or yellow to speak of
  // in the text area, so the colours found in the marked round come from the runs.
  for (bool marked : {false, true}) {
    gfx::ImagePtr picture;
    gfx::Rect textArea;
    render(ui::Idiom::Phone, marked ? "message_box_attributed" : "", [&] {
      qzrShowMessageWithButtons(kQuestion, "", {"确定", "取消"}, 3, {}, false);
      // The newest box is the last in the list, here the one opened by the line above.
      auto box = QZRUIMessageBox::openBoxes().back();
      if (marked) {
        // Each call fills in only what it changes and passes nullopt for the rest: this one the
        // text colour, the next one the band and the underline.
        box->setTextArrtibutes({gfx::Color::red(), std::nullopt, std::nullopt}, "12.35 元");
        box->setTextArrtibutes({std::nullopt, gfx::Color::yellow(), true}, "平安银行(000001)");
      }
      auto* text = box->m_pTextView();
      // Taken while the box is open, and converted out of the text view's own coordinates because
      // pixelsNear looks the area up in a picture of the whole screen.
      textArea = text->convertRectTo(text->bounds(), nullptr);
    }, &picture);
    ASSERT_TRUE(picture);
    SCOPED_TRACE(marked ? "marked" : "plain");
    // Comparing with `marked` checks both directions: more than 20 red pixels when marked, at most
    // 20 when plain.
    EXPECT_EQ(pixelsNear(*picture, textArea, gfx::Color::red()) > 20, marked);
    EXPECT_EQ(pixelsNear(*picture, textArea, gfx::Color::yellow()) > 200, marked);
    EXPECT_GT(pixelsNear(*picture, textArea, gfx::Color::black()), 20) << "the other text stays black";
  }
}

}  // namespace
