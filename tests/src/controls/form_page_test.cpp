/*
 * Checks the form page, qzrUIVCBaseView, which builds tables of controls from a property-list
 * definition, lays them out, finds controls by tag, hides and shows rows, and makes way for the
 * keyboard and the date picker. A test composes a definition with item, row and table, and define
 * writes it into a temporary brand bundle. The page then reads it by name in setTableConfig, so
 * define has to run before the page is given that name. The page knows its delegate only weakly,
 * so the fixture holds the recorder. The keyboard and picker fixtures also put the page in a key
 * window, because their expectations are measured in window coordinates.
 */
#include <cstdlib>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "control_recorder.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_check_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_label.h"
#include "controls/qzr_ui_text_field.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "controls_fixture.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/clock.h"
#include "platform/sys/date.h"
#include "platform/sys/plist.h"
#include "platform/ui/application.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/view_controller.h"

namespace {

// The property is one string of key=value pairs joined by "|", and a rect inside it may leave
// parts out, as in "rect=,,100,", which gives only the width.
sys::Value item(const char* type, const std::string& property) { return {{"itemtype", type}, {"itemproperty", property}}; }
// The "Image" text doubles as the row's flag: SetImageHidenFlag and getCellWithFlag find rows by
// it, so a row that a test hides needs a flag of its own.
sys::Value row(const char* image, std::vector<sys::Value> items) { return {{"Image", image}, {"itemarray", items}}; }
sys::Value table(const std::string& property, std::vector<sys::Value> rows) {
  return {{"tableproperty", property}, {"tablelist", rows}};
}
// The smallest table that lays out: one row with one text field. Pages with several such tables
// pass different tags, since getViewWithTag looks for a control by that number alone.
sys::Value oneRow(const std::string& property, const char* tag = "1") {
  return table(property, {row("QZRA", {item("qzredit", std::string("tag=") + tag)})});
}

class FormPageTest : public qzrtest::ControlsTest {
protected:
  // The base fixture is set up first, then the temporary folder, then the brand name. That name
  // must match the "WKVN_iphone.bundle" folder that define writes into, or the page would not find
  // its definitions.
  void SetUp() override {
    ControlsTest::SetUp();
    resources_ = useTemporaryResources();
    sys::Resources::setBrandBundleName("WKVN_iphone");
  }
  void define(const std::string& name, const sys::Value& root) {
    auto path = resources_ / "WKVN_iphone.bundle" / "plist" / (name + ".plist");
    // writeFile takes the folder and a path relative to it, so the root is stripped off again. A
    // definition that cannot be turned into a plist is written as an empty file, and the test then
    // fails on its missing tables.
    writeFile(resources_, path.lexically_relative(resources_), sys::plistBytes(root, sys::PlistFormat::Xml).value_or(""));
  }
  // The delegate goes in before the definition is read, so the page already has its owner while
  // its controls are made. The default frame gives tables 310 points between margins of 5.
  std::shared_ptr<qzrUIVCBaseView> page(const std::string& name, gfx::Rect frame = gfx::Rect(0, 0, 320, 500)) {
    auto p = qzrUIVCBaseView::create(frame);
    p->setQzrDelegate(std::weak_ptr<sys::Object>(owner));
    p->setTableConfig(name);
    return p;
  }
  std::filesystem::path resources_;
  // Records the calls that reach the delegate as text, such as "textchange:7". The page gets only
  // a weak pointer, so this member is what keeps the recorder alive during a test.
  std::shared_ptr<qzrtest::ControlRecorder> owner = std::make_shared<qzrtest::ControlRecorder>();
};

// A table's tag is its place in the definition, counted from one, times 10000. The empty object in
// second place makes no table but still uses up 20000, so the two tables made are 10000 and 30000.
TEST_F(FormPageTest, TablesTakeViewTagsFromTheirPlaceInTheDefinition) {
  define("qzrT", sys::Value::array({oneRow("layout=1", "1"), sys::Value::object(), oneRow("", "3")}));
  auto p = page("qzrT");
  ASSERT_EQ(p->tables().size(), 2u);
  EXPECT_EQ(p->tables()[0]->tag(), 10000);
  EXPECT_EQ(p->tables()[1]->tag(), 30000);
  EXPECT_NE(p->getViewWithTag(3), nullptr);
  EXPECT_EQ(p->getBaseControlsWithtableConfig("qzrT")->size(), 2u);
  // A name the page does not show gives null, not an empty list, so callers must test the pointer
  // before they use it.
  EXPECT_EQ(p->getBaseControlsWithtableConfig("other"), nullptr);
}

// One definition with a table for each property string; frames[i] is where table i must stand on
// the page.
struct FrameCase {
  const char* name;
  std::vector<std::string> properties;
  std::vector<gfx::Rect> frames;
};

TEST_F(FormPageTest, LaysTablesOutInFlowStackAndRowModes) {
  // Page 320 x 500, margins 5: W0 310; each table is one 44-point row.
  const FrameCase cases[] = {
      {"stack", {"layout=1", "", "layout=0|rect=,,100,"}, {{5, 5, 310, 44}, {5, 54, 310, 44}, {5, 5, 100, 44}}},
      {"flow", {"rect=50%,,50%,"}, {{160, 5, 155, 44}}},
      {"row", {"row=1"}, {{0, 0, 320, 44}}},
      {"row0", {"row=0|rect=,,100,"}, {{5, 5, 100, 44}}},
      {"flowrow", {"rect=,,100,", "rect=,,100,", "row=1|rect=,,100,"}, {{5, 5, 100, 44}, {105, 5, 100, 44}, {0, 49, 100, 44}}},
  };
  for (const auto& c : cases) {
    sys::Value root = sys::Value::array();
    // Tags count from 1 across the page. The temporary string behind c_str() lives until the whole
    // expression ends, and oneRow copies the characters into the property before that.
    for (std::size_t i = 0; i < c.properties.size(); ++i) root.push_back(oneRow(c.properties[i], std::to_string(i + 1).c_str()));
    define(c.name, root);
    auto p = page(c.name);
    ASSERT_EQ(p->tables().size(), c.frames.size()) << c.name;
    for (std::size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(p->tables()[i]->frame(), c.frames[i]) << c.name << " " << i;
  }
}

TEST_F(FormPageTest, CellHeightAndBackgroundKeys) {
  define("qzrH", sys::Value::array({oneRow("layout=1|rect=,,,200|cellheight=10%|backgroundcolor=clearcolor"),
                                     oneRow("backgroundcolor=255,0,0|borderwidth=3", "2")}));
  auto p = page("qzrH");
  // The percentage is taken of the height given in the rect: 10% of 200 is 20. The table's frame
  // does not keep the 200 but shrinks to what its row needs.
  EXPECT_EQ(p->tables()[0]->cellheight(), 20);
  EXPECT_EQ(p->tables()[0]->frame().size.height, 30);  // a 30-point field in 20-point rows
  EXPECT_TRUE(p->tables()[0]->backgroundColor().isClear());
  EXPECT_EQ(p->tables()[0]->layer().borderWidth, 0);
  // A colour given as numbers is kept in clBackground, while the view's own background stays the
  // theme's table colour. With clearcolor, in contrast, the view itself turns clear and loses its
  // border.
  EXPECT_EQ(p->tables()[1]->clBackground(), gfx::Color::red());
  EXPECT_EQ(p->tables()[1]->backgroundColor(), qzrThemeColor::qzrThemeBackgroundColorTableJY());
  EXPECT_EQ(p->tables()[1]->layer().borderColor, qzrThemeColor::qzrThemeBorderColor());
}

TEST_F(FormPageTest, TypedOperationsActOnTheirClassOnly) {
  define("qzrOps", sys::Value::array({table("layout=1", {row("QZRA", {item("qzrlabel", "tag=3000|text=名称"),
                                                                         item("qzredit", "tag=2000|placeholder=价格"),
                                                                         item("qzrcheckbox", "tag=5000"),
                                                                         item("qzrcombox", "tag=1000"),
                                                                         item("qzrbutton", "tag=4000|title=OK")})})}));
  auto p = page("qzrOps");
  EXPECT_EQ(p->GetLabelText(3000), "名称");
  // Tag 2000 exists but is a text field, so the label getter answers as if nothing were there. The
  // lines after it ask for tag 9, which no control has: each getter has its own empty answer, ""
  // or -1 for a list, no value for a field and false for a check box.
  EXPECT_EQ(p->GetLabelText(2000), std::nullopt);
  EXPECT_EQ(p->getComBoxText(9), "");
  EXPECT_EQ(p->getComBoxSelctedIndex(9), -1);
  EXPECT_EQ(p->GetEidtorText(9), std::nullopt);
  EXPECT_FALSE(p->getCheckBoxValue(9));
  p->setCheckBoxValue(true, 5000);
  EXPECT_TRUE(p->getCheckBoxValue(5000));
  p->setButtonTitle("卖出", gfx::Color::red(), ui::ControlStateNormal, 4000);
  EXPECT_EQ(p->getButtonTitle(4000, ui::ControlStateNormal), "卖出");

  // Counts change notices, to tell a real change of text from a call that sets the same text
  // again.
  int posts = 0;
  auto token = sys::NotificationCenter::shared().addObserver(ui::TextFieldTextDidChangeNotification,
                                                             [&](const sys::Notification&) { ++posts; });
  p->setEditorText("10.5", std::nullopt, 2000);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(owner->calls.back(), "textchange:10.5");  // the field's change reaches the owner
  // The text is the same as before, so no second notice goes out, yet the placeholder passed along
  // with it is still applied.
  p->setEditorText("10.5", std::string("新"), 2000);
  EXPECT_EQ(posts, 1);
  auto field = std::dynamic_pointer_cast<qzrUITextField>(p->getViewWithTag(2000));
  EXPECT_EQ(field->placeholder(), "新");
  // A negative value ends up as 2, while 3 is taken as given.
  p->setEditorDotValue(-1, 2000);
  EXPECT_EQ(field->qzrdotvalue(), 2);
  p->setEditorDotValue(3, 2000);
  EXPECT_EQ(field->qzrdotvalue(), 3);

  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(p->getViewWithTag(1000));
  // The last argument is true here and in the next call, but the list with a single title stays
  // closed and that title becomes the text. With two titles to choose from it opens.
  p->setComBoxData(std::vector<std::string>{}, std::vector<std::string>{"A"}, 0, 1000, true);
  EXPECT_TRUE(list->listView()->isHidden());
  EXPECT_EQ(p->getComBoxText(1000), "A");
  p->setComBoxData(std::vector<std::string>{"a", "b"}, std::vector<std::string>{"A", "B"}, 1, 1000, true);
  EXPECT_FALSE(list->listView()->isHidden());
  EXPECT_EQ(p->getComBoxSelctedIndex(1000), 1);
  // Missing data empties the control: the text goes, and the index becomes -1 although 0 was
  // passed. The value list is emptied but still there, so it can be read without a null test.
  p->setComBoxData(std::nullopt, std::nullopt, 0, 1000);
  EXPECT_EQ(p->getComBoxText(1000), "");
  EXPECT_EQ(p->getComBoxSelctedIndex(1000), -1);
  EXPECT_TRUE(list->ayValue->empty());
  p->setComBoxShowType(qzrUIDroplistView::kListSecure, 1000);
  EXPECT_EQ(list->droplistViewType, 0x10);
}

// A page without tables fails the check. In the built page the first table's empty field has no
// checkdata and passes, so the result hangs on the second table's field, which has checkdata=1 and
// fails until it holds text.
TEST_F(FormPageTest, CheckInputNeedsTablesAndStopsAtTheFirstFailingTable) {
  auto empty = qzrUIVCBaseView::create(gfx::Rect(0, 0, 320, 500));
  EXPECT_FALSE(empty->CheckInput());
  define("qzrCheck", sys::Value::array({oneRow("layout=1"), table("", {row("QZRB", {item("qzredit", "tag=2|checkdata=1")})})}));
  auto p = page("qzrCheck");
  EXPECT_FALSE(p->CheckInput());
  p->setEditorText("x", std::nullopt, 2, false);
  EXPECT_TRUE(p->CheckInput());
}

TEST_F(FormPageTest, NamesRebuildOnlyWhenTheyChange) {
  define("qzrOne", sys::Value::array({oneRow("layout=1")}));
  define("qzrTwo", sys::Value::array({oneRow("layout=1", "7")}));
  auto p = page("qzrOne");
  // Holding the old table keeps it alive after the page drops it. Its address cannot be used again
  // for a new table, so the pointer comparisons below tell the two apart, and its missing
  // superview can still be checked.
  auto first = p->tables()[0];
  p->setTableConfig("qzrOne");
  EXPECT_EQ(p->tables()[0], first);
  p->setTableConfig("qzrTwo");
  ASSERT_EQ(p->tables().size(), 1u);
  EXPECT_NE(p->tables()[0], first);
  EXPECT_EQ(p->tables()[0]->tag(), 10000);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_NE(p->getViewWithTag(7), nullptr);
  EXPECT_EQ(p->getViewWithTag(1), nullptr);

  // A new frame alone does not lay the tables out again, so the width stays 310 on a page now 200
  // wide. The content height does follow, to 600, since the single table ends far above that.
  p->setFrame(gfx::Rect(0, 0, 200, 600));
  EXPECT_EQ(p->tables()[0]->frame().size.width, 310);  // tables keep their first frames
  EXPECT_EQ(p->contentSize().height, 600);
}

// Tables laid out across a new width again sit as on a page made at that width, in each
// layout mode, and keep their controls, what was typed in them, their heights and their places
// down the page; a pass at the same width moves nothing (the control).
TEST_F(FormPageTest, TablesLaidAcrossANewWidthSitAsOnAPageMadeAtIt) {
  // The four tables cover a full-width table with a hidden row, two of percentage width and one in
  // row mode, so each way of working out a width is laid across anew.
  sys::Value first = table("layout=1", {row("QZRA", {item("qzredit", "tag=1")}), row("QZRPASS", {item("qzredit", "tag=2")})});
  first["tablelist"][1]["Show"] = "0";
  define("qzrAcross", sys::Value::array({first, oneRow("rect=,,50%,", "3"), oneRow("rect=,,50%,", "4"),
                                         oneRow("row=1|rect=,,100,", "5")}));
  auto frames = [](const qzrUIVCBaseView& p) {
    std::vector<gfx::Rect> out;
    for (const auto& t : p.tables()) out.push_back(t->frame());
    return out;
  };
  for (const double width : {300.0, 340.0}) {
    SCOPED_TRACE(width);
    auto p = page("qzrAcross");
    // Despite the method's name, false hides the row and true shows it. The row already starts
    // hidden through its Show value of "0"; setting the flag and refreshing puts this page and the
    // fresh one below through the same steps.
    p->SetImageHidenFlag("QZRPASS", false);
    p->OnRefreshTableView();
    p->setEditorText("600000", std::nullopt, 1);
    auto typed = p->getViewWithTag(1);
    const auto before = frames(*p);
    // Without a change of width the pass must leave each frame exactly as it was; otherwise
    // repeated calls would make the tables drift.
    p->relayTablesAcross();
    EXPECT_EQ(frames(*p), before) << "laid across at the same width";

    p->setFrame(gfx::Rect(0, 0, width, 500));
    // setFrame leaves the tables where they stood, so the page needs this call after a change of
    // width. It moves the existing tables and does not rebuild them, which is why the field found
    // by tag is still the same object and still holds its text.
    p->relayTablesAcross();
    auto fresh = page("qzrAcross", gfx::Rect(0, 0, width, 500));
    fresh->SetImageHidenFlag("QZRPASS", false);
    fresh->OnRefreshTableView();
    EXPECT_EQ(frames(*p), frames(*fresh));
    EXPECT_EQ(p->getViewWithTag(1), typed);
    EXPECT_EQ(p->GetEidtorText(1), "600000");
    for (const auto& t : p->tables()) EXPECT_LE(t->frame().maxX(), width) << t->tag();
  }
}

// A table that grows or shrinks moves the tables stacked under it, so they neither overlap
// it nor leave a gap where its rows were.
TEST_F(FormPageTest, HiddenRowsFollowAfterARefreshAndLaterTablesMoveWithThem) {
  sys::Value first = table("layout=1", {row("QZRA", {item("qzredit", "tag=1")}), row("QZRPASS", {item("qzredit", "tag=2")})});
  // A Show value of "0" keeps the row out of the layout from the start. Its cell still exists, so
  // getCellWithFlag finds it and reports it hidden.
  first["tablelist"][1]["Show"] = "0";
  define("qzrHide", sys::Value::array({first, oneRow("", "3")}));
  auto p = page("qzrHide");
  EXPECT_EQ(p->tables()[0]->frame().size.height, 44);
  EXPECT_EQ(p->tables()[1]->frame().origin.y, 54);
  ASSERT_NE(p->getCellWithFlag("QZRPASS"), nullptr);
  EXPECT_TRUE(p->getCellWithFlag("QZRPASS")->isHidden());
  // True asks for the row to be shown. The flag is only noted here, and OnRefreshTableView applies
  // it, so several rows can be switched before one layout.
  p->SetImageHidenFlag("QZRPASS", true);
  EXPECT_TRUE(p->getCellWithFlag("QZRPASS")->isHidden());  // nothing until the refresh
  p->OnRefreshTableView();
  EXPECT_FALSE(p->getCellWithFlag("QZRPASS")->isHidden());
  // Two rows make 88, and the next table follows at 5 + 88 + 5 = 98; with one row it stood at 5 +
  // 44 + 5 = 54.
  EXPECT_EQ(p->tables()[0]->frame().size.height, 88);
  EXPECT_EQ(p->tables()[1]->frame().origin.y, 98);
  p->SetImageHidenFlag("QZRPASS", false);
  p->OnRefreshTableView();
  EXPECT_EQ(p->tables()[1]->frame().origin.y, 54);
}

// The scrolled height follows the tables: rows hidden or shown move the content's foot with
// the lowest table (no empty band past it, no row out of reach), also where the owner made the
// page scroll further; a later pass (a new frame, as a turn gives) keeps it wherever the page
// is scrolled to; a page taller than its tables keeps its own height.
TEST_F(FormPageTest, TheScrolledHeightFollowsTheTables) {
  // Only the third row of the first table carries the flag QZRPASS, so hiding it takes exactly 44
  // points off. The second table's tags start at 11 to stay clear of the first's.
  std::vector<sys::Value> first, second;
  for (int i = 0; i < 6; ++i) {
    first.push_back(row(i == 2 ? "QZRPASS" : "QZRA", {item("qzredit", "tag=" + std::to_string(i + 1))}));
    second.push_back(row("QZRB", {item("qzredit", "tag=" + std::to_string(i + 11))}));
  }
  define("qzrTall", sys::Value::array({table("layout=1", first), table("", second)}));
  define("qzrShort", sys::Value::array({table("layout=1", {first[0], first[2]})}));
  // Tall: 5 + 6 x 44 = 269, then 274 + 6 x 44 = 538, in a page 300 high.
  auto tall = page("qzrTall", gfx::Rect(0, 0, 320, 300));
  EXPECT_EQ(tall->contentSize().height, 538);
  tall->SetImageHidenFlag("QZRPASS", false);
  tall->OnRefreshTableView();
  EXPECT_EQ(tall->tables()[1]->frame().maxY(), 494);
  EXPECT_EQ(tall->contentSize().height, 494);
  // The tables end at 494, so this leaves 106 points of extra room. Showing the row moves the foot
  // down by 44 to 538, and the extra room is kept on top: 538 + 106 = 644.
  tall->setContentSize({0, 600});  // the owner's further room
  tall->SetImageHidenFlag("QZRPASS", true);
  tall->OnRefreshTableView();
  EXPECT_EQ(tall->contentSize().height, 644);
  // The height is set back to the tables' own foot and the page scrolled by 200. Setting the same
  // frame again must not count the scroll offset into the content height.
  tall->setContentSize({0, 538});
  tall->setContentOffset({0, 200});
  tall->setFrame(gfx::Rect(0, 0, 320, 300));
  EXPECT_EQ(tall->contentSize().height, 538) << "scrolled when laid out again";

  // Two rows end at 5 + 88 = 93, well inside the page, so its own 300 is the content height both
  // before and after the row is hidden.
  auto low = page("qzrShort", gfx::Rect(0, 0, 320, 300));
  EXPECT_EQ(low->contentSize().height, 300);
  low->SetImageHidenFlag("QZRPASS", false);
  low->OnRefreshTableView();
  EXPECT_EQ(low->contentSize().height, 300);
}

TEST_F(FormPageTest, RowsOfATableHiddenAllAtOnceComeBackWhenShownAgain) {
  // Hiding every row makes the table 0 high; showing them again must rebuild it.
  sys::Value only = table("layout=1", {row("QZRA", {item("qzredit", "tag=1")}), row("QZRB", {item("qzredit", "tag=2")})});
  define("qzrAll", sys::Value::array({only, oneRow("", "3")}));
  auto p = page("qzrAll");
  ASSERT_EQ(p->tables()[0]->frame().size.height, 88);
  // The second round starts from rows that were already hidden and shown once, so anything the
  // first round left behind would show up here.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    p->SetImageHidenFlag("QZRA", false);
    p->SetImageHidenFlag("QZRB", false);
    p->OnRefreshTableView();
    EXPECT_EQ(p->tables()[0]->frame().size.height, 0);
    // A table of no height also gives up the spacing after it, so the next one starts at the top
    // margin of 5 and not at 10.
    EXPECT_EQ(p->tables()[1]->frame().origin.y, 5) << "the next table takes the empty one's place";
    EXPECT_TRUE(p->getCellWithFlag("QZRA")->isHidden());
    p->SetImageHidenFlag("QZRB", true);
    p->OnRefreshTableView();
    EXPECT_FALSE(p->getCellWithFlag("QZRB")->isHidden());
    // Only the second row is back, so it must move up to the top of its table and not keep the 44
    // points of the row still hidden above it.
    EXPECT_EQ(p->getCellWithFlag("QZRB")->frame().origin.y, 0);
    EXPECT_EQ(p->tables()[0]->frame().size.height, 44);
    EXPECT_EQ(p->tables()[1]->frame().origin.y, 54);
    p->SetImageHidenFlag("QZRA", true);
    p->OnRefreshTableView();
    EXPECT_EQ(p->tables()[0]->frame().size.height, 88);
    EXPECT_EQ(p->tables()[1]->frame().origin.y, 98);
    EXPECT_NE(p->getViewWithTag(1), nullptr);
  }
}

TEST_F(FormPageTest, ARenameForgetsTheOldNamesTables) {
  define("qzrOld", sys::Value::array({oneRow("layout=1", "1")}));
  define("qzrNew", sys::Value::array({oneRow("layout=1", "2")}));
  auto p = page("qzrOld");
  ASSERT_NE(p->getBaseControlsWithtableConfig("qzrOld"), nullptr);
  p->setTableConfig("qzrNew");
  EXPECT_EQ(p->getBaseControlsWithtableConfig("qzrOld"), nullptr) << "its tables left the page";
  ASSERT_NE(p->getBaseControlsWithtableConfig("qzrNew"), nullptr);
  EXPECT_EQ(p->getBaseControlsWithtableConfig("qzrNew")->size(), 1u);

  // Back to the first name: its tables are made anew, not the removed ones found again.
  p->setTableConfig("qzrOld");
  ASSERT_NE(p->getBaseControlsWithtableConfig("qzrOld"), nullptr);
  // The list is copied after the null test, so the checks below work on the tables as they were at
  // this moment.
  auto tables = *p->getBaseControlsWithtableConfig("qzrOld");
  ASSERT_EQ(tables.size(), 1u);
  // Having the page as superview shows that the table is really on it; a removed table found again
  // under the old name would have none.
  EXPECT_EQ(tables[0]->superview(), p.get());
  EXPECT_EQ(p->getBaseControlsWithtableConfig("qzrNew"), nullptr);
}

TEST_F(FormPageTest, EventsReachTheDelegateOnlyFromTextFields) {
  define("qzrEv", sys::Value::array({table("layout=1", {row("QZRA", {item("qzredit", "tag=1"), item("qzrtextview", "tag=2"),
                                                                        item("qzrswitch", "tag=3")})})}));
  auto p = page("qzrEv");
  auto field = std::dynamic_pointer_cast<qzrUITextField>(p->getViewWithTag(1));
  auto view = std::dynamic_pointer_cast<qzrUITextView>(p->getViewWithTag(2));
  ASSERT_TRUE(view->becomeFirstResponder());
  view->insertText("x");
  // Typing in the text view leaves the recorder empty. Of the two text controls only the
  // single-line field reports its edits, and the switch reports separately as "checked:1".
  EXPECT_TRUE(owner->calls.empty());
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("7");
  std::dynamic_pointer_cast<qzrUISwitch>(p->getViewWithTag(3))->setChecked(true);
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"textchange:7", "checked:1"}));
}

