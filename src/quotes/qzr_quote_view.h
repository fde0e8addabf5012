// qzrQuoteView: the header of the stock detail pages. Last price, change line, amount, high,
// low, open, previous close, time, the stock's sector with its change and a button that adds
// the stock to or removes it from the own-stock list; off-exchange funds get their own layout
// (name, net value, and weekly and monthly change or, for money funds, income per 10,000
// units and seven-day yield). It keeps its records in the price panel it derives from but
// draws no panel: values go into labels and buttons, and its own drawing is separator lines.
// Hosts give it the stock without a request and feed it the records of their answers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/context.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "quotes/qzr_price_view.h"

// Off-exchange fund types: 113-116, or the 0x4600 group.
bool qzrQuoteIsFundType(int32_t marketType);
// Money funds among them: 116, or a fund type whose low four bits are 4.
bool qzrQuoteIsMoneyFundType(int32_t marketType);

class qzrQuoteView : public qzrPriceView {
public:
  static constexpr const char* kAddStockImage = "QZRNavAddStock.png";
  static constexpr const char* kDelStockImage = "QZRNavDelStock.png";
  // The phone list page the sector button opens, and what it asks it for.
  static constexpr const char* kSectorListPage = "qzrUIReportViewController_iphone";
  static constexpr const char* kSectorListAction = "20199";
  static constexpr int32_t kSectorReportType = 5;
  // The phone layout's last price and change line start this far from the header's left
  // edge (the screen's edge), as the tablet layout's first column does.
  static constexpr double kPhoneEdgeInset = 5;

  // The header, joined to the quote link like any price panel but sending nothing until a
  // host asks (hosts give it the stock without a request).
  static std::shared_ptr<qzrQuoteView> create(gfx::Rect frame = {});
  explicit qzrQuoteView(gfx::Rect frame = {});
  std::string className() const override { return "qzrQuoteView"; }

