// The own-stock editor on phone and tablet, opened through the message hub: its rows, pin
// to top, reorder, delete with the question and the server delete, market icons, the tool
// bar's "完成"; the hub's own-stock rows reaching the store. Pictures of the editor go to
// QZR_UI_SAMPLE_DIR when it is set.
#include "quotes/qzr_user_stock_edit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/qzr_keychain.h"
#include "core/qzr_message_box.h"
#include "core/qzr_user_data.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/value.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_user_stock.h"
#include "support/comm/quote_link_double.h"

namespace {

using Codes = std::vector<std::string>;

// Opens the editor by hub message, acts on its cells and buttons, and compares what the rows show
// with what the store holds. The two lists run in opposite directions: the editor shows the newest
// stock first, the store keeps the oldest first, so storeShown reverses its input and the
// expectations are written once per direction. A test usually picks the device, fills the store,
// opens the page, taps or drags, then reads shownCodes and storedOldestFirst. The phone and tablet
// passes of one test share the same store and link double, so anything left by the first pass is
// still there in the second.
class UserStockEditTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>();
  }
  // The link double and the shared store object go before the hub is taken down. The font metrics
  // go last, so they stay in force while the base fixture clears its pages.
  void TearDown() override {
    link_.reset();
    qzrUserStock::freeShareClass();
    HubTest::TearDown();
    metrics_.reset();
  }

  // Stores the own stocks (given newest first, as the editor shows them).
  static void storeShown(const std::vector<sys::Value>& newestFirst) {
    sys::Value list = sys::Value::array();
    // Walks backwards, so A, B, C as shown is stored as C, B, A and the last stored entry becomes
    // the top row.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) list.push_back(*it);
    qzrUserStock::SaveUserStockArray(list);
  }
  static sys::Value stock(const std::string& code, const std::string& name, const std::string& type = "4353") {
    return sys::Value{{"Code", code}, {"Name", name}, {"StockType", type}};
  }
  static void storeCodes(const Codes& newestFirst) {
    std::vector<sys::Value> list;
    // The name is derived from the code, so a test can tell whether a whole entry moved or only
    // its code.
    for (const auto& code : newestFirst) list.push_back(stock(code, "N" + code, "1"));
    storeShown(list);
  }
  static Codes storedOldestFirst() {
    Codes codes;
    // A missing list and an empty one both read as no codes here. The loop runs over value_or's
    // own result, which lives until the loop ends.
    for (const auto& e : qzrUserStock::GetUserStockArray(true).value_or(sys::Value::array()))
      codes.push_back(e.value("Code", ""));
    return codes;
  }

  // Opens the editor through the hub and lays the window out.
  std::shared_ptr<qzrUserStockEditViewController> openEditor(int64_t msg = 3303) {
    QZRUIBaseVCMsg::OnMsg(msg);
    auto nav = tab(kQzrTabQuotes);
    // Calling back() on an empty stack would be undefined. A top page of another class also gives
    // null, through the cast below.
    if (!nav || nav->viewControllers().empty()) return nullptr;
    auto page = std::dynamic_pointer_cast<qzrUserStockEditViewController>(nav->viewControllers().back());
    window_->layoutNow();
    // Work queued while opening runs here, between two layouts, so the second one takes in
    // whatever that work changed.
    sys::MainLoop::shared().drain();
    window_->layoutNow();
    return page;
  }
  static ui::TableView& table(qzrUserStockEditViewController& page) { return *page.pEditView()->pTableView(); }
  // The rows as shown: name/code of each visible cell, top first.
  static Codes shownCodes(qzrUserStockEditViewController& page) {
    Codes codes;
    auto& t = table(page);
    for (long r = 0; r < t.numberOfRowsInSection(0); ++r) {
      auto* cell = dynamic_cast<qzrEditStockTableCell*>(t.cellForRowAtIndexPath({0, r}));
      // A row for which the table gives no cell keeps its place as "<hidden>", so the comparison
      // fails on it instead of seeing a shorter list.
      codes.push_back(cell ? cell->codeLabel()->text() : "<hidden>");
    }
    return codes;
  }
  static qzrEditStockTableCell* cellAt(qzrUserStockEditViewController& page, long row) {
    return dynamic_cast<qzrEditStockTableCell*>(table(page).cellForRowAtIndexPath({0, row}));
  }
  static void tap(ui::Button* button) {
    // A fatal assertion in a helper leaves only the helper: the null button is not used, but the
    // calling test runs on.
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  }
  std::string render(const std::string& file) {
    window_->layoutNow();
    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / file);
    // The bytes come back whether or not a file was written, so drawing is checked without the
    // folder too. A failed encoding gives an empty string.
    return ctx->pngBytes().value_or("");
  }

  // Keeps the requests sent, so tests can count them by action number and read their fields.
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(UserStockEditTest, HubMessagesOpenTheEditorOnTheQuotesTab) {
  for (bool pad : {false, true}) {
    for (int64_t msg : {3303, 10100}) {
      SCOPED_TRACE(std::to_string(msg) + (pad ? " tablet" : " phone"));
      useDevice(pad);
      storeCodes({"600000", "000001"});
      auto page = openEditor(msg);
      ASSERT_TRUE(page);
      EXPECT_EQ(current(), tab(kQzrTabQuotes));
      // Both numbers open the same editor, and the page remembers which one opened it.
      EXPECT_EQ(page->nMsgType(), msg);
      EXPECT_EQ(page->nsTitle(), "编辑自选");
      auto bar = page->qzrTitleView();
      ASSERT_TRUE(bar);
      EXPECT_EQ(bar->nType(), pad ? 4096 : 257);
      EXPECT_EQ(bar->bHasCloseBtn(), pad);
      if (pad) {
        ui::View* close = bar->viewWithTag(4376);
        ASSERT_TRUE(close);
        EXPECT_FALSE(close->isHidden());
        ASSERT_TRUE(bar->pSearchBar());
        EXPECT_FALSE(bar->pSearchBar()->isHidden());
      }
      if (!pad) {
        ASSERT_TRUE(bar->firstBtn());
        EXPECT_EQ(bar->firstBtn()->titleForState(ui::ControlStateNormal), "完成");
      }
      // The editor fills the page under the title bar, 44 points above the bottom row.
      const gfx::Rect frame = page->pEditView()->frame();
      EXPECT_EQ(frame.origin.y, page->titleBarBottom());
      EXPECT_EQ(frame.maxY(), page->qzrBaseView()->bounds().size.height - 44);
      EXPECT_EQ(shownCodes(*page), (Codes{"600000", "000001"}));
      EXPECT_TRUE(table(*page).isEditing());
    }
  }
}

