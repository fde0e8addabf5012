// QZRUIBaseViewController: the base of every page. It gives each page the same skeleton
// (a content base view filling the page, a title bar on top, an optional bottom tool bar
// and "more" panel) and the same behaviour at its edges: theme colours and their reload,
// message boxes, a call-a-number sheet, pop-overs, the shared page-area size, tool-bar
// routing to the message hub, and the back rule across tabs, side panel and pop-ups.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/qzr_base_view.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/popover_controller.h"
#include "platform/ui/view_controller.h"

class QZRUIBaseTitleView;
class QZRUIMessageBox;
class QZRUIMessageBoxDelegate;

// Tool-bar tags the base page handles itself.
inline constexpr long kQzrToolbarTagBack = 3599;
inline constexpr long kQzrToolbarTagMore = 3310;
inline constexpr long kQzrToolbarTagCloseDetail = 6807;
// View tags with a fixed meaning across pages.
inline constexpr long kQzrTagPageBackground = 4369;
inline constexpr long kQzrTagRecordDetail = 8995;
inline constexpr long kQzrTagMorePanel = 30840;

// The message hub's operations that pages call: QZRUIBaseVCMsg's, unless a slot is filled
// with another handler (tests watch the calls this way).
struct qzrPageHub {
  using OnMsgFn = std::function<bool(int64_t msgID, const sys::Param& wParam, const sys::Param& lParam)>;
  using PopFn = std::function<void(std::shared_ptr<ui::ViewController> navOrPage)>;
  // QZRUIBaseVCMsg::OnMsg:wParam:lParam:
  static void setOnMsg(OnMsgFn fn);
  static bool OnMsg(int64_t msgID, const sys::Param& wParam, const sys::Param& lParam);
  // QZRUIBaseVCMsg::IPadPopViewController: (none: the current navigation controller)
  static void setIPadPopViewController(PopFn fn);
  static void IPadPopViewController(std::shared_ptr<ui::ViewController> navOrPage);
};

// The shared page-area size for the current orientation, whole points; written by page
// layout code.
int32_t qzrPageAreaWidth();
int32_t qzrPageAreaHeight();
void qzrSetPageAreaSize(double width, double height);

// The service number offered when a page or the hub's telephone message (3217) is asked to
// call without one: the configuration's "qzrServiceTel", read at each call; "" without it.
std::string qzrServicePhoneNumber();