// ---- keyboard avoidance

class KeyboardAvoidanceTest : public FormPageTest {
protected:
  // A page filling the screen with a 30-point field whose bottom lies at `bottom`.
  std::shared_ptr<qzrUIVCBaseView> pageWithFieldAt(double bottom, const char* name = "qzrKb") {
    // Each call makes a new window and a new page, so a test that runs several cases never starts
    // from a page that is already lifted.
    window = makeKeyWindow();
    define(name, sys::Value::array({table("layout=1|radius=0", {row("QZRA", {item("qzredit", "tag=1|rect=10,0,100,30"),
                                                                             item("qzredit", "tag=2|rect=,0,100,30"),
                                                                             item("qzrcombox", "tag=3|listvalue=a,b|rect=,0,60,30")})})}));
    // The page takes the screen's own bounds, so a position on the unscrolled page is also a
    // position on the screen, and `bottom` can be compared with the keyboard's top.
    auto p = page(name, ui::Device::current().screenBounds());
    window->addSubview(p);
    // Rows start at the table's top, so the field's bottom in the table is its own maxY.
    auto table = p->tables()[0];
    double inTable = p->getViewWithTag(1)->frame().maxY();
    gfx::Rect f = table->frame();
    // Moves the whole table and leaves the field where it is inside it: the table's top becomes
    // the wanted bottom less the field's bottom within the table.
    table->setFrame(gfx::Rect(f.origin.x, bottom - inTable, f.size.width, f.size.height));
    return p;
  }
  std::shared_ptr<ui::Window> window;
};

