// The market tab strip: which node entries get a button, the pitch rules with fixed font
// metrics (shared width, widening by a wide title), the entry reported to the owner, and the
// selection by key with its scrolling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sys/main_loop.h"
#include "platform/sys/value.h"
#include "quotes/qzr_ui_market_view.h"
#include "ui_support/page_fixture.h"

namespace {

// "id|title|3201|param#action|sort|||||26,26,26||mark||show": an entry of the market menu.
std::string marketLine(const std::string& id, const std::string& title, const std::string& show = "1",
                       const std::string& target = "4097#20192") {
  // The line has fourteen fields, with the show mark last. The target holds the parameter and the
  // action in one field, joined by "#".
  return id + "|" + title + "|3201|" + target + "|19|||||26,26,26||||" + show;
}

sys::Value marketNode(const std::vector<std::string>& lines) {
  sys::Value list = sys::Value::array();
  for (const auto& line : lines) list.push_back({{"MenuData", line}});
  return {{"tradelist", list}};
}

class StripOwner : public sys::Object, public qzrUIMarketDelegate {
public:
  void qzrUIMarket_DidSelectMarket(qzrUIMarketView&, const sys::Value& dict, const sys::Value& entry) override {
    chosen.push_back(dict);
    entries.push_back(entry);
  }
  std::vector<sys::Value> chosen;
  std::vector<sys::Value> entries;
};

class MarketViewTest : public qzrtest::PageTest {
protected:
  // The frame is set last, when the strip already has its entries, so tests see buttons laid out
  // for the given width. The height of 35 is what puts a 30-point button at y 2.5.
  std::shared_ptr<qzrUIMarketView> strip(const std::vector<std::string>& lines, double width = 320) {
    auto view = qzrUIMarketView::create();
    view->setPDelegate(owner);
    view->SetMarketData(marketNode(lines));
    view->setFrame(gfx::Rect(0, 0, width, 35));
    return view;
  }
  std::vector<std::string> numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(marketLine(std::to_string(60 + i), "T" + std::to_string(i)));
    return lines;
  }
  // Held by the fixture so that the owner is still there when a test taps a button.
  std::shared_ptr<StripOwner> owner = std::make_shared<StripOwner>();
};

TEST_F(MarketViewTest, OnlyEntriesOfTenFieldsNotEndingInFGetButtons) {
  // Of the five entries the second has only five fields, and the third and fourth end in "F" and
  // "f", so either case hides an entry.
  auto view = strip({marketLine("61", "上证A股"), "62|short|3201|4609#20192|19", marketLine("63", "hidden", "F"),
                     marketLine("64", "small f", "f"), marketLine("65", "深证A股")});
  ASSERT_EQ(view->ayBtn().size(), 2u);
  ASSERT_EQ(view->ayMarketData().size(), 2u);
  EXPECT_EQ(view->ayBtn()[0]->tag(), 1025);
  // Tags count the entries kept, not their places in the menu: the fifth line becomes the second
  // button, 1026. A tag less 1025 is thus an index into ayMarketData.
  EXPECT_EQ(view->ayBtn()[1]->tag(), 1026);
  EXPECT_EQ(view->ayBtn()[0]->currentTitle(), "上证A股");
  EXPECT_EQ(view->ayBtn()[1]->currentTitle(), "深证A股");
  EXPECT_FALSE(view->ayBtn()[0]->checked());
  EXPECT_EQ(view->ayBtn()[0]->superview(), view->pSrcollView());
  // A refill replaces the buttons and numbers them from 1025 again.
  view->SetMarketData(marketNode({marketLine("7", "创业板")}));
  view->setFrame(gfx::Rect(0, 0, 320, 35));
  ASSERT_EQ(view->ayBtn().size(), 1u);
  EXPECT_EQ(view->ayBtn()[0]->tag(), 1025);
  // The old buttons must leave the scroll view as well as the list, or they would stay visible
  // beneath the new one.
  EXPECT_EQ(view->pSrcollView()->subviews().size(), 1u);
}