TEST_F(UserStockEditTest, RowsHeaderAndMarketIcons) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    storeShown({stock("AAPL", "苹果", "24384"), stock("00700", "腾讯控股", "111"), stock("08001", "港股", "8192"),
                stock("600000", "浦发银行", "1"), stock("X", "无类型", "")});
    auto page = openEditor();
    ASSERT_TRUE(page);
    const std::vector<std::optional<std::string>> icons = {"QZRUSIcon@2x.png", "QZRHKIcon@2x.png", "QZRHKIcon@2x.png",
                                                          std::nullopt, std::nullopt};
    for (long r = 0; r < 5; ++r) {
      auto* cell = cellAt(*page, r);
      ASSERT_TRUE(cell) << r;
      // The tag carries the row, as 1024 plus the row number.
      EXPECT_EQ(cell->tag(), 1024 + r);
      // Compares only whether there is an image. Which file belongs to which type is checked
      // through marketIconName below.
      EXPECT_EQ(cell->marketIcon()->image() != nullptr, icons[r].has_value()) << r;
      EXPECT_EQ(cell->viewWithTag(997), cell->deleteButton());
      EXPECT_EQ(cell->viewWithTag(1000), cell->topButton());
      // On the tablet the button moves right by a third of the cell's width: a cell 900 wide puts
      // it at 190 + 300 = 490.
      EXPECT_EQ(cell->topButton()->frame().origin.x, pad ? 190 + cell->bounds().size.width / 3 : 190);
    }
    EXPECT_EQ(cellAt(*page, 1)->nameLabel()->text(), "腾讯控股");
    EXPECT_EQ(cellAt(*page, 1)->codeLabel()->text(), "00700");
    ui::View* header = table(*page).headerViewForSection(0);
    ASSERT_TRUE(header);
    ASSERT_EQ(header->subviews().size(), 3u);
    const double w = table(*page).bounds().size.width;
    EXPECT_EQ(header->subviews()[1]->frame().origin.x, pad ? 190 + w / 3 : 190);
    // The second shifted column moves by two thirds: a table 900 wide gives 270 + 600 = 870,
    // against 270 on the phone.
    EXPECT_EQ(header->subviews()[2]->frame().origin.x, pad ? 270 + 2 * w / 3 : 270);
  }
  // The values sit at the upper edges of the ranges: 24399, 112 and 12287 still have an icon,
  // while 24400, 113 and 12288 have none.
  for (auto [type, icon] : std::vector<std::pair<int, const char*>>{
           {24384, "QZRUSIcon@2x.png"}, {24399, "QZRUSIcon@2x.png"}, {24400, nullptr}, {110, "QZRHKIcon@2x.png"},
           {112, "QZRHKIcon@2x.png"}, {113, nullptr}, {8192, "QZRHKIcon@2x.png"}, {12287, "QZRHKIcon@2x.png"},
           {12288, nullptr}, {1, nullptr}, {0, nullptr}}) {
    EXPECT_EQ(qzrEditStockTableCell::marketIconName(type), icon ? std::optional<std::string>(icon) : std::nullopt)
        << type;
  }
}

