// qzrBaseSetViewController: the host page of the settings views. The message ID it was
// opened with picks the settings view class and the title (5802 quotes, 5803 K-line, 5807
// friend recommendation, 5810/10311 servers, 5815/10312 server speed test, 5818/10313
// system); the view is made by class name, fills the page below the title bar, reads its
// values when the page has appeared and writes them before it leaves. The server page's
// title bar has an extra button that opens the speed test (5815).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view_controller.h"

class qzrUIBaseSetView;

class qzrBaseSetViewController : public QZRUIBaseViewController {
public:
  struct SettingsPage {
    int64_t ids[2];
    const char* viewClass;
    const char* title;  // the built-in title
  };
  // The settings pages by message ID; nullptr for another ID.
  static const SettingsPage* settingsPageFor(int64_t msgType);
  static constexpr int32_t kTitleType = 257;
  static constexpr int32_t kTitleTypeWithButton = 513;
  // The title bar's speed-test button ("测速") of the server pages.
  static constexpr long kSpeedTestButtonTag = 5815;

  std::string className() const override { return "qzrBaseSetViewController"; }

  // Stores the ID (without the base page's show-type handling); a settings ID chooses the
  // view class and the title (the strings table's title of the ID first).
  void setNMsgType(int64_t msgType) override;
  void viewDidLoad() override;
  // Title bar (type 513 with the button for 5810 and 10311, else 257); the settings view
  // made once below it, then moved.
  void LoadLayoutView() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // 5810 and 10311: opens the speed test (hub 5815); nothing on other messages.
  void OnBtnAddStock(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;
  void CreateToolBar() override {}

  const std::string& qzrSetViewClass() const { return qzrSetViewClass_; }
  void setQzrSetViewClass(std::string name) { qzrSetViewClass_ = std::move(name); }
  const std::shared_ptr<qzrUIBaseSetView>& qzrSetView() const { return qzrSetView_; }

private:
  bool hasSpeedTestButton() const;
  // The title bar's generic layout draws no button for type 513's right field: the page
  // puts its "测速" button there itself (left of the tablet's search field).
  void placeSpeedTestButton();

  std::string qzrSetViewClass_ = "qzrUIBaseSetView";
  std::shared_ptr<qzrUIBaseSetView> qzrSetView_;
};