TEST_F(KeyboardAvoidanceTest, MovesTheFocusedFieldAboveTheKeyboardAndBackAtOnce) {
  struct Case {
    bool pad;
    double bottom;
    double shift;
  };
  // A field may reach down to 308 on the phone and 374 on the tablet, and the page rises by what
  // goes beyond: 400 - 308 = 92 and 500 - 374 = 126. The last case lies exactly on the limit and
  // must not move.
  const Case cases[] = {{false, 400, 92}, {false, 300, 0}, {true, 500, 126}, {true, 374, 0}};
  for (const auto& c : cases) {
    usePad(c.pad);
    auto p = pageWithFieldAt(c.bottom);
    auto field = std::dynamic_pointer_cast<qzrUITextField>(p->getViewWithTag(1));
    // Taken before the field gets focus, because the lift changes the frame itself and resigning
    // has to bring it back to this value.
    double y = p->frame().origin.y;
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_DOUBLE_EQ(p->keyboardHeight(), c.shift) << c.bottom;
    EXPECT_DOUBLE_EQ(p->frame().origin.y, y - c.shift) << c.bottom;
    field->resignFirstResponder();
    EXPECT_DOUBLE_EQ(p->keyboardHeight(), 0);
    EXPECT_DOUBLE_EQ(p->frame().origin.y, y);
    p->removeFromSuperview();
  }
}