TEST_F(UserStockEditTest, PinToTopAndReorder) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    storeCodes({"A", "B", "C", "D"});
    auto page = openEditor();
    ASSERT_TRUE(page);
    // Pinning the last shown (oldest) stock: first row, the others' stored order unchanged.
    tap(cellAt(*page, 3)->topButton());
    EXPECT_EQ(shownCodes(*page), (Codes{"D", "A", "B", "C"}));
    // Stored as D, C, B, A before the tap: D leaves the front and is appended at the back, which
    // is the top row.
    EXPECT_EQ(storedOldestFirst(), (Codes{"C", "B", "A", "D"}));
    // The whole entry moves, with its name and type.
    EXPECT_EQ(qzrUserStock::GetUserStockArray(true)->back(), (sys::Value{{"Code", "D"}, {"Name", "ND"}, {"StockType", "1"}}));
    // Pinning the first changes nothing.
    tap(cellAt(*page, 0)->topButton());
    EXPECT_EQ(storedOldestFirst(), (Codes{"C", "B", "A", "D"}));
    // Dragging row 0 below row 2 of A, B, C, D.
    storeCodes({"A", "B", "C", "D"});
    // The list was saved while the editor was open, so the change is announced before the rows are
    // read again.
    qzrUserStock::postUserStockChange();
    EXPECT_EQ(shownCodes(*page), (Codes{"A", "B", "C", "D"}));
    table(*page).moveRowAtIndexPath({0, 0}, {0, 2});
    EXPECT_EQ(shownCodes(*page), (Codes{"B", "C", "A", "D"}));
    // With four stocks, shown row r is stored index 3 - r. The move from row 0 to row 2 is
    // therefore from index 3 to index 1: D, C, B, A becomes D, A, C, B.
    EXPECT_EQ(storedOldestFirst(), (Codes{"D", "A", "C", "B"}));
    // A move outside the list changes nothing.
    table(*page).moveRowAtIndexPath({0, 1}, {0, 9});
    EXPECT_EQ(storedOldestFirst(), (Codes{"D", "A", "C", "B"}));
    // A tap on a cell whose row is gone is ignored.
    auto* cell = cellAt(*page, 3);
    // This tag stands for row 7, and the list has four rows.
    cell->setTag(1024 + 7);
    tap(cell->topButton());
    EXPECT_EQ(storedOldestFirst(), (Codes{"D", "A", "C", "B"}));
    // Neither pinning nor dragging sends anything to the server.
    EXPECT_EQ(link_->sent().size(), 0u);
  }
}

TEST_F(UserStockEditTest, DeleteAsksAndSendsTheServerDeleteOnOK) {
  // The server keeps own stocks by mobile number, so one is in place before a server delete is
  // expected.
  ASSERT_TRUE(qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value("13800000000")));
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    // The double outlives the phone pass. Without this the tablet pass would count two deletes
    // instead of one.
    link_->clear();
    storeCodes({"A", "B", "C"});
    auto page = openEditor();
    ASSERT_TRUE(page);
    tap(cellAt(*page, 1)->deleteButton());
    EXPECT_EQ(shownMessage(), "确定删除该股票？");
    // Answer 1 declines: the rows stay and nothing is sent. Answer 0, further down, is OK.
    ASSERT_TRUE(answerMessage(1));
    EXPECT_EQ(shownCodes(*page), (Codes{"A", "B", "C"}));
    EXPECT_EQ(link_->sent().size(), 0u);
    tap(cellAt(*page, 1)->deleteButton());
    ASSERT_TRUE(answerMessage(0));
    EXPECT_EQ(shownCodes(*page), (Codes{"A", "C"}));
    EXPECT_EQ(storedOldestFirst(), (Codes{"C", "A"}));
    ASSERT_EQ(link_->count("47"), 1u);
    EXPECT_EQ(link_->last("47")->field("Direction"), "1");
    EXPECT_EQ(link_->last("47")->field("Volume"), "0");
    // Action 47 also carries adds, so the count alone would not prove a delete of the right stock.
    EXPECT_EQ(link_->last("47")->field("Grid"), "B");
  }
}