  // The base's, then the tablet or phone layout.
  void setFrame(gfx::Rect frame) override;
  // On a phone the quote background; the title labels in the unchanged colour.
  void layoutSubviews() override;
  // The base's, then laid out again (fund types have their own layout).
  void setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) override;
  // Keeps the record, takes its name for the stock, decides the sector button, fills labels.
  void setPriceData(const void* data, std::size_t len) override;

  void layoutSubviews_iphone();
  void layoutSubviews_ipad();
  void layoutOutFundSubviews_iphone();

  // Fill the labels from the records held (nothing before a record arrived).
  void UpdateLabelData();
  void UpdateLabelDataOutFund();
  // The largest size from 13 down to 9 at which the text fits on one line, in HelveticaNeue,
  // into trunc(width / 3) / 2 + 5; 9 when none does.
  double CheckFontSize(std::string_view text) const;

  // Button targets: the owner adds or removes the stock; the sector's member list opens.
  void OnAddOrDelStock(ui::View* sender);
  void OnBtnBlock(ui::View* sender);

  bool hasNoAddBtn() const { return hasNoAddBtn_; }
  void setHasNoAddBtn(bool v);

  // Separator lines only: right of the add/delete button and of the open price, and along
  // the bottom edge.
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

  // ---- the labels and buttons (null until a layout made them)
  const std::shared_ptr<ui::Label>& lblStockName() const { return lblStockName_; }
  const std::shared_ptr<ui::Label>& lblStockCode() const { return lblStockCode_; }
  const std::shared_ptr<ui::Button>& btnAddDelStock() const { return btnAddDelStock_; }
  const std::shared_ptr<ui::Button>& btnNewPriceValue() const { return btnNewPriceValue_; }
  const std::shared_ptr<ui::Label>& lblRatio() const { return lblRatio_; }
  const std::shared_ptr<ui::Label>& lblRatioValue() const { return lblRatioValue_; }
  const std::shared_ptr<ui::Label>& lblRange() const { return lblRange_; }
  const std::shared_ptr<ui::Label>& lblRangeValue() const { return lblRangeValue_; }
  const std::shared_ptr<ui::Label>& lblTotal() const { return lblTotal_; }
  const std::shared_ptr<ui::Label>& lblTotalValue() const { return lblTotalValue_; }
  const std::shared_ptr<ui::Label>& lblMaxPrice() const { return lblMaxPrice_; }
  const std::shared_ptr<ui::Button>& BtnMaxPriceValue() const { return BtnMaxPriceValue_; }
  const std::shared_ptr<ui::Label>& lblMinPrice() const { return lblMinPrice_; }
  const std::shared_ptr<ui::Button>& BtnMinPriceValue() const { return BtnMinPriceValue_; }
  const std::shared_ptr<ui::Label>& lblOpenPrice() const { return lblOpenPrice_; }
  const std::shared_ptr<ui::Button>& BtnOpenPriceValue() const { return BtnOpenPriceValue_; }
  const std::shared_ptr<ui::Label>& lblPreColsePrice() const { return lblPreColsePrice_; }
  const std::shared_ptr<ui::Button>& BtnPreColsePriceValue() const { return BtnPreColsePriceValue_; }
  const std::shared_ptr<ui::Label>& lblTime() const { return lblTime_; }
  const std::shared_ptr<ui::Label>& lblTimeValue() const { return lblTimeValue_; }
  const std::shared_ptr<ui::Button>& BtnBlockValue() const { return BtnBlockValue_; }
  const std::shared_ptr<ui::Label>& lbOutFundNameTitle() const { return lbOutFundNameTitle_; }
  const std::shared_ptr<ui::Label>& lbOutFundName() const { return lbOutFundName_; }
  const std::shared_ptr<ui::Label>& lbOutFundPriceTitle() const { return lbOutFundPriceTitle_; }
  const std::shared_ptr<ui::Label>& lbOutFundPrice() const { return lbOutFundPrice_; }
  const std::shared_ptr<ui::Label>& lbOutFundValueTitle1() const { return lbOutFundValueTitle1_; }
  const std::shared_ptr<ui::Label>& lbOutFundValue1() const { return lbOutFundValue1_; }
  const std::shared_ptr<ui::Label>& lbOutFundValueTitle2() const { return lbOutFundValueTitle2_; }
  const std::shared_ptr<ui::Label>& lbOutFundValue2() const { return lbOutFundValue2_; }

private:
  int32_t currentType() const;
  // The add/delete button's image by the own-stock list.
  void updateAddDelImage();
  // Shows the views of one layout and hides those of the others, so a header that moves
  // between a stock and a fund shows one set.
  void showLayoutViews(const std::vector<ui::View*>& shown);
  std::vector<ui::View*> allLayoutViews() const;

  std::shared_ptr<ui::Label> lblStockName_, lblStockCode_;
  std::shared_ptr<ui::Button> btnAddDelStock_, btnNewPriceValue_;
  std::shared_ptr<ui::Label> lblRatio_, lblRatioValue_, lblRange_, lblRangeValue_;
  std::shared_ptr<ui::Label> lblTotal_, lblTotalValue_;
  std::shared_ptr<ui::Label> lblMaxPrice_;
  std::shared_ptr<ui::Button> BtnMaxPriceValue_;
  std::shared_ptr<ui::Label> lblMinPrice_;
  std::shared_ptr<ui::Button> BtnMinPriceValue_;
  std::shared_ptr<ui::Label> lblOpenPrice_;
  std::shared_ptr<ui::Button> BtnOpenPriceValue_;
  std::shared_ptr<ui::Label> lblPreColsePrice_;
  std::shared_ptr<ui::Button> BtnPreColsePriceValue_;
  std::shared_ptr<ui::Label> lblTime_, lblTimeValue_;
  std::shared_ptr<ui::Button> BtnBlockValue_;
  std::shared_ptr<ui::Label> lbOutFundNameTitle_, lbOutFundName_, lbOutFundPriceTitle_, lbOutFundPrice_;
  std::shared_ptr<ui::Label> lbOutFundValueTitle1_, lbOutFundValue1_, lbOutFundValueTitle2_, lbOutFundValue2_;
  bool hasNoAddBtn_ = false;
  bool hasRecord_ = false;
};
