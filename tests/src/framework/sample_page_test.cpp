// A sample page as the framework builds it: a stock's title bar with previous/next
// buttons, a bottom tool bar and a quote content view, on the phone and on the tablet.
// With QZR_UI_SAMPLE_DIR set the screens are written there as PNG files.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_theme_color.h"
#include "page_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/context.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/tab_bar_controller.h"

namespace {

// A quote panel: price block, intraday chart with volume, and the five-level ladder.
class SampleQuoteView : public QZRUIBaseView {
public:
  explicit SampleQuoteView(gfx::Rect frame) : QZRUIBaseView(frame) {}

  // Lays out the parts from the bounds and repaints them all, whatever rectangle is asked for.
  // Above 600 points in width a 260-point column on the right takes the ladder and the trades;
  // otherwise the ladder goes under the chart.
  void drawRect(gfx::Context& c, gfx::Rect) override {
    const gfx::Rect b = bounds();
    c.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    c.fillRect(b);
    const bool wide = b.size.width > 600;
    const double ladderWidth = wide ? 260 : 0;
    drawPriceBlock(c, gfx::Rect(0, 0, b.size.width - ladderWidth, 86));
    const double chartTop = 92;
    // The 196 points kept free on a narrow screen are the 6-point gap and the 190-point ladder, so
    // the ladder ends exactly at the bottom edge. A wide screen just leaves an 8-point margin.
    const double chartHeight = wide ? b.size.height - chartTop - 8 : b.size.height - chartTop - 196;
    drawChart(c, gfx::Rect(6, chartTop, b.size.width - ladderWidth - 12, chartHeight));
    if (wide) {
      drawLadder(c, gfx::Rect(b.size.width - ladderWidth, 0, ladderWidth, 340));
      drawTicks(c, gfx::Rect(b.size.width - ladderWidth, 340, ladderWidth, b.size.height - 340));
    }
    else drawLadder(c, gfx::Rect(0, chartTop + chartHeight + 6, b.size.width, 190));
  }

private:
  // The reference price: the chart is centred on it and the ladder's colours are chosen against
  // it.
  static constexpr double kClose = 10.29;

  // A made-up price for minute i, built from two waves and a slow rise. It depends on i alone, so
  // repeated drawings match; it starts at 10.29 for i = 0 and ends near 10.44 for i = 240.
  static double priceAt(int i) {
    return kClose + 0.08 * std::sin(i / 23.0) + 0.04 * std::sin(i / 7.0) + 0.00085 * i;
  }

  // Sets the fill colour as a side effect, so shapes filled after a call need their own colour set
  // again.
  void text(gfx::Context& c, const std::string& s, gfx::Rect r, const gfx::Font& f, const gfx::Color& col,
            gfx::TextAlignment align = gfx::TextAlignment::Left) {
    c.setFillColor(col);
    gfx::TextOptions o;
    o.alignment = align;
    c.drawText(s, r, f, o);
  }

