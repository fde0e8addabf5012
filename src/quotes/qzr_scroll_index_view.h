// The index ticker: a thin strip of two market indices side by side, each its name and a
// line of last price, change and change percent in the colour the server gives. It asks for
// both with action 20401 on the quote link and keeps the last answer in a cache file, which
// it shows again before each new answer arrives.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class qzrNewMSParse;

// One cell of an index line: its text and colour.
struct qzrScrollCellData {
  std::string text;
  gfx::Color colour;
};

// One half of the strip: the index's name, then price, change and change percent.
class qzrScrollCell : public ui::View {
public:
  explicit qzrScrollCell(gfx::Rect frame);
  std::string className() const override { return "qzrScrollCell"; }

  // The name label as wide as its name, at most a third of the cell; the figures the rest.
  void layoutSubviews() override;
  // Name from cell 0, "price  change  percent" from cells 3, 1 and 2 in cell 3's colour made
  // readable on the cell; fewer than five cells change nothing. The market type is not used.
  void setData(const std::vector<qzrScrollCellData>& cells, std::int32_t marketType);

  ui::Label* nameLabel() const { return nameLabel_.get(); }
  ui::Label* dataLabel() const { return dataLabel_.get(); }
  std::uint32_t nStockType() const { return nStockType_; }

private:
  void makeLabels();

  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> dataLabel_;
  std::uint32_t nStockType_ = 0;
};

class qzrScrollIndexView : public qzrHqBaseView {
public:
  static constexpr const char* kScrollIndexAction = "20401";
  static constexpr long kFirstCellTag = 8192;

  static std::shared_ptr<qzrScrollIndexView> create(gfx::Rect frame);
  explicit qzrScrollIndexView(gfx::Rect frame);
  std::string className() const override { return "qzrScrollIndexView"; }

  void initdata();
  void layoutSubviews() override;

  void onRequestData(bool newStock) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Shows an answer (isRead: it came from the cache file); a server answer with grid and
  // colours is written to the cache file.
  bool dealParse(qzrNewMSParse& answer, bool isRead);
  // Reads the cache file on the file queue and shows it on the main loop.
  void readParse();

  // "1A0001,HSI" for the Hong Kong group (0x2000), else "1A0001,2A01".
  std::string indexCodes() const;
  // Library/Documents/ScrollIndex/1.data under the home folder.
  static std::string cachePath();

  void setNMarketType(std::int32_t type) { nMarketType_ = type; }
  std::int32_t nMarketType() const { return nMarketType_; }
  std::int32_t nCount() const { return nCount_; }
  qzrScrollCell* cell(long tag);

private:
  void makeCells();

  std::int32_t nCount_ = 0;
  std::int32_t nMarketType_ = 0;
  // The request whose server answer was shown last: a cache read made for that request
  // that finishes later would show older data over it, and is dropped.
  std::optional<std::uint16_t> liveShownFor_;
};
