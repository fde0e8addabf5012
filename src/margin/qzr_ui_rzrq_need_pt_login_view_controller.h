// qzrUIRZRQNeedPTLoginViewController: the collateral transfer's pre-login page, which the hub
// opens for 3930 and 15020 while bRZRQHZLogin is on and there is no collateral-login token.
// A margin page ("担保品划转") over qzrRZRQNeedPTLoginView, with "确定|6801" and "取消|3599" at
// the bottom of a phone whatever bShowbottomTool says (a tablet's form shows its own OK);
// after the pre-login it puts the transfer page in its place, on both devices.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "margin/qzr_rzrq_need_pt_login_view.h"
#include "margin/qzr_ui_rzrq_base_view_controller.h"

class qzrUIRZRQNeedPTLoginViewController : public qzrUIRZRQBaseViewController {
public:
  std::string className() const override { return "qzrUIRZRQNeedPTLoginViewController"; }

  // Pops this page and pushes a new transfer page with the same ID, without animation.
  void OpenDBPHZView();

  std::shared_ptr<qzrRZRQNeedPTLoginView> pLoginView() const;

protected:
  std::string FixedTitle(int64_t) const override { return "担保品划转"; }
  std::shared_ptr<qzrBaseTradeView> MakeForm() override { return std::make_shared<qzrRZRQNeedPTLoginView>(); }
  std::vector<std::string> ToolBarItems() const override { return {"确定|6801", "取消|3599"}; }
  // On a phone always; a tablet's form has its own trade tool bar with the OK.
  bool BuildsBottomTool() const override;
  bool ReservesBottomTool() const override { return BuildsBottomTool(); }
};
