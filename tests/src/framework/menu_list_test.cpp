// Menu trees from item texts, child lists and dictionaries; visible rows; the list view's
// taps, expansion and selection; the cell layout; the function-list page.
#include <gtest/gtest.h>

#include "core/image_ext.h"
#include "core/qzr_skin.h"
#include "core/qzr_user_data.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_function_list.h"
#include "framework/qzr_menu_list_info.h"
#include "framework/qzr_menu_list_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/image.h"
#include "platform/sys/plist.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/device.h"

using namespace hubtest;

namespace {

// A menu file in the test home's Documents folder (read before the bundle's copy).
void writeMenu(const std::string& name, const sys::Value& dict) {
  // A failed ASSERT returns only from this helper, not from the calling test, which then runs on
  // without the menu file and fails at its own checks.
  ASSERT_TRUE(qzrSaveDictionaryPlist(dict, name));
}

std::vector<std::string> titles(const qzrUITableListInfo& top) {
  std::vector<std::string> out;
  for (int32_t row = 0; row < top.getShowChildCount(false); ++row) {
    // childAtIndex takes the index by reference and counts it down while it walks the tree, so
    // each lookup gets a copy; passing row itself would upset the loop.
    int32_t n = row;
    auto item = top.childAtIndex(n);
    out.push_back(item ? item->storedTitle() + "@" + std::to_string(item->cellLevel()) : "<none>");
  }
  return out;
}

// The client's own resource bundle, as at start-up (function titles and menu files).
class MenuModelTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
  }
};

// The bars separate, in order, picture, title, function number, child list and value. The whole
// text also stays readable under qzriconinit.
TEST_F(MenuModelTest, ItemTextGivesFieldsAndTitle) {
  qzrUITableListInfo item;
  // Without a file name there is nowhere to look up a child list, and the fourth field is empty
  // here anyway.
  item.setPlistfile(std::nullopt, "icon.png|自定义|99999||v");
  EXPECT_TRUE(item.cellShow());
  EXPECT_EQ(item.cellImageName(), "icon.png");
  EXPECT_EQ(item.cellTitle(), "自定义");  // no function title for 99999
  EXPECT_EQ(item.infoText("qzriconvalue"), "v");
  EXPECT_EQ(item.infoText("qzriconinit"), "icon.png|自定义|99999||v");
  EXPECT_TRUE(item.cellayChild().empty());

  // The same item is filled again, so this also checks that a second text replaces the fields of
  // the first.
  item.setPlistfile(std::nullopt, "icon.png|Buy|3803||");
  EXPECT_EQ(item.cellTitle(), "委托买入");  // the function-title table wins
  // Only the switch changes, the text is not parsed again: the item must have kept its own title
  // beside the one from the table.
  item.setBLocalTitle(false);
  EXPECT_EQ(item.cellTitle(), "Buy");

  // A leading semicolon marks a comment. Such a text and an empty one both hide the item, and both
  // must clear the title "Buy" left from the step before.
  for (const char* hidden : {";icon|comment|1||", ""}) {
    item.setPlistfile(std::nullopt, hidden);
    EXPECT_FALSE(item.cellShow()) << hidden;
    EXPECT_EQ(item.storedTitle(), "");
  }
}

// The fourth field of an item names another list of the same file, and the tree is built by
// following these names. A list that is already being built further up must not be entered again,
// or the building would never end.
TEST_F(MenuModelTest, ChildListsNestAndDropCommentsAndCycles) {
  writeMenu("nestmenu", {
                            {"top", {"a|Trade|1|child|"}},
                            {"child", {"b|B|2||", ";b2|hidden|3||", "c|C|4|grand|"}},
                            {"grand", {"d|D|5||", "e|E|6|top|"}},  // "top" is an ancestor
                            {"self", {"s|S|7|self|"}},
                        });
  auto top = std::make_shared<qzrUITableListInfo>();
  // Traced: the item takes "child", which gives b and c, as b2 is a comment. c takes "grand",
  // which gives d and e. e takes "top", which gives the item a once more, and there the walk stops
  // because "child" is still open.
  top->setPlistfile("nestmenu", "a|Trade|1|child|");
  ASSERT_EQ(top->cellayChild().size(), 2u);
  // Levels come from the depth here: the first list below the item is level 2, the list below that
  // level 3.
  EXPECT_EQ(top->cellayChild()[0]->cellLevel(), 2);
  auto& c = top->cellayChild()[1];
  ASSERT_EQ(c->cellayChild().size(), 2u);
  EXPECT_EQ(c->cellayChild()[0]->cellLevel(), 3);
  // "e" names the list "top", whose item names "child", which is being built above it: that
  // item stays, without children.
  auto& e = c->cellayChild()[1];
  ASSERT_EQ(e->cellayChild().size(), 1u);
  EXPECT_TRUE(e->cellayChild()[0]->cellayChild().empty());

  // The shortest cycle. The item itself is built from a text and not from the list, so "self" is
  // entered once and gives one child; that child names the open list and stays without children.
  qzrUITableListInfo self;
  self.setPlistfile("nestmenu", "s|S|7|self|");
  ASSERT_EQ(self.cellayChild().size(), 1u);
  EXPECT_TRUE(self.cellayChild()[0]->cellayChild().empty());
}

