// The stock search pages opened through the hub with the real classes: the phone page
// (3302) presented with its search form and title, a chosen row opening the detail page
// with the results to step through, the maintenance words behind the developer setting;
// the tablet pop-over (12057) at the search bar with its key pads, key positions, typed
// input, request numbers and index keys. Pictures go to QZR_UI_SAMPLE_DIR when it is set.
#include "quotes/qzr_ui_search_stock_view_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_ui_text_field.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/qzr_keychain.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "core/qzr_skin.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"
#include "platform/sys/resources.h"
#include "platform/sys/value.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/search_bar.h"
#include "quotes/qzr_ui_fen_shi_view_controller_iphone.h"
#include "quotes/qzr_ui_report_view_controller.h"
#include "quotes/qzr_ui_search_stock_view.h"
#include "quotes/qzr_user_stock.h"
#include "support/comm/quote_link_double.h"

namespace {

using PadSearch = qzrUISearchStockViewController_iPad;

// Opens the pages the way the application does, by message number through the hub, and looks them
// up among the pages shown. The link double records each search and answers when told to, so a
// test decides when and in which order answers arrive.
class SearchStockPageTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    sys::Resources::setBrandBundleName("WKVN_iphone");  // the search form's definition
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
    setConfig(sys::Value{{kQzrOwnSchemeKey, "qzrtest"}});
    // Collects the opened addresses for comparison. The hook captures this fixture, so it has to
    // be removed before the fixture is gone.
    sys::Hooks::add("QZRAppObj", "qzrHandleOpenURL:",
                    [this](sys::Object&, const sys::Param& url) { openedURLs.push_back(url.asText()); });
  }
  void TearDown() override {
    sys::Hooks::remove("QZRAppObj", "qzrHandleOpenURL:");
    // A shared setting; left on, it would let the maintenance words work in later tests.
    QZRCSystermConfig::getShareClass()->setBDeveloperCommands(false);
    // Pages still open are closed while the link double exists, since they listen to it. The link,
    // the shared stock list and the base fixture follow.
    for (auto& [id, nav] : tabs_) nav->dismissViewControllerAnimated(false);
    link.reset();
    qzrUserStock::freeShareClass();
    HubTest::TearDown();
    metrics_.reset();
    sys::Resources::reset();
  }
  // Lays out, runs the work waiting in the main loop and lays out again, because that work can
  // open or close pages and change views.
  void settle() {
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    window_->layoutNow();
  }
  // The page is rendered on every run, so drawing code is exercised even when no directory is set
  // and no picture is written.
  void render(const std::string& file) {
    settle();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
  }

  // ---- phone
  std::shared_ptr<qzrUISearchStockViewController> openPhone() {
    // Starts filling the list of messages that sentIds() and the chosen-row test read.
    recordSentMessages();
    QZRUIBaseVCMsg::OnMsg(3302, sys::Param(), sys::Param());
    settle();
    auto pages = shownPagesOf<qzrUISearchStockViewController>();
    // The last page found is the one just opened; null tells the caller that none was shown.
    return pages.empty() ? nullptr : pages.back();
  }
  // Finds the input by its tag inside the search form. It gives null when the form is not there or
  // the tagged view is of another class. The form owns the field, so the pointer is good only as
  // long as the page.
  static qzrUITextField* field(qzrUISearchStockViewController& page) {
    auto& form = page.pSearchStockView()->searchView();
    return form ? dynamic_cast<qzrUITextField*>(form->getViewWithTag(kQzrSearchStockField).get()) : nullptr;
  }
  // Types the text into the page's field as the keyboard does.
  static void type(qzrUISearchStockViewController& page, const std::string& text) {
    auto* f = field(page);
    // Fatal assertions leave only this function, not the calling test.
    ASSERT_NE(f, nullptr);
    // The field is emptied first, so the new text replaces the old one instead of being added to
    // it.
    if (f->hasText()) f->clear();
    if (!f->isEditing()) f->becomeFirstResponder();
    // The text goes in as one piece, which is why one call leads to at most one search. An empty
    // text only clears the field.
    if (!text.empty()) {
      ASSERT_TRUE(f->insertText(text));
    }
  }
  std::vector<int64_t> sentIds() const {
    std::vector<int64_t> ids;
    for (const auto& m : sent_) ids.push_back(m.id);
    return ids;
  }

  // ---- tablet
  std::shared_ptr<PadSearch> openPad(std::shared_ptr<ui::SearchBar> bar) {
    // Switches to the tablet before the message is sent, so that the hub opens the page on that
    // device.
    useDevice(true);
    // The fixture keeps the bar alive for the whole test. A null bar is sent as an empty
    // parameter, which is how the page is opened without a search bar.
    searchBar = std::move(bar);
    QZRUIBaseVCMsg::OnMsg(12057, searchBar ? sys::Param(std::static_pointer_cast<sys::Object>(searchBar)) : sys::Param(),
                          sys::Param());
    settle();
    auto pages = shownPagesOf<PadSearch>();
    return pages.empty() ? nullptr : pages.back();
  }
  // Looks only through the pad now shown, so a null result also means that a key belongs to the
  // other pad.
  static ui::Button* keyTitled(PadSearch& page, const std::string& title) {
    for (const auto& key : page.pAyKeyBord())
      if (key->titleForState(ui::ControlStateNormal) == title) return key.get();
    return nullptr;
  }
  // Fires the key's touch-up action directly. Position and visibility play no part here; the
  // frames are checked separately.
  static void press(PadSearch& page, const std::string& title) {
    ui::Button* key = keyTitled(page, title);
    ASSERT_NE(key, nullptr) << title;
    key->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  }

  // Created in SetUp before any page and released in TearDown after the pages have been dismissed.
  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  std::shared_ptr<ui::SearchBar> searchBar;
  std::vector<std::string> openedURLs;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(SearchStockPageTest, PhoneHubPresentsThePageWithItsFormAndTitle) {
  auto page = openPhone();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Presented);
  EXPECT_TRUE(page->bShowSearchView());
  EXPECT_EQ(page->nsTitle(), "个股查询");
  ASSERT_NE(page->qzrTitleView(), nullptr);
  EXPECT_EQ(page->qzrTitleView()->nType(), 1);
  EXPECT_FALSE(page->qzrTitleView()->bShowSearchBar());
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
  EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  ASSERT_NE(page->pSearchStockView(), nullptr);
  EXPECT_NE(page->pSearchStockView()->searchView(), nullptr);
  // The search form must start at or below the lower edge of the title bar, so the title does not
  // cover it.
  EXPECT_GE(page->pSearchStockView()->frame().origin.y, page->titleBarBottom());

  // Back closes it and leaves the quote link; the next 3302 presents a page again.
  auto view = page->pSearchStockView();
  // The view pointer taken above keeps the view alive past the closing, so the link can still be
  // asked about it.
  page->OnReturnBack();
  settle();
  EXPECT_TRUE(shownPagesOf<qzrUISearchStockViewController>().empty());
  EXPECT_FALSE(link->comm().hasListener(view.get()));
  // A second check on the same rule: no closed page may have left a listener registered with the
  // link.
  EXPECT_TRUE(QZRUIBaseViewController::takeListenersLeftByClosedPages().empty());
  // A fresh page must open after the first was closed, so closing may not leave the hub believing
  // that the page is still shown.
  EXPECT_NE(openPhone(), nullptr);
}