  // The fixed figures agree with the reference price: 10.52 - 10.29 = 0.23, and 0.23 / 10.29 is
  // about 2.24%.
  void drawPriceBlock(gfx::Context& c, gfx::Rect r) {
    const gfx::Color up = qzrThemeColor::qzrThemeHQUpColor();
    const gfx::Color fix = qzrThemeColor::qzrThemeHQFixTextColor();
    text(c, "10.52", gfx::Rect(r.origin.x + 12, 8, 130, 40), gfx::Font::boldSystem(34), up);
    text(c, "+0.23", gfx::Rect(r.origin.x + 12, 52, 60, 20), gfx::Font::system(15), up);
    text(c, "+2.24%", gfx::Rect(r.origin.x + 76, 52, 70, 20), gfx::Font::system(15), up);
    const char* labels[] = {"今开", "最高", "最低", "成交量", "成交额", "换手率"};
    const char* values[] = {"10.30", "10.60", "10.26", "35.2万", "3.68亿", "0.13%"};
    // The first 150 points belong to the large price; the rest is split into three columns for the
    // six figures.
    const double left = r.origin.x + 150, colWidth = (r.size.width - 150) / 3;
    for (int i = 0; i < 6; ++i) {
      // Column is i % 3 and row is i / 3, so i = 4 falls in the middle column of the second row,
      // at y = 12 + 34 = 46.
      const double x = left + (i % 3) * colWidth, y = 12 + (i / 3) * 34;
      text(c, labels[i], gfx::Rect(x, y, colWidth, 16), gfx::Font::system(12), fix);
      // Just the day's high and low are coloured, at indexes 1 and 2, so the order of the two
      // arrays above matters.
      const gfx::Color valueColour = i == 1 ? up : i == 2 ? qzrThemeColor::qzrThemeHQDownColor() : gfx::Color::white();
      text(c, values[i], gfx::Rect(x, y + 15, colWidth, 16), gfx::Font::system(13), valueColour);
    }
    c.setStrokeColor(qzrThemeColor::qzrThemeHQGridColor());
    c.setLineWidth(1);
    // The half-point offset centres a line of width 1 on a pixel row, so it is not smeared over
    // two at scale 1.
    c.strokeLine({r.origin.x, r.maxY() - 0.5}, {r.maxX(), r.maxY() - 0.5});
  }

