// The index ticker on the quote-link double: the action-20401 request and its index codes,
// the answer parse (index columns, the name after the dot, colour bytes with 255 as black,
// the full-row fallback), answers of other views, the cache file shown before each live
// answer and written on the one file queue, and pictures on phone and tablet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_new_reqno.h"
#include "core/color_ext.h"
#include "core/qzr_file_write_queue.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/crypto.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "quotes/qzr_scroll_index_view.h"
#include "support/comm/quote_link_double.h"
#include "support/comm/quote_view_fixture.h"
#include "support/pump.h"

namespace {

// An action-20401 answer: a title line, the index lines, one colour byte per title and per
// column after two leading bytes.
struct TickerAnswer {
  std::vector<std::string> lines = {"名称|最新|涨跌|涨幅|代码|", "SH.上证指数|3380.12|+12.35|+0.37%|1A0001|",
                                    "SZ.深证成指|10805.33|-21.40|-0.20%|2A01|"};
  std::string colours = std::string("\0\0", 2) + std::string(5, '\xDB') + "\xDB\xE0\xE0\xE0\xDB" + "\xDB\x1C\x1C\x1C\xDB";
  std::vector<std::pair<std::string, std::string>> indexes = {{"StockNameIndex", "0"}, {"NewPriceIndex", "1"},
                                                              {"UpDownIndex", "2"},    {"UpDownPIndex", "3"},
                                                              {"StockCodeIndex", "4"}};
  std::string types = "4352|4608";

