// The trade tool bars: the button sets by page id, the centred 60 x 28 buttons of the
// tablet bar and where their taps go, and the bottom row of tab-style buttons.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework_ui_fixture.h"
#include "platform/gfx/image.h"
#include "platform/sys/text.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "trade/qzr_ui_trade_tool_bar_view.h"
#include "trade_form_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// The page ids of each set as they are listed for the bar ("a-b" ranges).
struct ListedSet {
  // Each entry is "title|tag". The order counts, because the entries are compared as a whole
  // vector and the buttons are laid out from left to right in it.
  Strings entries;
  // Comma-separated ids and inclusive ranges, with no spaces. Adjacent literals are joined without
  // a separator, so each continued line has to end in a comma; without it "12710-12712" and
  // "12720-12722" would fuse into a range running up to 1271212720.
  const char* ids;
};

// The table is built on the first call and shared afterwards. An id may stand in one set only: the
// lookup gives one answer per id, so a repeat under different entries would fail for one of them.
const std::vector<ListedSet>& listedSets() {
  static const std::vector<ListedSet> sets = {
      {{"确定|6801", "刷新|6802", "清空|6803"},
       "3803,3804,3901-3906,3922-3927,3929,3930,4001-4006,4021,4049-4051,4301,4302,12310,12311,12710-12712,"
       "12720-12722,13010-13015,14011,50002-50004,50022,50042,50043,50045,50046,50082-50087,50102,50103,"
       "50172-50177"},
      {{"刷新|6802", "撤单|6807"},
       "3805,3823,3907,3908,3931,3972,3975,4007,4008,4057,4348,12340,12341,12800,12801,12806,13040,13041,13440,"
       "50005,50024,50068,50071,50105,50125,50126"},
      {{"确定|6801"},
       "3808,3809,3811,3845,3847,3848,3850,3950,3951,3953,4014,4015,4024,4039,4058-4060,12330-12332,12715,12740-12742,"
       "15100-15102,18001,18002,50122-50124,50132,50133,50202-50205"},
      {{"刷新|6802"},
       "3810,3821,3822,3824-3829,3846,3849,3851-3853,3880,3881,3909,3932,3933,3935-3940,3942-3947,3952,"
       "3957-3963,3965-3971,3973,3974,4010-4013,4020,4025,4027,4030,4053,4063,4066,4067,12336,12342,"
       "12360-12362,12366,12380-12383,12802,12823,12840-12843,13020,13220,15202,15206,15218,15260,15261,15305,"
       "19100,50023,50027,50028,50044,50047,50048,50069,50070,50072,50073,50088,50106,50107,50128,50129,50137,"
       "50178,50179,50206,50208"},
      {{"刷新|6802", "归集|6817"}, "3844"},
      {{"刷新|6802", "申请|4024"}, "4038"},
      {{"刷新|6802", "编辑|4039", "删除|6813"}, "4023"},
      {{"确定|6801", "刷新|6802"}, "3928,50062-50065"},
      {{"购回|6807"}, "50025,50026"},
  };
  return sets;
}

// Turns a list such as "3803,3901-3903" into 3803, 3901, 3902, 3903. A range written backwards
// yields nothing, and an item that doesn't start with a number makes std::stoll throw.
std::vector<int64_t> expandIds(const char* ids) {
  std::vector<int64_t> out;
  for (const std::string& item : sys::split(ids, ",")) {
    const auto dash = item.find('-');
    // For a single id dash is npos, so substr takes the whole item and last falls back to first,
    // giving a loop of one round.
    const int64_t first = std::stoll(item.substr(0, dash));
    const int64_t last = dash == std::string::npos ? first : std::stoll(item.substr(dash + 1));
    for (int64_t id = first; id <= last; ++id) out.push_back(id);
  }
  return out;
}