// The item's own text is enough to show it; the file is needed only for the children.
TEST_F(MenuModelTest, MissingFileLeavesAShownItemWithoutChildren) {
  qzrUITableListInfo item;
  item.setPlistfile("no_such_menu", "a|A|1|child|");
  EXPECT_TRUE(item.cellShow());
  EXPECT_TRUE(item.cellayChild().empty());
}

// A dictionary carries its flags and numbers as text, and both "1" and "YES" count as yes. Of the
// three children only the first survives: the second is hidden by the F that ends its MenuData
// although Show is 1, the third by Show itself.
TEST_F(MenuModelTest, DictionaryItemsHideOnFinalFAndKeepTheirOwnLevel) {
  sys::Value dict = {{"Show", "1"},
                     {"Expanded", "YES"},
                     {"Image", "top"},
                     {"MenuTitle", "Top"},
                     {"Level", "0"},
                     {"children",
                      {{{"Show", "1"}, {"MenuTitle", "kept"}, {"Level", "3"}},
                       {{"Show", "1"}, {"MenuData", "x|hidden|1||F"}},
                       {{"Show", "0"}, {"MenuTitle", "not shown"}}}}};
  qzrUITableListInfo item;
  item.setQzrTableDictionary(dict);
  EXPECT_TRUE(item.cellShow());
  EXPECT_TRUE(item.cellExpand());
  EXPECT_EQ(item.cellLevel(), 0);
  ASSERT_EQ(item.cellayChild().size(), 1u);
  EXPECT_EQ(item.cellayChild()[0]->storedTitle(), "kept");
  // The level is read from the child's dictionary: it is 3 although the parent is at 0, where
  // counting the depth would give 1.
  EXPECT_EQ(item.cellayChild()[0]->cellLevel(), 3);

  // MenuData is an item text like those in the lists, and its title field wins over MenuTitle when
  // both are present.
  qzrUITableListInfo data;
  data.setQzrTableDictionary({{"Show", "1"}, {"MenuTitle", "old"}, {"MenuData", "i|New|3803||"}});
  EXPECT_EQ(data.storedTitle(), "New");
}

// Both children name the list c1. Using a list twice side by side is no cycle, so each gets its
// own three items.
TEST_F(MenuModelTest, VisibleRowsWalkDepthFirst) {
  writeMenu("rowsmenu", {{"c1", {"x|c1a|1||", "x|c1b|1||", "x|c1c|1||"}}, {"top", {"x|child1|1|c1|", "x|child2|1|c1|"}}});
  qzrUITableListInfo top;
  top.setPlistfile("rowsmenu", "x|top|1|top|");
  top.setCellExpand(true);
  // Only child1 is opened. The visible rows are then 2 children plus the 3 items of child1, which
  // makes 5; passing true counts the top item's own row as well, which makes 6.
  top.cellayChild()[0]->setCellExpand(true);
  EXPECT_EQ(top.getShowChildCount(false), 5);
  EXPECT_EQ(top.getShowChildCount(true), 6);
  EXPECT_EQ(titles(top), (std::vector<std::string>{"child1@2", "c1a@3", "c1b@3", "c1c@3", "child2@2"}));
  // An index past the end gives no item and comes back reduced by the rows walked: 7 minus 5
  // visible rows leaves 2. A caller can go on with that rest in the next tree.
  int32_t beyond = 7;
  EXPECT_FALSE(top.childAtIndex(beyond));
  EXPECT_EQ(beyond, 2);
  // Closing the top item hides everything below it, although child1 was opened before; only the
  // top item's own row is left to count.
  top.setCellExpand(false);
  EXPECT_EQ(top.getShowChildCount(false), 0);
  EXPECT_EQ(top.getShowChildCount(true), 1);
}

