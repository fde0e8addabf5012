/*
 * Finds a column title's whole text in a fixed table and turns sorting on with the code listed
 * there, or off when the text is absent.
 */
#include "controls/qzr_grid_data.h"

#include <string_view>

namespace {

struct SortWord {
  std::string_view text;
  std::int64_t tag;
};

// Title texts the server can sort by, and the field code each stands for.
constexpr SortWord kSortWords[] = {
    {"名称", 7},      {"股票简称", 7},  {"幅度", 0},      {"今日涨幅", 0},  {"今日跌幅", 0},
    {"涨幅", 0},      {"涨跌幅", 0},    {"振幅", 1},      {"总手", 2},      {"总量", 2},
    {"量比", 3},      {"总额", 4},      {"委比", 5},      {"换手", 6},      {"换手率", 6},
    {"最新", 8},      {"现价", 8},      {"买入人数", 7},  {"卖出人数", 7},  {"关注人数", 7},
    {"上涨天数", 7},  {"下跌天数", 7},  {"总涨幅", 7},    {"总跌幅", 7},    {"净流入", 41},
    {"增仓比例", 50}, {"增仓占比", 50}, {"排名", 60},     {"3日涨幅", 72},  {"10日涨幅", 73},
};

}  // namespace

void QZRGridDataTitle::setTagValue() {
  for (const SortWord& word : kSortWords) {
    if (word.text == text) {
      tag = word.tag;
      enabled = true;
      return;
    }
  }
  // Clearing both fields matters when a title's text changes: a code from an earlier call must not
  // outlive it.
  tag = -1;
  enabled = false;
}
