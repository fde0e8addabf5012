// A small page that hosts the fund query list for the tests, as the fund query pages and the
// tablet trade page will: the list under the title, the page its delegate (rows tapped once
// are recorded), tool-bar buttons offered to the list first, the first query sent after
// the first layout. Registered only in the fund test program, as "qzrUIFundSearchTestHost".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_grid_data.h"
#include "controls/qzr_report_grid_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_base_view_controller.h"
#include "fund/qzr_ui_fund_search_view.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/navigation_controller.h"
#include "trade/qzr_trade_search_view.h"

namespace fundtest {

class FundSearchTestHost : public QZRUIBaseViewController, public qzrTradeSearchViewOwner {
public:
  static constexpr const char* kClassName = "qzrUIFundSearchTestHost";
  std::string className() const override { return kClassName; }

  void viewDidLoad() override {
    QZRUIBaseViewController::viewDidLoad();
    LoadLayoutView();
  }
  void LoadLayoutView() override {
    onSetQzrTitleView("基金查询", 257);
    const gfx::Rect b = view()->bounds();
    const double top = titleBarBottom();
    const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top));
    if (!list_) {
      list_ = std::make_shared<qzrUIFundSearchView>();
      list_->setNMsgType(nMsgType());
      list_->setNsBeginDate(beginDate);
      list_->setNsEndDate(endDate);
      list_->setDelegate(weak_from_this());
      if (auto base = qzrBaseView()) base->addSubview(list_);
      else view()->addSubview(list_);
      list_->setFrame(frame);
      list_->OnRequestData();
      return;
    }
    list_->setFrame(frame);
  }
  bool OnToolbarMenuClick(ui::View* sender) override {
    if (list_ && list_->OnToolbarMenuClick(sender)) return true;
    return QZRUIBaseViewController::OnToolbarMenuClick(sender);
  }
  void DealSelectRow(const QZRGridRow& row, int64_t stockCodeIndex) override {
    std::vector<std::string> cells;
    for (const auto& cell : row) cells.push_back(cell ? cell->text : std::string());
    selected.push_back({std::move(cells), stockCodeIndex});
  }

  const std::shared_ptr<qzrUIFundSearchView>& list() const { return list_; }

  struct Selected {
    std::vector<std::string> cells;
    int64_t codeIndex;
  };
  std::vector<Selected> selected;
  std::string beginDate, endDate;

private:
  std::shared_ptr<qzrUIFundSearchView> list_;
};

// Registers the host page (once per process; it survives the resets between tests).
void registerFundSearchTestHost();

// Pushes a host page of a list ID with the dates given on the navigation stack (a tablet's
// pop-over over it closed first); nothing when the list was not made.
inline std::shared_ptr<FundSearchTestHost> showFundSearchHost(const qzrmsg::NavPtr& nav, int64_t id, bool pad,
                                                              const std::string& day = "") {
  if (!nav) return nullptr;
  if (pad)
    if (auto top = nav->topViewController()) qzrmsg::popoverDismiss(*top);
  auto host = std::make_shared<FundSearchTestHost>();
  host->setNMsgType(id);
  host->beginDate = day;
  host->endDate = day;
  nav->pushViewController(host, false);
  sys::MainLoop::shared().drain();
  return host->list() ? host : nullptr;
}

// The texts of a list's rows.
inline std::vector<std::vector<std::string>> fundSearchRows(const qzrUIFundSearchView& list) {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : list.pGridView()->ayData()) {
    std::vector<std::string> cells;
    for (const auto& cell : *row) cells.push_back(cell ? cell->text : "");
    out.push_back(cells);
  }
  return out;
}

}  // namespace fundtest