  // Splits the area into a price chart and a volume chart, fixes a price scale symmetric about the
  // reference price, then draws grid, bars, lines and labels in that order so that later parts lie
  // on top.
  void drawChart(gfx::Context& c, gfx::Rect r) {
    const double priceHeight = r.size.height * 0.72;
    const gfx::Rect price(r.origin.x, r.origin.y, r.size.width, priceHeight);
    // The 16 points between the two charts hold the time labels, which start 2 below the price
    // chart and are 12 high.
    const gfx::Rect volume(r.origin.x, r.origin.y + priceHeight + 16, r.size.width, r.size.height - priceHeight - 16);
    c.setStrokeColor(qzrThemeColor::qzrThemeHQGridColor());
    c.setLineWidth(1);
    c.strokeRect(price);
    c.strokeRect(volume);
    // Three inner lines cut the price chart into quarters both ways; the volume chart repeats just
    // the vertical ones, so times line up.
    for (int i = 1; i < 4; ++i) {
      const double y = price.origin.y + price.size.height * i / 4;
      c.strokeLine({price.minX(), y}, {price.maxX(), y});
      const double x = price.origin.x + price.size.width * i / 4;
      c.strokeLine({x, price.minY()}, {x, price.maxY()});
      c.strokeLine({x, volume.minY()}, {x, volume.maxY()});
    }
    // Two trading sessions of two hours make 240 minutes, and the opening point makes 241.
    const int points = 241;
    double reach = 0;
    // Finds the largest distance from the reference price. Using it both upward and downward keeps
    // that price on the middle grid line, and the extra tenth below keeps the curve off the frame.
    for (int i = 0; i < points; ++i) reach = std::max(reach, std::fabs(priceAt(i) - kClose));
    reach *= 1.1;
    const double low = kClose - reach, high = kClose + reach;
    // Dividing by points - 1 puts the first point on the left edge and the last, 240, on the right
    // edge.
    auto px = [&](int i) { return price.origin.x + price.size.width * i / (points - 1); };
    // Screen y grows downward, so the price's share of the range is taken off the bottom edge: low
    // lands on the bottom and high on the top.
    auto py = [&](double p) { return price.maxY() - (p - low) / (high - low) * price.size.height; };
    // Volume bars, red on a rise and green on a fall.
    for (int i = 1; i < points; i += 2) {
      // The index starts at 1 because the colour compares with the price before it. Bar heights
      // run from 0.25 up to 1.0 of the chart in the first 30 minutes and up to 0.25 + 0.75 * 0.55
      // = 0.6625 later, so bars do not leave their frame.
      const double v = 0.25 + 0.75 * std::fabs(std::sin(i * 0.37)) * (i < 30 ? 1.0 : 0.55);
      c.setFillColor(priceAt(i) >= priceAt(i - 1) ? qzrThemeColor::qzrThemeHQUpColor() : qzrThemeColor::qzrThemeHQDownColor());
      c.fillRect(gfx::Rect(px(i) - 0.5, volume.maxY() - v * volume.size.height, 1, v * volume.size.height));
    }
    // Price and average lines.
    double sum = 0;
    c.setLineWidth(1.2);
    c.setStrokeColor(gfx::Color::white());
    c.beginPath();
    // The first point has to start the path with a move; the others extend it with lines.
    for (int i = 0; i < points; ++i) i == 0 ? c.moveTo({px(i), py(priceAt(i))}) : c.lineTo({px(i), py(priceAt(i))});
    c.strokePath();
    c.setStrokeColor(gfx::Color::rgb255(255, 255, 0));
    c.beginPath();
    for (int i = 0; i < points; ++i) {
      sum += priceAt(i);
      // A running mean of the prices so far, not weighted by volume. At i = 0 it equals the first
      // price, so both curves start at the same point.
      const double avg = sum / (i + 1);
      i == 0 ? c.moveTo({px(i), py(avg)}) : c.lineTo({px(i), py(avg)});
    }
    c.strokePath();
    const gfx::Font axis = gfx::Font::system(10);
    char label[32];
    std::snprintf(label, sizeof label, "%.2f", high);
    text(c, label, gfx::Rect(price.origin.x + 2, price.origin.y + 1, 60, 12), axis, qzrThemeColor::qzrThemeHQUpColor());
    std::snprintf(label, sizeof label, "%.2f", low);
    text(c, label, gfx::Rect(price.origin.x + 2, price.maxY() - 13, 60, 12), axis, qzrThemeColor::qzrThemeHQDownColor());
    // The percentage belongs to the top edge of the scale, reach / kClose, and the same value with
    // a minus sign labels the bottom edge.
    std::snprintf(label, sizeof label, "+%.2f%%", reach / kClose * 100);
    text(c, label, gfx::Rect(price.maxX() - 62, price.origin.y + 1, 60, 12), axis, qzrThemeColor::qzrThemeHQUpColor(),
         gfx::TextAlignment::Right);
    std::snprintf(label, sizeof label, "-%.2f%%", reach / kClose * 100);
    text(c, label, gfx::Rect(price.maxX() - 62, price.maxY() - 13, 60, 12), axis,
         qzrThemeColor::qzrThemeHQDownColor(), gfx::TextAlignment::Right);
    text(c, "09:30", gfx::Rect(price.origin.x, price.maxY() + 2, 40, 12), axis, qzrThemeColor::qzrThemeHQAxisTextColor());
    // The end of the first session and the start of the second share the middle of the axis, so
    // the lunch break takes up no width.
    text(c, "11:30/13:00", gfx::Rect(price.midX() - 40, price.maxY() + 2, 80, 12), axis,
         qzrThemeColor::qzrThemeHQAxisTextColor(), gfx::TextAlignment::Center);
    text(c, "15:00", gfx::Rect(price.maxX() - 40, price.maxY() + 2, 40, 12), axis,
         qzrThemeColor::qzrThemeHQAxisTextColor(), gfx::TextAlignment::Right);
  }