// The result rows read in both skins: on the light skin they lie on its pale page colour with
// dark texts, and the add button's white ring gets a disc; on the dark skin (the control) they
// keep the quote list's band with white texts and no disc. With the keyboard up, the table
// ends at its top, so every row can be brought into sight.
TEST_F(SearchStockPageTest, PhoneResultRowsReadInBothSkinsAboveTheKeyboard) {
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skin);
    // Set before the page is opened, so its views are built with the colours of this skin.
    qzrSetSkinIndex(skin);
    auto page = openPhone();
    ASSERT_NE(page, nullptr);
    // Typing also makes the field the first responder, which brings up the keyboard needed for the
    // check of the table's lower end.
    type(*page, "600");
    std::vector<std::shared_ptr<qzrStockInfo>> results;
    for (const char* code : {"600000", "600006", "600012", "600018", "600024", "600030", "600036", "600042",
                             "600048", "600054", "600060", "600066"}) {
      auto stock = qzrStockInfo::create();
      stock->setStockCode(code);
      stock->setStockName("股票");
      results.push_back(stock);
    }
    auto view = page->pSearchStockView();
    // The rows are handed to the view directly; the search sent by the typing stays unanswered.
    view->refreshUI(results);
    settle();
    ui::TableView& table = *view->pContentView();
    ASSERT_TRUE(ui::Keyboard::isVisible());
    // The table's bounds go to window coordinates here and to screen coordinates on the next line,
    // because the keyboard's frame is given on the screen. Half a point is allowed for rounding.
    const gfx::Rect shown = table.convertRectTo(table.bounds(), nullptr);
    EXPECT_LE(table.window()->convertToScreen({shown.minX(), shown.maxY()}).y, ui::Keyboard::frame().minY() + 0.5);
    for (long row : {0L, 1L}) {
      auto* cell = dynamic_cast<qzrUISearchStockTableCell*>(table.cellForRowAtIndexPath({0, row}));
      ASSERT_NE(cell, nullptr) << row;
      for (ui::Label* label : {cell->codeLabel(), cell->nameLabel()}) {
        // Each text is measured against the background of its own cell, since the two skins colour
        // the rows differently.
        EXPECT_GE(gfx::contrastRatio(label->textColor(), cell->backgroundColor()), 4.5) << label->text();
      }
      // The disc is the button's background; an alpha of zero means there is none.
      const bool disc = cell->button()->backgroundColor().a > 0;
      if (skin == 0) {
        EXPECT_EQ(cell->backgroundColor(), qzrThemeColor::qzrThemeHQReportCellColor());
        EXPECT_EQ(cell->codeLabel()->textColor(), gfx::Color::white());
        EXPECT_FALSE(disc);
      } else {
        // A ratio near 1 against white means that the row is almost white itself, which is why the
        // white ring of the button needs the disc.
        EXPECT_LT(gfx::contrastRatio(cell->backgroundColor(), gfx::Color::white()), 1.2) << "a pale row";
        EXPECT_TRUE(disc);
      }
    }
    // Closes the page so that the next round opens a new one in the other skin instead of finding
    // this one.
    page->OnReturnBack();
    settle();
  }
  qzrSetSkinIndex(0);
}

