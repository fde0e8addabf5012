// qzrUIRZRQSearchViewController: the margin query page. It shows the query of its page id
// for the date range the date page hands it (yyyyMMdd texts); so far it hosts the query
// list under its title without asking for rows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "margin/qzr_ui_rzrq_base_view_controller.h"

class qzrUIRZRQSearchViewController : public qzrUIRZRQBaseViewController {
public:
  std::string className() const override { return "qzrUIRZRQSearchViewController"; }

  const std::string& nsBeginDate() const { return nsBeginDate_; }
  void setNsBeginDate(std::string v) { nsBeginDate_ = std::move(v); }
  const std::string& nsEndDate() const { return nsEndDate_; }
  void setNsEndDate(std::string v) { nsEndDate_ = std::move(v); }

  // "setNsBeginDate:", "setNsEndDate:" (the date page sets them by name).
  static void registerHooks();

protected:
  std::string FixedTitle(int64_t id) const override;
  std::shared_ptr<qzrBaseTradeView> MakeForm() override;

private:
  std::string nsBeginDate_;
  std::string nsEndDate_;
};