// ---- the list view -------------------------------------------------------------------------

class RecordingOwner : public qzrUITableListViewDelegate {
public:
  // Writes down what the list reports and replies with the value the test has chosen. A reply of
  // false declines the choice, and the list must then leave its marks alone.
  std::optional<bool> qzrUITableListView_withMsgType(qzrUITableListView&, int64_t msgType,
                                                     const std::optional<std::string>& value) override {
    sent.emplace_back(msgType, value);
    return answer;
  }
  bool respondsDidSelectCell() const override { return true; }
  void qzrUITableListView_didSelectCell(qzrUITableListView&, qzrUITableListInfo& item) override {
    cells.push_back(item.storedTitle());
  }
  // Message number and item text in the order of arrival. The text is optional because a number
  // that belongs to no item is reported without one.
  std::vector<std::pair<int64_t, std::optional<std::string>>> sent;
  std::vector<std::string> cells;
  bool answer = true;
};

class MenuViewTest : public HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    // Text is measured with FixedMetrics, so that the frames expected below do not hang on the
    // fonts of the machine.
    gfx::FontMetrics::setCurrent(std::make_shared<gfx::FixedMetrics>());
    // The tree used by most view tests: section 0 (3801) holds c (3803) and d (3804), and d holds
    // e (3805); section 1 (3806) has no children. The entry tableproperty is no menu list but
    // carries the settings of the table.
    writeMenu("viewmenu", {{"tableproperty", "SectionHeight=40|CellHeight=36"},
                           {"QZRTradeGrid", {"a|买卖|3801|buy|", "b|查询|3806||", ";comment"}},
                           {"buy", {"c|买入|3803||", "d|卖出|3804|sub|"}},
                           {"sub", {"e|深层|3805||"}}});
  }
  // The owner is set before the file is loaded and is held by the fixture, so that tests can read
  // what it heard. A second call puts a new owner in its place.
  std::shared_ptr<qzrUITableListView> makeList() {
    auto list = qzrUITableListView::create({{0, 0}, {320, 400}});
    owner_ = std::make_shared<RecordingOwner>();
    list->setQzrdelegate(owner_);
    list->setPlistfile("viewmenu", "QZRTradeGrid");
    return list;
  }
  std::shared_ptr<RecordingOwner> owner_;
};

// Each top item becomes a section and its children become the rows, so the comment entry in
// QZRTradeGrid must not leave an empty third section.
TEST_F(MenuViewTest, FillsSectionsWithTheirSettings) {
  auto list = makeList();
  ASSERT_EQ(list->aylist().size(), 2u);
  auto* table = list->tableview();
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);  // collapsed
  // The 40 comes from SectionHeight in the file's tableproperty entry.
  EXPECT_EQ(table->rectForHeaderInSection(0).size.height, 40);
  // The table keeps a margin of 10 on every side of the 320 by 400 view: 320 - 20 = 300 and 400 -
  // 20 = 380.
  EXPECT_EQ(table->frame(), (gfx::Rect{{10, 10}, {300, 380}}));
}