TEST_F(KeyboardAvoidanceTest, ASecondFieldAddsToTheShiftAndOneHideUndoesBoth) {
  auto p = pageWithFieldAt(400);
  auto first = std::dynamic_pointer_cast<qzrUITextField>(p->getViewWithTag(1));
  auto second = std::dynamic_pointer_cast<qzrUITextField>(p->getViewWithTag(2));
  ASSERT_TRUE(first->becomeFirstResponder());
  EXPECT_DOUBLE_EQ(p->keyboardHeight(), 92);
  // Moving the focus hides (resetting) and shows again; make the second field still too low.
  second->setFrame(gfx::Rect(second->frame().origin.x, second->frame().origin.y + 40, 100, 30));
  // Posted directly, without a hide in between, so the first shift still stands. The second field
  // is 40 points lower than the first, so 40 is added to the 92 to make 132. The hide notice names
  // no field and undoes the whole sum.
  sys::NotificationCenter::shared().post(kQzrShowKeyBoard, sys::Param(std::static_pointer_cast<sys::Object>(second)));
  EXPECT_DOUBLE_EQ(p->keyboardHeight(), 132);
  EXPECT_DOUBLE_EQ(p->frame().origin.y, -132);
  sys::NotificationCenter::shared().post(kQzrHideKeyBoard);
  EXPECT_DOUBLE_EQ(p->frame().origin.y, 0);
}

