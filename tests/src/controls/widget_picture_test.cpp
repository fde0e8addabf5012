// A picture of the controls drawn from the shipped widget pictures: the closable tab strip,
// the sliding switch and the numeric keyboard, on phone and tablet. Written to
// QZR_UI_SAMPLE_DIR when it is set, so it can be looked at.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "controls/qzr_keyboard_view.h"
#include "controls/qzr_property_string.h"
#include "controls/qzr_sliding_switch.h"
#include "controls/qzr_tab_strip.h"
#include "controls_fixture.h"
#include "core/image_ext.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"

namespace {

class WidgetPictureTest : public qzrtest::ControlsTest {
protected:
  // The colour of a shipped picture at a point (in points).
  static gfx::Color pictureAt(const char* name, double x, double y) {
    auto image = imageQzrNamed(name);
    if (!image) return gfx::Color::clear();
    const double scale = image->pixelWidth() / image->size().width;
    return image->pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
  }
  static bool near(gfx::Color a, gfx::Color b) {
    return std::abs(a.r - b.r) < 0.03 && std::abs(a.g - b.g) < 0.03 && std::abs(a.b - b.b) < 0.03;
  }
  // The rendered screen's colour at a point (in points).
  static gfx::Color at(const gfx::Image& screen, gfx::Point p) {
    return screen.pixel(static_cast<int>(2 * p.x), static_cast<int>(2 * p.y));
  }
};

TEST_F(WidgetPictureTest, TabStripSwitchesAndKeyboardOnPhoneAndTablet) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (const char* name : {"filetab-bg", "close-on", "close-off", "CUSwitch-A.png", "CUSwitch-B.png",
                           "QZRKeyBoardBg.png"}) {
    ASSERT_NE(imageQzrNamed(name), nullptr) << name;
  }
  for (auto [pad, file] : {std::pair{false, "widgets_phone.png"}, std::pair{true, "widgets_tablet.png"}}) {
    SCOPED_TRACE(file);
    usePad(pad);
    const gfx::Rect screen = ui::Device::current().screenBounds();
    auto window = std::make_shared<ui::Window>(screen);
    window->setBackgroundColor(gfx::Color::rgb255(14, 16, 20));

    // Three tabs, the middle one active: it is lit, the strip beside it shaded.
    auto tabs = qzrTabView::create({0, 20, screen.size.width, 160});
    for (const char* title : {"行情", "买入委托", "持仓"}) tabs->AddViewToTab(ui::View::create<ui::View>(), title);
    tabs->setActiveBarIndex(1);
    tabs->setActiveViewIndex(1);
    window->addSubview(tabs);

    // Two switches, off and on, with their captions.
    auto off = CUCustomSwitch::create({screen.size.width - 96, 80, 80, 30});
    auto on = CUCustomSwitch::create({screen.size.width - 96, 126, 80, 30});
    on->setOn(true, false);
    for (auto [view, caption] : {std::pair{off.get(), "条件单提醒"}, std::pair{on.get(), "成交回报推送"}}) {
      window->addSubview(view->sharedView());
      auto label = ui::View::create<ui::Label>(gfx::Rect{16, view->frame().origin.y, 200, 30});
      label->setText(caption);
      label->setTextColor(gfx::Color::white());
      label->setBackgroundColor(gfx::Color::clear());
      window->addSubview(label);
    }

    // The numeric keyboard along the bottom, at its own height and the screen's width, as it
    // comes up as a field's input view.
    auto keyboard = qzrKeyboardView::shareKeyboardView();
    ASSERT_NE(keyboard, nullptr);
    keyboard->setKeyboardViewType(kQzrKeyIsNumber | kQzrKeyNoAbc);
    const double keyboardHeight = keyboard->frame().size.height;
    keyboard->setFrame({0, screen.size.height - keyboardHeight, screen.size.width, keyboardHeight});
    keyboard->layoutIfNeeded();
    window->addSubview(keyboard);

    ui::EventInjector::settle(1.0);  // the strip's shading slides into place
    auto ctx = ui::Renderer::renderWindow(*window);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    auto png = ctx->pngBytes();
    ASSERT_TRUE(png.has_value());
    auto image = gfx::Image::fromPngBytes(*png, 2);
    ASSERT_NE(image, nullptr);

    // Close buttons: a bright disc with a dark cross on the active tab, a faint disc with a
    // light cross on the others.
    const std::vector<std::shared_ptr<ui::View>>& items = tabs->buttonViews();
    ASSERT_EQ(items.size(), 3u);
    auto closePoint = [&](std::size_t i, double dy) {
      const gfx::Rect f = items[i]->frame();
      return gfx::Point{f.origin.x + 14, 20 + f.origin.y + 1 + 14 + dy};
    };
    EXPECT_TRUE(near(at(*image, closePoint(1, -5)), pictureAt("close-on", 14, 9)));
    EXPECT_LT(at(*image, closePoint(1, 0)).g, 0.5);
    for (std::size_t i : {0u, 2u}) {
      EXPECT_LT(at(*image, closePoint(i, -5)).g, 0.5) << i;
      EXPECT_GT(at(*image, closePoint(i, 0)).g, 0.55) << i;
    }
    // The active tab shows the strip picture itself; beside it the strip is darker.
    const gfx::Rect active = items[1]->frame();
    const gfx::Point lit{active.origin.x + active.size.width - 2, 20 + 30};
    EXPECT_TRUE(near(at(*image, lit), pictureAt("filetab-bg", 0, 30)));
    const gfx::Point shaded{items[2]->frame().origin.x + items[2]->frame().size.width - 2, 20 + 30};
    EXPECT_LT(at(*image, shaded).g, at(*image, lit).g - 0.03);

    // The switch track beside the slider, and the slider's edge, are the switch pictures.
    EXPECT_TRUE(near(at(*image, {off->frame().origin.x + 77, off->frame().origin.y + 15}), pictureAt("CUSwitch-A.png", 77, 15)));
    EXPECT_TRUE(near(at(*image, {on->frame().origin.x + 3, on->frame().origin.y + 15}), pictureAt("CUSwitch-A.png", 3, 15)));
    EXPECT_TRUE(near(at(*image, {on->frame().origin.x + 40 + 3, on->frame().origin.y + 15}), pictureAt("CUSwitch-B.png", 3, 15)));

    // Between the keys the keyboard shows its background picture.
    const gfx::Color gap = at(*image, {2, keyboard->frame().origin.y + 3});
    EXPECT_TRUE(near(gap, pictureAt("QZRKeyBoardBg.png", 2, 3)));
    window->removeFromSuperview();
    keyboard->removeFromSuperview();
  }
}

}  // namespace
