// Sample data for the report grid and the market outline table: a quote list of 200 stocks
// with 15 columns coloured by rise and fall, and a market menu. Used by the picture tests
// and the scrolling benchmark.
#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "controls/qzr_report_grid_view.h"
#include "platform/sys/format.h"

namespace qzrsample {

inline std::vector<QZRGridDataTitlePtr> quoteTitles() {
  const char* texts[] = {"名称", "最新", "涨跌", "涨幅", "总手", "总额", "换手", "量比",
                         "振幅", "最高", "最低", "今开", "昨收", "委比", "代码"};
  std::vector<QZRGridDataTitlePtr> titles;
  for (const char* t : texts) {
    auto title = QZRGridDataTitle::make(t);
    title->setTagValue();
    if (title->tag == 0) {  // the list is sorted by rise, falling first
      title->order = 1;
      title->text += "↓";
    }
    titles.push_back(title);
  }
  return titles;
}

// Row i of the list: a name, twelve numbers and the code; rises red, falls green.
inline std::vector<QZRGridRowPtr> quoteRows(int count) {
  const gfx::Color rise = gfx::Color::rgb255(255, 60, 60);
  const gfx::Color fall = gfx::Color::rgb255(0, 200, 80);
  const gfx::Color flat = gfx::Color::rgb255(220, 220, 220);
  const gfx::Color volume = gfx::Color::rgb255(230, 200, 60);
  std::vector<QZRGridRowPtr> rows;
  for (int i = 0; i < count; ++i) {
    const double last = 5 + std::fmod(i * 7.31, 60.0);
    const double change = std::sin(i * 0.7) * last * 0.08;
    const double prev = last - change;
    const gfx::Color c = change > 0.005 ? rise : change < -0.005 ? fall : flat;
    auto row = std::make_shared<QZRGridRow>();
    auto cell = [&](std::string text, gfx::Color colour) { row->push_back(QZRGridData::make(std::move(text), colour)); };
    static const char* names[] = {"平安银行", "万科Ａ", "国农科技", "世纪星源", "深振业Ａ", "全新好", "神州高铁", "中国宝安"};
    cell(sys::sprintf("%s%d", names[i % 8], i / 8 + 1), flat);
    cell(sys::sprintf("%.2f", last), c);
    cell(sys::sprintf("%+.2f", change), c);
    cell(sys::sprintf("%+.2f%%", change / prev * 100), c);
    cell(sys::sprintf("%d", 10000 + i * 377 % 90000), volume);
    cell(sys::sprintf("%.2f亿", (i * 13 % 97) / 10.0 + 0.1), volume);
    cell(sys::sprintf("%.2f%%", (i * 7 % 50) / 10.0), flat);
    cell(sys::sprintf("%.2f", 0.5 + (i * 3 % 20) / 10.0), flat);
    cell(sys::sprintf("%.2f%%", (i * 11 % 80) / 10.0), flat);
    cell(sys::sprintf("%.2f", last * 1.03), rise);
    cell(sys::sprintf("%.2f", last * 0.97), fall);
    cell(sys::sprintf("%.2f", prev * 1.01), c);
    cell(sys::sprintf("%.2f", prev), flat);
    cell(sys::sprintf("%+.2f%%", std::cos(i * 0.3) * 60), c);
    cell(sys::sprintf("%06d", 1 + i * 37), flat);
    rows.push_back(row);
  }
  return rows;
}

// A report grid of all `count` rows in one window (no paging), laid out for the frame.
inline std::shared_ptr<QZRUIReportGridView> quoteGrid(gfx::Rect frame, int count) {
  auto grid = std::make_shared<QZRUIReportGridView>();
  grid->setNReqPage(0);
  grid->setHaveCode(true);
  grid->setBackBg("1");
  grid->setBGridLines(true);
  grid->setBackgroundColor(gfx::Color::rgb255(14, 16, 20));
  grid->setFrame(frame);
  grid->setNValueCount(count);
  grid->CreatePageData(quoteRows(count), quoteTitles(), 0);
  return grid;
}

// A market menu in the outline-file form: Shanghai-Shenzhen open with its lists, the rest
// closed.
inline nlohmann::json marketMenu() {
  return nlohmann::json::parse(R"({
    "tradelist": [
      {"Image": "1", "Show": "1", "Expanded": "1", "children": [
        {"Image": "11", "Show": "1", "Expanded": "0", "Level": "1"},
        {"Image": "12", "Show": "1", "Expanded": "0", "Level": "1"},
        {"Image": "13", "Show": "1", "Expanded": "0", "Level": "1"},
        {"Image": "14", "Show": "1", "Expanded": "0", "Level": "1"},
        {"Image": "15", "Show": "1", "Expanded": "0", "Level": "1"}]},
      {"Image": "2", "Show": "1", "Expanded": "0", "children": [
        {"Image": "21", "Show": "1", "Expanded": "0", "Level": "1"}]},
      {"Image": "3", "Show": "1", "Expanded": "0", "children": [
        {"Image": "31", "Show": "1", "Expanded": "0", "Level": "1"}]},
      {"Image": "4", "Show": "1", "Expanded": "0"},
      {"Image": "5", "Show": "1", "Expanded": "0"}],
    "system": [
      "1|沪深市场|3202|1#0|1|||||40,44,52||1|0",
      "11|上证A股|3202|3202#1|1|||||26,28,34||1|1",
      "12|深证A股|3202|3202#2|1|||||26,28,34||2|1",
      "13|中小板|3202|3202#3|1|||||26,28,34||2|1",
      "14|创业板|3202|3202#4|1|||||26,28,34||2|1",
      "15|沪深指数|3202|3202#5|1|||||26,28,34||1|1",
      "2|港股市场|3202|2#0|2|||||40,44,52||2|0",
      "21|港股主板|3202|3202#21|2|||||26,28,34||2|2",
      "3|美股市场|3202|3#0|3|||||40,44,52||3|0",
      "31|中概股|3202|3202#31|3|||||26,28,34||3|3",
      "4|全球指数|3203|4#0|4|||||40,44,52",
      "5|板块排行|3204|5#0|5||QZRLabel=0^涨幅榜^Right^13^255,60,60|||40,44,52"]
  })");
}

}  // namespace qzrsample