TEST_F(MarketViewTest, PitchAndContentSizeFollowTheButtonCountAndTitles) {
  struct Case {
    const char* name;
    std::vector<std::string> titles;
    int64_t pitch;
    double content;
    std::vector<double> xs;
    std::vector<double> widths;
  };
  const std::string wide = "一二三四五六七八九十";  // 120 points at 12 with fixed metrics
  // Buttons start at x 4 and are 2 narrower than the pitch. Three in 320 get 320 / 3 = 106,
  // rounded down, while four would get 80 and so keep 90. A title of 120 raises the pitch to 122
  // from its own button on: x goes 4, 94, 216, 338. The content width uses the final pitch for
  // every button, 4 + 4 * 122 = 492.
  const Case cases[] = {
      {"four keep the default pitch", {"A", "B", "C", "D"}, 90, 364, {4, 94, 184, 274}, {88, 88, 88, 88}},
      {"three share the width", {"A", "B", "C"}, 106, 322, {4, 110, 216}, {104, 104, 104}},
      {"a wide title widens its button and the later ones",
       {"A", wide, "B", "C"},
       122,
       492,
       {4, 94, 216, 338},
       {88, 120, 120, 120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < c.titles.size(); ++i) lines.push_back(marketLine(std::to_string(i), c.titles[i]));
    auto view = strip(lines);
    EXPECT_EQ(view->nWidth(), c.pitch);
    EXPECT_EQ(view->pSrcollView()->contentSize(), gfx::Size(c.content, 35));
    ASSERT_EQ(view->ayBtn().size(), c.xs.size());
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_EQ(view->ayBtn()[i]->frame(), gfx::Rect(c.xs[i], 2.5, c.widths[i], 30)) << i;
    }
  }
}

TEST_F(MarketViewTest, ATapReportsTheEntryFieldsToTheOwner) {
  auto view = strip({marketLine("61", "上证A股"), marketLine("62", "深证A股", "1", "4609#20192")});
  // The second button is tapped, and its target differs from the first one's, so a report of the
  // wrong entry would show.
  view->ayBtn()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  ASSERT_EQ(owner->chosen.size(), 1u);
  const sys::Value& dict = owner->chosen[0];
  EXPECT_EQ(dict["qzrTitle"], "深证A股");
  EXPECT_EQ(dict["qzrParam"], "4609#20192");
  EXPECT_EQ(dict["qzrMsgType"], "3201");
  EXPECT_EQ(dict["qzrMenuData"], marketLine("62", "深证A股", "1", "4609#20192"));
  EXPECT_EQ(owner->entries[0]["MenuData"], dict["qzrMenuData"]);
  // Indexes outside the entries report nothing.
  view->OnDefaultMenu(-1);
  view->OnDefaultMenu(2);
  EXPECT_EQ(owner->chosen.size(), 1u);
}

TEST_F(MarketViewTest, SelectingByKeyHighlightsOneButtonAndScrollsToIt) {
  auto view = strip(numbered(8));
  ASSERT_EQ(view->nWidth(), 90);
  struct Case {
    std::string key;
    int64_t index;
    double offset;
    int checked;  // the one checked button afterwards
  };
  // A key is the entry's target and its id joined by "#", so 65 is the sixth of the ids from 60.
  // The cases run on one strip and build on each other: the unknown keys leave button 2 checked
  // from the case before.
  const Case cases[] = {
      {"4097#20192#65", 5, 290, 5},   // 450 >= 320: 450 - 160
      {"4097#20192#62", 2, 0, 2},     // 180 < 320
      {"4097#20192#99", -1, 0, 2},    // unknown: nothing new, back to the start
      {"4609#20192#62", -1, 0, 2},    // the parameter is part of the key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(view->setSelBtIndex(c.key), c.index);
    EXPECT_EQ(view->pSrcollView()->contentOffset(), gfx::Point(c.offset, 0));
    // The key is remembered even when no entry matches it and -1 is returned.
    EXPECT_EQ(view->nsCurSel(), c.key);
    for (std::size_t i = 0; i < view->ayBtn().size(); ++i)
      EXPECT_EQ(view->ayBtn()[i]->checked(), static_cast<int>(i) == c.checked) << i;
  }
  // This is still the tag of the last button that matched, 1025 + 2; the two failed lookups did
  // not touch it.
  EXPECT_EQ(view->perBtTag(), 1027);
  // No key, or no entries: 0 and nothing changes.
  EXPECT_EQ(view->setSelBtIndex(""), 0);
  EXPECT_EQ(view->nsCurSel(), "4609#20192#62");
  // A strip without entries answers 0 rather than the -1 of an unknown key, so 0 alone does not
  // prove that the first button was found.
  auto empty = strip({});
  EXPECT_EQ(empty->setSelBtIndex("4097#20192#62"), 0);
}

}  // namespace
