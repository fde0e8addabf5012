// QZRUIDateViewController: the phone page that asks for the date range of a history query
// (history orders and trades, deliveries, statements, and the fund and margin history
// pages) before the query page opens. It hosts one qzrUIDateView under a back-button title
// bar and has no bottom tool bar.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_ui_date_view.h"

class QZRUIDateViewController : public QZRUIBaseViewController {
public:
  QZRUIDateViewController() = default;
  std::string className() const override { return "QZRUIDateViewController"; }

  // The built-in title of a page id ("" when none).
  static std::string TitleForPage(int64_t id);
  // Pops the current page without animation, hides the network-activity sign and, when the
  // page now on top is no base page, shows the navigation bar and the menu bar again.
  static void popDatePage();

  void viewDidLoad() override;
  // The date view, made once for the page id under the title bar, later only re-framed.
  void LoadLayoutView() override;
  void CreateToolBar() override {}
  void OnReturnBack() override;

  // Sets the page id and the id of the query to open alike.
  void setNMsgType(int64_t msgType) override;
  int64_t vcType() const { return vcType_; }
  void setVcType(int64_t v) { setNMsgType(v); }

  void SetMaxDate(std::optional<double> date);
  void SetMinDate(std::optional<double> date);

  const std::shared_ptr<qzrUIDateView>& pDateView() const { return pDateView_; }

private:
  int64_t vcType_ = 0;
  std::shared_ptr<qzrUIDateView> pDateView_;
};