// Fixture that registers the button images before each test body runs and keeps them, so that
// tests can compare a button's background with the very image registered.
class TradeToolBarTest : public qzrtest::FrameworkUiTest {
protected:
  void SetUp() override {
    FrameworkUiTest::SetUp();
    buttonImage = registerImage("QZRButton.png", 60, 28);
    tabImage = registerImage("QZRTabButtonBg.png", 72, 38);
    tabSelImage = registerImage("QZRTabButtonSelBg.png", 72, 38);
  }
  // The bar sits at y 500, yet the tests expect button frames near 0, since those are relative to
  // the bar and not to its parent.
  static std::shared_ptr<qzrUITradeToolBarView> bar(double width) {
    auto bar = std::make_shared<qzrUITradeToolBarView>();
    bar->setFrame(gfx::Rect(0, 500, width, 32));
    return bar;
  }
  // Keeps the order of buttons(), so comparing the result checks the sequence as well as the set
  // of tags.
  static std::vector<long> tagsOf(const qzrUITradeToolBarView& bar) {
    std::vector<long> tags;
    for (auto* button : bar.buttons()) tags.push_back(button->tag());
    return tags;
  }
  gfx::ImagePtr buttonImage, tabImage, tabSelImage;
};

TEST_F(TradeToolBarTest, EveryListedPageIdGetsItsSetAndOtherIdsNone) {
  for (const auto& set : listedSets()) {
    for (int64_t id : expandIds(set.ids)) {
      // Adds the id to a failure message; the loop would otherwise not show which page id broke.
      SCOPED_TRACE(id);
      EXPECT_EQ(qzrTradeToolBarEntries(id), set.entries);
    }
  }
  // Many of these sit right at the edge of a listed range or in a gap between two: 3941 lies
  // between 3935-3940 and 3942-3947, and 50209 follows 50206 and 50208. A range widened by one
  // would show up here.
  for (int64_t id : {int64_t(0), int64_t(-1), int64_t(3802), int64_t(3806), int64_t(3830), int64_t(3919),
                     int64_t(3941), int64_t(3964), int64_t(4009), int64_t(12343), int64_t(15103), int64_t(50001),
                     int64_t(50209), int64_t(99999)}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(qzrTradeToolBarEntries(id).empty());
  }
}

TEST_F(TradeToolBarTest, OrderSetIsCentredIn400Points) {
  auto toolBar = bar(400);
  toolBar->SetBtnArrayByPageType(3803);
  EXPECT_EQ(toolBar->pBtnArray(), (Strings{"确定|6801", "刷新|6802", "清空|6803"}));
  const auto buttons = toolBar->buttons();
  // Stops the test on a wrong count, as the loop below indexes expected by button position.
  ASSERT_EQ(buttons.size(), 3u);
  // Buttons are 60 wide with 20 between them, so three take 3 * 60 + 2 * 20 = 220 and start at
  // (400 - 220) / 2 = 90, then step by 80.
  const std::vector<std::pair<double, std::string>> expected = {{90, "确定"}, {170, "刷新"}, {250, "清空"}};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i]->frame(), gfx::Rect(expected[i].first, 4, 60, 28));
    EXPECT_EQ(buttons[i]->titleForState(ui::ControlStateNormal), expected[i].second);
    EXPECT_EQ(buttons[i]->backgroundImageForState(ui::ControlStateNormal), buttonImage);
  }
  EXPECT_EQ(tagsOf(*toolBar), (std::vector<long>{6801, 6802, 6803}));
  ASSERT_NE(toolBar->backgroundView(), nullptr);
  EXPECT_EQ(toolBar->backgroundView()->frame(), gfx::Rect(0, 0, 400, 32));
}

TEST_F(TradeToolBarTest, ChoosingAnotherSetLeavesNoButtonOfTheFirst) {
  auto toolBar = bar(400);
  toolBar->SetBtnArrayByPageType(3803);
  toolBar->SetBtnArrayByPageType(3844);
  EXPECT_EQ(tagsOf(*toolBar), (std::vector<long>{6802, 6817}));
  const auto buttons = toolBar->buttons();
  ASSERT_EQ(buttons.size(), 2u);
  // Two buttons take 140, so the row starts at (400 - 140) / 2 = 130; a single one starts at (400
  // - 60) / 2 = 170.
  EXPECT_EQ(buttons[0]->frame().origin.x, 130);
  EXPECT_EQ(buttons[1]->frame().origin.x, 210);
  toolBar->SetBtnArrayByPageType(50025);
  EXPECT_EQ(tagsOf(*toolBar), (std::vector<long>{6807}));
  EXPECT_EQ(toolBar->buttons()[0]->frame().origin.x, 170);
  // A page without a set leaves the bar empty.
  toolBar->SetBtnArrayByPageType(3802);
  EXPECT_TRUE(toolBar->buttons().empty());
}

