// The information list and its cells: the rows it offers (filler and loading rows, paging
// through the loading row, the selected-row image), selection and the sub-menu tree, and
// the cell's label geometry on phone and tablet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/recording_context.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "web/qzr_info_table_view.h"
#include "web/qzr_info_table_view_cell.h"
#include "web/qzr_web_registration.h"
#include "web/qzr_zx_center_view_controller.h"

namespace {

using qzrtest::QuoteLinkDouble;

// Fixture for the list and its cells. A double stands in for the quote link, so requests can be
// counted and answered by hand, and fixed metrics keep text sizes independent of the machine's
// fonts.
class InfoListTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    qzrRegisterWebClasses();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link_ = std::make_unique<QuoteLinkDouble>();
  }
  void TearDown() override {
    // The link goes first and the home folder last, so nothing still listening outlives the state
    // it was set up with.
    link_.reset();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // Kinds used in these tests are -1 for a message, 0 for an article, 1 for a sub-menu and 2 for
  // one the list offers to nobody. Leaving out the time on the first row gives the one-line style.
  static std::shared_ptr<qzrInfoItem> item(std::string id, std::string title, int kind, std::string time = "") {
    auto i = std::make_shared<qzrInfoItem>();
    i->IndexID = std::move(id);
    i->InfoContent = std::move(title);
    i->nIsIndex = kind;
    i->InfoTime = std::move(time);
    return i;
  }

  // Answers the list's newest menu request with `count` article rows of a list of `total`.
  void answerRows(int count, int total, bool withTime = true) {
    auto request = link_->last("80");
    ASSERT_TRUE(request);
    std::string grid;
    for (int i = 0; i < count; ++i)
      grid += "A" + std::to_string(i) + "|标题" + std::to_string(i) + "|||0||" + (withTime ? "12-15 09:30" : "") + "|\r\n";
    // The answer carries the number of the newest request, which ties it to the engine that sent
    // it.
    link_->answer(40130, {{"bMenu", "0"}, {"MaxCount", std::to_string(total)}, {"Grid", grid}}, request->reqno());
    // Rows are shown, and a follow-up page may be requested, while the loop drains. Callers can
    // check both on return.
    sys::MainLoop::shared().drain();
  }

  // Asks the list for the cell directly, with the same effects as when the table does: making the
  // loading row can send a request. The cast gives null for a cell of another class, and callers
  // do not check for that.
  std::shared_ptr<qzrInfoTableViewCell> cellAt(qzrInfoTableView& list, long row) {
    return std::dynamic_pointer_cast<qzrInfoTableViewCell>(list.cellForRowAtIndexPath(*list.tableView(), {0, row}));
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::unique_ptr<QuoteLinkDouble> link_;
};

// A list that counts how often its table asks for the row count (each reload does).
class CountingList : public qzrInfoTableView {
public:
  long numberOfRowsInSection(ui::TableView& table, long section) override {
    ++rowCountAsked;
    return qzrInfoTableView::numberOfRowsInSection(table, section);
  }
  int rowCountAsked = 0;
};

// An owner that records the rows chosen for it.
struct ChosenRows : qzrInfoDelegate {
  // Says that SetInfoItem is implemented here, which the list can ask before handing over a row.
  bool respondsSetInfoItem() const override { return true; }
  void SetInfoItem(ui::View&, const std::shared_ptr<qzrInfoItem>& item) override { chosen.push_back(item); }
  std::vector<std::shared_ptr<qzrInfoItem>> chosen;
};

// The information centre in name (the list checks its owner's class) recording its rows.
class RecordingCentre : public qzrZXCenterViewController {
public:
  // Replaces the page's own handling, so a chosen row is noted and goes no further.
  void SetInfoItem(ui::View&, const std::shared_ptr<qzrInfoItem>& item) override { chosen.push_back(item); }
  std::vector<std::shared_ptr<qzrInfoItem>> chosen;
};

TEST_F(InfoListTest, RowsFillTheViewWithALoadingRowThatPullsTheNextPage) {
  struct Case {
    const char* name;
    int total;          // rows the server reports
    bool withTime;      // the first row's time decides the style
    const char* fourth; // the row after the items
    bool asksNextPage;
  } cases[] = {
      {"more pages, two-line rows", 30, true, "正在加载", true},
      {"more pages, one-line rows", 30, false, "正在加载...", true},
      {"last page", 3, true, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Requests are counted per case, so those of the case before are forgotten first.
    link_->clear();
    auto list = qzrInfoTableView::createWithFrame({0, 0, 320, 440});
    list->setNMinShowRow(11);
    list->setHsString("1101");
    list->setStockInfo_Request(nullptr, true);
    ASSERT_EQ(link_->count("80"), 1u);
    // The table shows the rows at once: the loading row, in view, asks for the next page.
    answerRows(3, c.total, c.withTime);
    ASSERT_EQ(list->ayInfoData().size(), 3u);
    EXPECT_EQ(list->nCellRow(), c.withTime ? 2 : 0);
    EXPECT_EQ(link_->count("80"), c.asksNextPage ? 2u : 1u);
    // The next start is 11 and not 4: it moves on by the page size of ten, not by the three rows
    // received.
    if (c.asksNextPage) { EXPECT_EQ(link_->last("80")->field("StartPos"), "11"); }

    // nMinShowRow is 11 and one row more is offered, 11 + 1 = 12. The three items and the loading
    // row take four of them, and the rest are filler.
    EXPECT_EQ(list->numberOfRowsInSection(*list->tableView(), 0), 12);
    // No bullet stands before the title, unlike in the old-style cells tested further down,
    // because the list's cells use the new style.
    EXPECT_EQ(cellAt(*list, 0)->nsTitle(), "标题0");
    EXPECT_EQ(cellAt(*list, 0)->nsTime(), c.withTime ? "12-15 09:30" : "");
    // The loading text depends on the style as well: the one-line form ends in dots and the
    // two-line form does not.
    EXPECT_EQ(cellAt(*list, 3)->nsTitle(), c.fourth);
    for (long row = 4; row < 12; ++row) EXPECT_EQ(cellAt(*list, row)->nsTitle(), "") << row;
    // The loading row made again before the page arrives asks for no further page.
    EXPECT_EQ(link_->count("80"), c.asksNextPage ? 2u : 1u);
    // Takes this list's engine off the quote link, so it no longer listens when the next case
    // sends its answers.
    list->removeFromSuperview();
  }
}

TEST_F(InfoListTest, ACachedPageRefusesTheNextPageUntilTheServerAnswers) {
  auto list = qzrInfoTableView::createWithFrame({0, 0, 320, 600});
  list->setHsString("1101");
  // This sends the one request that stays open until answerRows, so the cached rows arrive while
  // the server's answer is still awaited.
  list->setStockInfo_Request(nullptr, true);
  auto engine = list->infoBase();
  ASSERT_TRUE(engine);
  // The cached first page: ten rows of thirty.
  std::string grid;
  for (int i = 0; i < 10; ++i) grid += "C" + std::to_string(i) + "|缓存|||0||12-14|\r\n";
  qzrNewMSParse cached;
  // The names are given in upper case, the form in which setDictvalue takes them.
  cached.setDictvalue({{"ACTION", "40130"}, {"BMENU", "0"}, {"MAXCOUNT", "30"}, {"GRID", grid}});
  // Hands the rows straight to the engine, marked by true as a replay, in place of a file read
  // whose timing could vary.
  engine->dealParse(cached, true);
  ASSERT_EQ(list->ayInfoData().size(), 10u);
  // Ten of thirty rows are in, so row 10 is the loading row. Making it is the step that would
  // normally ask for the next page, and the count must still be 1 afterwards.
  EXPECT_EQ(cellAt(*list, 10)->nsTitle(), "正在加载");
  EXPECT_EQ(link_->count("80"), 1u);
  // The row keeps its text; once the server's page is in, the row asks.
  answerRows(10, 30);
  // The second request goes out while the server's rows are being shown, since the loading row is
  // in view and paging is no longer refused.
  EXPECT_EQ(link_->count("80"), 2u);
  EXPECT_EQ(link_->last("80")->field("StartPos"), "11");
  EXPECT_EQ(cellAt(*list, 10)->nsTitle(), "正在加载");
  list->removeFromSuperview();
}

TEST_F(InfoListTest, EmptyListShowsOnlyBlankRowsAndKeepsItsStyle) {
  auto list = qzrInfoTableView::createWithFrame({0, 0, 320, 220});
  list->SetInfoData({item("1", "a", 0, "09:30")});
  ASSERT_EQ(list->nCellRow(), 2);
  list->SetInfoData({});
  // The style is decided by the first row's time. An empty list has no first row, so the earlier 2
  // is kept.
  EXPECT_EQ(list->nCellRow(), 2);
  // Five rows of 44 points would fill 220 points, but the minimum of 11 still applies and gives
  // 12.
  EXPECT_EQ(list->numberOfRowsInSection(*list->tableView(), 0), 12);
  for (long row = 0; row < 12; ++row) EXPECT_EQ(cellAt(*list, row)->nsTitle(), "") << row;
  list->SetInfoData({item("1", "a", 0)});
  EXPECT_EQ(list->nCellRow(), 0);
}

TEST_F(InfoListTest, SelectedRowImageOnlyOnATabletWithShowSelect) {
  for (auto idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    for (bool showSelect : {true, false}) {
      SCOPED_TRACE(std::string(idiom == ui::Idiom::Pad ? "tablet" : "phone") + (showSelect ? " show" : " no show"));
      // The device kind is set before the list is made, because several defaults are chosen at
      // creation.
      ui::Device::current().setIdiom(idiom);
      auto list = qzrInfoTableView::createWithFrame({0, 0, 320, 440});
      list->setBShowSelect(showSelect);
      list->SetInfoData({item("1", "a", 0), item("2", "b", 0)});
      list->setNSelectRow(1);
      const bool image = idiom == ui::Idiom::Pad && showSelect;
      // A background image shows up as a pattern colour, so this tells the picture from a plain
      // fill.
      EXPECT_EQ(cellAt(*list, 1)->backgroundColor().isPattern(), image);
      // The unselected row keeps the plain colour in all four combinations.
      EXPECT_EQ(cellAt(*list, 0)->backgroundColor(), qzrThemeColor::qzrThemeBackgroundColorZX());
    }
  }
}

TEST_F(InfoListTest, SelectionTellsTheOwnerOnlyForArticlesAndSubMenus) {
  auto owner = std::make_shared<ChosenRows>();
  // The counting subclass is made directly, so its frame is set in a separate step.
  auto list = std::make_shared<CountingList>();
  list->setFrame({0, 0, 320, 440});
  list->setQzrinfodelegate(owner);
  auto message = item("", "暂无资讯内容", -1);
  auto rolling = item("000", "滚动新闻", 0);
  auto other = item("9", "其他", 2);
  list->SetInfoData({item("1", "文章", 0), rolling, message, other});
  auto& table = *list->tableView();

  // Read after SetInfoData, so that the reload caused by filling the list is not counted as part
  // of a tap.
  int reloads = list->rowCountAsked;
  list->didSelectRowAtIndexPath(table, {0, 2});
  EXPECT_TRUE(owner->chosen.empty());
  EXPECT_EQ(list->rowCountAsked, reloads) << "a message row reloads nothing";
  // A message row is still remembered as the selected one, although nobody is told.
  EXPECT_EQ(list->nSelectRow(), 2);

  list->didSelectRowAtIndexPath(table, {0, 3});
  EXPECT_TRUE(owner->chosen.empty());
  // A row of kind 2 reloads the table but is not passed to the owner. The earlier count still
  // serves as the base, because the message row did not change it.
  EXPECT_GT(list->rowCountAsked, reloads);

  // This item starts as kind 0. Its id "000" makes the list turn it into kind 1 before the owner
  // sees it.
  list->didSelectRowAtIndexPath(table, {0, 1});
  ASSERT_EQ(owner->chosen.size(), 1u);
  EXPECT_EQ(owner->chosen[0], rolling);
  EXPECT_EQ(rolling->nIsIndex, 1) << "the \"000\" row is a sub-menu";

  // Filler rows hold nothing.
  list->didSelectRowAtIndexPath(table, {0, 7});
  EXPECT_EQ(owner->chosen.size(), 1u);
  EXPECT_EQ(list->nSelectRow(), 1);
}

TEST_F(InfoListTest, ExpandedSubMenuCollapsesOnTapAndIsOfferedOnTheNextTap) {
  auto owner = std::make_shared<ChosenRows>();
  auto list = qzrInfoTableView::createWithFrame({0, 0, 222, 600});
  list->setQzrinfodelegate(owner);
  auto parent = item("1001", "要闻精选", 1);
  auto next = item("1003", "研究报告", 1);
  list->SetInfoData({parent, next});
  // The children go in below the selected row, so the selection has to be set before
  // InsertSubMenu.
  list->setNSelectRow(0);
  // Each entry pairs a parent with its children. The list uses it later to tell that the parent is
  // open and which rows to take out.
  list->aySubMenuData().push_back({parent, {item("1101", "国内财经", 1), item("1102", "国际财经", 1)}});
  list->InsertSubMenu(list->aySubMenuData().back().children, parent->nLevel);
  ASSERT_EQ(list->ayInfoData().size(), 4u);
  EXPECT_EQ(list->ayInfoData()[1]->InfoContent, "国内财经");
  // A child's level is the level passed in plus one, here 0 + 1.
  EXPECT_EQ(list->ayInfoData()[1]->nLevel, 1);
  EXPECT_EQ(list->ayInfoData()[3], next);
  EXPECT_EQ(list->indentationLevelForRowAtIndexPath(*list->tableView(), {0, 2}), 1);
  // Row 9 is filler and reports level 0 without an item behind it.
  EXPECT_EQ(list->indentationLevelForRowAtIndexPath(*list->tableView(), {0, 9}), 0);
  EXPECT_TRUE(owner->chosen.empty()) << "a phone list selects nothing by itself";

  // The entry for this parent is found, so the tap folds its two children, 4 - 2 = 2 rows, and
  // removes the entry. With no entry left, the next tap offers the parent to the owner.
  list->didSelectRowAtIndexPath(*list->tableView(), {0, 0});
  EXPECT_TRUE(owner->chosen.empty());
  ASSERT_EQ(list->ayInfoData().size(), 2u);
  EXPECT_TRUE(list->aySubMenuData().empty());
  EXPECT_FALSE(list->bIsSubMenu());

  list->didSelectRowAtIndexPath(*list->tableView(), {0, 0});
  ASSERT_EQ(owner->chosen.size(), 1u);
  EXPECT_EQ(owner->chosen[0], parent);

  // Nothing to collapse for an item without an entry, or none.
  list->DeleteSubMenu(next);
  list->DeleteSubMenu(nullptr);
  EXPECT_EQ(list->ayInfoData().size(), 2u);
  EXPECT_FALSE(list->bIsSubMenu());
}

// Folding a sub-menu open in the tree does not change what the owner shows: the mark stays on
// the row chosen before (wherever the fold moves it), or goes to the folded parent when that
// row was folded into it. Tapping the folded parent again chooses it.
TEST_F(InfoListTest, FoldingASubMenuKeepsTheMarkOnWhatIsShown) {
  // On a tablet the selected row has a picture behind it, which is how the mark is checked below.
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  struct Case {
    const char* what;
    long chosenBefore;          // row chosen before the fold (in the unfolded tree)
    const char* markedAfter;    // the row marked after it
  };
  // Unfolded, the rows are the parent at 0, its children at 1 and 2, 滚动新闻 at 3 and 研究报告 at 4.
  // Folding removes two rows above row 3, so its mark moves to 3 - 2 = 1. A mark on child row 1
  // falls back to the parent at 0.
  const Case cases[] = {
      {"a column below the fold", 3, "滚动新闻"},
      {"a child folded away", 1, "要闻精选"},
      {"the parent itself", 0, "要闻精选"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto owner = std::make_shared<ChosenRows>();
    auto list = qzrInfoTableView::createWithFrame({0, 0, 222, 600});
    list->setQzrinfodelegate(owner);
    auto parent = item("1001", "要闻精选", 1);
    list->SetInfoData({parent, item("000", "滚动新闻", 1), item("1003", "研究报告", 1)});
    list->setNSelectRow(0);
    list->aySubMenuData().push_back({parent, {item("1101", "国内财经", 1), item("1102", "国际财经", 1)}});
    list->InsertSubMenu(list->aySubMenuData().back().children, parent->nLevel);
    ASSERT_EQ(list->ayInfoData().size(), 5u);
    list->setNSelectRow(c.chosenBefore);
    // Forgets anything chosen while the tree was built, so that what follows comes from the taps
    // alone.
    owner->chosen.clear();

    list->tableView()->tapRow({0, 0});
    ASSERT_EQ(list->ayInfoData().size(), 3u) << "folded";
    EXPECT_TRUE(owner->chosen.empty());
    // A selection of -1 would become a huge index in the cast below, so it stops the test here.
    ASSERT_GE(list->nSelectRow(), 0);
    EXPECT_EQ(list->ayInfoData()[static_cast<std::size_t>(list->nSelectRow())]->InfoContent, c.markedAfter);
    EXPECT_EQ(cellAt(*list, list->nSelectRow())->backgroundColor().isPattern(), true);

    list->tableView()->tapRow({0, 0});
    ASSERT_EQ(owner->chosen.size(), 1u);
    EXPECT_EQ(owner->chosen[0], parent);
    EXPECT_EQ(list->nSelectRow(), 0);
    list->removeFromSuperview();
  }
}

// A phone's chosen row is not left selected (grey behind its texts when its page is left);
// the owner is told all the same. A tablet marks it with its picture instead.
TEST_F(InfoListTest, APhonesChosenRowIsNotLeftSelected) {
  for (auto idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    const bool pad = idiom == ui::Idiom::Pad;
    SCOPED_TRACE(pad ? "tablet" : "phone");
    ui::Device::current().setIdiom(idiom);
    auto owner = std::make_shared<ChosenRows>();
    auto list = qzrInfoTableView::createWithFrame({0, 0, 320, 440});
    list->setQzrinfodelegate(owner);
    list->SetInfoData({item("1", "文章一", 0, "09:30"), item("2", "文章二", 0, "09:31")});
    // The tap goes through the table, so the table's own selection is set as well as the list's.
    list->tableView()->tapRow({0, 1});
    ASSERT_EQ(owner->chosen.size(), 1u);
    EXPECT_EQ(owner->chosen[0]->IndexID, "2");
    // The list remembers its chosen row on both devices. On a phone the table's own selection is
    // cleared separately, so the two must not be taken for the same state.
    EXPECT_EQ(list->nSelectRow(), 1);
    if (pad) {
      EXPECT_TRUE(cellAt(*list, 1)->backgroundColor().isPattern());
    } else {
      EXPECT_FALSE(list->tableView()->indexPathForSelectedRow().has_value());
      // Checks the cells too, since a cell could stay highlighted after the table has dropped its
      // selection.
      for (auto* cell : list->tableView()->visibleCells()) EXPECT_FALSE(cell->isSelected());
    }
    list->removeFromSuperview();
  }
}

// The rows past the items (and the loading row) are blank: the list scrolls no further than
// its last item, and not at all while its items fit.
TEST_F(InfoListTest, ScrollingStopsAtTheLastItemShortOfTheBlankRows) {
  struct Case {
    const char* what;
    int count, total;
    double furthest;  // the largest offset a drag reaches
  };
  // Rows are 44 points high and the view is 440. Six rows take 264 and fit, so the limit is 0.
  // Twelve take 528, leaving 88 to scroll, and ten plus the loading row take 484, leaving 44.
  const Case cases[] = {
      {"six menu rows in a 440-point view", 6, 6, 0},
      {"twelve rows, the last page", 12, 12, 12 * 44 - 440},
      {"ten rows and a loading row", 10, 30, 11 * 44 - 440},
  };
  // The loop variable has to be a reference: its address minus the start of the array gives the
  // case's index, and so the menu ids 1101, 1102 and 1103.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    link_->clear();
    auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto list = qzrInfoTableView::createWithFrame({0, 64, 320, 440});
    list->setNMinShowRow(11);
    window->addSubview(list);
    // A menu of its own per case: an earlier case's cached page is not replayed here.
    list->setHsString(std::to_string(1101 + (&c - cases)));
    list->setStockInfo_Request(nullptr, true);
    answerRows(c.count, c.total);
    auto& table = *list->tableView();
    // Twelve rows of 44 points make 528 even for the six-item menu, so without the limit a drag
    // would reach 88 there instead of 0.
    EXPECT_GT(table.contentSize().height, 440) << "blank rows fill the view";
    // The drag is longer than any of the lists, so the offset it ends on is the limit itself.
    table.drag({0, -1000});
    sys::MainLoop::shared().drain();
    EXPECT_DOUBLE_EQ(table.contentOffset().y, c.furthest);
    table.drag({0, 1000});
    sys::MainLoop::shared().drain();
    EXPECT_DOUBLE_EQ(table.contentOffset().y, 0);
    list->removeFromSuperview();
  }
}

TEST_F(InfoListTest, ExpandingUnderTheTabletCentreSelectsTheFirstChild) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  auto centre = std::make_shared<RecordingCentre>();
  auto list = qzrInfoTableView::createWithFrame({0, 0, 222, 600});
  // The owner is handed over twice, once for each interface, and the list uses them for different
  // things: the first to learn whose list it is, the second to pass on chosen rows.
  list->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(centre));
  list->setQzrinfodelegate(std::static_pointer_cast<qzrInfoDelegate>(centre));
  auto parent = item("1001", "要闻精选", 1);
  list->SetInfoData({item("805632192", "今日关注", 1), parent});
  // Without an engine (no first page requested) the first row is not chosen by itself.
  EXPECT_TRUE(centre->chosen.empty());
  // The parent is row 1, so its first child lands on row 1 + 1 = 2, the row expected to be
  // selected afterwards.
  list->setNSelectRow(1);
  auto first = item("1101", "国内财经", 1);
  // The 0 is the parent's level, which gives the children level 1.
  list->InsertSubMenu({first, item("1102", "国际财经", 1)}, 0);
  ASSERT_EQ(centre->chosen.size(), 1u);
  EXPECT_EQ(centre->chosen[0], first);
  EXPECT_EQ(list->nSelectRow(), 2);
  EXPECT_EQ(first->nLevel, 1);
}