TEST_F(SearchStockPageTest, PhoneChosenRowOpensTheDetailPageSteppingThroughTheResults) {
  auto page = openPhone();
  ASSERT_NE(page, nullptr);
  type(*page, "600");
  // BinData holds code and name in turn, each ended by a bar, and the market numbers stand in the
  // same order. Six entries and three numbers give three stocks.
  link->answerNow(link->sentOf("32").back(), {{"ErrorNo", "0"},
                                              {"BinData", "600000|浦发银行|600004|白云机场|600009|上海机场|"},
                                              {"NewMarketNo", "4353|4353|4353"}});
  ASSERT_EQ(page->pSearchStockView()->pStockArray().size(), 3u);
  render("stock_search_page_phone.png");

  // Rows count from 0, so this is the second stock, 600004.
  page->pSearchStockView()->selectRow(1);
  settle();
  EXPECT_TRUE(shownPagesOf<qzrUISearchStockViewController>().empty()) << "the search page closes";
  ASSERT_FALSE(sent_.empty());
  // The detail page is asked for through the hub with message 3300, and that is the last message
  // sent.
  EXPECT_EQ(sent_.back().id, 3300);
  auto details = shownPagesOf<qzrUIFenShiViewController_iphone>();
  ASSERT_EQ(details.size(), 1u);
  auto& detail = *details[0];
  ASSERT_NE(detail.pStockInfo(), nullptr);
  EXPECT_EQ(detail.pStockInfo()->stockCode(), "600004");
  // The detail page receives the whole result list and the position in it, not just one stock; the
  // stepping below depends on both.
  EXPECT_EQ(detail.listContext().kind(), qzrStockListContext::Kind::Array);
  EXPECT_EQ(detail.listContext().currentIndex(), 1);
  // Next steps towards the start of the list, previous towards its end.
  detail.OnBtnNextStock(nullptr);
  // From index 1 down to 0. The two calls that follow go up to 1 and then 2, which is 600009.
  EXPECT_EQ(detail.pStockInfo()->stockCode(), "600000");
  detail.OnBtnPreStock(nullptr);
  detail.OnBtnPreStock(nullptr);
  EXPECT_EQ(detail.pStockInfo()->stockCode(), "600009");
}