// Where the keyboard covers the page's foot, the page scrolls further, so far that its lowest
// table comes to the spacing above the keyboard and no further; the room goes with the
// keyboard, and a page scrolled into it comes back to its end.
TEST_F(KeyboardAvoidanceTest, TheLowestTableCanBeScrolledAboveTheKeyboardUntilItGoes) {
  struct Case {
    const char* name;
    bool pad;
    int rows;   // one field a row, 44 points on a phone and 35 on a tablet
    int field;  // the row whose field is edited
    double cover;
  };
  // Phone: rows end at 5 + 12 x 44 = 533; the ninth field's bottom 5 + 8 x 44 + 37 = 394
  // lifts the page by 86 (limit 308), its foot to 482, 130 over the keyboard (352): the page
  // scrolls 533 + 5 - (568 - 130) = 100 further. Short forms need no more room.
  const Case cases[] = {
      {"PhoneTall", false, 12, 8, 100},
      {"PhoneShort", false, 2, 1, 0},
      // Tablet: rows end at 10 + 20 x 35 = 710; the fifteenth field's bottom 10 + 14 x 35 +
      // 32.5 = 532.5 lifts the page by 158 (the overlap 158.5 cut to whole points), its foot to
      // 610, 192 over the keyboard (418): 710 + 10 - (768 - 192) = 144.
      {"TabletTall", true, 20, 14, 144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    usePad(c.pad);
    window = makeKeyWindow();
    std::vector<sys::Value> rows;
    for (int i = 0; i < c.rows; ++i) rows.push_back(row("QZRA", {item("qzredit", "tag=" + std::to_string(i + 1))}));
    const std::string name = std::string("qzrCover") + c.name;
    define(name, sys::Value::array({table("layout=1|radius=0", rows)}));
    auto p = page(name, ui::Device::current().screenBounds());
    window->addSubview(p);
    // The row index counts from 0 and the tags from 1, so row 8 holds the field with tag 9.
    auto field = std::dynamic_pointer_cast<qzrUITextField>(p->getViewWithTag(c.field + 1));
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_DOUBLE_EQ(p->keyboardCover(), c.cover);
    // The extra room is given as a bottom inset and not as content height, so the content's size
    // is untouched and the room can be taken back whole.
    EXPECT_DOUBLE_EQ(p->contentInset().bottom, c.cover);
    const double end = p->maximumOffset().y;
    p->setContentOffset({0, end});
    if (c.cover > 0) {
      const double lowest = p->tables().back()->frame().maxY();
      const double keyboardTop = ui::Keyboard::frame().minY();
      // Converting to a null view gives window coordinates, which take in both the lift and the
      // scroll. For the tall phone form that is 533 - 86 - 100 = 347, which is 5 above the
      // keyboard's top at 352.
      EXPECT_DOUBLE_EQ(p->convertPointTo({0, lowest}, nullptr).y, keyboardTop - (c.pad ? 10 : 5));
    }
    field->resignFirstResponder();
    EXPECT_DOUBLE_EQ(p->keyboardCover(), 0);
    EXPECT_DOUBLE_EQ(p->contentInset().bottom, 0);
    // The page was scrolled to the end of the extra room. Once the inset is gone that offset lies
    // past the end, so the page has to pull it back or it would show an empty band.
    EXPECT_DOUBLE_EQ(p->contentOffset().y, p->maximumOffset().y);
    p->removeFromSuperview();
  }
}

// A frame the owner sets while the keyboard holds the page up (a turn lays the page out again)
// is held up too, so the keyboard's going brings the page to the owner's frame; with no
// keyboard the frame is taken as given.
TEST_F(KeyboardAvoidanceTest, AFrameSetWhileTheKeyboardHoldsThePageUpStaysUpUntilItGoes) {
  auto p = pageWithFieldAt(400);
  auto field = std::dynamic_pointer_cast<qzrUITextField>(p->getViewWithTag(1));
  const gfx::Rect owners(0, 0, 320, 568);
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_DOUBLE_EQ(p->keyboardHeight(), 92);
  p->setFrame(owners);
  // The lift of 92 is taken off the owner's frame at once. Were the frame stored as given, the
  // hide would add 92 to it and leave the page that much too low.
  EXPECT_EQ(p->frame(), gfx::Rect(0, -92, 320, 568));
  field->resignFirstResponder();
  EXPECT_EQ(p->frame(), owners);
  p->setFrame(gfx::Rect(0, 10, 320, 500));
  EXPECT_EQ(p->frame(), gfx::Rect(0, 10, 320, 500));
}

TEST_F(KeyboardAvoidanceTest, OtherObjectsCloseListsButDoNotMoveThePage) {
  auto p = pageWithFieldAt(400);
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(p->getViewWithTag(3));
  list->doShowList(true);
  EXPECT_FALSE(list->listView()->isHidden());
  double y = p->frame().origin.y;
  // The notice carries the drop-down list, not a text field. The page closes the open list but
  // does not lift, though it would for a text field this low.
  sys::NotificationCenter::shared().post(kQzrShowKeyBoard, sys::Param(std::static_pointer_cast<sys::Object>(list)));
  EXPECT_TRUE(list->listView()->isHidden());
  EXPECT_DOUBLE_EQ(p->frame().origin.y, y);
}

TEST_F(KeyboardAvoidanceTest, OpenedListStartsUnderItsControlInsideTheScreen) {
  auto p = pageWithFieldAt(100);
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(p->getViewWithTag(3));
  list->setFrame(gfx::Rect(100, 7, 100, 30));
  // The list is 60 wider than its control, so it starts 30 to the left to sit centred: 5 + 100 -
  // 30 = 75. Near the right edge that would give 255 - 30 = 225 and end at 385, so it is pushed
  // back to 320 - 160 = 160.
  list->listviewwidth = 160;
  gfx::Point origin = *p->qzrDroplistView_point(*list, {});
  double listY = list->convertPointTo({0, 0}, p.get()).y;
  EXPECT_EQ(origin, (gfx::Point{5 + 100 - 30, std::trunc(listY + list->textbtn()->frame().size.height)}));
  list->setFrame(gfx::Rect(250, 7, 100, 30));
  EXPECT_EQ(p->qzrDroplistView_point(*list, {})->x, 320 - 160);
}

TEST_F(KeyboardAvoidanceTest, ATallListMovesIntoTheDelegatesView) {
  auto controller = std::make_shared<ui::ViewController>();
  window = makeKeyWindow();
  define("qzrTall", sys::Value::array({table("layout=1", {row("QZRA", {item("qzrcombox", "tag=3|listvalue=1,2,3,4,5|rect=,,100,30")})})}));
  // The page is only 100 points high, too little for a list of five entries under its control. It
  // is made by hand because its delegate must be the view controller, whose view takes the list.
  auto p = qzrUIVCBaseView::create(gfx::Rect(0, 0, 320, 100));
  p->setQzrDelegate(std::weak_ptr<sys::Object>(controller));
  p->setTableConfig("qzrTall");
  controller->view()->addSubview(p);
  window->addSubview(controller->view());
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(p->getViewWithTag(3));
  list->doShowList(true);
  EXPECT_EQ(list->listView()->superview(), controller->view().get());
  EXPECT_TRUE(list->nShowSuper);
  // Only the opened list moves out; the control keeps its own height of 30, so the row around it
  // is not disturbed.
  EXPECT_EQ(list->frame().size.height, 30);
}

// ---- pickers

class PickerTest : public FormPageTest {
protected:
  // Opens a list of the given type on a new page and leaves that page in p. A second call replaces
  // both window and page, so p then belongs to the list opened last.
  std::shared_ptr<qzrUIDroplistView> openList(const std::string& type, const std::string& text, bool viewDelegate = false) {
    window = makeKeyWindow();
    define("qzrDate", sys::Value::array({table("layout=1", {row("QZRA", {item("qzrcombox", "tag=1|type=" + type)})})}));
    p = page("qzrDate", ui::Device::current().screenBounds());
    window->addSubview(p);
    // page has already set the recorder as delegate; this puts the window in its place, for tests
    // in which the delegate has to be a view.
    if (viewDelegate) p->setQzrDelegate(std::weak_ptr<sys::Object>(window));
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(p->getViewWithTag(1));
    // The text goes in before the list opens, because opening reads it to choose the picker's
    // starting date.
    list->setText(text);
    list->doShowList(true);
    return list;
  }
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrUIVCBaseView> p;
};

// The phone's picker stands at the foot of the screen as wide as it, wherever its host stands
// (a page under a title bar); the date list it edits comes above it with the table spacing,
// and the page's lowest table can be scrolled above it, until it goes. A list well above the
// picker leaves the page where it is. Through a turn the picker goes to the turned screen's
// foot, its list above it.
TEST_F(PickerTest, ThePhonePickerStandsAtTheScreensFootWithItsListAboveIt) {
  struct Case {
    const char* name;
    int dateRow;  // of twelve 44-point rows
    bool shifted;
  };
  // The picker's top is at 568 - 216 = 352, so a list must end by 347. Row 8 starts at 64 + 5 + 8
  // x 44 = 421 and has to be raised, while row 0 ends near the top and stays.
  const Case cases[] = {{"ListLow", 8, true}, {"ListHigh", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window = makeKeyWindow();
    // The host starts 64 points down the window, so its coordinates differ from the window's. A
    // picker placed by the host's numbers alone would miss the foot of the screen.
    auto host = std::make_shared<ui::View>(gfx::Rect(0, 64, 320, 504));
    window->addSubview(host);
    std::vector<sys::Value> rows;
    for (int i = 0; i < 12; ++i)
      rows.push_back(i == c.dateRow ? row("QZRA", {item("qzrcombox", "tag=99|type=listdate|rect=,,100,30")})
                                    : row("QZRA", {item("qzredit", "tag=" + std::to_string(i + 1))}));
    const std::string name = std::string("qzrPicker") + c.name;
    define(name, sys::Value::array({table("layout=1|radius=0", rows)}));
    p = qzrUIVCBaseView::create(host->bounds());
    p->setQzrDelegate(std::weak_ptr<sys::Object>(host));
    p->setTableConfig(name);
    host->addSubview(p);
    const gfx::Rect standing = p->frame();
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(p->getViewWithTag(99));
    list->doShowList(true);
    ui::DatePicker* picker = p->qzrDatePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->superview(), host.get());
    const gfx::Rect foot(0, 568 - 216, 320, 216);
    EXPECT_EQ(picker->convertRectTo(picker->bounds(), nullptr), foot);
    const double listBottom = list->convertRectTo(list->bounds(), nullptr).maxY();
    EXPECT_LE(listBottom, foot.minY() - 5);
    if (c.shifted) {
      EXPECT_DOUBLE_EQ(listBottom, foot.minY() - 5) << "raised no more than it needs";
      EXPECT_GT(p->keyboardCover(), 0);
      // At the furthest scroll the last row must clear the picker by the table spacing, just as it
      // clears the keyboard.
      p->setContentOffset(p->maximumOffset());
      const double lowest = p->tables().back()->convertRectTo(p->tables().back()->bounds(), nullptr).maxY();
      EXPECT_DOUBLE_EQ(lowest, foot.minY() - 5) << "the last rows scroll above the picker";
    } else {
      EXPECT_EQ(p->frame(), standing);
    }
    list->doHideList();
    EXPECT_TRUE(picker->isHidden());
    EXPECT_EQ(p->frame(), standing);
    EXPECT_DOUBLE_EQ(p->keyboardCover(), 0);

    // Opened again so that the turn happens while the picker is up; picker and list must both
    // follow the new bounds without being closed first.
    list->doShowList(true);
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft, 0);
    const gfx::Rect turned = window->bounds();
    EXPECT_EQ(picker->convertRectTo(picker->bounds(), nullptr),
              gfx::Rect(turned.minX(), turned.maxY() - 216, turned.width(), 216));
    EXPECT_LE(list->convertRectTo(list->bounds(), nullptr).maxY(), turned.maxY() - 216 - 5);
    list->doHideList();
    // The application object is shared, so the screen is turned back here and the next case starts
    // upright again.
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait, 0);
    host->removeFromSuperview();
  }
}