  // Fills the column under the ladder with invented trades, newest first, as many as the height
  // allows.
  void drawTicks(gfx::Context& c, gfx::Rect r) {
    c.setStrokeColor(qzrThemeColor::qzrThemeHQGridColor());
    c.setLineWidth(1);
    c.strokeLine({r.origin.x + 0.5, r.minY()}, {r.origin.x + 0.5, r.maxY()});
    c.strokeLine({r.origin.x + 8, r.minY() + 0.5}, {r.maxX() - 8, r.minY() + 0.5});
    text(c, "成交明细", gfx::Rect(r.origin.x + 12, r.origin.y + 8, 120, 18), gfx::Font::boldSystem(13),
         qzrThemeColor::qzrThemeHQFixTextColor());
    const gfx::Font font = gfx::Font::system(13);
    const double third = (r.size.width - 24) / 3;
    int minute = 59;
    // A row is drawn if its full 24 points end above the bottom edge. For a height of 200 the rows
    // 0 to 5 fit, since 34 + 6 * 24 = 178, while a seventh would end at 202.
    for (int i = 0; r.origin.y + 34 + (i + 1) * 24 < r.maxY(); ++i) {
      const double y = r.origin.y + 34 + i * 24;
      char t[16], p[16];
      std::snprintf(t, sizeof t, "14:%02d", minute - i);
      // The remainder runs through 0, 1, 2, so the price cycles through 10.52, 10.51 and 10.50.
      const double price = 10.52 - 0.01 * ((i * 7) % 3);
      std::snprintf(p, sizeof p, "%.2f", price);
      // The remainder runs through 0, 2, 1, which makes one sale followed by two purchases; the
      // letter and the colour of the amount follow from it.
      const bool buy = (i * 5) % 3 != 0;
      text(c, t, gfx::Rect(r.origin.x + 12, y, third, 20), font, qzrThemeColor::qzrThemeHQAxisTextColor());
      text(c, p, gfx::Rect(r.origin.x + 12 + third, y, third, 20), font, qzrThemeColor::qzrThemeHQUpColor(),
           gfx::TextAlignment::Center);
      // Amounts stay between 20 and 199 and begin 20, 57, 94.
      text(c, std::to_string(20 + (i * 37) % 180) + (buy ? " B" : " S"), gfx::Rect(r.origin.x + 12 + 2 * third, y, third, 20),
           font, buy ? qzrThemeColor::qzrThemeHQUpColor() : qzrThemeColor::qzrThemeHQDownColor(), gfx::TextAlignment::Right);
    }
  }

