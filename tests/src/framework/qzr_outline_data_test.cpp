/*
 * Tests the outline data that drives menus and two-column lists. A dictionary holds a node tree
 * under "tradelist" and "|"-separated definition lines under "system"; the node's Image text is
 * the key that joins the two. The cases load it from a property list, from a dictionary in memory
 * and from lists of titles and contents, then read single fields, colours and control descriptions
 * by key. Missing keys, short lines and unreadable files are expected to give empty results
 * instead of failing.
 */
#include "framework/qzr_outline_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/gfx/image.h"
#include "platform/sys/plist.h"
#include "support/home_fixture.h"

namespace {

// A market menu as the start-up request writes it: node 1 with child 11 and grandchild 111,
// a hidden top-level node 2, and one line per node.
sys::Value marketMenu() {
  // Fields are counted from 0, the key. In the line for "11" field 1 is the title, 2 the message
  // number and 3 the parameter. The line for "111" carries its run of empty fields so that its
  // last one, "11", lands at index 12.
  return sys::Value::parse(R"({
    "Volume": "7", "BankIndent": "1.00",
    "tradelist": [
      {"Image": "1", "Show": "1", "Expanded": "0", "children": [
        {"Image": "11", "Show": "1", "Expanded": "0", "Level": "1", "children": [
          {"Image": "111", "Show": "1", "Expanded": "0", "Level": "2"}]}]},
      {"Image": "2", "Show": "0", "Expanded": "0"}],
    "system": [
      "1|沪深市场|3202|1#0|1|||||26,26,26||1|0",
      "11|沪深A股|3202|3202#20193|1|18||||QZRMenuCellColor.png|QZRMenuSelect.png|1|1",
      "111|创业板|3202|1#5|1||||||||11",
      "2|港股|3202|1#2|2"]
  })");
}

class OutlineFileTest : public qzrtest::HomeTest {};

// Writes the menu to the Documents folder and reads it back through the same loader the
// application uses, checking the tree first and the definitions after it.
TEST_F(OutlineFileTest, MarketMenuLoadsIntoNodeTreeAndDefinitions) {
  ASSERT_TRUE(sys::writePlist(documents() / "qzrMarketMenu.plist", marketMenu()));
  auto data = QZROutLineData::initWithFile("qzrMarketMenu");
  ASSERT_TRUE(data);
  ASSERT_EQ(data->OutlineCount(), 2);
  auto top = data->objectAtIndex(0);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->Image(), "1");
  EXPECT_TRUE(top->isShown());
  ASSERT_EQ(top->children().size(), 1u);
  auto child = top->children()[0];
  EXPECT_EQ(child->level(), 1);
  ASSERT_EQ(child->children().size(), 1u);
  EXPECT_EQ(child->children()[0]->Image(), "111");
  EXPECT_EQ(child->children()[0]->level(), 2);
  // A hidden node still counts and keeps its index; hiding is left to whoever shows the outline.
  EXPECT_FALSE(data->objectAtIndex(1)->isShown());
  EXPECT_EQ(data->objectAtIndex(2), nullptr);
  EXPECT_EQ(data->objectAtIndex(-1), nullptr);

  EXPECT_EQ(data->titleForKey("11"), "沪深A股");
  EXPECT_EQ(data->msgTypeForKey("11"), 3202);
  EXPECT_EQ(data->nsParamForKey("11"), "3202#20193");
  EXPECT_EQ(data->objectForKey("111", 12), "11");
  // The line ends at index 12, so 13 and -1 lie outside it and give an empty string, as an unknown
  // key does below.
  EXPECT_EQ(data->objectForKey("111", 13), "");
  EXPECT_EQ(data->objectForKey("111", -1), "");
  EXPECT_EQ(data->titleForKey("404"), "");
  EXPECT_EQ(data->msgTypeForKey("404"), 0);
  EXPECT_FALSE(data->arrayForKey("404"));
  ASSERT_TRUE(data->arrayForKey("2"));
  EXPECT_EQ(data->arrayForKey("2")->size(), 5u);
  // The dictionary form gives back the tree as it was read.
  EXPECT_EQ(top->toValue(), marketMenu()["tradelist"][0]);
}