  qzrtest::AnswerFields fields() const {
    std::string grid;
    for (const std::string& line : lines) grid += line + "\r\n";
    qzrtest::AnswerFields f = {{"ErrorNo", "0"}, {"Grid", grid}, {"BinData", sys::base64Encode(colours)}};
    for (const auto& field : indexes) f.push_back(field);
    if (!types.empty()) f.emplace_back("NewMarketNo", types);
    return f;
  }
};

class ScrollIndexTest : public qzrtest::QuoteViewTest<qzrScrollIndexView> {
protected:
  void open(double width = 320) {
    show([&] { return qzrScrollIndexView::create(gfx::Rect(0, 0, width, 20)); });
    list->layoutIfNeeded();
  }
  void answer(const TickerAnswer& a) {
    link->answerNow(lastSent(), a.fields());
    qzrtest::settle();
  }
  std::string name(long tag) { return list->cell(tag)->nameLabel()->text(); }
  std::string data(long tag) { return list->cell(tag)->dataLabel()->text(); }
  gfx::Color dataColour(long tag) { return list->cell(tag)->dataLabel()->textColor(); }
  // The answer as the cache file holds it.
  void writeCache(const TickerAnswer& a) {
    auto buffer = qzrtest::QuoteLinkDouble::answerBuffer(20401, a.fields(), "", link->comm().ntranstype());
    ASSERT_TRUE(buffer);
    qzrNewMSParse parse;
    parse.setActionAns2013(*buffer);
    ASSERT_TRUE(parse.WriteParse(qzrScrollIndexView::cachePath()));
  }
};

TEST_F(ScrollIndexTest, RequestFieldsAndIndexCodesByMarketType) {
  struct Case {
    std::int32_t type;
    std::string codes;
  };
  open();
  for (const Case& c : std::vector<Case>{{0x2001, "1A0001,HSI"}, {0x1001, "1A0001,2A01"}, {0, "1A0001,2A01"}}) {
    SCOPED_TRACE(c.type);
    list->setNMarketType(c.type);
    link->clear();
    list->onRequestData(true);
    ASSERT_EQ(link->count("20401"), 1u);
    const auto sent = lastSent();
    EXPECT_EQ(sent.field("Grid"), c.codes);
    EXPECT_EQ(sent.field("StartPos"), "0");
    EXPECT_EQ(sent.field("MaxCount"), "2");
    EXPECT_EQ(sent.field("AccountIndex"), "9");
    EXPECT_EQ(sent.field("Direction"), "0");
    EXPECT_EQ(sent.field("DeviceType"), "1");
    EXPECT_EQ(sent.field("Lead"), "1");
    EXPECT_EQ(sent.field("NewMarketNo"), "1");
    EXPECT_EQ(qzrNewReqno::reqnoWithString(sent.reqno()).getReqno(), list->nqzrHqReq());
  }
  list->setNqzrHqReq(65534);
  list->onRequestData(false);
  EXPECT_EQ(list->nqzrHqReq(), 1);
  link->clear();
  link->tick();
  EXPECT_EQ(link->count("20401"), 1u) << "refresh ticks ask again";
  qzrtest::settle();
}

TEST_F(ScrollIndexTest, CellsShowNamePriceChangeAndPercent) {
  open();
  EXPECT_EQ(name(8192), "--");
  list->onRequestData(true);
  answer(TickerAnswer{});
  EXPECT_EQ(name(8192), "上证指数") << "the part after the dot";
  EXPECT_EQ(data(8192), "3380.12  +12.35  +0.37%");
  EXPECT_EQ(name(8193), "深证成指");
  EXPECT_EQ(data(8193), "10805.33  -21.40  -0.20%");
  // The colour bytes' hues, each reading on the strip: the rise byte (0xE0) lightened, the
  // fall byte (0x1C) as it is.
  const gfx::Color strip = list->cell(8192)->backgroundColor();
  EXPECT_EQ(dataColour(8192), gfx::readableOn(colorWithChar(static_cast<std::int8_t>(0xE0)), strip));
  EXPECT_NE(dataColour(8192), colorWithChar(static_cast<std::int8_t>(0xE0)));
  EXPECT_EQ(dataColour(8193), colorWithChar(static_cast<std::int8_t>(0x1C)));
  for (long tag : {8192L, 8193L}) EXPECT_GE(gfx::contrastRatio(dataColour(tag), strip), 4.5) << tag;
}

TEST_F(ScrollIndexTest, ColourByte255IsBlack) {
  open();
  list->onRequestData(true);
  TickerAnswer a;
  a.colours[2 + 5 + 1] = '\xFF';  // the first line's price
  answer(a);
  // Black, lifted to read on the dark strip.
  EXPECT_EQ(dataColour(8192), gfx::readableOn(gfx::Color::black(), list->cell(8192)->backgroundColor()));
  EXPECT_EQ(dataColour(8193), colorWithChar(static_cast<std::int8_t>(0x1C)));
}

TEST_F(ScrollIndexTest, MissingIndexesHandLinesOverWhole) {
  open();
  list->onRequestData(true);
  TickerAnswer a;
  a.indexes.pop_back();  // no StockCodeIndex: every line goes over as its columns
  answer(a);
  EXPECT_EQ(name(8192), "SH.上证指数") << "raw columns keep the prefix";
  EXPECT_EQ(data(8192), "+0.37%  3380.12  +12.35") << "cells 3, 1 and 2 of the raw columns";
  EXPECT_EQ(dataColour(8192),
            gfx::readableOn(colorWithChar(static_cast<std::int8_t>(0xE0)), list->cell(8192)->backgroundColor()));

  // A line shorter than an index: it and every later line go over raw; a raw line of fewer
  // than five columns changes nothing.
  TickerAnswer b;
  b.lines = {"名称|最新|涨跌|涨幅|代码|", "SH.上证指数|3390.00|", "SZ.深证成指|10900.00|+1|+0.01%|2A01|"};
  b.colours = std::string("\0\0", 2) + std::string(5, '\xDB') + "\xDB\xE0" + "\xDB\xE0\xE0\xE0\xDB";
  list->onRequestData(false);
  answer(b);
  EXPECT_EQ(name(8192), "SH.上证指数");
  EXPECT_EQ(data(8192), "+0.37%  3380.12  +12.35") << "unchanged";
  EXPECT_EQ(name(8193), "SZ.深证成指");
  EXPECT_EQ(data(8193), "+0.01%  10900.00  +1");
}

TEST_F(ScrollIndexTest, TitleOnlyAnswersAndAnswersForOthers) {
  open();
  list->onRequestData(true);
  TickerAnswer titleOnly;
  titleOnly.lines.resize(1);
  titleOnly.colours.resize(7);
  answer(titleOnly);
  EXPECT_EQ(name(8192), "--") << "no cell changes";
  EXPECT_TRUE(std::filesystem::exists(qzrScrollIndexView::cachePath())) << "but the cache is written";

  const auto first = lastSent();
  list->onRequestData(false);
  qzrtest::settle();
  link->answerNow(first, TickerAnswer{}.fields());
  qzrtest::settle();
  EXPECT_EQ(name(8192), "--") << "an older request's answer is another view's";

  // No grid or no colours: nothing shown, nothing cached.
  std::filesystem::remove(qzrScrollIndexView::cachePath());
  TickerAnswer noColours;
  noColours.colours.clear();
  answer(noColours);
  EXPECT_EQ(name(8192), "--");
  EXPECT_FALSE(std::filesystem::exists(qzrScrollIndexView::cachePath()));
}

TEST_F(ScrollIndexTest, TheCachedAnswerShowsBeforeTheLiveOne) {
  open();
  TickerAnswer cached;
  cached.lines[1] = "SH.上证指数|3300.00|-10.00|-0.30%|1A0001|";
  writeCache(cached);
  list->onRequestData(true);
  qzrtest::settle();
  EXPECT_EQ(data(8192), "3300.00  -10.00  -0.30%") << "the cache while the request is out";
  answer(TickerAnswer{});
  EXPECT_EQ(data(8192), "3380.12  +12.35  +0.37%");

  // The live answer was written to the cache before the next request's read: the next
  // refresh shows it again, not the older file.
  list->onRequestData(false);
  qzrtest::settle();
  EXPECT_EQ(data(8192), "3380.12  +12.35  +0.37%");
  qzrNewMSParse onDisk;
  onDisk.ReadParse(qzrScrollIndexView::cachePath());
  EXPECT_NE(onDisk.GetByName("Grid").value_or("").find("3380.12"), std::string::npos);
}

TEST_F(ScrollIndexTest, AWriteAndALaterReadAreOrdered) {
  open();
  TickerAnswer old;
  old.lines[1] = "SH.上证指数|3000.00|-1.00|-0.03%|1A0001|";
  writeCache(old);
  // A server answer is taken (its write queued) and at once a refresh reads the file: the
  // read must see the new file.
  list->onRequestData(true);
  link->answer(lastSent(), TickerAnswer{}.fields());
  sys::MainLoop::shared().drain();  // delivers the answer: shown and written
  list->onRequestData(false);       // queues the read right behind the write
  qzrtest::settle();
  EXPECT_EQ(data(8192), "3380.12  +12.35  +0.37%");
}

TEST_F(ScrollIndexTest, ACacheReadFinishingAfterTheLiveAnswerIsDropped) {
  open();
  TickerAnswer old;
  old.lines[1] = "SH.上证指数|3000.00|-1.00|-0.03%|1A0001|";
  writeCache(old);
  list->onRequestData(true);                 // the read is queued
  link->answerNow(lastSent(), TickerAnswer{}.fields());  // the live answer arrives first
  qzrtest::settle();                         // then the read finishes
  EXPECT_EQ(data(8192), "3380.12  +12.35  +0.37%");
}

// A refresh goes out before the first request's read finishes, and its live answer comes
// first: neither read may paint the older file over it.
TEST_F(ScrollIndexTest, AnEarlierRequestsCacheReadFinishingAfterANewerLiveAnswerIsDropped) {
  open();
  TickerAnswer old;
  old.lines[1] = "SH.上证指数|3000.00|-1.00|-0.03%|1A0001|";
  writeCache(old);
  // The file queue is held until the live answer is shown, so both reads finish after it.
  std::promise<void> release;
  std::shared_future<void> held = release.get_future().share();
  qzrFileWriteQueue()->async([held] { held.wait(); });
  list->onRequestData(true);   // the first request; its read is queued
  list->onRequestData(false);  // the refresh; its read is queued behind
  link->answerNow(lastSent(), TickerAnswer{}.fields());
  release.set_value();
  qzrtest::settle();
  EXPECT_EQ(data(8192), "3380.12  +12.35  +0.37%");
}

TEST_F(ScrollIndexTest, StripLayout) {
  open(320);
  EXPECT_EQ(list->cell(8192)->frame(), gfx::Rect(2, 0, 157, 20));
  EXPECT_EQ(list->cell(8193)->frame(), gfx::Rect(161, 0, 157, 20));
  list->cell(8192)->layoutIfNeeded();
  const ui::Label& name = *list->cell(8192)->nameLabel();
  EXPECT_LE(name.frame().size.width, 157.0 / 3) << "\"--\" before the first answer";
  EXPECT_DOUBLE_EQ(list->cell(8192)->dataLabel()->frame().minX(), name.frame().maxX());
  EXPECT_DOUBLE_EQ(list->cell(8192)->dataLabel()->frame().maxX(), 157);
}

// In the real fonts the name takes what it needs and the figures the rest: the Hang Seng
// index's five digits, its change and percent fit a phone's half strip without going below
// the smallest readable size; a long name keeps to a third.
TEST_F(ScrollIndexTest, TheFiguresTakeWhatTheNameLeaves) {
  gfx::ScopedFontMetrics real(std::make_shared<gfx::PangoMetrics>());
  open(320);
  list->setNMarketType(0x2001);
  list->onRequestData(true);
  TickerAnswer a;
  a.lines = {"名称|最新|涨跌|涨幅|代码|", "SH.上证指数|3306.98|-61.45|-1.82%|1A0001|",
             "HK.恒生指数|26511.93|+898.45|+3.50%|HSI|"};
  a.types = "4352|8192";
  answer(a);
  qzrScrollCell& hangSeng = *list->cell(8193);
  hangSeng.layoutIfNeeded();
  const ui::Label& figures = *hangSeng.dataLabel();
  ASSERT_EQ(figures.text(), "26511.93  +898.45  +3.50%");
  const gfx::Font drawn = figures.font().withSize(figures.fittedFontSize());
  EXPECT_LE(gfx::FontMetrics::current().measure(figures.text(), drawn).width, figures.frame().size.width);
  EXPECT_LT(hangSeng.nameLabel()->frame().size.width, 157.0 / 3);
  EXPECT_DOUBLE_EQ(hangSeng.nameLabel()->frame().maxX(), figures.frame().minX());
  EXPECT_DOUBLE_EQ(figures.frame().maxX(), 157);

  a.lines[2] = "HK.恒生中国企业指数|9012.34|+1.20|+0.01%|HSI|";
  answer(a);
  hangSeng.layoutIfNeeded();
  EXPECT_DOUBLE_EQ(hangSeng.nameLabel()->frame().size.width, 157.0 / 3);
}

class ScrollIndexPictureTest : public ScrollIndexTest, public ::testing::WithParamInterface<ui::Idiom> {};

TEST_P(ScrollIndexPictureTest, AnIndexTickerShowsTwoIndices) {
  ui::Device::current().setIdiom(GetParam());
  open(GetParam() == ui::Idiom::Pad ? 768 : 320);
  list->onRequestData(true);
  answer(TickerAnswer{});
  auto shot = ui::Renderer::renderWindow(*window);
  ASSERT_NE(shot, nullptr);
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) {
    const std::string device = GetParam() == ui::Idiom::Phone ? "phone" : "tablet";
    shot->writePng(std::filesystem::path(dir) / ("index_ticker_" + device + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, ScrollIndexPictureTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Phone ? "Phone" : "Tablet"; });

}  // namespace