TEST_F(PickerTest, DateListStartsOnItsDayOrRewritesAnUnreadableText) {
  // The comparisons with this value are exact, so they rely on sys::Clock giving the same time
  // throughout the test.
  double now = sys::Clock::now();
  auto list = openList("listdate", "20240301");
  ASSERT_NE(p->qzrDatePicker(), nullptr);
  EXPECT_EQ(p->qzrDatePicker()->date(), *sys::parseDate("yyyyMMdd", "20240301", "Asia/Shanghai"));
  EXPECT_EQ(p->qzrDatePicker()->datePickerMode(), ui::DatePickerMode::Date);
  EXPECT_EQ(p->qzrDatePicker()->timeZone(), "Asia/Shanghai");
  EXPECT_EQ(list->text(), "20240301");
  EXPECT_TRUE(list->listView()->isHidden());

  // The dashes do not fit yyyyMMdd, so the text cannot be read: the picker starts at the present
  // moment and the list's text is rewritten to today's date.
  auto other = openList("listdate", "2024-03-01");
  EXPECT_EQ(other->text(), sys::formatDate("yyyyMMdd", now, "Asia/Shanghai"));
  EXPECT_EQ(p->qzrDatePicker()->date(), now);
}

TEST_F(PickerTest, HourListUsesATimeWheelWithoutLimits) {
  auto list = openList("listhour", "09:30");
  auto* picker = p->qzrDatePicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->datePickerMode(), ui::DatePickerMode::Time);
  EXPECT_FALSE(picker->minimumDate().has_value());
  EXPECT_FALSE(picker->maximumDate().has_value());
  EXPECT_EQ(sys::formatDate("HH:mm", picker->date(), "Asia/Shanghai"), "09:30");
  // The time is parsed without a day. As the wheel has neither a minimum nor a maximum, it can be
  // picked whichever day it falls on.
  picker->pickDate(*sys::parseDate("HH:mm", "14:05", "Asia/Shanghai"));
  EXPECT_EQ(list->text(), "14:05");
}