// Sets the entries directly and calls GreatBtnArray to build them, without a page id. The entry
// lacking "|tag" gets no button but still counts for the centring, so the outer two stay at 90 and
// 250 and the slot at 170 is blank.
TEST_F(TradeToolBarTest, EntryWithoutTagKeepsItsPlaceEmpty) {
  auto toolBar = bar(400);
  toolBar->setPBtnArray({"确定|6801", "说明", "清空|6803"});
  toolBar->GreatBtnArray();
  const auto buttons = toolBar->buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->frame().origin.x, 90);
  EXPECT_EQ(buttons[1]->frame().origin.x, 250);
}

TEST_F(TradeToolBarTest, TapReachesTheFormsToolbarHandlerWithItsTag) {
  auto form = std::make_shared<tradetest::RecordingTradeForm>();
  auto toolBar = bar(400);
  toolBar->setPDelegate(form);
  toolBar->SetBtnArrayByPageType(3805);
  for (auto* button : toolBar->buttons()) button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(form->tags, (std::vector<long>{6802, 6807}));
  // The recorded tags are checked before this, as form is empty afterwards. The last tap has no
  // expectation: it only has to return without crashing.
  form.reset();
  // A bar whose form has gone sends the tap nowhere.
  toolBar->buttons()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
}

TEST_F(TradeToolBarTest, BottomRowSharesTheWidthAmongAllEntries) {
  auto view = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 400));
  auto owner = std::make_shared<int>(0);
  std::vector<long> tapped;
  qzrTradeBottomBtn::getTradeBottomItemByArray({"买入|3803", "卖出|3804", "撤单|3805", "查询|3810"}, owner,
                                               [&](ui::Control& sender) { tapped.push_back(sender.tag()); }, *view);
  ASSERT_EQ(view->subviews().size(), 4u);
  // Four entries with gaps of 6 leave 320 - 5 * 6 = 290, or 72.5 each, cut to 72. The step is then
  // 72 + 6 = 78, and the rounding leaves 8 points at the right edge instead of 6.
  const double xs[] = {6, 84, 162, 240};
  const long tags[] = {3803, 3804, 3805, 3810};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto* button = dynamic_cast<ui::Button*>(view->subviews()[i].get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame(), gfx::Rect(xs[i], 362, 72, 34));
    EXPECT_EQ(button->tag(), tags[i]);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), tabImage);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateHighlighted), tabSelImage);
    EXPECT_EQ(button->titleLabel()->font().size, 15);
    EXPECT_TRUE(button->titleLabel()->adjustsFontSizeToFitWidth());
    // Taps go out in row order, one per button, and fill tapped for the check after the loop.
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  }
  EXPECT_EQ(view->subviews()[1]->frame().origin.y, 400 - 38);
  EXPECT_EQ(dynamic_cast<ui::Button*>(view->subviews()[2].get())->titleForState(ui::ControlStateHighlighted), "撤单");
  EXPECT_EQ(tapped, (std::vector<long>{3803, 3804, 3805, 3810}));
}

// Unlike in the tablet bar, the entry without a tag takes no slot. It still counts for the width:
// (320 - 4 * 6) / 3 is cut to 98, and the third entry moves up to 6 + 98 + 6 = 110.
TEST_F(TradeToolBarTest, BottomEntryWithoutTagLeavesNoGapButCounts) {
  auto view = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 100));
  auto owner = std::make_shared<int>(0);
  qzrTradeBottomBtn::getTradeBottomItemByArray({"买入|3803", "说明", "撤单|3805"}, owner, [](ui::Control&) {}, *view);
  ASSERT_EQ(view->subviews().size(), 2u);
  EXPECT_EQ(view->subviews()[0]->frame(), gfx::Rect(6, 62, 98, 34));
  EXPECT_EQ(view->subviews()[1]->frame(), gfx::Rect(110, 62, 98, 34));
  // An empty list adds nothing and also leaves the buttons of the earlier call in the view, so the
  // count stays at two.
  qzrTradeBottomBtn::getTradeBottomItemByArray({}, owner, [](ui::Control&) {}, *view);
  EXPECT_EQ(view->subviews().size(), 2u);
}

}  // namespace