// An owner page of any class that takes chosen rows.
class NamedOwnerPage : public ui::ViewController, public qzrHqBaseViewDelegate, public qzrInfoDelegate {
public:
  explicit NamedOwnerPage(std::string name) : name_(std::move(name)) {}
  // The list goes by its owner's class name, so one class can play several pages here, including
  // one that must get no row.
  std::string className() const override { return name_; }
  bool respondsSetInfoItem() const override { return true; }
  void SetInfoItem(ui::View&, const std::shared_ptr<qzrInfoItem>& item) override { chosen.push_back(item); }
  std::vector<std::shared_ptr<qzrInfoItem>> chosen;

private:
  std::string name_;
};

TEST_F(InfoListTest, OnlyTheCentreAndTheFundamentalsPageGetTheFirstRowByThemselves) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  struct Case {
    const char* owner;
    bool selects;
  } cases[] = {{"qzrZXCenterViewController", true}, {"qzrStockF10ViewController", true}, {"qzrHomeViewController", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    link_->clear();
    auto owner = std::make_shared<NamedOwnerPage>(c.owner);
    auto list = qzrInfoTableView::createWithFrame({0, 0, 330, 600});
    list->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(owner));
    list->setQzrinfodelegate(std::static_pointer_cast<qzrInfoDelegate>(owner));
    // A menu of its own per case: the rows an earlier case stored are not replayed here
    // (a replay shows its rows, and so selects, before the answer or not, by timing).
    list->setHsString(std::to_string(1101 + (&c - cases)));
    list->setStockInfo_Request(nullptr, true);
    // Count and total are equal, so no second page is asked for and the choices counted next come
    // from this first page.
    answerRows(3, 3);
    EXPECT_EQ(owner->chosen.size(), c.selects ? 1u : 0u);
    // Expanding selects the first child for the centre only.
    owner->chosen.clear();
    list->setNSelectRow(0);
    // One child is enough here: the centre is given it at once, while the fundamentals page, which
    // did get its first row above, is not.
    list->InsertSubMenu({item("S1", "子栏目", 1)}, 0);
    EXPECT_EQ(owner->chosen.size(), std::string(c.owner) == "qzrZXCenterViewController" ? 1u : 0u);
    list->removeFromSuperview();
  }
}