struct SearchWordCase {
  const char* typed;
  bool developer;
  // Expected hub messages in order; an empty list means that the word must not send one.
  std::vector<int64_t> messages;  // sent to the hub
  // Whether typing the word sends a stock search, request 32.
  bool searched;
  bool fieldEmptied;
};

TEST_F(SearchStockPageTest, PhoneMaintenanceWordsOnlyWithTheDeveloperSetting) {
  // The same word is tried with the setting off and on: off, it is searched like any text and
  // stays in the field; on, it sends its message, is not searched and is removed. Upper and lower
  // case make no difference, and an ordinary code is searched even with the setting on.
  const std::vector<SearchWordCase> cases = {
      {".KWPMV", false, {}, true, false},   {".kwpmv", true, {5812}, false, true},
      {".KwPmV", true, {5812}, false, true}, {"..FOBR", false, {}, true, false},
      {"..fobr", true, {3101}, false, true}, {"600", true, {}, true, false},
  };
  auto page = openPhone();
  ASSERT_NE(page, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    QZRCSystermConfig::getShareClass()->setBDeveloperCommands(c.developer);
    // One page serves all the cases, so messages are cleared and the number of searches is noted
    // before typing; only the difference counts.
    sent_.clear();
    const auto searches = link->count("32");
    type(*page, c.typed);
    EXPECT_EQ(sentIds(), c.messages);
    EXPECT_EQ(link->count("32"), searches + (c.searched ? 1 : 0));
    if (c.searched) {
      // The text is sent as typed, with its letter case kept.
      EXPECT_EQ(link->sentOf("32").back().field("StockCode"), c.typed);
    }
    EXPECT_EQ(field(*page)->text().empty(), c.fieldEmptied);
  }
}

TEST_F(SearchStockPageTest, PhoneWipeWordAsksFirstAndSkinWordsSwitchAndSearch) {
  // Two separate entries, because the wipe has to reach both and leaves each in its own empty
  // form.
  ASSERT_TRUE(qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value("13800000000")));
  ASSERT_TRUE(qzrKeyChain::save(kQzrKeyChainUserData, sys::Value{{"nsMobileCode", "13800000000"}}));
  auto page = openPhone();
  ASSERT_NE(page, nullptr);

  // Off: searched as text, nothing asked.
  type(*page, ".wunsi");
  // No question may appear while the setting is off, and the word goes out as an ordinary search.
  EXPECT_TRUE(shownMessage().empty());
  EXPECT_EQ(link->sentOf("32").back().field("StockCode"), ".wunsi");

  QZRCSystermConfig::getShareClass()->setBDeveloperCommands(true);
  const auto searches = link->count("32");
  type(*page, ".WUNSI");
  // With the setting on the word is not sent as a search; only the question appears, and the
  // stored values stay until it is answered.
  EXPECT_EQ(link->count("32"), searches);
  EXPECT_FALSE(shownMessage().empty());
  EXPECT_EQ(qzrKeyChain::load(qzrKeyChainMobileCodeName()), sys::Value("13800000000")) << "nothing wiped yet";
  // Button 1 cancels and button 0 confirms. After cancelling, the saved number must still be
  // there.
  ASSERT_TRUE(answerMessage(1));  // cancel
  EXPECT_EQ(qzrKeyChain::load(qzrKeyChainMobileCodeName()), sys::Value("13800000000"));

  type(*page, ".wunsi");
  ASSERT_TRUE(answerMessage(0));
  // After the wipe the number reads as an empty text and the user data as an empty object.
  EXPECT_EQ(qzrKeyChain::load(qzrKeyChainMobileCodeName()), sys::Value(std::string()));
  EXPECT_EQ(qzrKeyChain::load(kQzrKeyChainUserData), sys::Value::object());

  // The skin words differ from the other words: this one opens the address for skin 1 and is
  // searched as well.
  type(*page, "HOVBE1");
  ASSERT_EQ(openedURLs.size(), 1u);
  EXPECT_EQ(openedURLs[0], "qzrtest://ui=1");
  EXPECT_EQ(link->sentOf("32").back().field("StockCode"), "HOVBE1");
  type(*page, "hovbe3");  // no such skin: only searched
  // Still the one address from before, so the unknown skin number opened nothing.
  EXPECT_EQ(openedURLs.size(), 1u);
  EXPECT_EQ(link->sentOf("32").back().field("StockCode"), "hovbe3");
}

