// qzrUIFountSearchWTVC: the phone's fund query page. It shows the fund query of its page id
// for the date range the date page hands it (yyyyMMdd texts); so far it hosts the query list
// under its title without asking for rows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"

class qzrTradeSearchView;

class qzrUIFountSearchWTVC : public QZRUIBaseViewController {
public:
  static constexpr int32_t kTitleType = 257;

  std::string className() const override { return "qzrUIFountSearchWTVC"; }

  void viewDidLoad() override;
  // Title (the strings table's, else the date page's for the id), the list under it (made
  // once, later only moved).
  void LoadLayoutView() override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  const std::string& nsBeginDate() const { return nsBeginDate_; }
  void setNsBeginDate(std::string v) { nsBeginDate_ = std::move(v); }
  const std::string& nsEndDate() const { return nsEndDate_; }
  void setNsEndDate(std::string v) { nsEndDate_ = std::move(v); }
  const std::shared_ptr<qzrTradeSearchView>& pSearchView() const { return pSearchView_; }

  // "setNsBeginDate:", "setNsEndDate:" (the date page sets them by name).
  static void registerHooks();

private:
  std::shared_ptr<qzrTradeSearchView> pSearchView_;
  std::string nsBeginDate_;
  std::string nsEndDate_;
};