TEST_F(InfoListTest, TabletCentreGetsTheFirstRowOfEachFirstPage) {
  // Both cases use menu 1101, so the phone list may replay rows stored by the tablet list. A phone
  // chooses nothing from either source, so the timing does not matter. With the tablet second, a
  // replay could choose a row as well.
  for (auto idiom : {ui::Idiom::Pad, ui::Idiom::Phone}) {
    SCOPED_TRACE(idiom == ui::Idiom::Pad ? "tablet" : "phone");
    ui::Device::current().setIdiom(idiom);
    link_->clear();
    auto centre = std::make_shared<RecordingCentre>();
    auto list = qzrInfoTableView::createWithFrame({0, 0, 330, 600});
    list->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(centre));
    list->setQzrinfodelegate(std::static_pointer_cast<qzrInfoDelegate>(centre));
    list->setHsString("1101");
    list->setStockInfo_Request(nullptr, true);
    answerRows(3, 3);
    if (idiom == ui::Idiom::Pad) {
      ASSERT_EQ(centre->chosen.size(), 1u);
      EXPECT_EQ(centre->chosen[0]->IndexID, "A0");
    } else {
      EXPECT_TRUE(centre->chosen.empty());
    }
    list->removeFromSuperview();
  }
}

TEST_F(InfoListTest, RefreshOfTheSameMenuFetchesEveryLoadedRowAndANewMenuStartsEmpty) {
  auto list = qzrInfoTableView::createWithFrame({0, 0, 320, 600});
  list->setHsString("1101");
  list->setStockInfo_Request(nullptr, true);
  // Room for about thirteen rows in 600 points brings the loading row at index 10 into view, so
  // showing the first page sends the second request.
  answerRows(10, 30);
  ASSERT_EQ(link_->count("80"), 2u);
  answerRows(10, 30);  // the second page, appended
  // With twenty items the loading row is at index 20, below the visible part, so no third page is
  // requested yet.
  ASSERT_EQ(list->ayInfoData().size(), 20u);
  list->setStockInfo_Request(nullptr, true);
  auto refresh = link_->last("80");
  ASSERT_TRUE(refresh);
  EXPECT_EQ(refresh->field("StartPos"), "1");
  // One request from row 1 for 20 rows covers both loaded pages, so a refresh does not shorten the
  // list.
  EXPECT_EQ(refresh->field("MaxCount"), "20");
  EXPECT_EQ(refresh->field("menu_id"), "1101");
  EXPECT_EQ(list->ayInfoData().size(), 20u) << "rows stay until the answer";

  // This sets the new menu id, and the request on the next line fetches its rows. The old rows are
  // cleared there instead of waiting for the answer, as they would belong to the wrong menu.
  list->setStockInfo_HsString(nullptr, std::string("1102"));
  list->setStockInfo_Request(nullptr, true);
  EXPECT_TRUE(list->ayInfoData().empty()) << "a new menu clears the list at once";
  EXPECT_EQ(link_->last("80")->field("menu_id"), "1102");
  // An empty id keeps the menu.
  list->setStockInfo_HsString(nullptr, std::string());
  EXPECT_EQ(list->hsString(), "1102");
  list->removeFromSuperview();
}