TEST_F(SearchStockPageTest, TabletPopoverAtTheSearchBarWithItsKeyPads) {
  auto bar = std::make_shared<ui::SearchBar>(gfx::Rect(700, 10, 200, 40));
  auto page = openPad(bar);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(shownOf(*page), hubtest::Shown::Popover);
  // The pop-over is split in two: the result list takes the left 300 points and the keys the right
  // 300.
  EXPECT_EQ(popoverSize(*page), gfx::Size(600, 300));
  EXPECT_EQ(page->pSearchBar(), bar);
  EXPECT_EQ(page->nKeyBordType(), 0);
  EXPECT_EQ(page->showRect(), gfx::Rect(0, 0, 600, 300));
  ASSERT_NE(page->pContentView(), nullptr);
  EXPECT_EQ(page->pContentView()->frame(), gfx::Rect(0, 0, 300, 300));

  // Digits: 5 rows of 4 keys 60 x 50, gaps 12 across and 8 down, right half.
  ASSERT_EQ(page->pAyKeyBord().size(), 20u);
  // The first key starts at 300 + 12 = 312. The next is 60 + 12 = 72 further right, at 384, and
  // the second row 50 + 8 = 58 further down, at 66.
  EXPECT_EQ(page->pAyKeyBord()[0]->frame(), gfx::Rect(312, 8, 60, 50));
  EXPECT_EQ(page->pAyKeyBord()[1]->frame(), gfx::Rect(384, 8, 60, 50));
  EXPECT_EQ(page->pAyKeyBord()[4]->frame(), gfx::Rect(312, 66, 60, 50));
  // Key 19 is in row 4, column 3, counted from 0: 312 + 3 x 72 = 528 and 8 + 4 x 58 = 240.
  EXPECT_EQ(page->pAyKeyBord()[19]->frame(), gfx::Rect(528, 240, 60, 50));
  EXPECT_EQ(page->pAyKeyBord()[19]->titleForState(ui::ControlStateNormal), "确定");
  render("stock_search_digits_tablet.png");

  // Letters: 6 rows of 5 keys 50 x 40, gaps 8 and 8.
  press(*page, "ABC");
  EXPECT_EQ(page->nKeyBordType(), 1);
  ASSERT_EQ(page->pAyKeyBord().size(), 30u);
  // The smaller keys step by 58 across and 48 down from 308 and 8. Key 6 is in row 1, column 1, at
  // 366 and 56; key 29 in row 5, column 4, at 540 and 248.
  EXPECT_EQ(page->pAyKeyBord()[0]->frame(), gfx::Rect(308, 8, 50, 40));
  EXPECT_EQ(page->pAyKeyBord()[6]->frame(), gfx::Rect(366, 56, 50, 40));
  EXPECT_EQ(page->pAyKeyBord()[29]->frame(), gfx::Rect(540, 248, 50, 40));
  EXPECT_EQ(keyTitled(*page, "1"), nullptr) << "the digit keys left";
  press(*page, "P");
  press(*page, "F");
  EXPECT_EQ(page->nsInputValue(), "PF");
  // Answers the latest search, the one for "PF", so the picture shows the letter pad beside a
  // result row.
  link->answerNow(link->sentOf("32").back(),
                  {{"ErrorNo", "0"}, {"BinData", "600000|浦发银行|"}, {"NewMarketNo", "4353"}});
  render("stock_search_letters_tablet.png");
  press(*page, "123");
  EXPECT_EQ(page->pAyKeyBord().size(), 20u);
}

