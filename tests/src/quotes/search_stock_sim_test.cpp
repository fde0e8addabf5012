// The phone stock search against qzr-sim in-process on the real quote link: a code prefix,
// pinyin initials and a part of a name list what the simulator's universe holds, a text
// without a match shows the not-found line; pictures of both on the phone. The tablet
// pop-over typed on its key pad lists the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_ui_text_field.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/resources.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_ui_search_stock_view.h"
#include "quotes/qzr_ui_search_stock_view_controller.h"
#include "quotes/qzr_user_stock.h"
#include "sim/engine/sim_search.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using qzrtest::pumpUntil;

// Two fixtures, one for the phone's search view and one for the tablet's pop-over page, start the
// simulator and its quote link in SetUp and hold the search front end for the test. Their helpers
// put a text in, pump the main loop until the rows arrive and compare them with what
// sim::simSearchStocks returns for the same text. Expected rows are thus computed in the test
// process, and a few fixed codes and names anchor them to known securities. The view or page has
// to be released before the simulator stops.
class SearchStockSimTest : public qzrtest::HomeTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    // Set after the platform reset and before the window is made, because the window takes its
    // size from the current device's screen bounds.
    ui::Device::current().setIdiom(ui::Idiom::Phone);
    sys::Resources::setBrandBundleName("WKVN_iphone");
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    // A fatal failure here leaves SetUp early with view still null. TearDown runs all the same,
    // which is why it tests view before using it.
    ASSERT_TRUE(startSimulatorWithQuoteLink());
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    view = qzrUISearchStockView::create(window->bounds(), true);
    window->addSubview(view);
  }
  void TearDown() override {
    if (view) view->removeFromSuperview();
    view.reset();
    window.reset();
    qzrUserStock::freeShareClass();
    stopSimulator();
    ui::resetPlatformState();
    metrics_.reset();
    sys::Resources::reset();
    HomeTest::TearDown();
  }
  // Types the text and waits for the answer to its request.
  void search(const std::string& text) {
    // The cast gives null both for a missing tag and for a control of another type. A failed
    // ASSERT leaves just this helper, not the test that called it, so the tests check the row
    // array again before they index it.
    auto* field = dynamic_cast<qzrUITextField*>(view->searchView()->getViewWithTag(kQzrSearchStockField).get());
    ASSERT_NE(field, nullptr);
    if (field->hasText()) field->clear();
    // Counted after the field is cleared and before the text goes in, so the wait below depends on
    // a request caused by the new text.
    const auto before = simRequestsOf(32).size();
    if (!field->isEditing()) field->becomeFirstResponder();  // a tap on the field
    ASSERT_TRUE(field->insertText(text)) << text << " editing=" << field->isEditing() << " now=" << field->text();
    const std::vector<sim::SimStock> expected = sim::simSearchStocks(text);
    ASSERT_TRUE(pumpUntil([&] {
      if (simRequestsOf(32).size() <= before) return false;
      // An expected empty result cannot be recognised by its row count, since the array is also
      // empty while the answer is still under way. The not-found line becoming visible marks that
      // case.
      return expected.empty() ? !view->pLabel()->isHidden() : view->pStockArray().size() == expected.size();
    })) << text;
    // Guards the indexing below. It also covers the not-found case, where the wait looked at the
    // label and not at the array.
    ASSERT_EQ(view->pStockArray().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(view->pStockArray()[i]->stockCode(), expected[i].code);
      EXPECT_EQ(view->pStockArray()[i]->stockName(), expected[i].name);
      EXPECT_EQ(view->pStockArray()[i]->stockType(), expected[i].marketType);
    }
  }
  void picture(const std::string& name) {
    // Rendering is checked on every run; the PNG is written just when QZR_UI_SAMPLE_DIR is set.
    auto shot = ui::Renderer::renderWindow(*window);
    ASSERT_NE(shot, nullptr);
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) shot->writePng(std::filesystem::path(dir) / name);
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrUISearchStockView> view;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(SearchStockSimTest, CodesInitialsAndNamesListTheUniverse) {
  search("600");
  EXPECT_GT(view->pStockArray().size(), 1u);
  EXPECT_EQ(lastSimRequest(32).field("StockCode"), "600");
  picture("stock_search_results_phone.png");
  search("pf");
  ASSERT_FALSE(view->pStockArray().empty());
  EXPECT_EQ(view->pStockArray()[0]->stockCode(), "600000");
  search("浦发");
  ASSERT_FALSE(view->pStockArray().empty());
  // A whole code lists its security first, before the longer codes that begin with it.
  search("00005");
  ASSERT_FALSE(view->pStockArray().empty());
  EXPECT_EQ(view->pStockArray()[0]->stockName(), "汇丰控股");
  // The code is typed in lower case and has to match a single security.
  search("1a00");
  ASSERT_EQ(view->pStockArray().size(), 1u);
  EXPECT_EQ(view->pStockArray()[0]->stockName(), "上证指数");
  // simSearchStocks has to return nothing for this text: otherwise the helper would wait for rows,
  // and the table would not be hidden.
  search("QQQQQ");
  EXPECT_TRUE(view->pContentView()->isHidden());
  picture("stock_search_not_found_phone.png");
}