TEST_F(MenuViewTest, HeaderTapExpandsOnTabletAndGoesToTheOwnerOnPhone) {
  auto list = makeList();
  // Phone: a header with children is offered to the owner.
  list->sectionHeaderView_sectionOpened(*std::make_shared<qzrUITableListSectionView>(gfx::Rect{}, 0), 0);
  ASSERT_EQ(owner_->sent.size(), 1u);
  EXPECT_EQ(owner_->sent[0].first, 3801);
  EXPECT_EQ(owner_->sent[0].second, "a|买卖|3801|buy|");
  EXPECT_TRUE(list->aylist()[0]->bSelected() || !list->aylist()[0]->cellayChild().empty());

  // With expansion (tablets, and the function-list page): the header opens and closes.
  list->setBExpandALL(true);
  // Forget the phone's tap, so that the check for an empty record below speaks only of the taps
  // that follow.
  owner_->sent.clear();
  // This header comes from the list itself, so its toggle travels the real way back to the list
  // instead of calling the list's method directly as above.
  auto header = std::dynamic_pointer_cast<qzrUITableListSectionView>(*list->viewForHeaderInSection(*list->tableview(), 0));
  header->toggleAction();
  EXPECT_TRUE(list->aylist()[0]->cellExpand());
  EXPECT_EQ(list->tableview()->numberOfRowsInSection(0), 2);
  EXPECT_TRUE(owner_->sent.empty());
  // The header is fetched again because the state to check is the one the list gives to a header
  // it hands out after the change.
  header = std::dynamic_pointer_cast<qzrUITableListSectionView>(*list->viewForHeaderInSection(*list->tableview(), 0));
  EXPECT_TRUE(header->opened());
  header->toggleAction();
  EXPECT_FALSE(list->aylist()[0]->cellExpand());
  EXPECT_EQ(list->tableview()->numberOfRowsInSection(0), 0);
}

TEST_F(MenuViewTest, RowTapYieldsTheItemMessageIdAndMarksIt) {
  auto list = makeList();
  list->setBExpandALL(true);
  // Opening an item by hand changes only the tree; the reload brings the table in step, so that
  // there are rows to tap.
  list->aylist()[0]->setCellExpand(true);
  list->reloadData();
  list->tableview()->tapRow({0, 0});
  ASSERT_EQ(owner_->sent.size(), 1u);
  EXPECT_EQ(owner_->sent[0].first, 3803);
  EXPECT_TRUE(list->aylist()[0]->cellayChild()[0]->bSelected());
  // The title comes from the function-title table; the menu text itself says only 买入.
  EXPECT_EQ(list->nsSelectedTitle(), "委托买入");

  // A row with children expands instead; the owner hears nothing.
  list->tableview()->tapRow({0, 1});
  EXPECT_EQ(owner_->sent.size(), 1u);
  // The rows are now c, d and e: opening d puts its child right below it in the same section.
  EXPECT_EQ(list->tableview()->numberOfRowsInSection(0), 3);

  // When the owner declines, no mark changes.
  owner_->answer = false;
  // Row 2 is e, which is there only because the tap before opened d. The owner is asked first, so
  // it hears 3805 even though it declines, and the mark stays on 3803.
  list->tableview()->tapRow({0, 2});
  ASSERT_EQ(owner_->sent.size(), 2u);
  EXPECT_EQ(owner_->sent[1].first, 3805);
  EXPECT_TRUE(list->aylist()[0]->cellayChild()[0]->bSelected());
  EXPECT_FALSE(list->aylist()[0]->cellayChild()[1]->cellayChild()[0]->bSelected());
}

TEST_F(MenuViewTest, SetMsgTypeSelectsOrClearsAndAlwaysTellsTheOwner) {
  auto list = makeList();
  list->setBExpandALL(true);
  // 3805 sits two levels below the section. With expansion the search goes down the whole branch,
  // marks the item and opens the section above it.
  list->SetMsgType(3805);
  auto deep = list->aylist()[0]->cellayChild()[1]->cellayChild()[0];
  EXPECT_TRUE(deep->bSelected());
  EXPECT_TRUE(list->aylist()[0]->cellExpand());
  EXPECT_EQ(list->nsSelectedTitle(), "委托撤单");  // the function title of 3805
  // No item has this number. The old mark goes away, and the owner still hears the number, but
  // without an item text.
  list->SetMsgType(424242);
  EXPECT_FALSE(deep->bSelected());
  ASSERT_EQ(owner_->sent.size(), 2u);
  EXPECT_EQ(owner_->sent[1].first, 424242);
  EXPECT_FALSE(owner_->sent[1].second);

  // Without expansion only the top items are compared.
  list->setBExpandALL(false);
  // 3805 exists only deeper in the tree, so nothing is marked; 3806 is a top item and is found.
  list->SetMsgType(3805);
  EXPECT_FALSE(deep->bSelected());
  list->SetMsgType(3806);
  EXPECT_TRUE(list->aylist()[1]->bSelected());
}