class QZRUIBaseViewController : public ui::ViewController,
                                public ui::ActionSheetDelegate,
                                public ui::PopoverControllerDelegate,
                                public qzrToolbarHidingPage,
                                public QZRUIBaseViewDelegate {
public:
  QZRUIBaseViewController();
  ~QZRUIBaseViewController() override;
  std::string className() const override { return "QZRUIBaseViewController"; }

  // ---- loading and theme
  void viewDidLoad() override;
  // Lays out and redraws one view subtree again, reloading tables on the way.
  void ChangeSubView(ui::View& view);
  // "QZRNotifi_ChangeTheme": colours, every subtree of the base view, the page's layout.
  void OnChangeTheme();
  // The page, base view and title bar colours of the skin.
  virtual void reloadTheme();

  // ---- title bar and title
  // Makes the title bar when missing, sets its type, the title when given, and its frame.
  // On a tablet the ordinary types 257 (back and search) and 1 (back) get the bar's centre
  // title field, without which a tablet bar shows no title at all.
  void onSetQzrTitleView(std::optional<std::string> title, int32_t type);
  // The title bar, when there is one, across the top of the page's view.
  void onSetQzrTitleViewFrame(gfx::Rect ignored = {});
  // The platform title stays empty; the text goes to nsTitle and the title bar.
  void setTitle(std::string title) override;

  // ---- message ID and stock
  // Stores the ID; pages of the current stack and the information tab without a type never
  // match again (-1), trading pages without a type take the ID as type.
  virtual void setNMsgType(int64_t msgType);
  int64_t nMsgType() const { return nMsgType_; }

  // ---- hooks pages override
  virtual void ShowHelperImageView() {}
  // Each page lays its content out here, inside qzrBounds.
  virtual void LoadLayoutView() {}
  void SetToolbarHiddens(bool hidden) override {}

  // ---- appearance and layout
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void viewDidAppear(bool animated) override;
  // The shared page-area size and the page view's frame for the orientation.
  void LoadLayoutViewEx();

  // ---- orientation
  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override { return false; }
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;

  // ---- tool bars
  // The default bottom bar (made once, re-framed after), brought to the front.
  virtual void CreateToolBar();
  // The service tool bar from the configuration.
  bool toolBarItemForContainService();
  // Drops the base view's tool bars, then builds the detail form (title type 8465, trade
  // bottom row from the entries) or the normal form (title type 257, CreateToolBar).
  void onSetToolBarBtn(const std::vector<std::string>& entries, bool bDetail);
  // A tool-bar button by its tag: 6807 closes the record-detail view, 3599 goes back,
  // 3310 toggles the "more" panel, any other tag goes to the hub with the page's stock.
  // Answers YES (every tag is dealt with).
  bool OnToolbarMenuClick(ui::View* sender) override;
  // A cell of the "more" panel: its message ID to the hub like a tool-bar button.
  virtual void qzrNineGridView_clickCellData(ui::View* gridView, int64_t cmdid);
  // Toggles the "more" panel (tag 30840) over the base view.
  virtual void OnMore();
  // The toggle with the cell texts of a configuration key ("QZRToolbarMoreDefault" for the
  // base page); nothing without a configuration.
  void toggleMorePanel(std::string_view cellsKey);
  // The base view's tool bars; none without a base view.
  const std::vector<std::shared_ptr<ui::View>>* GetAyToolBar() const;

  // ---- keyboard, hub, calls
  void OnCloseKeybord();
  void OnCloseKeybord(sys::Object* ignored) { OnCloseKeybord(); }
  void OnBackMsg(int64_t msgID, const sys::Param& wParam, const sys::Param& lParam);
  // An action sheet titled "拨打电话" offering the number (the service number when none).
  void OnShowPhoneList(std::optional<std::string> number);
  // Opens "tel:" with the number percent-escaped.
  void OnMakePhoneCall(const std::string& number);
  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;

  // ---- message boxes (placed on the key window; not owned by the caller)
  std::shared_ptr<QZRUIMessageBox> showMessageBox(const std::string& content, int32_t type,
                                                  std::weak_ptr<QZRUIMessageBoxDelegate> delegate);
  std::shared_ptr<QZRUIMessageBox> showMessageBox(const std::string& content, int32_t type, int32_t tag);
  std::shared_ptr<QZRUIMessageBox> showMessageBox(const std::string& content, int32_t type, int32_t tag,
                                                  std::weak_ptr<QZRUIMessageBoxDelegate> delegate);
  std::shared_ptr<QZRUIMessageBox> showMessageBox(const std::string& content, int32_t type, int32_t tag,
                                                  std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                  std::optional<std::string> title);
  std::shared_ptr<QZRUIMessageBox> showMessageBox(const std::string& content, int32_t type, int32_t tag,
                                                  std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                  std::optional<std::string> title, std::optional<std::string> ok,
                                                  std::optional<std::string> cancel);

  // ---- pop-overs
  void PopViewController(std::shared_ptr<ui::ViewController> page, gfx::Rect rect);
  void PopViewControllerWithoutArrow(std::shared_ptr<ui::ViewController> page, gfx::Rect rect);
  void PopViewControllerDismiss();
  const std::shared_ptr<ui::PopoverController>& PopViewController() const { return popoverVC_; }
  std::optional<bool> popoverControllerShouldDismissPopover(ui::PopoverController&) override { return true; }
  void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

  // ---- back
  void OnReturnBack() override;
  // The owner operations the page implements for its content views and title bar: back and
  // tool-bar buttons here; pages add theirs.
  bool responds(qzrOwnerOp op) const override;

  // ---- accessors
  std::shared_ptr<qzrBaseViewUIView> qzrBaseView() const { return qzrBaseView_.lock(); }
  // A subclass may make its base view before the page loads.
  void setQzrBaseView(const std::shared_ptr<qzrBaseViewUIView>& view) { qzrBaseView_ = view; }
  const std::shared_ptr<ui::Toolbar>& toolBar() const { return toolBar_; }
  void setToolBar(std::shared_ptr<ui::Toolbar> bar) { toolBar_ = std::move(bar); }
  const std::shared_ptr<qzrStockInfo>& pStockInfo() const { return pStockInfo_; }
  virtual void setPStockInfo(std::shared_ptr<qzrStockInfo> stock) { pStockInfo_ = std::move(stock); }
  uint16_t nqzrReqno() const { return nqzrReqno_; }
  void setNqzrReqno(uint16_t v) { nqzrReqno_ = v; }
  std::shared_ptr<QZRUIBaseTitleView> qzrTitleView() const { return qzrTitleView_.lock(); }
  void setQzrTitleView(const std::shared_ptr<QZRUIBaseTitleView>& view) { qzrTitleView_ = view; }
  // The bottom edge of the title bar (0 without one).
  double titleBarBottom() const;
  const std::string& nsTitle() const { return nsTitle_; }
  void setNsTitle(std::string v) { nsTitle_ = std::move(v); }
  const std::shared_ptr<ui::ViewController>& pParentVC() const { return pParentVC_; }
  void setPParentVC(std::shared_ptr<ui::ViewController> v) { pParentVC_ = std::move(v); }
  gfx::Rect qzrFrame() const { return qzrFrame_; }
  gfx::Rect qzrBounds() const { return qzrBounds_; }
  bool shouldFixAnimation() const { return shouldFixAnimation_; }
  void setShouldFixAnimation(bool v) { shouldFixAnimation_ = v; }
  std::shared_ptr<sys::Object> qzrDelegate() const { return qzrDelegate_.lock(); }
  void setQzrDelegate(std::weak_ptr<sys::Object> d) { qzrDelegate_ = std::move(d); }

  // What the title bar's close button does (installed at start): the top page's pop-over
  // closes when the application's top page shows one, else the current stack pops.
  static void closeTopPageFromTitleBar();

  // The bottom tool-bar height: the configuration's when set, else 49 (phone) / 56 (tablet).
  static double toolBarHeight();

  // A page's views leave the communication objects' listener lists when it goes (a list
  // holds its listeners strongly, so a view still listed would live on and keep asking for
  // data). The teardown removes every view of the page that its code left listed, logs it,
  // and keeps its class name here, oldest first, for tests to expect none (taking them
  // empties the record).
  static std::vector<std::string> takeListenersLeftByClosedPages();

protected:
  // The ID alone, for pages whose show type the hub's row fixes.
  void storeNMsgType(int64_t msgType) { nMsgType_ = msgType; }
  // Records qzrFrame / qzrBounds: the page view's on a tablet pop-over page, else the base
  // view's.
  void recordContentRect();
  std::shared_ptr<QZRUIBaseViewController> selfShared();

private:
  void makeTitleView();
  void presentPopover(std::shared_ptr<ui::ViewController> page, gfx::Rect rect, unsigned arrows);
  ui::NavigationController* navigationForBack() const;

  std::weak_ptr<qzrBaseViewUIView> qzrBaseView_;
  std::shared_ptr<ui::Toolbar> toolBar_;
  int64_t nMsgType_ = 0;
  std::shared_ptr<ui::PopoverController> popoverVC_;
  std::shared_ptr<qzrStockInfo> pStockInfo_;
  uint16_t nqzrReqno_ = 0;
  std::weak_ptr<QZRUIBaseTitleView> qzrTitleView_;
  std::string nsTitle_;
  std::shared_ptr<ui::ViewController> pParentVC_;
  gfx::Rect qzrFrame_;
  gfx::Rect qzrBounds_;
  bool shouldFixAnimation_ = false;
  std::weak_ptr<sys::Object> qzrDelegate_;
  sys::ObserverToken themeObserver_;
};

// Calls a page's, view's or object's OnReturnBack: the base page's and content views' own
// operation, else the "OnReturnBack" hook of its class; nothing when it has none.
void qzrCallOnReturnBack(sys::Object& target);
