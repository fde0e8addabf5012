// qzrSBTradeSearchView: the third-board quote list. The trade query list with action 199 for
// pages 3909 and 13020, filtered by a stock code and a quote type (YXMMLB: OB/OS fixed-price
// buying and selling, HB/HS intent buying and selling), whose tool-bar 3300 opens the
// selected row's stock without a list context. The phone and tablet pages that choose the
// type and code are in qzr_sb_trade_hq_pages.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "trade/qzr_trade_search_view.h"

class qzrSBTradeSearchView : public qzrTradeSearchView {
public:
  qzrSBTradeSearchView() = default;
  std::string className() const override { return "qzrSBTradeSearchView"; }

  // 3909 and 13020: "199"; other ids keep the list's action.
  std::string GetReqAction(int64_t pageId) override;
  // WTACCOUNTTYPE "SBACCOUNT", StockCode when a code was given (even an empty one), YXMMLB
  // when the type has a code.
  void AddSearchInfo(sys::Value& request) override;
  // 3300: the selected row's stock to the hub; other tags the base list's.
  bool OnToolbarMenuClick(ui::View* sender) override;

  const std::optional<std::string>& nsStock() const { return nsStock_; }
  void setNsStock(std::optional<std::string> v) { nsStock_ = std::move(v); }
  const std::optional<std::string>& nsHQType() const { return nsHQType_; }
  void setNsHQType(std::optional<std::string> v) { nsHQType_ = std::move(v); }

private:
  std::optional<std::string> nsStock_;
  std::optional<std::string> nsHQType_;
};

// The YXMMLB code of a quote type text; "" for "查询全部" and for texts without a code.
std::string qzrSBQuoteTypeCode(const std::string& typeText);
