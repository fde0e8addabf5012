// qzrUIChangePWViewController: the change-password page. It hosts the change-password form
// under a normal title bar, with the bottom buttons "修改" and "返回" when the configuration
// shows the bottom tool bar; portrait only. The margin variant makes its own form.
#pragma once
#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "trade/qzr_change_pw_view.h"

class qzrUIChangePWViewController : public QZRUIBaseViewController {
public:
  static constexpr int32_t kTitleType = 257;

  qzrUIChangePWViewController() = default;
  std::string className() const override { return "qzrUIChangePWViewController"; }

  void viewDidLoad() override;
  // Title, then the form under it (made once, then SetDefaultData; later only re-framed).
  void LoadLayoutView() override;
  // "修改|6801" and "返回|3599" when the configuration shows the bottom tool bar.
  void CreateToolBar() override;
  // The form first, then the page base.
  bool OnToolbarMenuClick(ui::View* sender) override;
  // The passwords typed leave with the page.
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  const std::shared_ptr<qzrChangePWView>& pChangeView() const { return pChangeView_; }

protected:
  virtual std::shared_ptr<qzrChangePWView> MakeChangeView() { return std::make_shared<qzrChangePWView>(); }

private:
  std::shared_ptr<qzrChangePWView> pChangeView_;
};
