// QZRAppObjService: the application shell's half of the application object. It is made by
// the first service call (QZRAppObj::callService runs its InitWithApp, installed with
// QZRAppObj::setServiceEntry) and then sets the process up in order: first-start copies, log
// mask and brand bundle, proxy test, reachability monitor, observers, configuration, the
// empty root tab bar, the idle timer. The first call puts up the start-up screen; when
// start-up has finished (QZRAppObj::Test) it builds the real root, and later calls open the
// page their page type names.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/qzr_app_obj.h"
#include "core/qzr_message_box.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/object.h"
#include "platform/sys/param.h"
#include "platform/sys/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/document_interaction_controller.h"

namespace ui {
class NavigationController;
class SidePanelController;
class View;
class Window;
}  // namespace ui
class QZRUIBaseTabBarViewController;

class QZRAppObjService : public sys::Object,
                         public QZRUIMessageBoxDelegate,
                         public ui::DocumentInteractionControllerDelegate {
public:
  static constexpr const char* kBrandBundle = "WKVN_iphone";
  static constexpr int kCreationLogMask = 1;
  // The page type of the launch: build the real root.
  static constexpr int64_t kStartPageType = 3400;
  static constexpr long kTradeLogoutTag = 4369;
  static constexpr long kDisclaimerTag = 4660;
  // Configuration keys the brand sets: the host the reachability monitor watches and the
  // brand's own web folders copied at first start.
  static constexpr const char* kReachabilityHostKey = "qzrReachabilityHost";
  static constexpr const char* kBrandWebFoldersKey = "qzrBrandWebFolders";
  // The disclaimer: resource "MZTK.txt", shown once ("MZTKFlag" {"NeedMZTKFlag": "1"}).
  static constexpr const char* kDisclaimerFlagFile = "MZTKFlag";
  static constexpr const char* kDisclaimerFlagKey = "NeedMZTKFlag";

  // The shell's object, made (with the creation steps) on first use.
  static std::shared_ptr<QZRAppObjService> getShareInstance();
  // The object as it is; nothing before the first service call.
  static std::shared_ptr<QZRAppObjService> existing();
  static void freeShareInstance();
  // Installs the service entry, the end of start-up and the server-list step into
  // QZRAppObj, and "qzrDownloadFile:" as a hook of "QZRAppObj" (the shell's registration).
  static void install();

  QZRAppObjService() = default;
  std::string className() const override { return "QZRAppObjService"; }

  // ---- creation and start-up
  // The creation steps (run once by getShareInstance).
  void init();
  // Once per process: the configuration, the chart background 0x202020, the server list.
  static void InitData();
  // The service entry. Refusals answer false and log (bit 8) what was missing; the keys
  // are taken in a fixed order, each followed by the skin step; credentials stay in memory.
  bool InitWithApp(QZRAppObj& app, const qzrAppServiceCall& call, std::weak_ptr<sys::Object> delegate);
  // The end of start-up (QZRAppObj::Test): the launch call again (page type 3400 builds the
  // real root), kept URL handled, user record read, disclaimer once, update check, location.
  void completeStartup();
  // The real root: the tablet's tab bar as the window's root, or on a phone the tab bar in
  // its side-panel container; the start tab selected, the launch push's details asked for.
  void qzrAppObjStart();
  // -1 (all bits) unless the property list "qzrstartpageset" holds a non-zero "qzrstartpage".
  static int64_t getDefaultStartIndex();

  // ---- later service calls
  // The page type's operation (the table of shortcuts); unknown types go to the hub with
  // the "StockInfo" array and 1.
  void dispatchPageType(int64_t n);
  void qzrSearchStockInfo();
  void qzrGetUserStockData();
  void qzrResetComPass();
  void qzrOpenTrade();
  void qzrTradeLogin();
  void qzrTradeLogOut();
  // Pushes the root tab bar on the host navigation controller (once: it is not pushed while
  // it is already on that stack).
  void ShowMain();
  void qzrAppObjOnReturnBack();
  void didSelectItemByIndex(int64_t index, const sys::Param& options = {});
  void didSelectItemByPageType(int32_t pageID, const sys::Param& options = {});

  // ---- rules
  // The detail request of a push: the text, or the launch push's "aps" -> "att"; it needs
  // two "|"-separated parts.
  void qzrGetPushDetailInfo(const std::string& text);
  // Moves the host's bottom menu bar out of (hidden) or into view at the window's bottom.
  void setMenuBarHidden(bool hidden, bool animated);
  // ---- documents (qzr_app_obj_service_document.cpp)
  // "QZRNotifi_OpenDocument": the shared document page, presented from the current stack
  // (from the last page presented over it when that stack already shows one), takes the
  // notification; the file's path is kept as nsFilePath and the file is previewed.
  void OnOpenDocument(const sys::Notification& notification);
  // Previews the file in the page the preview rule names (pDocumentVC). A preview shown
  // before ends first; its file is deleted unless the new document is the same file.
  void presentDocumentPreview(const std::string& path);
  // The end of a document preview: pDocumentVC is cleared and the kept file is deleted when
  // it lies in the application's download or temporary folders; the path is forgotten.
  void documentPreviewEnded();
  // The preview's page: the last page presented over the current stack's top page, else that
  // top page; its view, and the part of it below the title bar of a base page.
  std::shared_ptr<ui::ViewController> documentInteractionControllerViewControllerForPreview(
      ui::DocumentInteractionController& controller) override;
  std::shared_ptr<ui::View> documentInteractionControllerViewForPreview(
      ui::DocumentInteractionController& controller) override;
  std::optional<gfx::Rect> documentInteractionControllerRectForPreview(
      ui::DocumentInteractionController& controller) override;
  void documentInteractionControllerDidEndPreview(ui::DocumentInteractionController& controller) override;
  // Web action 10054: the document request view (made when missing) gets the text.
  void qzrDownloadFile(const std::string& text);

  // ---- alert and message-box answers (tags 4369 and 4660)
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;
  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;

  // ---- accessors
  const std::shared_ptr<QZRUIBaseTabBarViewController>& rootTabBarController() const { return rootTabBarController_; }
  const std::shared_ptr<ui::Window>& window() const { return window_; }
  const std::shared_ptr<ui::NavigationController>& hostNavigationController() const { return hostNav_; }
  const std::shared_ptr<ui::SidePanelController>& revealSideViewController() const { return revealSide_; }
  const std::shared_ptr<ui::View>& pMenuBarView() const { return pMenuBarView_; }
  const std::shared_ptr<sys::Object>& pCommRequest() const { return pCommRequest_; }
  bool bInitApplication() const;
  // The start-up screen put up by the first call (none after the real root replaced it).
  std::shared_ptr<ui::ViewController> startupScreen() const;

private:
  void firstStartCopies();
  void watchReachability();
  void installFrameworkServices();
  void skinStep();
  void pushRootTabBar();
  void fillPhoneTabsWhenEmpty();
  void showDisclaimer();
  sys::Value callValue(const char* key) const;

  std::shared_ptr<QZRUIBaseTabBarViewController> rootTabBarController_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::NavigationController> hostNav_;
  std::shared_ptr<ui::SidePanelController> revealSide_;
  std::shared_ptr<ui::View> pMenuBarView_;
  std::shared_ptr<sys::Object> pCommRequest_;
  std::weak_ptr<ui::ViewController> startupScreen_;
  std::shared_ptr<ui::AlertView> disclaimerAlert_;
  std::vector<sys::ObserverToken> observers_;
  bool phoneRootBuilt_ = false;
};