  // Draws the five sell levels above the five buy levels, prices falling from top to bottom. The
  // three arrays are read with the same index and must keep the same order and length.
  void drawLadder(gfx::Context& c, gfx::Rect r) {
    c.setStrokeColor(qzrThemeColor::qzrThemeHQGridColor());
    c.setLineWidth(1);
    c.strokeLine({r.origin.x + 0.5, r.minY()}, {r.origin.x + 0.5, r.maxY()});
    const char* names[] = {"卖5", "卖4", "卖3", "卖2", "卖1", "买1", "买2", "买3", "买4", "买5"};
    const double prices[] = {10.57, 10.56, 10.55, 10.54, 10.53, 10.52, 10.51, 10.50, 10.49, 10.48};
    const int volumes[] = {312, 95, 420, 188, 76, 254, 631, 1205, 87, 143};
    // The 12 points taken off cover the top margin, the gap in the middle and a margin below. A
    // height of 190 gives rows of 17.8, while 340 would give 32.8 and is capped at 32.
    const double rowHeight = std::min(32.0, (r.size.height - 12) / 10);
    const gfx::Font font = gfx::Font::system(13);
    for (int i = 0; i < 10; ++i) {
      // Rows from the first buy level on move down by 4, which makes room for the dividing line
      // drawn 3 above that level.
      const double y = r.origin.y + 4 + i * rowHeight + (i >= 5 ? 4 : 0);
      if (i == 5) c.strokeLine({r.origin.x + 8, y - 3}, {r.maxX() - 8, y - 3});
      const double third = (r.size.width - 24) / 3;
      text(c, names[i], gfx::Rect(r.origin.x + 12, y, third, rowHeight), font, qzrThemeColor::qzrThemeHQFixTextColor());
      char p[16];
      std::snprintf(p, sizeof p, "%.2f", prices[i]);
      text(c, p, gfx::Rect(r.origin.x + 12 + third, y, third, rowHeight), font,
           prices[i] > kClose ? qzrThemeColor::qzrThemeHQUpColor() : qzrThemeColor::qzrThemeHQDownColor(),
           gfx::TextAlignment::Center);
      text(c, std::to_string(volumes[i]), gfx::Rect(r.origin.x + 12 + 2 * third, y, third, rowHeight), font,
           qzrThemeColor::qzrThemeHQAxisTextColor(), gfx::TextAlignment::Right);
    }
  }
};

// The sample stock page.
class SampleStockPage : public QZRUIBaseViewController {
public:
  std::string className() const override { return "SampleStockPage"; }
  // The base class prepares its own view first; the layout below relies on it.
  void viewDidLoad() override {
    QZRUIBaseViewController::viewDidLoad();
    LoadLayoutView();
  }
  // Can run again when the layout changes. The title and the content view are created on the first
  // run, and later runs just give them their new frames, so no second copy is stacked on the page.
  void LoadLayoutView() override {
    if (!titled_) {
      onSetQzrTitleView(std::string("浦发银行"), 8465);
      qzrTitleView()->setCurrentStockInfo("600000", "SH.浦发银行");
      titled_ = true;
    } else {
      onSetQzrTitleViewFrame();
    }
    auto base = qzrBaseView();
    const gfx::Rect area = qzrBounds();
    const double top = 64, bar = 44;
    // The content fills what is left between the 64-point title bar and the 44-point tool bar.
    const gfx::Rect content(area.origin.x, top, area.size.width, area.size.height - top - bar);
    if (!content_) {
      content_ = std::make_shared<SampleQuoteView>(content);
      base->addSubview(content_);
    } else {
      content_->setFrame(content);
    }
    // The tool bar has to exist before the items are built, because they are placed into it
    // through the pointer passed last.
    CreateToolBar();
    // The handler goes to buttons inside the page's own tool bar. A shared pointer captured there
    // would make the page keep itself alive.
    std::weak_ptr<QZRUIBaseViewController> weak = selfShared();
    // Each entry is a title and a number; the number becomes the button's tag, and tapping it
    // sends the same number as the message.
    qzrUIBarButtonItem::GetToolBarItemByArray({"自选|3206", "买入|3801", "卖出|3802", "F10|3203", "更多|3310"}, weak,
                                              [weak](ui::Control& sender) {
                                                if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
                                              },
                                              toolBar().get());
  }
  // Adds the two stock steps to the operations the base class answers for; every other operation
  // is passed on to it.
  bool responds(qzrOwnerOp op) const override {
    return op == qzrOwnerOp::OnBtnPreStock || op == qzrOwnerOp::OnBtnNextStock || QZRUIBaseViewController::responds(op);
  }
  void OnBtnPreStock(ui::View*) override { steps.push_back(-1); }
  void OnBtnNextStock(ui::View*) override { steps.push_back(+1); }