class SearchStockPadSimTest : public hubtest::HubTest, protected qzrtest::SimQuoteLink {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    useDevice(true);
    ASSERT_TRUE(startSimulatorWithQuoteLink());
    // The hub message opens the search page. Layout and a drain of the main loop come before the
    // lookup, which requires exactly one page of this type to be on show.
    QZRUIBaseVCMsg::OnMsg(12057, sys::Param(), sys::Param());
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUISearchStockViewController_iPad>();
    ASSERT_EQ(pages.size(), 1u);
    page = pages[0];
  }
  void TearDown() override {
    // The fixture's own reference goes first, so that it does not keep the page alive past the
    // simulator and the hub.
    page.reset();
    stopSimulator();
    HubTest::TearDown();
    metrics_.reset();
  }
  // Presses the keys of the text (letters switch to the letter pad) and waits for the
  // answer to the last search.
  void typeKeys(const std::string& text) {
    while (!page->nsInputValue().empty()) page->pressKey("删除");
    for (char c : text) {
      // Only A to Z count as letters, so texts for this helper are written in upper case ("PF").
      // The loop goes byte by byte, which rules out Chinese names.
      const bool letter = c >= 'A' && c <= 'Z';
      // Key board type 1 is the letter pad. The switch key is pressed just when the pad does not
      // suit the character: for "PF" on the digit pad, "ABC" is pressed before P and not again
      // before F.
      if (letter != (page->nKeyBordType() == 1)) page->pressKey(letter ? "ABC" : "123");
      bool pressed = false;
      for (const auto& key : page->pAyKeyBord()) {
        if (key->titleForState(ui::ControlStateNormal) == std::string(1, c)) {
          key->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
          pressed = true;
          break;
        }
      }
      ASSERT_TRUE(pressed) << c;
    }
    const std::vector<sim::SimStock> expected = sim::simSearchStocks(text);
    // Earlier keys may have started searches of their own, so the wait is for the row count that
    // belongs to the whole text.
    ASSERT_TRUE(pumpUntil([&] { return page->pStockArray().size() == expected.size(); })) << text;
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(page->pStockArray()[i]->stockCode(), expected[i].code);
  }

  std::shared_ptr<qzrUISearchStockViewController_iPad> page;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(SearchStockPadSimTest, KeyPadSearchesListTheUniverse) {
  typeKeys("600");
  EXPECT_GT(page->pStockArray().size(), 1u);
  EXPECT_EQ(lastSimRequest(32).field("StockCode"), "600");
  typeKeys("PF");
  ASSERT_FALSE(page->pStockArray().empty());
  EXPECT_EQ(page->pStockArray()[0]->stockCode(), "600000");
  // A part of a name cannot be typed on the key pad; the search takes it all the same.
  page->RequestStockCode("浦发");
  ASSERT_TRUE(pumpUntil([&] { return page->pStockArray().size() == sim::simSearchStocks("浦发").size(); }));
  EXPECT_EQ(page->pStockArray()[0]->stockName(), "浦发银行");
  window_->layoutNow();
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    ui::Renderer::renderScreen()->writePng(std::filesystem::path(dir) / "stock_search_results_tablet.png");
  }
}

}  // namespace