// The lookup order is the user's Documents folder, then the bundle. The three stages use the same
// name, so each result shows which copy was read.
TEST_F(OutlineFileTest, DocumentsCopyWinsAndAnUnreadableOneGivesAnEmptyOutline) {
  const auto& resources = useTemporaryResources();
  sys::Value bundleMenu = {{"tradelist", sys::Value::array({{{"Image", "B"}}})},
                           {"system", sys::Value::array({"B|bundle"})}};
  writeFile(resources, "qzr_iphone.bundle/plist/menu.plist", *sys::plistBytes(bundleMenu));

  EXPECT_EQ(QZROutLineData::initWithFile("menu")->titleForKey("B"), "bundle");

  ASSERT_TRUE(sys::writePlist(documents() / "menu.plist", marketMenu()));
  EXPECT_EQ(QZROutLineData::initWithFile("menu")->titleForKey("1"), "沪深市场");

  // The bundle's good copy is still in place here, yet a broken Documents copy hides it: the
  // result is an empty outline, not a fallback.
  writeFile(documents(), "menu.plist", "not a property list");
  auto broken = QZROutLineData::initWithFile("menu");
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->Outlinelist());
  EXPECT_FALSE(broken->OutlineCell());
  EXPECT_EQ(broken->OutlineCount(), 0);

  EXPECT_EQ(QZROutLineData::initWithFile(""), nullptr);
  auto missing = QZROutLineData::initWithFile("nothing");
  // A name that matches no file still gives an object, so callers can ask for its count without a
  // null check.
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->OutlineCount(), 0);
}

// Two lines share the key "k" and the later one replaces the earlier as a whole. Writing a field
// changes an existing one and neither lengthens a line nor adds a key.
TEST(OutlineData, LaterDefinitionWinsAndFieldsCanBeReplacedInPlace) {
  sys::Value dict = {{"system", sys::Value::array({"k|first|1", "k|second|2|p", "", "z"})}};
  auto data = QZROutLineData::initWithData(dict);
  EXPECT_FALSE(data->Outlinelist());
  EXPECT_EQ(data->titleForKey("k"), "second");
  EXPECT_TRUE(data->arrayForKey(""));  // the empty line sits under the empty key
  data->setObjecyForKey("k", 3, "changed");
  EXPECT_EQ(data->nsParamForKey("k"), "changed");
  // "k|second|2|p" has fields 0 to 3, so index 4 is past the end and the write is dropped, leaving
  // the size at 4.
  data->setObjecyForKey("k", 4, "past the end");
  data->setObjecyForKey("absent", 0, "x");
  EXPECT_EQ(data->arrayForKey("k")->size(), 4u);
  EXPECT_FALSE(data->arrayForKey("absent"));

  auto none = QZROutLineData::initWithData(nullptr);
  EXPECT_EQ(none->OutlineCount(), 0);
  EXPECT_EQ(none->titleForKey("k"), "");
}