TEST_F(UserStockEditTest, TheDoneButtonClosesTheEditor) {
  // The text before the bar becomes the button's title and the number after it the button's tag.
  setConfig(sys::Value{{"QZRToolUserStockEdit", sys::Value{"完成|3599"}}});
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    auto page = openEditor();
    ASSERT_TRUE(page);
    const auto* bars = page->GetAyToolBar();
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->size(), 1u);
    auto* done = dynamic_cast<ui::Button*>((*bars)[0].get());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->titleForState(ui::ControlStateNormal), "完成");
    EXPECT_EQ(done->tag(), 3599);
    tap(done);
    // The queued work must run before the pages are counted.
    sys::MainLoop::shared().drain();
    // The one page left is the tab's root.
    EXPECT_EQ(tab(kQzrTabQuotes)->viewControllers().size(), 1u);
  }
}

// A customer who opens the editor before any own-stock list has shown (no list saved yet)
// meets the configured defaults, in the order the lists show them; a list the customer
// emptied stays empty.
TEST_F(UserStockEditTest, TheEditorShowsTheDefaultsBeforeAnyListWasSaved) {
  // Listed oldest first, like the store, so the last default is the top row.
  setConfig(sys::Value{{"qzrDefaultUserStock", sys::Value{stock("600000", "浦发银行"), stock("600036", "上海食品"),
                                                            stock("000001", "平安银行", "4609")}}});
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    // Needed on the second pass above all: the first one ends with an empty list saved, and a
    // saved empty list keeps the defaults away.
    std::filesystem::remove(documents() / "qzrUserStock.plist");
    auto page = openEditor();
    ASSERT_TRUE(page);
    EXPECT_EQ(shownCodes(*page), (Codes{"000001", "600036", "600000"}));
    EXPECT_EQ(qzrUserStock::GetNSUserStock(), "000001,600036,600000") << "the lists show the same order";
    EXPECT_EQ(storedOldestFirst(), (Codes{"600000", "600036", "000001"}));
    // A second editor is opened before the list is emptied, to show that an open page follows the
    // change without a separate postUserStockChange call here.
    auto emptied = openEditor();
    qzrUserStock::SaveUserStockArray(sys::Value::array(), true);
    ASSERT_TRUE(emptied);
    EXPECT_EQ(shownCodes(*emptied), Codes{});
    EXPECT_EQ(shownCodes(*openEditor()), Codes{}) << "an emptied list is not seeded again";
  }
}

TEST_F(UserStockEditTest, TheHubsOwnStockRowsReachTheStore) {
  // 3300 with a stock: the detail page opens and the stock goes first in the recent list.
  hubtest::registerPages({"qzrUIFenShiViewController_iphone"}, "QZRUIBaseViewController");
  auto seen = qzrStockInfo::create();
  seen->setStockCode("600036");
  seen->setStockType(4353);
  QZRUIBaseVCMsg::OnMsg(3300, sys::Param(seen));
  EXPECT_TRUE(pageOf("qzrUIFenShiViewController_iphone"));
  EXPECT_EQ(qzrUserStock::GetNSRecentStock(), "600036");
  // 3304 to 3306 (and 10103 to 10105) ask once the logins are in place.
  qzrUserData::getShareClass()->setNsMobileCode("13800000000");
  setLogin(0x1 | 0x10000);
  for (int64_t msg : {3304, 3305, 3306, 10103, 10104, 10105}) {
    SCOPED_TRACE(msg);
    QZRUIBaseVCMsg::OnMsg(msg);
    EXPECT_EQ(shownMessageTitle(), "自选股云同步");
    // Declining keeps the sync from starting and closes the box, so the next message's title is
    // read from its own box.
    answerMessage(1);
  }
}

TEST_F(UserStockEditTest, PicturesOfTheEditorWithFiveStocks) {
  setConfig(sys::Value{{"QZRToolUserStockEdit", sys::Value{"完成|3599"}}});
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    storeShown({stock("600000", "浦发银行"), stock("00700", "腾讯控股", "111"), stock("AAPL", "苹果", "24384"),
                stock("000001", "平安银行", "4609"), stock("600036", "上海食品")});
    auto page = openEditor();
    ASSERT_TRUE(page);
    // Only a non-empty picture is required; its look is not compared. The names differ by device,
    // so the tablet picture does not overwrite the phone's.
    EXPECT_FALSE(render(pad ? "user_stock_edit_tablet.png" : "user_stock_edit_phone.png").empty());
  }
}

}  // namespace
