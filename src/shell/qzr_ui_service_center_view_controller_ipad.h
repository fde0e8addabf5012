// qzrUIServiceCenterViewController_iPad: the tablet service centre (tab 0x4000). The menu
// ("qzrSystemSetting", list "QZRTradeGrid") runs down the left 210 points; the chosen entry's
// content (a settings view, the speed test, the friend recommendation, a trade query, a web
// page, the about or disclaimer text) fills the area beside it, one content view at a time.
// Types that need the system login ask the hub's gate first; the content follows after a
// successful login. Every appearance returns to the about content.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/qzr_message_box.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_menu_list_view.h"
#include "shell/qzr_ui_sys_login_view.h"

namespace sys {
class Timer;
}

class qzrUIServiceCenterViewController_iPad : public QZRUIBaseViewController,
                                              public qzrUITableListViewDelegate,
                                              public QZRUIMessageBoxDelegate,
                                              public qzrUISysLoginViewDelegate {
public:
  static constexpr int32_t kTitleType = 4096;
  static constexpr double kMenuWidth = 210;
  static constexpr long kReactivateTag = 4369;
  static constexpr int64_t kAboutType = 10315;
  static constexpr const char* kMenuProfile = "qzrSystemSetting";
  static constexpr const char* kMenuList = "QZRTradeGrid";
  static constexpr const char* kDefaultTitle = "服务中心";
  static constexpr const char* kMenuBackground = "37,37,37";

  // How a type changes the content area.
  enum class Content {
    View,        // a view made by class name (settings, speed test, friend recommendation)
    About,       // the configured about page or text
    Disclaimer,  // the configured disclaimer text
    TradeQuery,  // the trade query list (behind the system login when registration is required)
    WebSetting,  // a web page whose address is a setting
    Reactivate,  // the re-activation question; the content stays
    BranchMap,   // the branch map through the hub's web action; the content stays
  };
  struct ContentRow {
    int64_t ids[2];
    Content content;
    bool once;            // the same type chosen again keeps the content
    bool setsType;        // m_nType becomes the type
    const char* detail;   // the view class, or the setting that holds the page address
  };
  // The content row of a type; nullptr for a type the page ignores.
  static const ContentRow* contentRowFor(int64_t type);

  std::string className() const override { return "qzrUIServiceCenterViewController_iPad"; }

  void viewDidAppear(bool animated) override;
  // Title (type 4096, left part 210), the menu, the content area, then the about entry.
  void LoadLayoutView() override;
  void CreateToolBar() override {}
  // Selects the about entry, which shows its content through the list.
  void SetDefaultData();

  // A chosen entry of the page's own menu (other than 1234) changes the content.
  std::optional<bool> qzrUITableListView_withMsgType(qzrUITableListView& list, int64_t msgType,
                                                     const std::optional<std::string>& msgValue) override;
  bool respondsDidSelectSection() const override { return true; }
  bool respondsDealWithMenu() const override { return true; }
  // The content change of a type (the gate, then the content table).
  void DealWithMenu(int64_t msgType, const std::string& param,
                    const std::optional<std::vector<std::string>>& row) override;

  // The mobile-number login's answers (its page calls them by name on its delegate).
  void OnDealLoginSucc(int64_t msgType);
  void OnDealLoginCancel(int64_t) {}
  // The login form embedded for the trade query, or a login that asks for the current type.
  void OnLoginSucc() override;
  // Re-activation: the user data reset, the record written, the mobile-number page (10301).
  void onReRegist();
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;
  using ui::ActionSheetDelegate::clickedButtonAtIndex;  // the sheets' answer stays the base's

  // The about page's address from the configured format (its port placeholder filled with
  // the loopback server's port; a loopback address rebuilt through the hub's local address);
  // none when the format is empty or the address is no web address.
  static std::optional<std::string> aboutAddress(const std::string& format);
  // A page address from a setting: http and https addresses as they are, a path as a page of
  // the loopback server; none for anything else.
  static std::optional<std::string> webSettingAddress(const std::string& value);
  // The text shown through the HTML template of the skin; the text alone without one.
  static std::string templateHtml(const std::string& title, const std::string& text);
  // The hub's web action of the branch map.
  static std::string branchMapAction();

  const std::shared_ptr<qzrUITableListView>& pTableView() const { return pTableView_; }
  const std::shared_ptr<ui::View>& pContentView() const { return pContentView_; }
  // The view shown in the content area (none before the first change).
  std::shared_ptr<ui::View> currentContent() const;
  int64_t m_nType() const { return m_nType_; }
  const std::string& nsMenuID() const { return nsMenuID_; }
  void setNsMenuID(std::string v) { nsMenuID_ = std::move(v); }

private:
  std::shared_ptr<ui::View> makeContent(const ContentRow& row, int64_t type);
  std::shared_ptr<ui::View> makeWebContent();
  std::shared_ptr<ui::View> makeTradeQuery();
  std::shared_ptr<ui::View> makeQueryLogin();
  void showContent(const std::shared_ptr<ui::View>& view);
  std::shared_ptr<sys::Object> selfObject();

  std::shared_ptr<qzrUITableListView> pTableView_;
  std::shared_ptr<ui::View> pContentView_;
  int64_t m_nType_ = 0;
  std::string nsMenuID_;
  // The trade query waits for the embedded login form's success.
  bool bQueryAfterLogin_ = false;
  std::shared_ptr<sys::Timer> autoLogin_;
};

// Registers both service-centre pages and the phone's menu view, with the hooks the tab
// factories and the login page call by name.
void qzrRegisterServiceCenterClasses();