TEST(OutlineData, ColourFields) {
  struct Case {
    const char* field;
    bool parses;
    bool pattern;
    gfx::Color colour;
  };
  // Three numbers are needed, spaces around them are accepted and a fourth is ignored: "26, 26,
  // 26, 9" gives 26 / 255, about 0.102, in each channel with alpha 1. Text that names an image
  // becomes a pattern, while an incomplete triple gives no colour.
  const Case cases[] = {
      {"255,0,0", true, false, gfx::Color::rgba(1, 0, 0, 1)},
      {"26, 26, 26, 9", true, false, gfx::Color::rgba(26 / 255.0, 26 / 255.0, 26 / 255.0, 1)},
      {"255,0", false, false, {}},
      {"255,,0", false, false, {}},
      {"", false, false, {}},
      {"QZRNoSuchImage.png", true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto colour = QZROutLineData::colorFromField(c.field);
    ASSERT_EQ(colour.has_value(), c.parses);
    // The remaining checks read the colour, which exists just for fields that parse.
    if (!c.parses) continue;
    EXPECT_EQ(colour->isPattern(), c.pattern);
    if (c.pattern) {
      // A missing image still gives a pattern, one that paints nothing.
      EXPECT_EQ(colour->pattern->pixel(0, 0).a, 0);
    } else {
      EXPECT_EQ(*colour, c.colour);
    }
  }
  auto data = QZROutLineData::initWithData(sys::Value{
      {"system", sys::Value::array({"k|t||||||||0,0,255|QZRMissing.png"})}});
  // Counting the separators puts the background colour in field 9 and the selection colour in
  // field 10.
  EXPECT_EQ(*data->BackColorForKey("k"), gfx::Color::rgba(0, 0, 1, 1));
  EXPECT_TRUE(data->SelectColorForKey("k")->isPattern());
  EXPECT_FALSE(data->BackColorForKey("absent"));
}

// Field 6 holds the controls of a row, separated by "#". In one control the type stands before "="
// and its options follow, separated by "^".
TEST(OutlineData, ControlDescriptions) {
  auto data = QZROutLineData::initWithData(sys::Value{
      {"system", sys::Value::array({"k||||||QZRLabel=1^a#QZRSwitch=2#QZREditor", "e|t"})}});
  auto controls = data->controlTypeForKey("k");
  ASSERT_TRUE(controls);
  EXPECT_EQ(*controls, (std::vector<std::string>{"QZRLabel=1^a", "QZRSwitch=2", "QZREditor"}));
  // The line "e|t" ends before field 6, so there is no list at all.
  EXPECT_FALSE(data->controlTypeForKey("e"));

  // Text after a second "=" is dropped, which is why the last option reads "Left".
  auto label = QZROutlineControlDesc::parse("QZRLabel=5^text^Left=ignored");
  EXPECT_EQ(label.type, "QZRLabel");
  EXPECT_EQ(label.options, (std::vector<std::string>{"5", "text", "Left"}));
  auto bare = QZROutlineControlDesc::parse("QZREditor");
  EXPECT_EQ(bare.type, "QZREditor");
  EXPECT_TRUE(bare.options.empty());
  EXPECT_EQ(bare.intOption(4, 20), 20);
  EXPECT_TRUE(bare.boolOption(5, true));
  // The options split into "7", three empty ones, "x9" and "0", at indexes 0 to 5. A default
  // serves an absent option; one that is present but unreadable gives 0, not the 20 passed in.
  auto editor = QZROutlineControlDesc::parse("QZREditor=7^^^^x9^0");
  EXPECT_EQ(editor.intOption(0, 0), 7);
  EXPECT_EQ(editor.intOption(4, 20), 0);  // unreadable number
  EXPECT_FALSE(editor.boolOption(5, true));
}

// Keys are the row numbers as text. There are three titles but two contents, so the third row gets
// a label with empty text.
TEST(OutlineData, GeneratedTwoColumnList) {
  std::vector<std::string> titles = {"账号", "姓名", "电话"};
  std::vector<std::string> contents = {"123", "张三"};
  auto data = QZROutLineData::initWithData(titles, &contents);
  ASSERT_EQ(data->OutlineCount(), 3);
  auto node = data->objectAtIndex(2);
  EXPECT_EQ(node->Image(), "2");
  EXPECT_EQ(node->text("Expanded"), "0");
  EXPECT_TRUE(node->isShown());
  EXPECT_FALSE(node->hasChildren());
  EXPECT_EQ(data->titleForKey("1"), "姓名");
  EXPECT_EQ((*data->controlTypeForKey("1"))[0], "QZRLabel=0^张三^Left^15");
  EXPECT_EQ((*data->controlTypeForKey("2"))[0], "QZRLabel=0^^Left^15");

  EXPECT_EQ(QZROutLineData::initWithData(std::vector<std::string>{}, nullptr)->OutlineCount(), 0);
}

// Rows are keyed from 1024 up. With the flag set, row 0 gets button number 0, row 1 gets 3000 + 1
// = 3001, and the last row turns into an editor with button 3002.
TEST(OutlineData, GeneratedListWithButtons) {
  std::vector<std::string> titles = {"a", "b", "c"};
  std::vector<std::string> contents = {"x", "y", "z"};
  auto data = QZROutLineData::initWithData(titles, &contents, 3000, true);
  EXPECT_EQ(data->objectAtIndex(0)->Image(), "1024");
  EXPECT_EQ(*data->arrayForKey("1024"),
            (std::vector<std::string>{"1024", "a", "", "", "", "",
                                      "QZRLabel=0^x^Left^15#QZRButton=0^^^^^Customer^15^0", "",
                                      "", ""}));
  EXPECT_EQ(data->objectForKey("1025", 6),
            "QZRLabel=0^y^Left^15#QZRButton=3001^^QZRBaseTextFieldClear.png^^^Customer^15^0");
  EXPECT_EQ(data->objectForKey("1026", 6),
            "QZREditorSys=2000^z^^Comm^16#QZRButton=3002^^QZRTradeSelectAccount.png^^^Customer^15^1");

  // Without the flag the first of several rows takes the base number itself, 3000, and null
  // contents leave the label empty.
  auto plain = QZROutLineData::initWithData(titles, nullptr, 3000, false);
  EXPECT_EQ(plain->objectForKey("1024", 6),
            "QZRLabel=0^^Left^15#QZRButton=3000^^QZRBaseTextFieldClear.png^^^Customer^15^0");
  // With a single row the base of 10 is not used and the button number is 0.
  auto single = QZROutLineData::initWithData(std::vector<std::string>{"only"}, nullptr, 10);
  EXPECT_EQ(single->objectForKey("1024", 6), "QZRLabel=0^^Left^15#QZRButton=0^^^^^Customer^15^0");
}

}  // namespace