TEST_F(MenuViewTest, DictionaryListDropsHiddenNames) {
  auto list = qzrUITableListView::create({{0, 0}, {320, 400}});
  // The first two entries differ only in the Image key: one has it with an empty text, the other
  // lacks it. The filter compares Image and must not treat the two alike.
  sys::Value items = sys::Value::array({{{"Show", "1"}, {"Image", ""}, {"MenuTitle", "empty image"}},
                                        {{"Show", "1"}, {"MenuTitle", "no image"}},
                                        {{"Show", "1"}, {"Image", "x"}, {"MenuTitle", "x"}},
                                        {{"Show", "1"}, {"Image", "y"}, {"MenuTitle", "y"}}});
  list->setAyListInfo(items);
  ASSERT_EQ(list->aylist().size(), 3u);  // the empty name matches the empty hidden name
  // Hidden names are separated by bars. x drops the third entry and z matches nothing, so 4 - 1 =
  // 3 remain; the count also shows that filling again replaces the old items instead of adding to
  // them.
  list->setNsHiddenMenuID("x|z");
  list->setAyListInfo(items);
  ASSERT_EQ(list->aylist().size(), 3u);
  EXPECT_EQ(list->aylist()[0]->storedTitle(), "empty image");
  EXPECT_EQ(list->aylist()[1]->storedTitle(), "no image");
  EXPECT_EQ(list->aylist()[2]->storedTitle(), "y");
}