  std::vector<int> steps;
  std::shared_ptr<SampleQuoteView> content_;

private:
  bool titled_ = false;
};

// Builds the whole surroundings of the stock page, so that the cases see it inside a window, a tab
// bar and a navigation stack.
class SamplePage : public qzrtest::PageTest {
protected:
  // Holds shared pointers to the parts, so they stay alive while a test works with them.
  struct Screen {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<qzrUINavigationController> nav;
    std::shared_ptr<SampleStockPage> page;
    std::shared_ptr<ui::TabBarController> tabBar;
  };
  // The order matters: the device idiom is set before any view is built, the quotes stack is made
  // current and placed among the tabs, and the page is pushed when the window already has its
  // root. The layout is then forced and pending work drained, so the caller gets a finished
  // screen.
  Screen build(ui::Idiom idiom) {
    ui::Device::current().setIdiom(idiom);
    QZRCSystermConfig::getShareClass();
    Screen s;
    s.window = makeKeyWindow();
    auto home = std::make_shared<QZRUIBaseViewController>();
    s.nav = qzrUINavigationController::create(home);
    s.nav->setNPageID(kQzrShowKindMarket);
    s.nav->tabBarItem().title = "行情";
    qzrSetCurrentNavigationController(s.nav);
    // The tabs of the application around the quotes stack.
    std::vector<std::shared_ptr<ui::ViewController>> tabs;
    for (const char* title : {"首页", "资讯", "交易", "我的"}) {
      auto tab = qzrUINavigationController::create(std::make_shared<QZRUIBaseViewController>());
      tab->tabBarItem().title = title;
      tabs.push_back(tab);
    }
    // Inserted after the first tab, the quotes stack becomes index 1 of five, which is the index
    // selected below.
    tabs.insert(tabs.begin() + 1, s.nav);
    s.tabBar = std::make_shared<ui::TabBarController>();
    s.tabBar->setViewControllers(tabs);
    s.tabBar->setSelectedIndex(1);
    s.tabBar->tabBar()->setBarStyle(ui::BarStyle::Black);
    // The platform tab bar is 49 points high: the pages leave that much for it.
    QZRCSystermConfig::getShareClass()->setNToolBarHeight(49);
    s.window->setRootViewController(s.tabBar);
    s.page = std::make_shared<SampleStockPage>();
    // On the phone the page covers the tab bar; on the tablet the tab bar stays visible. It must
    // be set before the push, which is when it is applied.
    s.page->setHidesBottomBarWhenPushed(idiom == ui::Idiom::Phone);
    s.nav->pushViewController(s.page, false);
    s.window->layoutNow();
    drain();
    return s;
  }
};

// Renders both device kinds and checks that a picture can be encoded. There is no comparison with
// a stored image, so the look has to be judged from the files written on request.
TEST_F(SamplePage, StockPageRendersOnPhoneAndTablet) {
  // Real text metrics: the picture shows what the device would.
  gfx::ScopedFontMetrics pango(nullptr);
  const char* dir = std::getenv("QZR_UI_SAMPLE_DIR");
  for (auto [idiom, name] : {std::pair{ui::Idiom::Phone, "pages_stock_phone.png"},
                             std::pair{ui::Idiom::Pad, "pages_stock_tablet.png"}}) {
    Screen s = build(idiom);
    auto ctx = ui::Renderer::renderScreen();
    ASSERT_NE(ctx, nullptr);
    if (dir) ctx->writePng(std::filesystem::path(dir) / name);
    EXPECT_TRUE(ctx->pngBytes().has_value());
    // The second pass builds its own window and controllers for another idiom, so the platform's
    // shared state is put back first.
    ui::resetPlatformState();
  }
}

// Checks the title bar's place and its two buttons, then sends a tap through the real event path
// and watches which message reaches the hub.
TEST_F(SamplePage, TitleBarArrowsAndToolBarReachThePage) {
  std::vector<int64_t> hub;
  // Stands in for the application's message handler. Returning true reports the message as
  // handled, and the number is kept for the check below.
  qzrPageHub::setOnMsg([&](int64_t msg, const sys::Param&, const sys::Param&) {
    hub.push_back(msg);
    return true;
  });
  Screen s = build(ui::Idiom::Phone);
  auto title = s.page->qzrTitleView();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->frame(), gfx::Rect(0, 0, 320, 64));
  ui::View* previous = title->viewWithTag(4372);
  ui::View* next = title->viewWithTag(4373);
  ASSERT_NE(previous, nullptr);
  ASSERT_NE(next, nullptr);
  auto* toolbar = s.page->toolBar().get();
  ASSERT_NE(toolbar, nullptr);
  // The tool bar must end at the base view's bottom edge, with no strip left free for the hidden
  // tab bar.
  EXPECT_EQ(toolbar->frame().maxY(), s.page->qzrBaseView()->frame().maxY());
  ui::View* buy = toolbar->viewWithTag(3801);
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->tag(), 3801);
  ASSERT_TRUE(ui::EventInjector::tapView(*buy));
  // Exactly one message is expected, so a tap that is delivered twice would fail here too.
  EXPECT_EQ(hub, (std::vector<int64_t>{3801}));
  // The handler refers to the local list, so it must be removed before that list goes out of
  // scope.
  qzrPageHub::setOnMsg(nullptr);
}

}  // namespace
