/*
 * Checks the function grid from its cell texts to what the user sees and taps. Each text becomes a
 * cell data object, and the row, column and fixed column counts, the cell size and the frame
 * decide where its view lies and how many pages there are. The counts and the frame are set before
 * the texts, since the grid lays itself out from them. The hidden function rules and the trading
 * login are shared by all grids, and both decide which cells remain. A tap on an icon or caption
 * ends at the delegate, which is reached through its interface or by name.
 */
#include "shell/qzr_nine_grid_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/qzr_notification_names.h"
#include "core/qzr_user_info_deal.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/hooks.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;

// Records the cells a grid hands over.
class RecordingGridDelegate : public sys::Object, public qzrNineGridViewDelegate {
public:
  // Grid and cell are stored at the same index. The grid pointer is only compared, while the
  // shared pointer keeps the cell data alive.
  void qzrNineGridView_clickCellData(ui::View* grid, const std::shared_ptr<qzrNineCellData>& data) override {
    grids.push_back(grid);
    cells.push_back(data);
  }
  std::vector<ui::View*> grids;
  std::vector<std::shared_ptr<qzrNineCellData>> cells;
};

// A delegate that answers only by name.
class NamedGridDelegate : public sys::Object {
public:
  // Hooks are found under this name, so it must match the one the tap test registers.
  std::string className() const override { return "NineGridNamedDelegate"; }
  std::vector<int64_t> ids;
};

class NineGridTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The sizes are chosen around the icon edge: 20 lies below it and 100 above. Icon.png is the
    // image a cell has by default. The name missing.png, used further down, is deliberately not
    // registered.
    registerImage("Icon.png", 57, 57);
    registerImage("QZRNiceBack.png", 16, 16);
    registerImage("small.png", 20, 20);
    registerImage("large.png", 100, 100);
    // The generic bundle's strings table names some functions.
    const auto bundle = sys::Resources::root() / "qzr.bundle";
    // A file stream does not create directories, so the bundle folder has to exist before the
    // table is written.
    std::filesystem::create_directories(bundle);
    // The stream is a temporary and closes at the end of this statement, so the table is complete
    // before a grid reads it. The key must be spelled exactly like this, with the function's
    // number after the colon.
    std::ofstream(bundle / "qzrLocalizable.strings") << "\"Fuction:5801\" = \"系统设置\";\n";
  }

  // The number in each text is 100 plus its position, so a cell's ID tells which text it came
  // from: cell 4 has 104.
  static std::vector<std::string> numbered(int n) {
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) texts.push_back("small.png|c" + std::to_string(i) + "|" + std::to_string(100 + i));
    return texts;
  }
  // Made as the users make it: rows, columns, fixed columns, then frame and cells.
  static std::shared_ptr<qzrUINineGridView> grid(gfx::Rect frame, int64_t rows, int64_t cols, int64_t fix,
                                                 const std::vector<std::string>& texts, double cellSize = 0,
                                                 bool more = false) {
    auto g = qzrUINineGridView::create();
    g->setRowCount(rows);
    g->setColCount(cols);
    // This has to follow setColCount, which sets the fixed columns to the column count. The other
    // way round, a grid with 6 columns and 4 fixed would end up with 6 fixed and lose its second
    // page.
    g->setNFixCol(fix);
    g->setBIsMoreView(more);
    g->setFCellSize(cellSize);
    g->setFrame(frame);
    // The full list goes in beside the shown one. The rule and login tests count on cells that
    // were hidden coming back without the texts being set again.
    g->setAyCellDataAll(texts);
    g->setAyCellData(texts);
    return g;
  }
  // Reads the grid's cell data, not its views, so hidden spare views do not count. The order is
  // that of the cells on screen.
  static std::vector<int64_t> shownIDs(const qzrUINineGridView& g) {
    std::vector<int64_t> ids;
    for (const auto& d : g.aycelldata()) ids.push_back(d->cmdid());
    return ids;
  }
  // The grids have already acted when the post returns, so the tests can check right after it
  // without running the main loop.
  static void rule(const sys::Value& dict) {
    sys::NotificationCenter::shared().post(kQzrNotifiCheckTradeGrid, sys::Param::dictionary(dict));
  }
};

