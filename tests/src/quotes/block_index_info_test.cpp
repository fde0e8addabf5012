// The sector index header: fields from the list's sector index row (title prefixes, sort
// arrows, placeholders at every update, counts after the market type), frames, the two
// drawing forms, and the tap that names the index to the owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_theme_color.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/touch.h"
#include "quotes/qzr_block_index_info.h"
#include "ui_support/page_fixture.h"

namespace {

// Feeds hand-made index rows to the header view and checks what it stores, what it draws and what
// it passes on after a tap. indexRow builds a row from plain strings: titles and cells belong
// together by position, and a type of nullopt stands for a row without one. The cells are red so
// that a colour taken from the row can be told from the default. The tests read the getters, draw
// into a recording context or end a touch. The code and type outlive a rejected update, so the
// order of updates within a test matters.
qzrBlockIndexInfoArray indexRow(const std::vector<std::string>& titles, const std::vector<std::string>& cells,
                                std::optional<std::string> type = std::string("4864"),
                                std::vector<std::string> counts = {}) {
  qzrBlockIndexInfoArray info;
  for (const auto& t : titles) info.titles.push_back(QZRGridDataTitle::make(t));
  for (const auto& c : cells) info.cells.push_back(QZRGridData::make(c, gfx::Color::red()));
  info.stockType = std::move(type);
  info.counts = std::move(counts);
  return info;
}

// Records what the header reports. The two vectors grow together, so the same index in both
// belongs to the same call. The using line keeps the base class's other overloads visible, which
// the override would otherwise hide.
class HeaderOwner : public qzrHqBaseViewDelegate, public qzrBlockIndexInfoDelegate {
public:
  using qzrHqBaseViewDelegate::qzrhqView_setStockCode;
  void qzrhqView_setStockCode(qzrHqBaseView* view, const std::shared_ptr<qzrStockInfo>& stock) override {
    views.push_back(view);
    stocks.push_back(stock);
  }
  std::vector<qzrHqBaseView*> views;
  std::vector<std::shared_ptr<qzrStockInfo>> stocks;
};

class BlockIndexInfoTest : public qzrtest::PageTest {
protected:
  // The header is released before the base class tears down; as a member it would otherwise live
  // until the fixture object is destroyed, after PageTest::TearDown has run.
  void TearDown() override {
    if (header) header->removeFromSuperview();
    header.reset();
    PageTest::TearDown();
  }
  std::shared_ptr<qzrBlockIndexInfo> header = qzrBlockIndexInfo::create(gfx::Rect(0, 64, 320, 60));
};

TEST_F(BlockIndexInfoTest, TitlePrefixesFillTheFieldsAndTheLastColumnGivesTheCode) {
  header->qzrBlockIndexInfo_updateInfo(header.get(),
                                       indexRow({"名称", "最新↓", "涨跌", "幅度"}, {"SZ.Steel", "10.50", "+0.20", "+1.94%"}));
  // The name is the second part between dots: SZ.Steel gives Steel, and A.B.C further down gives
  // B. A name without a dot is kept whole, as the drawing test shows with 钢铁.
  EXPECT_EQ(header->nsStockName(), "Steel");
  // The title is compared by its beginning, so the sort arrow in 最新↓ does not stop the match.
  EXPECT_EQ(header->nsNewPrice(), "10.50");
  EXPECT_EQ(header->nsRatio(), "+0.20");
  EXPECT_EQ(header->nsRange(), "+1.94%");
  EXPECT_EQ(header->clNewPriceColor(), gfx::Color::red());
  EXPECT_EQ(header->nsStockCode(), "+1.94%");  // the last column, whatever its title
  EXPECT_EQ(header->nStockType(), 4864u);
  // Columns not given keep their placeholders.
  EXPECT_EQ(header->nsMaxPrice(), "-.-");
  // The placeholder depends on the field: this one carries a percent sign, the opening price is
  // empty and the counts have two dashes.
  EXPECT_EQ(header->nsChangeValue(), "-.-%");
  EXPECT_EQ(header->nsOpenPrice(), "");
  EXPECT_EQ(header->nsUpStocks(), "--");

  header->qzrBlockIndexInfo_updateInfo(
      nullptr, indexRow({"名称", "涨跌幅", "换手率", "开盘", "最高", "最低", "昨收", "代码"},
                        {"A.B.C", "+1.00", "2.5%", "9.90", "10.80", "9.70", "9.95", "BK0403"}));
  EXPECT_EQ(header->nsStockName(), "B");
  EXPECT_EQ(header->nsRatio(), "+1.00");  // "涨跌幅" begins with "涨跌"
  // 涨跌幅 ends in 幅 but does not begin with 幅度, so it fills the ratio and leaves the range alone.
  EXPECT_EQ(header->nsRange(), "-.-");
  EXPECT_EQ(header->nsChangeValue(), "2.5%");
  EXPECT_EQ(header->nsOpenPrice(), "9.90");
  EXPECT_EQ(header->nsMaxPrice(), "10.80");
  EXPECT_EQ(header->nsMinPrice(), "9.70");
  EXPECT_EQ(header->nsClosePrice(), "9.95");
  EXPECT_EQ(header->nsStockCode(), "BK0403");
  EXPECT_EQ(header->nsNewPrice(), "-.-");  // back to the placeholder
}

TEST_F(BlockIndexInfoTest, EveryUpdateStartsFromThePlaceholders) {
  header->qzrBlockIndexInfo_updateInfo(nullptr, indexRow({"名称", "最高", "代码"}, {"钢铁", "10.80", "BK0403"}));
  ASSERT_EQ(header->nsMaxPrice(), "10.80");
  // A second answer without a high column shows the placeholder again; an empty cell of a
  // known title changes only the colour.
  header->qzrBlockIndexInfo_updateInfo(nullptr, indexRow({"名称", "最新", "代码"}, {"钢铁", "", "BK0403"}));
  EXPECT_EQ(header->nsMaxPrice(), "-.-");
  EXPECT_EQ(header->nsNewPrice(), "-.-");
  EXPECT_EQ(header->clNewPriceColor(), gfx::Color::red());
  // The first row had turned this colour red, so colours go back to their default at each update
  // just as the texts do.
  EXPECT_EQ(header->clMaxColor(), qzrThemeColor::qzrThemeHQBalanceColor());
}

TEST_F(BlockIndexInfoTest, TheCountsFollowTheMarketTypeInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> counts;
    const char *up, *down, *flat;
  };
  const Case cases[] = {
      {"all three", {"12", "8", "3"}, "12", "8", "3"},
      // An answer without Price: the list passes Volume and ContactID only, so they take the
      // first two places.
      {"price missing", {"8", "3"}, "8", "3", "--"},
      {"none", {}, "--", "--", "--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts have no titles and are placed by position, so with two values the third field keeps
    // its dashes. Running the empty list after filled ones also shows that old counts do not
    // linger.
    header->qzrBlockIndexInfo_updateInfo(nullptr, indexRow({"名称", "代码"}, {"钢铁", "BK0403"}, "4864", c.counts));
    EXPECT_EQ(header->nsUpStocks(), c.up);
    EXPECT_EQ(header->nsDownStocks(), c.down);
    EXPECT_EQ(header->nsDrawStocks(), c.flat);
  }
}

TEST_F(BlockIndexInfoTest, ShortOrUnevenArraysLeaveThePlaceholders) {
  // A full update comes first so that there is something to lose: the price 10.50 must vanish
  // below, while the code must survive.
  header->qzrBlockIndexInfo_updateInfo(nullptr, indexRow({"名称", "最新", "代码"}, {"钢铁", "10.50", "BK0403"}));
  ASSERT_EQ(header->nsNewPrice(), "10.50");
  struct Case {
    const char* name;
    qzrBlockIndexInfoArray info;
  };
  // The first row has matching titles and cells and lacks just the type; the second has three
  // titles for two cells. Neither is used in part: the name and price do have cells in the uneven
  // row, yet both fields stay at their placeholders.
  const Case cases[] = {
      {"titles and cells only", indexRow({"名称", "最新"}, {"钢铁", "10.50"}, std::nullopt)},
      {"uneven", indexRow({"名称", "最新", "代码"}, {"钢铁", "10.50"})},
      {"no titles", indexRow({}, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    header->qzrBlockIndexInfo_updateInfo(nullptr, c.info);
    EXPECT_EQ(header->nsNewPrice(), "-.-");
    EXPECT_EQ(header->nsStockName(), "");
    EXPECT_EQ(header->nsUpStocks(), "--");
  }
  // The code and type are kept from the last full update.
  EXPECT_EQ(header->nsStockCode(), "BK0403");
}

TEST_F(BlockIndexInfoTest, EmptyFramesAreIgnored) {
  // A height of zero leaves the old frame in place instead of collapsing the header. The valid
  // frame afterwards shows that the setter still works.
  header->setFrame(gfx::Rect(0, 64, 320, 0));
  EXPECT_EQ(header->frame(), gfx::Rect(0, 64, 320, 60));
  header->setFrame(gfx::Rect(0, 100, 300, 60));
  EXPECT_EQ(header->frame(), gfx::Rect(0, 100, 300, 60));
}

TEST_F(BlockIndexInfoTest, TheTwoFormsDrawTheirTextsWhereTheyBelong) {
  header->qzrBlockIndexInfo_updateInfo(
      nullptr, indexRow({"名称", "最新", "涨跌", "幅度", "换手", "开盘", "最高", "最低", "代码"},
                        {"钢铁", "10.50", "+0.20", "+1.94%", "2.5%", "9.90", "10.80", "9.70", "BK0403"}, "4864",
                        {"12", "8", "3"}));
  // Finds the first drawn text that matches exactly, so a text looked up here should occur once in
  // the form. A text that was not drawn gives the null rectangle, which fails a comparison and
  // also serves to prove absence.
  auto textAt = [](const gfx::RecordingContext& context, const std::string& text) {
    for (const auto& op : context.ops(gfx::DrawOp::Kind::Text))
      if (op.text == text) return op.rect;
    return gfx::Rect::null();
  };
  const gfx::Rect rect(0, 0, 320, 60);
  {
    SCOPED_TRACE("counts form");
    // Changing the type is enough to switch forms; both draw from the fields stored by the single
    // update above.
    header->setQzrBlockType(5);
    gfx::RecordingContext context;
    header->drawRect(context, rect);
    // w' = 300, h' = 40, q = 10; label width (300 - 120) / 3 = 60.
    EXPECT_EQ(textAt(context, "钢铁"), gfx::Rect(10, 10, 120, 20));
    // The top row fills the inner width of 300: the name takes 10 to 130, the price 130 to 220 and
    // the range 220 to 310.
    EXPECT_EQ(textAt(context, "10.50"), gfx::Rect(130, 10, 90, 20));
    EXPECT_EQ(textAt(context, "+1.94%"), gfx::Rect(220, 10, 90, 10));
    // Three labels of 60 and three numbers of 40 share the 300: the pairs start at 10, 110 and
    // 210, and each number begins 60 further on, at 70, 170 and 270.
    EXPECT_EQ(textAt(context, "上涨家数"), gfx::Rect(10, 30, 60, 10));
    EXPECT_EQ(textAt(context, "12"), gfx::Rect(70, 30, 40, 10));
    EXPECT_EQ(textAt(context, "下跌家数"), gfx::Rect(110, 30, 60, 10));
    EXPECT_EQ(textAt(context, "平盘家数"), gfx::Rect(210, 30, 60, 10));
    EXPECT_EQ(textAt(context, "3"), gfx::Rect(270, 30, 40, 10));
  }
  {
    SCOPED_TRACE("price form");
    header->setQzrBlockType(0);
    // A fresh context for each form, or textAt would find the texts of the counts form first.
    gfx::RecordingContext context;
    header->drawRect(context, rect);
    // t = 40 / 3, L = 130; values at x' + L + 15 = 155 and 155 + 75 + 15 = 245 (V = 150 / 2).
    EXPECT_EQ(textAt(context, "10.50"), gfx::Rect(0, 0, 130, 80.0 / 3));
    // The price above is 2t = 26.67 high. This line starts 10 below it at 36.67 and is t = 13.33
    // high, so it ends at 50, which is 10 + h'. Ratio and range are drawn as one text with four
    // spaces between them.
    EXPECT_EQ(textAt(context, "+0.20    +1.94%"), gfx::Rect(0, 80.0 / 3 + 10, 130, 40.0 / 3));
    EXPECT_EQ(textAt(context, "2.5%"), gfx::Rect(155, 10, 75, 20));
    EXPECT_EQ(textAt(context, "9.90"), gfx::Rect(155, 30, 75, 20));
    // The second value column ends at 245 + 75 = 320, the right edge of the rectangle. The two
    // rows split h' = 40 into heights of 20, starting at 10 and 30.
    EXPECT_EQ(textAt(context, "10.80"), gfx::Rect(245, 10, 75, 20));
    EXPECT_EQ(textAt(context, "9.70"), gfx::Rect(245, 30, 75, 20));
    // The label fills the gap of 15 between the value columns, from 155 + 75 = 230 to 245. Its
    // height is 16.25, not the row's 20.
    EXPECT_EQ(textAt(context, "高"), gfx::Rect(230, 10, 15, 13 * 1.25));
    EXPECT_TRUE(textAt(context, "上涨家数").isNull());
  }
}

TEST_F(BlockIndexInfoTest, ATapNamesTheIndexToTheOwnerWithoutAView) {
  auto owner = std::make_shared<HeaderOwner>();
  // The local pointer keeps the owner alive until the tap, whether or not the header holds it.
  header->setQzrdelegate(owner);
  header->qzrBlockIndexInfo_updateInfo(nullptr, indexRow({"名称", "最新", "代码"}, {"SH.钢铁", "10.50", "BK0403"}));
  header->touchesEnded({}, ui::Event());
  ASSERT_EQ(owner->stocks.size(), 1u);
  // An owner must be ready for a null view and rely on the stock alone.
  EXPECT_EQ(owner->views[0], nullptr);
  EXPECT_EQ(owner->stocks[0]->stockCode(), std::optional<std::string>("BK0403"));
  // The tap passes on the stored name, so the SH. prefix is already gone.
  EXPECT_EQ(owner->stocks[0]->stockName(), std::optional<std::string>("钢铁"));
  EXPECT_EQ(owner->stocks[0]->stockType(), 4864);
}

}  // namespace