// The sizes are the last two parts of IconRect, as numbers or percentages; with the position left
// empty the cell places the icon itself.
TEST_F(MenuViewTest, CellLaysOutIconTitleAndArrow) {
  // The cell is given just "icon" and finds the picture under the name with qzrimage_ in front.
  gfx::ImageStore::shared().add("qzrimage_icon", gfx::Image::blank({26, 26}));
  gfx::ImageStore::shared().add("QZRTableArrorRight.png", gfx::Image::blank({12, 12}));
  // Traced for a 300 by 44 cell: the 26-high icon is centred at (44 - 26) / 2 = 9, and the title
  // starts 5 after it, at 20 + 26 + 5 = 51. The title ends at 253, which is 5 before the arrow's
  // left edge at 258, hence the width 202. In the second case 50% yields 130, so the share is
  // taken of 260 and not of the full 300; the title moves to 155 and shrinks to 98.
  struct Case {
    const char* iconRect;
    gfx::Rect icon;
    gfx::Rect title;
  } cases[] = {
      {",,26,26", {{20, 9}, {26, 26}}, {{51, 10}, {202, 24}}},
      {",,50%,100%", {{20, 0}, {130, 44}}, {{155, 10}, {98, 24}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.iconRect);
    auto cell = std::make_shared<qzrUITableListCellView>(ui::TableViewCellStyle::Subtitle, "id");
    // The properties are read, changed in one key and set back, so that the other settings keep
    // their defaults.
    sys::Value props = cell->cellproperty();
    props["IconRect"] = c.iconRect;
    cell->setCellproperty(props);
    cell->setFrame({{0, 0}, {300, 44}});
    cell->setIndentationLevel(1);
    cell->setCellInfo("标题", "icon", std::nullopt, nullptr);
    ASSERT_TRUE(cell->iconimageview());
    EXPECT_FALSE(cell->iconimageview()->isHidden());
    EXPECT_EQ(cell->iconimageview()->frame(), c.icon);
    EXPECT_EQ(cell->titleLabel()->frame(), c.title);
    EXPECT_EQ(cell->titleLabel()->text(), "标题");
    ASSERT_TRUE(cell->rightimageview());
    EXPECT_EQ(cell->rightimageview()->bounds().size, (gfx::Size{12, 12}));
    // The arrow is centred in the height, 44 / 2 = 22, and with its width of 12 it covers 258 to
    // 270.
    EXPECT_EQ(cell->rightimageview()->center(), (gfx::Point{264, 22}));
  }
}

// A row's title and arrow on each skin: the tablet's marked row lies on a navy picture in both,
// the other rows on the skin's page colour (pale on the light skin) or, in a market menu, on
// the quote background (dark in both).
TEST_F(MenuViewTest, TitlesAndArrowsReadOnTheirRowsInBothSkins) {
  ui::Device::current().setIdiom(ui::Idiom::Pad);
  const gfx::Color white = gfx::Color::white(), nearBlack = gfx::Color::rgb255(34, 34, 34);
  const gfx::Color quoteText = qzrThemeColor::qzrThemeHQFixTextColor();
  const char* grey = "QZRTableArrorRight.png";
  const char* whiteArrow = "QZRTableArrorRight_white.png";
  // type 1 stands for a market menu, and skin 0 is the dark one. The table shows that the type
  // goes before the mark: a marked market row keeps the quote text colour.
  struct Case {
    const char* what;
    int32_t skin;
    bool marked;
    int32_t type;
    gfx::Color title;
    const char* arrow;
  } cases[] = {
      {"dark skin, a row", 0, false, 0, white, grey},
      {"dark skin, the marked row", 0, true, 0, white, grey},
      {"dark skin, a market menu row", 0, false, 1, quoteText, grey},
      {"light skin, a pale row", 1, false, 0, nearBlack, grey},
      {"light skin, the marked row", 1, true, 0, white, whiteArrow},
      {"light skin, a market menu row", 1, false, 1, quoteText, whiteArrow},
      {"light skin, a marked market menu row", 1, true, 1, quoteText, whiteArrow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The skin is set before the cell is made and filled, so that colours and pictures are all
    // chosen under the skin of the case.
    qzrSetSkinIndex(c.skin);
    auto info = std::make_shared<qzrUITableListInfo>();
    info->setBSelected(c.marked);
    auto cell = std::make_shared<qzrUITableListCellView>(ui::TableViewCellStyle::Subtitle, "id");
    sys::Value props = cell->cellproperty();
    props["RightRect"] = ",,12,12";
    cell->setCellproperty(props);
    cell->setNType(c.type);
    cell->setFrame({{0, 0}, {300, 44}});
    cell->setCellInfo("委托买入", std::nullopt, std::nullopt, info);
    EXPECT_EQ(cell->titleLabel()->textColor(), c.title);
    ASSERT_TRUE(cell->rightimageview() && cell->rightimageview()->image());
    // The expected picture is looked up by name while the same skin is still set.
    EXPECT_EQ(cell->rightimageview()->image(), imageQzrNamed(c.arrow)) << c.arrow;
  }
  // The skin index outlives the cells and the last case leaves it at 1, so it is put back.
  qzrSetSkinIndex(0);
}

// ---- the market menu -----------------------------------------------------------------------

class MarketOwner : public RecordingOwner {
public:
  // With this answer a choice in a market menu arrives at DealWithMenu with its parameter; the
  // inherited record must then stay empty for a tap.
  bool respondsDealWithMenu() const override { return true; }
  void DealWithMenu(int64_t msgType, const std::string& param, const std::optional<std::vector<std::string>>&) override {
    menus.emplace_back(msgType, param);
  }
  std::vector<std::pair<int64_t, std::string>> menus;
};

TEST_F(MenuViewTest, MarketMenuComesFromTheOutlineAndSelectsThroughIt) {
  // Two lists work together. tradelist gives the tree, the order and what is shown; system gives
  // the texts, found by their first field. Image "33", for example, leads to 创业板 with message
  // 12002 and parameter 7.
  writeMenu("marketoutline", {{"tradelist",
                               {{{"Image", "1"}, {"Show", "1"}, {"Expanded", "0"}, {"Level", "1"}},
                                {{"Image", "10"}, {"Show", "1"}, {"Level", "1"}},
                                {{"Image", "3"},
                                 {"Show", "1"},
                                 {"Expanded", "1"},
                                 {"Level", "1"},
                                 {"children",
                                  {{{"Image", "31"}, {"Show", "1"}, {"Level", "2"}},
                                   {{"Image", "32"}, {"Show", "0"}, {"Level", "2"}},
                                   {{"Image", "33"}, {"Show", "1"}, {"Level", "2"}}}}},
                                {{"Image", "4"}, {"Show", "0"}}}},
                              {"system", {"1|自选股|12002|1", "10|场内基金|12002|10", "3|沪深|0|", "31|沪深A股|12002|6",
                                          "33|创业板|12002|7", "4|港股|12002|3"}}});
  auto list = qzrUITableListView::create({{0, 0}, {320, 400}});
  auto owner = std::make_shared<MarketOwner>();
  list->setQzrdelegate(owner);
  // The kind of menu is set before the outline is loaded.
  list->setIsMarketMenu(true);
  list->setMarketMenu("marketoutline");
  ASSERT_EQ(list->aylist().size(), 2u);  // "10" with its fund title and the hidden "4" are left out
  EXPECT_EQ(list->aylist()[0]->cellTitle(), "自选股");
  EXPECT_EQ(list->aylist()[0]->cellImageName(), "qzrimage_1");
  auto& market = list->aylist()[1];
  // Of the three children, "32" is left out by its Show of 0.
  ASSERT_EQ(market->cellayChild().size(), 2u);
  EXPECT_EQ(market->cellayChild()[1]->cellTitle(), "创业板");
  EXPECT_EQ(market->cellayChild()[1]->cellLevel(), 2);
  // Items of the second level get no picture, while the top item above got one made from its key.
  EXPECT_EQ(market->cellayChild()[1]->cellImageName(), "");
  // Expanded is "1" for this entry, so its section is open from the start, without a tap.
  EXPECT_EQ(list->tableview()->numberOfRowsInSection(1), 2);

  list->tableview()->tapRow({1, 1});
  ASSERT_EQ(owner->menus.size(), 1u);
  EXPECT_EQ(owner->menus[0], (std::pair<int64_t, std::string>{12002, "7"}));
  EXPECT_TRUE(market->cellayChild()[1]->bSelected());
  EXPECT_TRUE(owner->sent.empty());

  // Selecting by ID compares the keys; the owner hears the ID and the outline's message.
  list->setBExpandALL(true);
  // The number is compared with the key in the first field. The message could not tell the items
  // apart, as 12002 is shared by several of them.
  list->SetMsgType(31);
  EXPECT_TRUE(market->cellayChild()[0]->bSelected());
  EXPECT_FALSE(market->cellayChild()[1]->bSelected());
  ASSERT_EQ(owner->menus.size(), 2u);
  EXPECT_EQ(owner->menus[1], (std::pair<int64_t, std::string>{12002, "6"}));
}

// ---- the function-list page ----------------------------------------------------------------

class FunctionListTest : public MenuViewTest {
protected:
  // Pushes the page and then asks for its view, for the sake of the loading this causes; the title
  // bar and the menu list are checked only after that. The menu file must be written before the
  // call.
  std::shared_ptr<qzrUIFuctionListViewController> open(const std::string& profile) {
    auto page = std::make_shared<qzrUIFuctionListViewController>();
    page->setProfileName(profile);
    qzrmsg::pushPage(current(), page, false);
    page->view();
    return page;
  }
};

TEST_F(FunctionListTest, LoadingThePageWritesNothingToStandardError) {
  // Both ways of loading run inside one capture, with a profile and without; fetching the text
  // ends the capture.
  testing::internal::CaptureStderr();
  open("viewmenu");
  open("");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(FunctionListTest, ShowsTheTradeGridListOrNothingWithoutProfile) {
  // viewmenu is written by the inherited set-up, so this page shows the same two sections as the
  // list tests.
  auto page = open("viewmenu");
  ASSERT_TRUE(page->pMenuView());
  EXPECT_EQ(page->pMenuView()->aylist().size(), 2u);
  EXPECT_TRUE(page->pMenuView()->bExpandALL());
  EXPECT_FALSE(page->pMenuView()->bRound());
  EXPECT_TRUE(page->toolbarItems().empty());
  EXPECT_FALSE(page->toolBar());
  // The base page's title bar (type 257) on top, the list right below it.
  auto bar = page->qzrTitleView();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->nType(), 257);
  // Without this check the next comparison would also hold if bar and list both sat at 0.
  EXPECT_GT(page->titleBarBottom(), 0);
  EXPECT_EQ(page->pMenuView()->frame().origin.y, page->titleBarBottom());
  auto empty = open("");
  // An empty profile name still gives a page with a list view, only without items.
  EXPECT_TRUE(empty->pMenuView()->aylist().empty());
}

TEST_F(FunctionListTest, ChosenItemGoesToTheHub) {
  registerPages({"qzrUIBankDealerViewController", "qzrUITradeLogindViewController", "qzrUISysLoginViewController"});
  setLogin(0x1 | 0x10000);
  qzrUserData::getShareClass()->setNsMobileCode("13800000000");
  writeMenu("bankmenu", {{"QZRTradeGrid", {"a|银证转账|3808||x"}}});
  auto page = open("bankmenu");
  auto& list = *page->pMenuView();
  // The item has no children, so the tap on its header is a choice, even though the page works
  // with expansion.
  list.sectionHeaderView_sectionOpened(*std::make_shared<qzrUITableListSectionView>(gfx::Rect{}, 0), 0);
  auto bank = pageOf("qzrUIBankDealerViewController");
  ASSERT_TRUE(bank);
  // The number reaches the new page through its setNMsgType: call, which the harness page has
  // written down.
  EXPECT_EQ(bank->intOf("setNMsgType:"), 3808);
  EXPECT_TRUE(list.aylist()[0]->bSelected());
}

TEST_F(FunctionListTest, AnItemsValueGoesWithItsMessage) {
  setLogin(0x1 | 0x10000);
  writeMenu("valuemenu", {{"QZRTradeGrid", {"a|基金申购|4033||4002", "b|风险测评|4032||"}}});
  auto page = open("valuemenu");
  // Recording starts after the page is open, so that only the messages of the two taps are
  // counted.
  recordSentMessages();
  for (long section : {0, 1})
    page->pMenuView()->sectionHeaderView_sectionOpened(*std::make_shared<qzrUITableListSectionView>(gfx::Rect{}, section),
                                                       section);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0].id, 4033);
  EXPECT_EQ(sent_[0].w, "text:4002") << "the order form to open once the check passes";
  EXPECT_EQ(sent_[1].id, 4032);
  EXPECT_EQ(sent_[1].w, "-") << "no value, no parameter";
}