TEST_F(InfoListTest, TheEngineLeavesTheQuoteLinkWithTheView) {
  auto comm = qzrMoblieStockComm::getSharehqInstance();
  const std::size_t before = comm->listenerCount();
  auto parent = std::make_shared<ui::View>();
  auto list = qzrInfoTableView::createWithFrame({0, 0, 320, 440});
  parent->addSubview(list);
  // Asking for the first page gives the list its engine, and the engine is what adds the one
  // listener.
  list->setStockInfo_Request(nullptr, true);
  EXPECT_EQ(comm->listenerCount(), before + 1);
  // The list is still held by this test, so leaving the superview is enough to release the
  // listener, without destruction.
  list->removeFromSuperview();
  EXPECT_EQ(comm->listenerCount(), before);

  // A view released without leaving its superview takes its engine off the link too.
  auto dropped = qzrInfoTableView::createWithFrame({0, 0, 320, 440});
  dropped->setStockInfo_Request(nullptr, true);
  EXPECT_EQ(comm->listenerCount(), before + 1);
  // This drops the last reference, so here destruction has to do the work that removeFromSuperview
  // did above.
  dropped.reset();
  EXPECT_EQ(comm->listenerCount(), before);
}

TEST_F(InfoListTest, ListDefaultsByCreationAndDevice) {
  for (auto idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    ui::Device::current().setIdiom(idiom);
    const bool pad = idiom == ui::Idiom::Pad;
    // The two ways of creation start out differently: create() gives two-line rows and asks for
    // the list, while createWithFrame() gives one-line rows and does not.
    auto made = qzrInfoTableView::create();
    auto framed = qzrInfoTableView::createWithFrame({0, 0, 100, 100});
    EXPECT_EQ(made->nCellRow(), 2);
    EXPECT_TRUE(made->bRequestList());
    EXPECT_EQ(framed->nCellRow(), 0);
    EXPECT_FALSE(framed->bRequestList());
    EXPECT_EQ(framed->nMinShowRow(), 11);
    EXPECT_EQ(framed->nMaxCount(), 10);
    // -1 stands for no chosen row.
    EXPECT_EQ(framed->nSelectRow(), -1);
    EXPECT_EQ(framed->nsBackImage(), pad ? "QZRReportContentBG.png" : "");
    EXPECT_EQ(framed->pFont(), gfx::Font::named("HelveticaNeue", pad ? 15 : 14));
    EXPECT_EQ(framed->tableView()->separatorStyle(),
              pad ? ui::TableViewSeparatorStyle::None : ui::TableViewSeparatorStyle::SingleLine);
    EXPECT_FALSE(framed->tableView()->bounces());
    EXPECT_EQ(framed->tableView()->frame(), gfx::Rect(0, 0, 100, 100));
  }
}

