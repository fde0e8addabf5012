// qzrUIRZRQVotingViewController: the shareholder voting page. The hub opens it for 3956 and
// 15019 behind the credit-login gate and brings a page already in the stack back with its
// inputs; it hosts one qzrRZRQVotingView and has no bottom tool bar.
#pragma once
#include <memory>
#include <string>

#include "margin/qzr_rzrq_voting_view.h"
#include "margin/qzr_ui_rzrq_base_view_controller.h"

class qzrUIRZRQVotingViewController : public qzrUIRZRQBaseViewController {
public:
  std::string className() const override { return "qzrUIRZRQVotingViewController"; }

  // No bottom tool bar: the form's button 4000 is the only way to vote.
  void CreateToolBar() override {}

  std::shared_ptr<qzrRZRQVotingView> pView() const;

protected:
  std::string FixedTitle(int64_t) const override { return "客户投票"; }
  std::shared_ptr<qzrBaseTradeView> MakeForm() override;
  bool BuildsBottomTool() const override { return false; }
};
