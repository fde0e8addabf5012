// qzr_vb_km_LeftViewController: the page of a phone side panel. It shows one local web page
// (served by the loopback HTTP server) in a qzrWebView: the configured not-logged-in page at
// first and, in the left panel, the logged-in page while a trading login exists. Pages
// opened from the panel are pushed on the panel's own navigation stack with the panel
// widened to the whole screen until the stack is back at its root.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/notification_center.h"
#include "platform/ui/view_controller.h"
#include "web/qzr_web_view.h"

namespace ui {
class SidePanelController;
}  // namespace ui

class qzr_vb_km_LeftViewController : public ui::ViewController, public qzrHTTPWebViewDelegate {
public:
  static constexpr const char* kNoLoginKey = "qzrLeftUrlNoLogin";
  static constexpr const char* kLoginedKey = "qzrLeftUrlLogined";
  static constexpr const char* kGuideKey = "qzrPersonal-left";
  static constexpr const char* kGuideImageTall = "qzr_Personal-568h@2x.png";
  static constexpr const char* kGuideImage = "qzr_Personal@2x.png";
  static constexpr double kSideOffset = 32;

  static std::shared_ptr<qzr_vb_km_LeftViewController> create(bool leftView = true);
  // Use create(); public for make_shared only.
  qzr_vb_km_LeftViewController();
  std::string className() const override { return "qzr_vb_km_LeftViewController"; }

  bool bLeftView() const { return bLeftView_; }
  void setBLeftView(bool v) { bLeftView_ = v; }
  qzrWebView* webView() const { return webView_.get(); }

  // ---- page life
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // ---- the web page
  // Loads the address into the web view (nothing without one).
  void LoadWebURL(std::string_view url);
  void qzrScrollToTop();
  // Runs "getMessage();" in every page view; the answers go to the diagnostic log only.
  void GetMessage();
  // The logged-in page (when configured).
  void qzrTradeLogIn();
  // Back to the root page, then the not-logged-in page (when configured).
  void qzrTradeLogOut();
  // The web view goes back one page; then the page title becomes the web page's.
  void OnWebReturnBack();
  std::optional<bool> qzrWebViewIsRoot(qzrHTTPWebView&) override { return true; }

  // ---- the panel's stack
  void OnReturnBack() { OnReturnBack(false); }
  // Pops the panel's stack; back at its root the panel's sides take 32 points again.
  void OnReturnBack(bool animated);
  // Pushes a page on the panel's stack over the whole screen (offsets 0); nothing while the
  // container is open and busy with a touch.
  void qzrPushViewController(std::shared_ptr<ui::ViewController> page, bool animated);

  // ---- orientation
  unsigned supportedInterfaceOrientations() const override { return 6; }
  bool shouldAutorotate() const override { return false; }
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  // Stores the usable screen size of the orientation and sizes the view to it.
  void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;
  // The usable size (width, height) of an orientation, as the rotation stores it.
  gfx::Size usableScreenSize(ui::InterfaceOrientation o) const;

  // The loopback address of a configured page; nothing for an empty key or a value that is
  // an address rather than a path (the panels load only loopback pages).
  static std::optional<std::string> configuredPageURL(std::string_view key);

private:
  // The container around the root tab bar (none before the application builds it).
  ui::SidePanelController* container() const;
  void setSideOffsets(double offset, bool animated);

  bool bLeftView_ = true;
  std::shared_ptr<qzrWebView> webView_;
  sys::ObserverToken pushMessage_;
};

// Registers the class and the operations other libraries call by name.
void qzrRegisterLeftViewController();
