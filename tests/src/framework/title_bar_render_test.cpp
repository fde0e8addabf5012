// Renders a stock page's title bar (previous/next arrows, market icon, trading badge, search)
// with the shipped pictures and real text metrics, on a phone and a tablet. The PNGs go to
// QZR_UI_SAMPLE_DIR when it is set.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/application.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "platform/sys/resources.h"
#include "support/home_fixture.h"
#include "title_bar_fixture.h"

namespace {

using gfx::Rect;

// Draws a stock page to a picture and checks the bar on the way. Each test loops over the two
// device idioms: set the idiom, let buildSample put a bar and a price panel into a key window,
// check the buttons, render the screen to a PNG, then take the window down and reset the platform.
// The current device is shared state, so its idiom must be set before buildSample, which reads the
// screen bounds from it. One test uses the layout chosen by type, the other a style text.
class TitleBarRender : public qzrtest::HomeTest {};

// Shared pointers keep the window, bar and owner page alive after buildSample returns, while the
// caller renders and inspects them. The owner stays null when no style is given.
struct SampleTitleBar {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<QZRUIBaseTitleView> bar;
  std::shared_ptr<qzrtest::TitlePage> owner;
};

// A stock page's bar; with a style text, the styled phone layout with its owner page.
SampleTitleBar buildSample(const std::string& style = "") {
  SampleTitleBar p;
  const Rect screen = ui::Device::current().screenBounds();
  p.window = std::make_shared<ui::Window>(screen);
  auto base = std::make_shared<qzrBaseViewUIView>(screen);
  base->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColor());
  p.window->addSubview(base);

  p.bar = std::make_shared<QZRUIBaseTitleView>();
  if (!style.empty()) {
    // The owner is set before the style and type, because a layout attaches button actions
    // according to what the owner offers.
    p.owner = std::make_shared<qzrtest::TitlePage>(qzrtest::allOwnerOps());
    p.bar->setPDelegate(p.owner);
    p.bar->setNsType(style);
  }
  p.bar->setNType(8465);
  p.bar->setTitle("个股详情");
  p.bar->setNStockType(110);
  p.bar->setNStatus(3);
  base->addSubview(p.bar);
  p.bar->setFrame(Rect(0, 0, screen.size.width, 64));
  // This has to follow setTitle: on the styled bar a later title ends the stock state again. The
  // market prefix is cut off, so "HK.腾讯控股" shows as 腾讯控股 above the code 00700.
  p.bar->setCurrentStockInfo("00700", "HK.腾讯控股");

  auto content = std::make_shared<QZRUIBaseView>(Rect(0, 64, screen.size.width, screen.size.height - 64));
  content->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  auto price = std::make_shared<ui::Label>(Rect(16, 20, 220, 40));
  price->setText("412.60");
  price->setFont(gfx::Font::named("HelveticaNeue-Bold", 32));
  price->setTextColor(qzrThemeColor::qzrThemeHQUpColor());
  auto change = std::make_shared<ui::Label>(Rect(16, 62, 260, 22));
  change->setText("+7.60  +1.88%   成交 1.52亿");
  change->setFont(gfx::Font::named("HelveticaNeue", 15));
  change->setTextColor(qzrThemeColor::qzrThemeHQFixTextColor());
  content->addSubview(price);
  content->addSubview(change);
  base->addSubview(content);
  p.window->makeKeyAndVisible();
  // Light status-bar text over the dark bar, as the base page asks for it.
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  return p;
}

TEST_F(TitleBarRender, StockTitleBarRendersOnPhoneAndTablet) {
  gfx::ScopedFontMetrics pango(nullptr);
  for (auto [idiom, name] : {std::pair{ui::Idiom::Phone, "titlebar_phone.png"}, std::pair{ui::Idiom::Pad, "titlebar_tablet.png"}}) {
    SCOPED_TRACE(name);
    ui::Device::current().setIdiom(idiom);
    SampleTitleBar page = buildSample();
    ASSERT_TRUE(page.bar->secondBtn() && !page.bar->secondBtn()->isHidden());
    ASSERT_TRUE(page.bar->thirdBtn() && !page.bar->thirdBtn()->isHidden());
    EXPECT_TRUE(qzrThemeColor::qzrThemeBackgroundColorTitle().isPattern()) << "the shipped bar picture is found";
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / name);
    auto png = ctx->pngBytes();
    ASSERT_TRUE(png.has_value());
    // The PNG is read back at scale 2, so its size in points is half its pixels per side. A screen
    // 320 points wide must therefore give 640 pixels to pass the size check.
    auto image = gfx::Image::fromPngBytes(*png, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), ui::Device::current().screenBounds().size);
    // renderScreen is not told which window to draw, so this one is removed before the next idiom
    // builds its own.
    page.window->removeFromSuperview();
    ui::resetPlatformState();
  }
}

TEST_F(TitleBarRender, StyledStockTitleBarUsesTheShippedSetting) {
  // Chosen before a bar is made, because the button setting here comes from the bundle and not
  // from setDicttitle.
  sys::Resources::setBrandBundleName("WKVN_iphone");
  gfx::ScopedFontMetrics pango(nullptr);
  // The brand bundle ships the button codes: back, search, previous and next stock.
  const sys::Value setting = QZRUIBaseTitleView().dicttitle();
  // These are the button codes in the style text used below. Its middle code, 01, picks the kind
  // of title and so needs no entry here.
  for (const char* code : {"10", "00", "11", "12"}) EXPECT_TRUE(setting.contains(code)) << code;

  for (auto [idiom, name] : {std::pair{ui::Idiom::Phone, "styled_titlebar_phone.png"},
                             std::pair{ui::Idiom::Pad, "styled_titlebar_tablet.png"}}) {
    SCOPED_TRACE(name);
    ui::Device::current().setIdiom(idiom);
    SampleTitleBar page = buildSample("10|11|01|12|00");
    if (idiom == ui::Idiom::Phone) {
      for (ui::View* button : {page.bar->firstTitleBtn(), page.bar->secondTitleBtn(), page.bar->preTitleBtn(),
                               page.bar->nextTitleBtn()}) {
        ASSERT_TRUE(qzrtest::shown(button));
        EXPECT_GT(button->frame().size.width, 0) << "sized by its shipped picture";
      }
      EXPECT_EQ(page.bar->topLab()->text(), "腾讯控股");
      EXPECT_EQ(page.bar->bottomLab()->text(), "00700");
      EXPECT_EQ(page.bar->firstBtn(), nullptr) << "the styled layout replaces the typed one";
    } else {
      EXPECT_EQ(page.bar->firstTitleBtn(), nullptr) << "a tablet keeps the typed layout";
      EXPECT_TRUE(qzrtest::shown(page.bar->secondBtn()));
    }
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / name);
    ASSERT_TRUE(ctx->pngBytes().has_value());
    page.window->removeFromSuperview();
    ui::resetPlatformState();
  }
}

}  // namespace