TEST_F(PickerTest, PickedDatesAreWrittenInBeijingTimeWhateverTheDeviceZone) {
  const char* saved = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv. Further down, saved is only
  // tested for null, which tells an unset variable from an empty one.
  std::string old = saved ? saved : "";
  setenv("TZ", "UTC", 1);
  auto list = openList("listdate", "20261214");
  // 00:30 on 15 December in Beijing is still 14 December in UTC.
  double justAfterMidnight = *sys::parseDate("yyyyMMdd HH:mm", "20261215 00:30", "Asia/Shanghai");
  // The page may have set a minimum that lies after the picked date; without it the pick does not
  // depend on the clock.
  p->qzrDatePicker()->setMinimumDate(std::nullopt);
  p->qzrDatePicker()->pickDate(justAfterMidnight);
  EXPECT_EQ(list->text(), "20261215");
  // Opening again reads the written text back, so writing and reading have to use the same zone,
  // or the day would slip by one.
  list->doShowList(true);
  EXPECT_EQ(sys::formatDate("yyyyMMdd", p->qzrDatePicker()->date(), "Asia/Shanghai"), "20261215");
  if (saved) setenv("TZ", old.c_str(), 1);
  else unsetenv("TZ");
}

TEST_F(PickerTest, OnePickerServesEveryOpeningOfThePage) {
  auto list = openList("listdate", "20240301");
  ui::DatePicker* first = p->qzrDatePicker();
  ASSERT_NE(first, nullptr);
  ui::View* host = first->superview();
  ASSERT_NE(host, nullptr);
  // The list is opened again three times without being closed, which must reuse the picker and not
  // stack another one on the host.
  for (int i = 0; i < 3; ++i) list->doShowList(true);
  EXPECT_EQ(p->qzrDatePicker(), first);
  EXPECT_FALSE(first->isHidden());
  long pickers = 0;
  // The comparison counts as 0 or 1, so the sum is the number of date pickers standing directly in
  // the host.
  for (const auto& sub : host->subviews()) pickers += dynamic_cast<ui::DatePicker*>(sub.get()) != nullptr;
  EXPECT_EQ(pickers, 1);
  list->doHideList();
  EXPECT_TRUE(first->isHidden());
}