TEST_F(NineGridTest, CellDataParsesTextsAndKeepsItsStateForShortOnes) {
  struct Case {
    std::string text;
    std::string image, caption;
    int64_t cmdid;
    std::string param, child;
  };
  // Three fields are the least that is taken over. With fewer, the object keeps what it had, here
  // the defaults of a new one. From three on, the parameter is the whole text, a number that
  // cannot be read such as x1 becomes 0, and the fourth field is the child grid's key.
  const std::vector<Case> cases = {
      {"a.png|行情|3200", "a.png", "行情", 3200, "a.png|行情|3200", ""},
      {"|文字|12", "", "文字", 12, "|文字|12", ""},
      {"a.png|交易|x1|QZRTradeGrid|more", "a.png", "交易", 0, "a.png|交易|x1|QZRTradeGrid|more", "QZRTradeGrid"},
      {"abc", "Icon.png", "", 0, "", ""},
      {"a.png|two", "Icon.png", "", 0, "", ""},
      {"", "Icon.png", "", 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new object for each case, because a short text leaves the values of the one before it in
    // place.
    qzrNineCellData d;
    d.setCellData(c.text);
    EXPECT_EQ(d.image(), c.image);
    EXPECT_EQ(d.highimage(), c.image);
    EXPECT_EQ(d.text(), c.caption);
    EXPECT_EQ(d.cmdid(), c.cmdid);
    EXPECT_EQ(d.cmdparam(), c.param);
    EXPECT_EQ(d.childKey(), c.child);
  }
  // Without init's defaults.
  auto plain = qzrNineCellData::initwithCellData("x");
  // The text is too short to be taken over and the default image is not filled in on this path, so
  // the image stays empty.
  EXPECT_EQ(plain->image(), "");
}

TEST_F(NineGridTest, EmptyTextsMakeNoCellAndOneFieldMakesADefaultCell) {
  // Empty texts are dropped, while "abc" has something in it and so yields a cell with default
  // values. The full list is filtered in the same way.
  auto g = grid({0, 0, 320, 270}, 3, 3, 0, {"", "abc", ""});
  ASSERT_EQ(g->aycelldata().size(), 1u);
  EXPECT_EQ(g->aycelldata()[0]->image(), "Icon.png");
  EXPECT_EQ(g->aycelldata()[0]->text(), "");
  EXPECT_EQ(g->aycelldata()[0]->cmdid(), 0);
  EXPECT_EQ(g->aycelldataAll().size(), 1u);
  // Array entries that are not texts, such as the 5, are skipped, and a value that is not an array
  // gives an empty list.
  EXPECT_EQ(qzrUINineGridView::cellTexts(sys::Value{"a|b|1", 5, "c|d|2"}),
            (std::vector<std::string>{"a|b|1", "c|d|2"}));
  EXPECT_TRUE(qzrUINineGridView::cellTexts(sys::Value("x")).empty());
}

TEST_F(NineGridTest, CellsAreNumberedRowByRowOverTheWholeWidthAndPaged) {
  // Four columns fill the width, so a cell is 320 / 4 = 80 wide and 150 / 2 = 75 high, and the
  // content is 6 x 80 = 480 wide. Numbering runs along the whole row before the next one starts:
  // cell 4 is the first on page two, and cell 6 begins the second row.
  auto g = grid({0, 0, 320, 150}, 2, 6, 4, numbered(12));
  struct Case {
    std::size_t cell;
    gfx::Rect frame;
  };
  const std::vector<Case> cases = {
      {0, {0, 0, 80, 75}},    {3, {240, 0, 80, 75}},  {4, {320, 0, 80, 75}},  {5, {400, 0, 80, 75}},
      {6, {0, 75, 80, 75}},   {9, {240, 75, 80, 75}}, {10, {320, 75, 80, 75}}, {11, {400, 75, 80, 75}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    auto* cell = g->cellViewAt(c.cell);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->frame(), c.frame);
    // The tag is a fixed base plus the cell's position, so a view can be traced back to its cell.
    EXPECT_EQ(cell->tag(), kQzrNineCellTagBase + static_cast<long>(c.cell));
    EXPECT_EQ(cell->cellData()->cmdid(), 100 + static_cast<int64_t>(c.cell));
  }
  EXPECT_EQ(g->pScrollView()->contentSize(), (gfx::Size{480, 150}));
  EXPECT_EQ(g->pScrollView()->frame(), (gfx::Rect{0, 0, 320, 150}));
  ASSERT_TRUE(g->pageControl());
  EXPECT_EQ(g->pageControl()->numberOfPages(), 2);
  // The indicator is centred, (320 - 110) / 2 = 105, and sits on the lower edge, 150 - 10 = 140.
  // Its parent is the grid and not the scroll view, so it stays put while the cells scroll.
  EXPECT_EQ(g->pageControl()->frame(), (gfx::Rect{105, 140, 110, 10}));
  EXPECT_EQ(g->pageControl()->superview(), g.get());

  // Fewer cells: the views are kept and hidden, not remade.
  const auto made = g->aycell().size();
  g->setAyCellData(numbered(3));
  EXPECT_EQ(g->aycell().size(), made);
  EXPECT_FALSE(g->cellViewAt(2)->isHidden());
  EXPECT_TRUE(g->cellViewAt(3)->isHidden());
  // More cells than rows x columns: the rest are not shown.
  g->setAyCellData(numbered(15));
  // There is room for 2 x 6 = 12 cells, so the last of the 15 texts have no view and asking for
  // one gives null.
  EXPECT_EQ(g->cellViewAt(12), nullptr);
}

TEST_F(NineGridTest, ColumnCountAfterFixedColumnsUndoesThePages) {
  auto g = qzrUINineGridView::create();
  g->setNFixCol(4);
  g->setColCount(6);
  // The 4 set before is gone, so all six columns share one page and no indicator is made.
  EXPECT_EQ(g->nFixCol(), 6);
  g->setRowCount(2);
  g->setFrame({0, 0, 320, 150});
  g->setAyCellData(numbered(12));
  EXPECT_FALSE(g->pageControl());
  // Each column is 320 / 6 wide, about 53.33, which is not exact in binary, hence the tolerance.
  EXPECT_NEAR(g->cellViewAt(5)->frame().origin.x, 5 * 320.0 / 6, 1e-9);
}

TEST_F(NineGridTest, RowHeightsAreCappedAndRaisedToTheCellSizeOutsideTheMoreMenu) {
  struct Case {
    const char* name;
    double height;
    int64_t rows;
    double cellSize;
    bool more;
    double rowHeight;
    gfx::Size content;
  };
  // A row is the height divided by the rows, at most 90, then raised to the cell size unless this
  // is the more menu. So 300 / 3 = 100 becomes 90, and 120 / 3 = 40 becomes 60 and scrolls over 3
  // x 60 = 180. The content is never lower than the frame: three rows of 90 need only 270, yet it
  // stays 300.
  const std::vector<Case> cases = {
      {"150 / 2", 150, 2, 0, false, 75, {320, 150}},
      {"cap 90", 300, 3, 0, false, 90, {320, 300}},
      {"cell size 60 scrolls", 120, 3, 60, false, 60, {320, 180}},
      {"more menu keeps 40", 120, 3, 60, true, 40, {320, 120}},
      {"cell size below the row", 300, 3, 60, false, 90, {320, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = grid({0, 0, 320, c.height}, c.rows, 3, 0, numbered(9), c.cellSize, c.more);
    // With three columns, index 3 is the first cell of the second row, so its top equals the
    // height of one row.
    auto* second = g->cellViewAt(3);
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(second->frame().origin.y, c.rowHeight);
    EXPECT_DOUBLE_EQ(second->frame().height(), c.rowHeight);
    EXPECT_EQ(g->pScrollView()->contentSize(), c.content);
  }
}

TEST_F(NineGridTest, PageIndicatorRoundsTheOffsetUpToTheNextPage) {
  auto g = grid({0, 0, 320, 150}, 2, 7, 4, numbered(14));
  ASSERT_TRUE(g->pageControl());
  EXPECT_EQ(g->pageControl()->numberOfPages(), 2);
  // The second page is only partly filled: the content ends after the seventh column, at 560
  // instead of 640.
  EXPECT_NEAR(g->pScrollView()->contentSize().width, 7 * 80.0, 1e-9);
  struct Case {
    double offset;
    long page;
  };
  // An offset of 1 already counts as the second page, since 1 / 320 is rounded up. Half a point
  // still counts as no offset, so 0.5 stays on page 0.
  for (const auto& c : std::vector<Case>{{0, 0}, {1, 1}, {0.5, 0}, {320, 1}}) {
    SCOPED_TRACE(c.offset);
    g->pScrollView()->setContentOffset({c.offset, 0});
    g->scrollViewDidEndDecelerating(*g->pScrollView());
    EXPECT_EQ(g->pageControl()->currentPage(), c.page);
  }
}

TEST_F(NineGridTest, IconEdgeFollowsTheImageAndTheCellSize) {
  // Cells of 80 x 75: the button starts at (10, 2, 60, 57), the label at y 61.
  struct Case {
    const char* image;
    double cellSize;
    gfx::Rect button;
    double labelY;
  };
  // The icon is a square centred in the button's area, and the label starts 2 below it. The large
  // image is limited by the height: edge 57, x = 10 + (60 - 57) / 2 = 11.5, label at 2 + 57 + 2 =
  // 61. With cell size 30, y = 2 + (57 - 30) / 2 = 15.5. The 20 point image gets an edge of 46,
  // and an image that cannot be found is treated like a large one.
  const std::vector<Case> cases = {
      {"small.png", 0, {17, 7.5, 46, 46}, 55.5},
      {"large.png", 0, {11.5, 2, 57, 57}, 61},
      {"missing.png", 0, {11.5, 2, 57, 57}, 61},
      {"large.png", 30, {25, 15.5, 30, 30}, 47.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image + std::to_string(c.cellSize));
    auto g = qzrUINineGridView::create();
    g->setRowCount(2);
    // No fixed columns are set afterwards, so all four share the width and each cell is 80 wide.
    g->setColCount(4);
    g->setBIsMoreView(true);
    g->setFCellSize(c.cellSize);
    g->setFrame({0, 0, 320, 150});
    g->setAyCellData({std::string(c.image) + "|名称|1"});
    auto* cell = g->cellViewAt(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->cellbtn()->frame(), c.button);
    EXPECT_DOUBLE_EQ(cell->celllab()->frame().origin.y, c.labelY);
    EXPECT_FALSE(cell->celllab()->isHidden());
  }
}

TEST_F(NineGridTest, CaptionsComeFromTheStringsTableElseTheTextAndTextOnlyCellsUseTheButton) {
  auto g = grid({0, 0, 320, 150}, 2, 4, 0, {"small.png|自己的|5801", "small.png|自选股|3999", "|纯文字|12"});
  // The strings table has an entry for 5801, which wins over the cell's own text. It has none for
  // 3999, so that cell keeps its text.
  EXPECT_EQ(g->cellViewAt(0)->celllab()->text(), "系统设置");
  EXPECT_EQ(g->cellViewAt(1)->celllab()->text(), "自选股");
  EXPECT_EQ(g->cellViewAt(0)->celllab()->textColor(), gfx::Color::white());
  auto* textOnly = g->cellViewAt(2);
  // Without an image the label is hidden and the button shows the caption itself. It then fills
  // its whole area and is not cut down to a square.
  EXPECT_TRUE(textOnly->celllab()->isHidden());
  EXPECT_EQ(textOnly->cellbtn()->titleForState(ui::ControlStateNormal), "纯文字");
  EXPECT_EQ(textOnly->cellbtn()->frame(), (gfx::Rect{10, 2, 60, 57}));
  EXPECT_EQ(textOnly->cellbtn()->imageForState(ui::ControlStateNormal), nullptr);
  // The title is shown whole, centred across, its top at a quarter of the free height.
  textOnly->cellbtn()->layoutIfNeeded();
  const gfx::Rect title = textOnly->cellbtn()->titleLabel()->frame();
  const gfx::Font font = textOnly->cellbtn()->titleLabel()->font();
  // A title as wide as its measured text has not been shortened. Its middle is 60 / 2 = 30 in the
  // button's own coordinates.
  EXPECT_DOUBLE_EQ(title.width(), gfx::FontMetrics::current().measure("纯文字", font).width);
  EXPECT_DOUBLE_EQ(title.midX(), 30);
  EXPECT_DOUBLE_EQ(title.origin.y, (57 - title.height()) / 4);
}

TEST_F(NineGridTest, BackgroundIsTheTiledImageElseTheConfiguredColour) {
  auto g = grid({0, 0, 320, 150}, 2, 4, 0, numbered(2));
  EXPECT_TRUE(g->backgroundColor().pattern);
  QZRCSystermConfig::getShareClass()->setNineBackColor("27,27,27");
  g->setNsBackImage("");
  g->setFrame({0, 0, 320, 150});
  EXPECT_EQ(g->backgroundColor(), gfx::Color::rgb255(27, 27, 27));
}

TEST_F(NineGridTest, TapsReachTheDelegateWithTheGridAndTheCell) {
  // The taps are sent as events and not as direct calls, so the grid has to be inside a key window
  // to receive them.
  auto window = makeKeyWindow();
  auto g = grid({0, 0, 320, 150}, 2, 4, 0, {"small.png|a|11", "small.png|b|22"});
  window->addSubview(g);
  auto delegate = std::make_shared<RecordingGridDelegate>();
  g->setQzrdelegate(delegate);
  ASSERT_TRUE(ui::EventInjector::tapView(*g->cellViewAt(1)->cellbtn()));
  ASSERT_EQ(delegate->cells.size(), 1u);
  EXPECT_EQ(delegate->cells[0]->cmdid(), 22);
  EXPECT_EQ(delegate->grids[0], g.get());
  // The caption under the icon takes the tap as well.
  const ui::Label& caption = *g->cellViewAt(0)->celllab();
  // The label's bounds are in its own coordinates, while the tap needs a point in the window. A
  // null target converts to the window's coordinates.
  const gfx::Rect shown = caption.convertRectTo(caption.bounds(), nullptr);
  ASSERT_TRUE(ui::EventInjector::tapPoint({shown.midX(), shown.midY()}));
  ASSERT_EQ(delegate->cells.size(), 2u);
  EXPECT_EQ(delegate->cells[1]->cmdid(), 11);
  EXPECT_EQ(delegate->grids[1], g.get());

  // A delegate answering by name gets the same call; one answering nothing is skipped.
  sys::Hooks::add<NamedGridDelegate>("NineGridNamedDelegate", "qzrNineGridView:clickCellData:",
                                     [](NamedGridDelegate& d, const sys::Param& grid, const sys::Param& cell) {
                                       EXPECT_TRUE(grid.asObject<qzrUINineGridView>());
                                       // The cell travels inside a general parameter and must be
                                       // read back as its own type before its ID can be used.
                                       d.ids.push_back(cell.asObject<qzrNineCellData>()->cmdid());
                                     });
  auto named = std::make_shared<NamedGridDelegate>();
  // Replaces the recording delegate, so the next tap goes to the named one alone.
  g->setQzrdelegate(named);
  ASSERT_TRUE(ui::EventInjector::tapView(*g->cellViewAt(0)->cellbtn()));
  EXPECT_EQ(named->ids, (std::vector<int64_t>{11}));
  auto silent = std::make_shared<sys::Object>();
  // A plain object has neither the interface nor a hook, so the offer reports false and nothing is
  // called.
  EXPECT_FALSE(qzrAnswersNineGridCell(*silent));
  EXPECT_FALSE(qzrOfferNineGridCell(silent, g.get(), g->aycelldata()[0]));
  // Hooks outlive the test, so this one is removed by hand.
  sys::Hooks::remove("NineGridNamedDelegate", "qzrNineGridView:clickCellData:");
}

TEST_F(NineGridTest, VisibilityRulesKeepOneRulePerFunction) {
  const std::vector<std::string> texts = {"small.png|a|1", "small.png|b|2", "small.png|c|3"};
  auto g = grid({0, 0, 320, 150}, 2, 4, 0, texts);
  // The second grid receives no calls of its own until the end, which shows that the rules reach
  // every grid and not just the first.
  auto other = grid({0, 0, 320, 150}, 2, 4, 0, texts);

  sys::NotificationCenter::shared().post(kQzrNotifiCheckTradeGrid);  // no object: nothing
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{1, 2, 3}));

  rule({{"FunctionID", "1"}});  // "Show" missing hides
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{2, 3}));
  // The remaining two cells move up into the first two views, so it is the third view that is
  // hidden, not the one that showed function 1.
  EXPECT_TRUE(g->cellViewAt(2)->isHidden());
  rule({{"functionid", "2"}, {"show", "0"}});  // the keys are read without regard to case
  // The notification applies its own rule; the whole list applies at the next setAyCellData.
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{1, 3}));
  g->setAyCellData(texts);
  // Functions 1 and 2 are both on the list by now, so setting the texts again leaves only 3.
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{3}));

  // The same rule again does not pile up; a later "Show" 1 for 1 shows it again.
  rule({{"FunctionID", "2"}, {"Show", "0"}});
  // Function 2 was posted twice but is listed once.
  EXPECT_EQ(qzrUINineGridView::hiddenFunctionIDs(), (std::vector<int64_t>{1, 2}));
  rule({{"FunctionID", "1"}, {"Show", "1"}});
  // Show 1 only takes function 1 off the list; the texts are set again so that the remaining rule,
  // the one for 2, is applied as well.
  g->setAyCellData(texts);
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(qzrUINineGridView::hiddenFunctionIDs(), (std::vector<int64_t>{2}));

  // ShowAll (as the trading logout posts it) shows every cell of every grid and forgets the rules.
  rule({{"ShowAll", "1"}});
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(shownIDs(*other), (std::vector<int64_t>{1, 2, 3}));
  // Setting the texts again applies whatever rules are left, so all three cells staying proves
  // that none is.
  other->setAyCellData(texts);
  EXPECT_EQ(shownIDs(*other), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_TRUE(qzrUINineGridView::hiddenFunctionIDs().empty());
}

