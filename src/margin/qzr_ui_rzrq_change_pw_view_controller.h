// qzrUIRZRQChangePWViewController: the credit account's change-password page, which the hub
// opens for 3964 and 15018 and reuses while it is in the stack. The ordinary change-password
// page with the credit form; laid out at every appearance with a 500 x 500 pop-over content
// size; on a tablet its title bar has a close button, no search bar and type 4096, and no
// bottom tool bar.
#pragma once
#include <memory>
#include <string>

#include "margin/qzr_rzrq_change_pw_view.h"
#include "trade/qzr_ui_change_pw_view_controller.h"

class qzrUIRZRQChangePWViewController : public qzrUIChangePWViewController {
public:
  static constexpr double kPopoverSide = 500;
  static constexpr int32_t kPadTitleType = 4096;

  std::string className() const override { return "qzrUIRZRQChangePWViewController"; }

  // The pop-over content size, then the layout (the hub reuses the page).
  void viewWillAppear(bool animated) override;
  void LoadLayoutView() override;
  // The bottom buttons on a phone only.
  void CreateToolBar() override;

protected:
  std::shared_ptr<qzrChangePWView> MakeChangeView() override { return std::make_shared<qzrRZRQChangePWView>(); }
};