TEST_F(SearchStockPageTest, TabletInputSearchesWithANewNumberEachTime) {
  auto bar = std::make_shared<ui::SearchBar>(gfx::Rect(700, 10, 200, 40));
  auto page = openPad(bar);
  ASSERT_NE(page, nullptr);
  press(*page, "删除");  // empty input: nothing
  EXPECT_EQ(link->count("32"), 0u);

  // A single key that adds three digits at once, so it causes one search and not three.
  press(*page, "600");
  press(*page, "0");
  EXPECT_EQ(page->nsInputValue(), "6000");
  // The input is copied to the search bar the pop-over was opened from.
  EXPECT_EQ(bar->text(), "6000");
  auto requests = link->sentOf("32");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].field("StockCode"), "600");
  EXPECT_EQ(requests[1].field("StockCode"), "6000");
  // Each search has its own request number. An answer is matched by it, which is how a late answer
  // to an earlier input can be told apart.
  EXPECT_NE(requests[0].reqno(), requests[1].reqno());

  // The slower answer to "600" after "6000" was sent is not shown.
  link->answerNow(requests[0], {{"ErrorNo", "0"}, {"BinData", "600000|浦发银行|"}, {"NewMarketNo", "4353"}});
  EXPECT_TRUE(page->pStockArray().empty());
  // This answer carries the market type in the field stockType instead of NewMarketNo, and the row
  // still has to appear.
  link->answerNow(requests[1], {{"ErrorNo", "0"}, {"BinData", "600004|白云机场|"}, {"stockType", "4353"}});
  ASSERT_EQ(page->pStockArray().size(), 1u);
  EXPECT_EQ(page->pStockArray()[0]->stockCode(), "600004");

  // Removes the last character only and searches again for what is left.
  press(*page, "删除");
  EXPECT_EQ(page->nsInputValue(), "600");
  EXPECT_EQ(link->sentOf("32").back().field("StockCode"), "600");
  press(*page, "确定");
  // The searches so far are "600", "6000", "600" after deleting, and one more from the confirm
  // key.
  EXPECT_EQ(link->count("32"), 4u);

  // Hiding empties input and search bar and closes the pop-over; the link is left.
  press(*page, "隐藏");
  settle();
  // The test's own pointer keeps the page alive after the pop-over closed, so its input can still
  // be read.
  EXPECT_EQ(page->nsInputValue(), "");
  EXPECT_EQ(bar->text(), "");
  EXPECT_TRUE(shownPagesOf<PadSearch>().empty());
  EXPECT_FALSE(link->comm().hasListener(page.get()));
}

TEST_F(SearchStockPageTest, TabletIndexKeysAndRowsGoToTheQuotePageOnTop) {
  // Not the quote page on top: the key only closes the pop-over.
  auto page = openPad(nullptr);
  ASSERT_NE(page, nullptr);
  // Opened without a search bar and with no quote page on top, so the key has no page to hand its
  // index to.
  press(*page, PadSearch::kKeySH);
  settle();
  EXPECT_TRUE(shownPagesOf<PadSearch>().empty());

  auto quotes = std::make_shared<QZRUIReportViewController>();
  // Pushed without animation, so it is the page on top before the pop-over is opened over it.
  current()->pushViewController(quotes, false);
  settle();
  QZRUIBaseVCMsg::OnMsg(12057, sys::Param(), sys::Param());
  settle();
  auto pages = shownPagesOf<PadSearch>();
  ASSERT_EQ(pages.size(), 1u);
  press(*pages[0], PadSearch::kKeySZ);
  settle();
  EXPECT_TRUE(shownPagesOf<PadSearch>().empty());
  ASSERT_NE(quotes->pStockDetailView(), nullptr);
  // The key puts its index code into the quote page's detail view, and the pop-over closes by
  // itself.
  EXPECT_EQ(quotes->pStockDetailView()->nsStockCode(), "2A01");

  QZRUIBaseVCMsg::OnMsg(12057, sys::Param(), sys::Param());
  settle();
  pages = shownPagesOf<PadSearch>();
  ASSERT_EQ(pages.size(), 1u);
  press(*pages[0], "6");
  // Here the market types come in a third field, DeviceType, and both rows must still be built.
  link->answerNow(link->sentOf("32").back(),
                  {{"ErrorNo", "0"}, {"BinData", "600000|浦发银行|600004|白云机场|"}, {"DeviceType", "4353|4353"}});
  ASSERT_EQ(pages[0]->pStockArray().size(), 2u);
  // The second row. As with the index key, the stock goes to the quote page already open and the
  // pop-over closes.
  pages[0]->selectRow(1);
  settle();
  EXPECT_TRUE(shownPagesOf<PadSearch>().empty());
  EXPECT_EQ(quotes->pStockDetailView()->nsStockCode(), "600004");
  // Takes the quote page off again, so the navigation stack is left as it was found.
  current()->popViewControllerAnimated(false);
}

}  // namespace
