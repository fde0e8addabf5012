// Pieces shared by the quote-list tests: a list answer built from titles, rows and colour
// bytes as the server sends it, and an owner that records what the list tells it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/crypto.h"
#include "platform/ui/gesture_recognizer.h"
#include "quotes/qzr_report_list_view.h"
#include "support/comm/quote_link_double.h"

namespace reportlisttest {

// One list answer. Colour bytes are one per title and cell, in order; `colourBytes` empty
// with `withBinData` leaves the cells uncoloured.
struct ListAnswer {
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::uint8_t> colourBytes;
  bool withBinData = true;
  std::string newMarketNo;
  std::string deviceType;
  std::optional<std::string> nameIndex;
  std::optional<std::string> codeIndex;
  std::int64_t total = 0;
  std::vector<std::pair<std::string, std::string>> extra;

  std::string gridText() const {
    std::string grid;
    auto line = [&](const std::vector<std::string>& cells) {
      for (const auto& cell : cells) grid += cell + "|";
      grid += "\r\n";
    };
    line(titles);
    for (const auto& row : rows) line(row);
    return grid;
  }
  qzrtest::AnswerFields fields() const {
    qzrtest::AnswerFields f = {{"ErrorNo", "0"}, {"Grid", gridText()}, {"MaxCount", std::to_string(total)}};
    if (withBinData) {
      std::string bytes(2, '\x01');
      for (std::uint8_t b : colourBytes) bytes.push_back(static_cast<char>(b));
      f.emplace_back("BinData", sys::base64Encode(bytes));
    }
    if (!newMarketNo.empty()) f.emplace_back("NewMarketNo", newMarketNo);
    if (!deviceType.empty()) f.emplace_back("DeviceType", deviceType);
    if (nameIndex) f.emplace_back("stocknameindex", *nameIndex);
    if (codeIndex) f.emplace_back("stockcodeindex", *codeIndex);
    for (const auto& e : extra) f.push_back(e);
    return f;
  }
};

// Rows "name i", three numbers and the code of row i (codes from `first`), types "4353".
inline ListAnswer rankingAnswer(int count, int first = 1, std::int64_t total = 100) {
  ListAnswer a;
  a.titles = {"名称", "最新", "涨幅", "总手", "代码"};
  std::string types;
  for (int i = 0; i < count; ++i) {
    const int n = first + i;
    a.rows.push_back({"SZ.股票" + std::to_string(n), std::to_string(10 + n) + ".00", std::to_string(n % 7) + ".10%",
                      std::to_string(1000 * n), std::to_string(600000 + n)});
    types += (i ? "|" : "") + std::string("4353");
  }
  a.newMarketNo = types;
  a.total = total;
  return a;
}

class RecordingOwner : public qzrHqBaseViewDelegate, public qzrReportListViewDelegate {
public:
  void qzrhqView_setStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) override {
    chosen.push_back(stock);
  }
  void qzrBlockIndexInfo_updateInfo(qzrHqBaseView* sender, const qzrBlockIndexInfoArray& info) override {
    senders.push_back(sender);
    sectorInfos.push_back(info);
  }
  void qzrGetAllGridData(qzrReportListView&, const std::vector<QZRGridRowPtr>& rows, bool bFirst) override {
    allData.emplace_back(rows.size(), bFirst);
  }
  void OnMoveUpOrDown(ui::GestureRecognizer& recognizer) override { moves.push_back(&recognizer); }

  std::vector<std::shared_ptr<qzrStockInfo>> chosen;
  std::vector<qzrHqBaseView*> senders;
  std::vector<qzrBlockIndexInfoArray> sectorInfos;
  std::vector<std::pair<std::size_t, bool>> allData;
  std::vector<ui::GestureRecognizer*> moves;
};

}  // namespace reportlisttest