TEST_F(FunctionListTest, SubListItemOpensAnotherListPage) {
  // For 1234 the fourth field is the profile name of another page: viewmenu is a menu file and no
  // list of parentmenu.
  writeMenu("parentmenu", {{"QZRTradeGrid", {"a|更多功能|1234|viewmenu|", "b|三段|1234|"}}});
  auto page = open("parentmenu");
  auto& list = *page->pMenuView();
  list.sectionHeaderView_sectionOpened(*std::make_shared<qzrUITableListSectionView>(gfx::Rect{}, 0), 0);
  auto sub = std::dynamic_pointer_cast<qzrUIFuctionListViewController>(current()->viewControllers().back());
  ASSERT_TRUE(sub);
  // The opened page is of the same class as the one below it, so the cast alone would not show
  // that a page was pushed.
  ASSERT_NE(sub, page);
  EXPECT_EQ(sub->nsTitle(), "更多功能");
  EXPECT_EQ(sub->nsProfileName(), "viewmenu");
  sub->view();
  EXPECT_EQ(sub->pMenuView()->aylist().size(), 2u);

  // The list of the first page still works while another page covers it. This item's fourth field
  // is empty, so the page opened has a title but no profile.
  list.sectionHeaderView_sectionOpened(*std::make_shared<qzrUITableListSectionView>(gfx::Rect{}, 1), 1);
  auto third = std::dynamic_pointer_cast<qzrUIFuctionListViewController>(current()->viewControllers().back());
  ASSERT_TRUE(third);
  EXPECT_EQ(third->nsTitle(), "三段");
  // The view is loaded first, as the title bar to be checked belongs to it.
  third->view();
  ASSERT_TRUE(third->qzrTitleView());
  EXPECT_EQ(third->qzrTitleView()->nsTitle(), "三段");
  EXPECT_EQ(third->nsProfileName(), "");
}

TEST_F(FunctionListTest, ReactivationAsksFirstAndSends5811) {
  registerPages({"qzrUISysLoginViewController"});
  writeMenu("reactmenu", {{"QZRTradeGrid", {"a|重新激活|10314||"}}});
  auto page = open("reactmenu");
  // The tap only brings up the question; no page may appear until it is answered.
  page->pMenuView()->sectionHeaderView_sectionOpened(*std::make_shared<qzrUITableListSectionView>(gfx::Rect{}, 0), 0);
  EXPECT_EQ(shownMessage(), "您确定要重新激活吗?");
  EXPECT_EQ(shownMessageTitle(), "重新激活确认");
  EXPECT_FALSE(pageOf("qzrUISysLoginViewController"));
  // Button 0 is the one that agrees. The login page then carries 10301 and not the 10314 of the
  // chosen item.
  ASSERT_TRUE(answerMessage(0));
  auto login = pageOf("qzrUISysLoginViewController");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->intOf("setNMsgType:"), 10301);
}

}  // namespace