TEST_F(PickerTest, DateLimitsFollowTheSwitches) {
  struct Case {
    bool monthAgo, tomorrow, todayEnd;
    double minOffset;
    std::optional<double> maxOffset;
  };
  // Offsets are in seconds from now: 2592000 is 30 days of 86400. Without switches the minimum is
  // now itself. With both isAMonthAgo and isTomorrowBegin set, the month wins, and only isTodayEnd
  // brings a maximum.
  const Case cases[] = {
      {false, false, false, 0, std::nullopt},
      {true, false, false, -2592000, std::nullopt},
      {false, true, false, 86400, std::nullopt},
      {true, true, true, -2592000, 0.0},
  };
  auto page = qzrUIVCBaseView::create(gfx::Rect(0, 0, 320, 500));
  double now = sys::Clock::now();
  for (const auto& c : cases) {
    page->isAMonthAgo = c.monthAgo;
    page->isTomorrowBegin = c.tomorrow;
    page->isTodayEnd = c.todayEnd;
    // A new picker for each case, so a limit set in one cannot pass for the result of the next.
    ui::DatePicker picker;
    page->setMinAndMaxDatefor(picker);
    EXPECT_EQ(picker.minimumDate(), now + c.minOffset);
    EXPECT_EQ(picker.maximumDate(), c.maxOffset ? std::optional<double>(now + *c.maxOffset) : std::nullopt);
  }
  EXPECT_EQ(qzrUIVCBaseView::NSStringToDate("2024-03-01"), std::nullopt);
}

TEST_F(PickerTest, TabletShowsADatePickerInASheetAboveTheList) {
  usePad(true);
  auto list = openList("listhour", "", true);
  auto sheet = p->pickerSheet();
  ASSERT_NE(sheet, nullptr);
  // On a tablet qzrDatePicker stays null and the picker lives in the sheet, so it has to be looked
  // for among the sheet's subviews.
  ui::DatePicker* picker = nullptr;
  for (const auto& sub : sheet->subviews())
    if (auto* d = dynamic_cast<ui::DatePicker*>(sub.get())) picker = d;
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->frame(), gfx::Rect(0, 0, 280, 300));
  EXPECT_EQ(picker->datePickerMode(), ui::DatePickerMode::Date);
  EXPECT_EQ(p->qzrDatePicker(), nullptr);
  // The day parses to midnight in Beijing. The picker works in date mode even for an hour list,
  // but the list writes hours and minutes, so the pick reads "00:00".
  picker->pickDate(*sys::parseDate("yyyyMMdd", "20991231", "Asia/Shanghai"));
  EXPECT_EQ(list->text(), "00:00");  // an hour list on a tablet still writes its own format
}

}  // namespace