// A trading log-out's cell (3802, 10402) shows only while the trading login is on: with no
// login it could only say that none is on. The grids follow each change of the login (the
// credit login alone does not bring it), and a server's rule or ShowAll never brings it back
// while the login is off.
TEST_F(NineGridTest, ATradingLogOutShowsOnlyWhileTheTradingLoginIsOn) {
  const std::vector<std::string> texts = {"small.png|buy|3803", "small.png|out|3802", "small.png|exit|10402"};
  // The grids take up a login change on the main loop, so it is drained before the cells are
  // checked. Without that the old cells would still be seen.
  auto follow = [](uint8_t state, uint64_t login) {
    QZRUserInfoDeal::SetTradeLogState(state, login);
    sys::MainLoop::shared().drain();
  };
  auto g = grid({0, 0, 320, 150}, 2, 4, 0, texts);
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{3803})) << "no login";
  follow(1, kQzrLoginMargin);
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{3803})) << "the credit login alone";
  follow(1, kQzrLoginStock);
  // The two cells return to their places in the original order, without the texts being set again.
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{3803, 3802, 10402})) << "the trading login on";
  EXPECT_FALSE(g->cellViewAt(1)->isHidden());
  follow(0, kQzrLoginStock);
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{3803})) << "the trading login ended";
  // ShowAll lifts the rules but not the login condition, so 3802 and 10402 stay away.
  rule({{"ShowAll", "1"}});
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{3803})) << "ShowAll with no login";
  rule({{"FunctionID", "3803"}, {"Show", "1"}});
  // Setting the texts goes through the login condition too, so handing over the full list does not
  // bring the log-out cells back.
  g->setAyCellData(texts);
  EXPECT_EQ(shownIDs(*g), (std::vector<int64_t>{3803}));
}

}  // namespace