// ---- cells

TEST_F(InfoListTest, CellLabelsFollowSizeIndentationStyleAndTime) {
  struct Case {
    double w, h;
    long level;
    int64_t cellRow;
    const char* time;
  } cases[] = {
      {320, 44, 0, 0, ""},      {320, 44, 0, 0, "09:30"}, {320, 44, 1, 2, "12-15 09:30"},
      {330, 60, 2, 3, ""},      {222, 44, 1, 1, "x"},
  };
  for (auto idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    ui::Device::current().setIdiom(idiom);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " level " + std::to_string(c.level) + " rows " +
                   std::to_string(c.cellRow) + " time '" + c.time + "'");
      auto cell = std::make_shared<qzrInfoTableViewCell>(ui::TableViewCellStyle::Default, "InfoCell");
      cell->setFrame({0, 0, c.w, c.h});
      cell->setIndentationLevel(c.level);
      cell->setNCellRow(c.cellRow);
      // Size, level and line count are set before the content, so the frames checked below follow
      // from their final values.
      cell->SetContent(std::string("央行开展逆回购操作"), std::string(c.time));
      // Each level of indentation moves the labels by 20 points.
      const double I = 20.0 * static_cast<double>(c.level);
      // A row count of 1 is treated like 0: the cell is multi-line from 2 upwards.
      const bool multi = c.cellRow >= 2;
      const bool timed = std::string(c.time) != "";

      auto* bullet = cell->bulletLabel();
      ASSERT_TRUE(bullet);
      // The bullet takes half the height when the cell is multi-line or has a time. The 222 x 44
      // case has row count 1 and time "x", so its bullet is 22 high although no time is shown.
      EXPECT_EQ(bullet->frame(), gfx::Rect(I, 0, 20, multi || timed ? c.h / 2 : c.h));
      EXPECT_EQ(bullet->text(), "•");
      EXPECT_EQ(bullet->font(), gfx::Font::named("HelveticaNeue-Bold", 20));
      EXPECT_EQ(bullet->textAlignment(), gfx::TextAlignment::Center);
      EXPECT_TRUE(bullet->adjustsFontSizeToFitWidth());

      auto* title = cell->titleLabel();
      ASSERT_TRUE(title);
      // For the 330 x 60 case at level 2 the indentation is 40, so the title starts at 60 and is
      // 330 - 40 - 20 = 270 wide.
      EXPECT_EQ(title->frame(), gfx::Rect(I + 20, 0, c.w - I - 20, c.h));
      EXPECT_EQ(title->font(), gfx::Font::named("HelveticaNeue", 15));
      EXPECT_EQ(title->textAlignment(), gfx::TextAlignment::Left);
      EXPECT_EQ(title->numberOfLines(), multi ? static_cast<int>(c.cellRow) : 0);
      EXPECT_EQ(title->textColor(), qzrThemeColor::qzrThemeTextColorLabel());
      // The title of an old-style cell carries the bullet in its text.
      EXPECT_EQ(cell->nsTitle(), "• 央行开展逆回购操作");
      // Searching backwards from position 0 makes this a prefix test, so text added after the
      // title is allowed.
      EXPECT_EQ(title->text().rfind("• 央行开展逆回购操作", 0), 0u) << "top-aligned text starts with the title";

      auto* time = cell->timeLabel();
      if (multi) {
        ASSERT_TRUE(time);
        const double th = c.h / static_cast<double>(c.cellRow);
        // The indentation is taken off the right side too. In the 330 x 60 case with three rows, x
        // is 330 - 40 - 100 = 190, the height is 60 / 3 = 20 and y is 60 - 20 = 40.
        EXPECT_EQ(time->frame(), gfx::Rect(c.w - I - 100, c.h - th, 100, th));
        EXPECT_EQ(time->text(), c.time);
        EXPECT_EQ(time->font(), gfx::Font::named("HelveticaNeue", 12));
        EXPECT_EQ(time->textAlignment(), gfx::TextAlignment::Right);
        EXPECT_FALSE(time->isHidden());
      } else {
        // A one-line cell may have no time label at all or a hidden one, and either is accepted.
        EXPECT_TRUE(!time || time->isHidden());
      }
    }
  }
}

