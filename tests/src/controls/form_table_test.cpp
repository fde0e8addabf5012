/*
 * Checks how a qzrUIBaseControlsView turns a "tablelist" of row entries into cells and controls,
 * and how it lays them out, refreshes them, checks their input and passes their events on. item
 * and tableRow build the entries, and the fixture's table() sets the tag and the delegate before
 * handing the rows over. Controls are reached in two ways: by view tag, which follows from their
 * position, and by the tag code written in their property string. Tests that need other settings
 * create the view themselves.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "control_recorder.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_check_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_label.h"
#include "controls/qzr_ui_text_field.h"
#include "controls_fixture.h"
#include "core/qzr_message_box.h"

namespace {

// The property is a list of key=value pairs separated by "|". Fields of rect may stay empty:
// "rect=,,,30" gives just a height and leaves the rest to the defaults.
sys::Value item(const char* type, const char* property) { return {{"itemtype", type}, {"itemproperty", property}}; }

// Show and Create are added only when given, so a row without them exercises the table's defaults.
// Passing "0" hides the row or leaves it out.
sys::Value tableRow(const char* image, std::vector<sys::Value> items, const char* show = nullptr, const char* create = nullptr) {
  sys::Value r = {{"Image", image}, {"itemarray", items}};
  if (show) r["Show"] = show;
  if (create) r["Create"] = create;
  return r;
}

// Receives what the table passes on.
struct TableOwner : qzrtest::ControlRecorder, qzrUIDroplistViewDelegate {
  int keyboardHides = 0;
  void keyboardDidHide() override { ++keyboardHides; }
};

class FormTableTest : public qzrtest::ControlsTest {
protected:
  // Rows as a vector: a braced single row would otherwise bind as the row itself.
  std::shared_ptr<qzrUIBaseControlsView> table(std::vector<sys::Value> rows, gfx::Rect frame = gfx::Rect(0, 0, 300, 100)) {
    auto t = qzrUIBaseControlsView::create(frame);
    t->setTag(10000);
    // The table gets a weak pointer, so the fixture's owner member is what keeps the delegate
    // alive during a test.
    t->setQzrdelegate(std::weak_ptr<qzrSysKeyboardDelegate>(owner));
    t->setTableinfo({{"tablelist", rows}});
    return t;
  }
  std::shared_ptr<TableOwner> owner = std::make_shared<TableOwner>();
};

TEST_F(FormTableTest, BuildsRowsAndControlsWithTheirViewTagsAndRegistry) {
  // Type names are matched without regard to case: "QZREdit" makes the same text field as
  // "qzredit" does in the other tests.
  auto t = table({tableRow("QZRA", {item("qzrlabel", "text=账号|rect=10,,80,"), item("QZREdit", "tag=1000|rect=,,,30")}),
                  tableRow("QZRB", {item("qzrbutton", "tag=4000|title=OK"), item("qzrcheckbox", "tag=5000|title=记住"),
                               item("qzrswitch", "tag=6000"), item("qzrtextview", "tag=7000"),
                               item("qzrcombox", "tag=8000"), item("qzrline", ""), item("unknown", "tag=9")})});
  ASSERT_EQ(t->getAyCells().size(), 2u);
  // A row's tag is the table's tag plus 100 for each entry up to and including it, and a control
  // adds its place in the row. The third control of the second row is 10000 + 200 + 3 = 10203.
  EXPECT_EQ(t->getAyCells()[0]->tag(), 10100);
  EXPECT_EQ(t->getAyCells()[1]->tag(), 10200);
  EXPECT_NE(dynamic_cast<qzrUILabel*>(t->viewWithTag(10101)), nullptr);
  EXPECT_NE(dynamic_cast<qzrUITextField*>(t->viewWithTag(10102)), nullptr);
  EXPECT_NE(dynamic_cast<qzrUIButton*>(t->viewWithTag(10201)), nullptr);
  EXPECT_NE(dynamic_cast<qzrUICheckButton*>(t->viewWithTag(10202)), nullptr);
  EXPECT_NE(dynamic_cast<qzrUISwitch*>(t->viewWithTag(10203)), nullptr);
  EXPECT_NE(dynamic_cast<qzrUITextView*>(t->viewWithTag(10204)), nullptr);
  EXPECT_NE(dynamic_cast<qzrUIDroplistView*>(t->viewWithTag(10205)), nullptr);
  // The line and the unknown type are the sixth and seventh items of the second row. Neither
  // leaves a view under its tag, and neither stops the rest from being built.
  EXPECT_EQ(t->viewWithTag(10206), nullptr);
  EXPECT_EQ(t->viewWithTag(10207), nullptr);
  // The registry is keyed by the text of the tag property, not by the view tag.
  for (const char* code : {"1000", "4000", "5000", "6000", "7000", "8000"})
    EXPECT_NE(t->getqzrUIBaseViewWithTag(code), nullptr) << code;
  EXPECT_EQ(t->getqzrUIBaseViewWithTag(""), nullptr);
  // Two rows of 44 replace the 100 points the table was created with.
  EXPECT_EQ(t->frame().size.height, 88);
  EXPECT_FALSE(t->getAyCells()[0]->bgridline());
  EXPECT_TRUE(t->getAyCells()[1]->bgridline());
}

TEST_F(FormTableTest, PlacesControlsLeftToRightWithMargins) {
  struct Case {
    bool autoCalcul;
    gfx::Rect field;
    gfx::Rect next;
  };
  // Both fields are centred in a 44-point row: (44 - 30) / 2 = 7. The first ends at 210. With
  // automatic margins the second starts 5 further on and stops 10 short of the edge, 300 - 215 -
  // 10 = 75; without them it gets 300 - 210 = 90. The 400 it asks for is cut either way.
  const Case cases[] = {
      {true, gfx::Rect(10, 7, 200, 30), gfx::Rect(215, 7, 75, 30)},
      {false, gfx::Rect(10, 7, 200, 30), gfx::Rect(210, 7, 90, 30)},
  };
  for (const auto& c : cases) {
    auto t = qzrUIBaseControlsView::create(gfx::Rect(0, 0, 300, 100));
    // Set before the rows, since setTableinfo is the call that places the controls.
    t->setBAutoCalcul(c.autoCalcul);
    t->setTableinfo({{"tablelist", {tableRow("QZRA", {item("qzredit", "tag=1|rect=10,0,200,30"),
                                                 item("qzredit", "tag=2|rect=0,0,400,30")})}}});
    EXPECT_EQ(t->getqzrUIBaseViewWithTag("1")->frame(), c.field);
    EXPECT_EQ(t->getqzrUIBaseViewWithTag("2")->frame(), c.next);
  }
}

TEST_F(FormTableTest, RowHeightsFollowCreateShowAndTallControls) {
  auto t = table({tableRow("QZRA", {item("qzredit", "tag=1")}, nullptr, "0"),
                  tableRow("QZRB", {item("qzredit", "tag=2")}),
                  {{"Image", "QZRNOITEMS"}},
                  tableRow("QZRC", {item("qzredit", "tag=3|rect=,,,60")}),
                  tableRow("QZRLINE7", {item("qzredit", "tag=4")}),
                  tableRow("QZRD", {item("qzredit", "tag=5")}, "0")});
  auto cells = t->getAyCells();
  ASSERT_EQ(cells.size(), 5u);
  // Leaving an entry out does not renumber the others: the second entry keeps 10200 although its
  // cell is now the first in the list.
  EXPECT_EQ(cells[0]->tag(), 10200);  // the first entry is not created
  EXPECT_EQ(cells[0]->frame().origin.y, 0);
  EXPECT_TRUE(cells[0]->bgridline());  // not the first entry, so it has its line
  EXPECT_EQ(cells[1]->frame(), gfx::Rect(0, 44, 300, 44));  // no items: standard height, covered
  // The row without items did not move the running offset on, so this one starts at 44 as well.
  // Its height comes from the 60-point field, which then fills it from the top.
  EXPECT_EQ(cells[2]->frame(), gfx::Rect(0, 44, 300, 60));
  EXPECT_EQ(t->getqzrUIBaseViewWithTag("3")->frame().origin.y, 0);
  // Only the image name sets this entry apart from the 44-point QZRB row, so the height follows
  // from the name and not from the field inside.
  EXPECT_EQ(cells[3]->frame().size.height, 2);  // separator row
  EXPECT_TRUE(cells[4]->isHidden());
  EXPECT_TRUE(t->getqzrUIBaseViewWithTag("5")->isHidden());
  // Just the second, fourth and fifth entries count, 106 in all. The row without items and the
  // hidden row have cells but add no height.
  EXPECT_EQ(t->frame().size.height, 44 + 60 + 2);
}

TEST_F(FormTableTest, SameEntryBuildsNothingAndRefreshReappliesProperties) {
  std::vector<sys::Value> rows = {tableRow("QZRA", {item("qzredit", "tag=1|text=a"), item("qzrcombox", "tag=2|text=x")})};
  auto t = table(rows);
  auto field = std::dynamic_pointer_cast<qzrUITextField>(t->getqzrUIBaseViewWithTag("1"));
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(t->getqzrUIBaseViewWithTag("2"));
  ASSERT_NE(field, nullptr);
  ASSERT_NE(list, nullptr);
  field->setText("typed");
  list->setText("chosen");
  // An equal entry is ignored, so what the user typed survives. OnRefreshView below is the call
  // that applies the property strings again and puts the field back to "a".
  t->setTableinfo({{"tablelist", rows}});
  EXPECT_EQ(field->text(), "typed");
  t->OnRefreshView();
  EXPECT_EQ(field->text(), "a");
  EXPECT_EQ(list->text(), "chosen");  // drop lists keep their state
  // A refresh works on the existing controls, so pointers taken before it still refer to the
  // registered ones.
  EXPECT_EQ(t->getqzrUIBaseViewWithTag("1"), field);
}

TEST_F(FormTableTest, LaterControlWithTheSameCodeWins) {
  auto t = table({tableRow("QZRA", {item("qzredit", "tag=1000"), item("qzrlabel", "tag=1000")})});
  EXPECT_NE(dynamic_cast<qzrUILabel*>(t->getqzrUIBaseViewWithTag("1000").get()), nullptr);
  // There is one place per code. Removing it empties the place and does not bring the earlier text
  // field back.
  t->removeqzrUIBaseView("1000");
  EXPECT_EQ(t->getqzrUIBaseViewWithTag("1000"), nullptr);
}

TEST_F(FormTableTest, InputCheckReportsTheFirstFailingControlInDefinitionOrder) {
  auto window = makeKeyWindow();
  // Codes chosen so that their text order differs from the definition order.
  auto t = table({tableRow("QZRA", {item("qzredit", "tag=9000|checkdata=1|placeholder=请输入证券代码")}),
                  tableRow("QZRB", {item("qzrcombox", "tag=1000|checkdata=1|placeholder=请选择股东账号"),
                               item("qzredit", "tag=2000|checkdata=1|placeholder=")})});
  window->addSubview(t);
  // Repeated to show that the order is stable and that a failed check leaves nothing behind that
  // changes the next one.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(t->OnCheckData(*t), false);
    ASSERT_FALSE(QZRUIMessageBox::openBoxes().empty());
    EXPECT_EQ(QZRUIMessageBox::openBoxes().back()->m_nsContent(), "请输入证券代码");
  }
  // Each value filled in moves the check on to the next failing control: 9000, then 1000, then
  // 2000.
  std::dynamic_pointer_cast<qzrUITextField>(t->getqzrUIBaseViewWithTag("9000"))->setText("600000");
  EXPECT_EQ(t->OnCheckData(*t), false);
  EXPECT_EQ(QZRUIMessageBox::openBoxes().back()->m_nsContent(), "请选择股东账号");
  std::dynamic_pointer_cast<qzrUIDroplistView>(t->getqzrUIBaseViewWithTag("1000"))->setText("A1");
  // Counted right before the call, because messages from the earlier checks can still be in the
  // list.
  std::size_t boxes = QZRUIMessageBox::openBoxes().size();
  EXPECT_EQ(t->OnCheckData(*t), false);  // empty placeholder: refused without a message
  EXPECT_EQ(QZRUIMessageBox::openBoxes().size(), boxes);
  std::dynamic_pointer_cast<qzrUITextField>(t->getqzrUIBaseViewWithTag("2000"))->setText("1");
  EXPECT_EQ(t->OnCheckData(*t), true);
}

TEST_F(FormTableTest, PassesEventsOnOrGivesTheFallbacks) {
  auto t = table({tableRow("QZRA", {item("qzrbutton", "tag=1|title=OK"), item("qzrcombox", "tag=2")})});
  auto button = std::dynamic_pointer_cast<qzrUIButton>(t->getqzrUIBaseViewWithTag("1"));
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(t->getqzrUIBaseViewWithTag("2"));
  // The press goes to the inner button. The table hides the keyboard once and reports the click to
  // its delegate.
  button->valuebtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(owner->keyboardHides, 1);
  EXPECT_EQ(owner->calls, std::vector<std::string>{"OnButtonClick"});

  // With no delegate the table answers for itself: the point comes back unchanged, the list is not
  // shown, and deleting is allowed.
  t->setQzrdelegate({});
  EXPECT_EQ(t->qzrDroplistView_point(*list, {3, 4}), (gfx::Point{3, 4}));
  EXPECT_EQ(t->qzrDroplistView_showlistview(*list, *list->listView()), false);
  EXPECT_EQ(t->qzrDroplistView_didDeleteIndex(*list, 0), true);
}

TEST_F(FormTableTest, DetailListMakesTitleAndValueRows) {
  auto t = qzrUIBaseControlsView::create(gfx::Rect(0, 0, 300, 100));
  t->setTag(10000);
  // Three titles against two values: when the counts differ, no row is built at all.
  t->setListViewData({"a", "b", "c"}, {"1", "2"});
  EXPECT_TRUE(t->getAyCells().empty());
  t->setListViewData({"委托编号", "成交价格"}, {"1001", "10.5"});
  ASSERT_EQ(t->getAyCells().size(), 2u);
  EXPECT_EQ(t->getAyCells()[0]->cellname(), "qzrlistdetail0");
  EXPECT_EQ(t->getAyCells()[1]->cellname(), "qzrlistdetail1");
  // The value is the second control of its row, after the title, hence 10102.
  auto* value = dynamic_cast<qzrUITextView*>(t->viewWithTag(10102));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text(), "1001");
  double total = t->getAyCells()[0]->frame().size.height + t->getAyCells()[1]->frame().size.height;
  EXPECT_EQ(t->frame().size.height, total);
  // Values alone go into the rows that already exist. The pointer fetched above shows "9", so the
  // text view was reused and not rebuilt.
  t->setListViewData({"9", "8"});
  EXPECT_EQ(value->text(), "9");
}

}  // namespace
