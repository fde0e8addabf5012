// The phone service centre: the page qzrUIServiceCenterViewController (the service tab's
// root, hub 5801) holding one menu view, qzrUICustomerServiceCenterView, built from a menu
// profile. A chosen entry opens a further function list (1234), offers the service line
// (3217), asks before re-activating the registered mobile number (5811, 10314) or goes to
// the hub with its value text.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/qzr_message_box.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_menu_list_view.h"

class qzrUICustomerServiceCenterView : public QZRUIBaseView,
                                       public qzrUITableListViewDelegate,
                                       public QZRUIMessageBoxDelegate {
public:
  static constexpr long kReactivateTag = 4369;
  // The list of the profile the view shows.
  static constexpr const char* kMenuList = "systemsetting";

  std::string className() const override { return "qzrUICustomerServiceCenterView"; }

  // Nothing for a null or empty rectangle; else the menu (made once over the bounds) is
  // re-framed, reloaded and given the theme background.
  void setFrame(gfx::Rect frame) override;

  // A chosen entry, by type (see the file comment); always handled.
  std::optional<bool> qzrUITableListView_withMsgType(qzrUITableListView& list, int64_t msgType,
                                                     const std::optional<std::string>& msgValue) override;
  bool respondsDidSelectCell() const override { return true; }
  bool respondsDidSelectSection() const override { return true; }
  // The re-activation box: its first button sends 5811 to the hub.
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  const std::shared_ptr<qzrUITableListView>& pMenuView() const { return pMenuView_; }
  const std::string& nsProfileName() const { return nsProfileName_; }
  void setNsProfileName(std::string v) { nsProfileName_ = std::move(v); }

  // The "tel:" address of a number: only its digits, "+" and "-" are kept; none when none
  // is left.
  static std::optional<std::string> telAddress(const std::string& number);
  // The service line: the top page's phone list, else the "tel:" address opened.
  static void OnServiceLine();

private:
  void openFunctionList(const std::string& value);
  void askReactivate();
  void answerReactivate(long tag, int64_t index);

  std::shared_ptr<qzrUITableListView> pMenuView_;
  std::string nsProfileName_;
};

class qzrUIServiceCenterViewController : public QZRUIBaseViewController {
public:
  static constexpr int32_t kTitleType = 257;
  static constexpr const char* kDefaultTitle = "系统设置";

  std::string className() const override { return "qzrUIServiceCenterViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Title (the strings table's name of the page's message type, else "系统设置", type 257),
  // the menu view below it: made once, re-framed afterwards.
  void LoadLayoutView() override;
  // The title bar's text only; the next layout writes the title again.
  void setTitle(std::string title) override;
  void CreateToolBar() override {}
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  unsigned supportedInterfaceOrientations() const override;

  const std::shared_ptr<qzrUICustomerServiceCenterView>& pMenuView() const { return pMenuView_; }
  const std::string& nsProfileName() const { return nsProfileName_; }
  void setNsProfileName(std::string v) { nsProfileName_ = std::move(v); }

private:
  std::shared_ptr<qzrUICustomerServiceCenterView> pMenuView_;
  std::string nsProfileName_;
};