TEST_F(InfoListTest, CellTitleBulletRuleAndEmptyTitle) {
  auto cell = std::make_shared<qzrInfoTableViewCell>(ui::TableViewCellStyle::Default, "InfoCell");
  cell->setFrame({0, 0, 320, 44});
  cell->SetContent(std::string("• 已有圆点"), std::nullopt);
  // A title that already begins with the bullet does not get a second one.
  EXPECT_EQ(cell->nsTitle(), "• 已有圆点");
  cell->setBNewStyle(true);
  cell->SetContent(std::string("新样式"), std::nullopt);
  EXPECT_EQ(cell->nsTitle(), "新样式");
  // In the new style the title text stays free of the bullet, and the separate label still shows
  // it.
  EXPECT_EQ(cell->bulletLabel()->text(), "•");
  cell->SetContent(std::nullopt, std::nullopt);
  EXPECT_EQ(cell->nsTitle(), "");
  // Without a title the bullet goes too, so that a filler row made from a reused cell looks blank.
  EXPECT_EQ(cell->bulletLabel()->text(), "");
  // A reused multi-line cell turned one-line shows no old time.
  cell->setNCellRow(2);
  cell->SetContent(std::string("a"), std::string("09:30"));
  // The label made for the two-line content still exists after this change, so it has to be hidden
  // when the new content is set.
  cell->setNCellRow(0);
  cell->SetContent(std::string("b"), std::string());
  EXPECT_TRUE(cell->timeLabel()->isHidden());
}

