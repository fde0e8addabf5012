// qzrReportPage: the ranking strip of the phone home page. A row of stock cells (two by
// default) shows a window of the server's ranking (action 20401 without a code list); a
// horizontal swipe pages through it a screenful at a time, wrapping at both ends, and a tap
// reports the cell's stock to the owner. Every page's last good answer is cached in its own
// file and shown at once when the page is asked for again, before the live answer.
// Main thread only; cache files are read and written on the one "filewrite" queue.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_grid_data.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class qzrNewMSParse;

// One stock of the strip: name and last price above, code, change and change percentage
// below.
class qzrReportPageCell : public ui::View {
public:
  explicit qzrReportPageCell(gfx::Rect frame);
  std::string className() const override { return "qzrReportPageCell"; }

  void layoutSubviews() override;
  // Cells 0 name, 1 change, 2 change percentage, 3 last price and the last one code, with
  // their colours; fewer than five cells (or a missing one) change nothing.
  void setData(const std::vector<QZRGridDataPtr>& cells, uint32_t type);
  // The code ("" for the placeholder or without a label), name and market type shown.
  std::string getStockCode() const;
  std::string getStockName() const;
  uint32_t getStockType() const { return nStockType_; }

  ui::Label* nameLabel() const { return nameLabel_.get(); }
  ui::Label* codeLabel() const { return codeLabel_.get(); }
  ui::Label* priceLabel() const { return priceLabel_.get(); }
  ui::Label* ratioLabel() const { return ratioLabel_.get(); }
  ui::Label* rangeLabel() const { return rangeLabel_.get(); }

private:
  void makeLabels();

  std::shared_ptr<ui::Label> nameLabel_, codeLabel_, priceLabel_, ratioLabel_, rangeLabel_;
  uint32_t nStockType_ = 0;
};

class qzrReportPage : public qzrHqBaseView {
public:
  static constexpr const char* kClassName = "qzrReportPage";
  static constexpr const char* kAction = "20401";
  static constexpr long kFirstCellTag = 1048576;

  // Set up (initdata) and listening on the quote link.
  static std::shared_ptr<qzrReportPage> create(gfx::Rect frame);
  explicit qzrReportPage(gfx::Rect frame);
  std::string className() const override { return kClassName; }

  // Background (the "qzrReportBG.png" pattern, else "237, 237, 237"), page 0, two cells.
  void initdata();
  void setCellCount(int32_t count);
  void layoutSubviews() override;

  // The cells keep their content until new data arrives.
  void onClearData() override {}
  // With the request flag: the ranking window of curindex (1 at least), then the cached
  // page while the answer is on its way.
  void onRequestData(bool newStock) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Shows an answer (isRead: from the cache). Answers NO when the grid has no rows.
  bool dealParse(qzrNewMSParse& answer, bool isRead);
  // Reads the cache of the current page on the file queue and shows it, unless the page
  // changed or its live answer came first.
  void readParse();
  // A swipe of d points (start x - end x): d > 0 the next page, else the previous one,
  // wrapping at both ends. Answers whether it was the next page.
  bool checkData(double d);

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  // The cache file of a page: Library/Documents/ReportPage/<page>.data under the home folder.
  static std::string cachePath(int32_t page);

  int32_t cellCount() const { return cellCount_; }
  int32_t curindex() const { return curindex_; }
  void setCurindex(int32_t v) { curindex_ = v; }
  int32_t countindex() const { return countindex_; }
  void setCountindex(int32_t v) { countindex_ = v; }
  qzrReportPageCell* cell(int32_t i);

private:
  int32_t effectiveCellCount() const { return cellCount_ < 1 ? 2 : cellCount_; }
  // The page an answer to this request number shows (kept for the requests in flight).
  std::optional<int32_t> pageOfRequest(int32_t reqno) const;
  // Caches a live answer under its page when it is a good one.
  void cacheAnswer(const qzrNewMSParse& answer, int32_t page);

  int32_t cellCount_ = 2;
  int32_t curindex_ = 0;
  int32_t countindex_ = 0;
  gfx::Point beginPoint_;
  // Request number -> page it asked for, for the last few requests.
  std::map<uint16_t, int32_t> pages_;
  // The request whose live answer was shown: a cache read for it finishing later is older.
  std::optional<uint16_t> liveShownFor_;
  // The page whose live rows are shown: its refreshes do not read its cache file again.
  std::optional<int32_t> liveShownPage_;
};

// The strip's class (the home page makes it by name).
void qzrRegisterReportPageStrip();