TEST_F(InfoListTest, PhoneCellFillsItsRectWithTheInformationBackground) {
  for (auto idiom : {ui::Idiom::Phone, ui::Idiom::Pad}) {
    ui::Device::current().setIdiom(idiom);
    auto cell = std::make_shared<qzrInfoTableViewCell>(ui::TableViewCellStyle::Default, "InfoCell");
    cell->setFrame({0, 0, 320, 44});
    // Records the drawing calls, so they can be checked without rendering anything.
    gfx::RecordingContext ctx;
    cell->drawRect(ctx, {0, 0, 320, 44});
    auto fills = ctx.ops(gfx::DrawOp::Kind::Fill);
    if (idiom == ui::Idiom::Phone) {
      ASSERT_EQ(fills.size(), 1u);
      EXPECT_EQ(fills[0].bounds, gfx::Rect(0, 0, 320, 44));
      EXPECT_EQ(fills[0].color(), qzrThemeColor::qzrThemeBackgroundColorZX());
      EXPECT_EQ(cell->pBackColor(), qzrThemeColor::qzrThemeBackgroundColorZX());
    } else {
      // Looks at drawing of any kind and not just fills: a tablet cell must draw nothing itself,
      // which leaves the background picture set by the list in view.
      EXPECT_TRUE(ctx.ops().empty());
    }
  }
}

}  // namespace
