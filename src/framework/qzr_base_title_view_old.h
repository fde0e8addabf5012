// QZRUIBaseTitleViewOld: the title bar across the top of every page. One integer, the title
// type, picks the arrangement: five 4-bit fields (left button, accessory beside the title,
// right button, centre title kind, tablet full-screen area). Phones and tablets lay it out
// differently; buttons call the page (the delegate, only for operations it implements) or
// send message IDs to the message hub. Pages use its subclass QZRUIBaseTitleView.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/qzr_base_view.h"
#include "platform/gfx/image.h"
#include "platform/sys/param.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/search_bar.h"

// Title-type fields and the usual values.
namespace qzrTitleType {
inline constexpr int32_t kLeftMask = 0xF;
inline constexpr int32_t kMiddleMask = 0xF0;
inline constexpr int32_t kRightMask = 0xF00;
inline constexpr int32_t kCentreMask = 0xF000;
inline constexpr int32_t kFullScreenMask = 0xF0000;
inline constexpr int32_t kUsual = 257;    // back button, search, plain title
inline constexpr int32_t kStock = 8465;   // back, previous/next arrows, search, stock title
}  // namespace qzrTitleType

// Tags of the bar's views that pages and other views find again.
namespace qzrTitleTag {
inline constexpr long kHandLaidTitle = 4369;
inline constexpr long kHandLaidCentre = 4370;
inline constexpr long kBack = 4371;
inline constexpr long kPrevArrow = 4372;
inline constexpr long kNextArrow = 4373;
inline constexpr long kHandLaidEdit = 4374;
inline constexpr long kClose = 4376;
inline constexpr long kSearch = 3302;
inline constexpr long kAccount = 3313;
inline constexpr long kUpperLine = 39030;
inline constexpr long kLowerLine = 39029;
inline constexpr long kMarketIcon = 39064;
inline constexpr long kStatusLabel = 39065;
inline constexpr long kStatusBackground = 39168;
}  // namespace qzrTitleTag

// Where the bar's own buttons send message IDs: the message hub (QZRUIBaseVCMsg::OnMsg)
// unless another receiver is installed (tests record them); nullptr puts the hub back.
using qzrTitleBarMsgSink = std::function<void(int64_t msg, const sys::Param& wParam, const sys::Param& lParam)>;
void qzrSetTitleBarMsgSink(qzrTitleBarMsgSink sink);
void qzrTitleBarSendMsg(int64_t msg, const sys::Param& wParam = {}, const sys::Param& lParam = {});

// What the close button does, when the page layer installs its own rule (the base page does
// at load); without one the bar's built-in rule below runs.
using qzrTitleBarCloseAction = std::function<void()>;
void qzrSetTitleBarCloseAction(qzrTitleBarCloseAction action);

class QZRUIBaseTitleViewOld : public QZRUIBaseView, public ui::SearchBarDelegate {
public:
  // Title type 1.
  QZRUIBaseTitleViewOld();
  // Title type 0, with the frame stored but not laid out.
  explicit QZRUIBaseTitleViewOld(gfx::Rect frame);
  QZRUIBaseTitleViewOld(gfx::Rect frame, int32_t type);
  std::string className() const override { return "QZRUIBaseTitleViewOld"; }

  // ---- model
  int32_t nType() const { return nType_; }
  // Stores the type; a tablet lays out at once, a phone only shows or hides the hand-laid
  // views for a few types (the next frame change lays out).
  void setNType(int32_t type);
  const std::string& nsTitle() const { return nsTitle_; }
  const std::string& nsStockName() const { return nsStockName_; }
  void setNsStockName(std::string v) { nsStockName_ = std::move(v); }
  int32_t nLeftViewWidth() const { return nLeftViewWidth_; }
  void setNLeftViewWidth(int32_t v) { nLeftViewWidth_ = v; }
  bool bShowSearchBar() const { return bShowSearchBar_; }
  void setBShowSearchBar(bool v) { bShowSearchBar_ = v; }
  bool bHasCloseBtn() const { return bHasCloseBtn_; }
  void setBHasCloseBtn(bool v) { bHasCloseBtn_ = v; }
  // On a tablet, lays the bar out with the phone's fields (title, right button) instead of
  // the tablet's, which have neither for the phone kinds; for a page whose title-bar
  // buttons carry its functions. Phones are unaffected.
  bool bPhoneFields() const { return bPhoneFields_; }
  void setBPhoneFields(bool v) { bPhoneFields_ = v; }
  // Title style name; non-empty on a phone hands the layout to the subclass.
  const std::string& nsType() const { return nsType_; }
  void setNsType(std::string v) { nsType_ = std::move(v); }
  int32_t nStockType() const { return nStockType_; }
  void setNStockType(int32_t v) { nStockType_ = v; }
  // Trading status of the shown stock: 0 none, 1 can buy, 2 can sell, 3 both.
  int32_t nStatus() const { return nStatus_; }
  void setNStatus(int32_t v) { nStatus_ = v; }

  // ---- views (made on first need; nullptr before)
  ui::Button* firstBtn() const { return firstBtn_.get(); }
  ui::Button* fullBtn() const { return fullBtn_.get(); }
  ui::Label* leftTitlelabel() const { return leftTitlelabel_.get(); }
  ui::ImageView* imageView() const { return imageView_.get(); }
  ui::Label* titlelabel() const { return titlelabel_.get(); }
  ui::Button* secondBtn() const { return secondBtn_.get(); }
  ui::Button* thirdBtn() const { return thirdBtn_.get(); }
  ui::Button* fourthBtn() const { return fourthBtn_.get(); }
  ui::SearchBar* pSearchBar() const { return pSearchBar_.get(); }

  // ---- layout
  // Ignores a null or empty rect; otherwise sets it and lays the bar out (except on a phone
  // with a style name, where the subclass lays out).
  void setFrame(gfx::Rect frame) override;
  void setTitleFrame(gfx::Rect rect);
  // Phone: background and the type-driven layout.
  void setFrame_iphone(gfx::Rect rect);
  void setTitleType(int32_t type);
  void setTitleNormal();
  // Tablet layout.
  void setTitleType_iPad(int32_t type);

  // ---- content
  virtual void setTitle(const std::string& text);
  // Stores the code and the name (the part after the first "."), then lays out again.
  virtual void setCurrentStockInfo(const std::string& code, const std::string& name);
  // Stores market type and trading status, then lays out again.
  void setStockDetailInfo(int32_t stockType, int32_t status);
  static gfx::ImagePtr imageWithColor(const gfx::Color& color);

  // ---- hand-laid layouts into a caller's rect
  void DealSearchBar(gfx::Rect rect);
  void DealWithDefaultTitle(gfx::Rect rect);
  void DealWithReportTitle(gfx::Rect rect);
  void DealWithDetailTitle(gfx::Rect rect);
  void DealWithReportTitle_iphone(gfx::Rect rect);
  void DealWithDetailTitle_iphone(gfx::Rect rect);

  // ---- button actions of the bar itself
  void OnEditUserStock();
  void OnReportMarket();
  void onFunction(ui::View* sender);
  void OnBtnSearch(ui::View* sender);
  void OnBtnUserInfo(ui::View* sender);
  void OnSetButton(ui::View* sender);
  void OnContactUS(ui::View* sender);
  void OnBtnAddStock(ui::View* sender);
  // Closes the page on screen: dismisses a pop-over open over the tab bar's page, else pops
  // the current stack's top page (showing the navigation and menu bars again when the page
  // below is not a base page).
  void OnBtnClose();

  // ---- search field: a tap opens the stock search page instead of the keyboard
  std::optional<bool> searchBarShouldBeginEditing(ui::SearchBar& bar) override;
  void searchBarSearchButtonClicked(ui::SearchBar&) override {}

protected:
  std::shared_ptr<QZRUIBaseTitleViewOld> self();
  // The page, when it implements the operation.
  std::shared_ptr<QZRUIBaseViewDelegate> delegateFor(qzrOwnerOp op) const;
  // Attaches the page's operation to the button's touch-up-inside when the page implements it.
  bool attachDelegate(ui::Button& button, qzrOwnerOp op);
  // Attaches one of the bar's own actions to the button's touch-up-inside.
  void attachSelf(ui::Button& button, const char* name, void (QZRUIBaseTitleViewOld::*action)(ui::View*));
  void attachSelf(ui::Button& button, const char* name, void (QZRUIBaseTitleViewOld::*action)());
  static bool isPhone();
  // The tablet's own layout: a tablet, unless the bar was asked for the phone's fields.
  bool tabletLayout() const { return !isPhone() && !bPhoneFields_; }

private:
  void initdata();
  void layoutCloseButton();
  void phoneLeftField(int value, gfx::Rect b, double top, double h);
  void phoneCentreField(int value, gfx::Rect b, double top, double h);
  void phoneMiddleField(int value, gfx::Rect b);
  void phoneRightField(int value, gfx::Rect b, double top, double h);
  void stockTitle();
  // Sub-labels 39030 / 39029 inside the title label, made on first need.
  ui::Label* upperLine();
  ui::Label* lowerLine();
  void tabletSearchField(double x, double y, bool translucent);
  std::shared_ptr<ui::Button> handLaidButton(long tag);
  std::shared_ptr<ui::Label> handLaidLabel(long tag);
  void handLaidLeftButton(gfx::Rect rect);
  void handLaidArrows(gfx::Rect labelFrame, double rightOffset);
  void handLaidSearchButton(gfx::Rect rect, bool addStock);

  std::shared_ptr<ui::Button> firstBtn_;
  std::shared_ptr<ui::Button> fullBtn_;
  std::shared_ptr<ui::Label> leftTitlelabel_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> titlelabel_;
  std::shared_ptr<ui::Button> secondBtn_;
  std::shared_ptr<ui::Button> thirdBtn_;
  std::shared_ptr<ui::Button> fourthBtn_;
  std::shared_ptr<ui::SearchBar> pSearchBar_;
  int32_t nType_ = 1;
  std::string nsTitle_;
  int32_t nLeftViewWidth_ = 0;
  std::string nsStockName_;
  bool bShowSearchBar_ = true;
  bool bHasCloseBtn_ = false;
  bool bPhoneFields_ = false;
  std::string nsType_;
  int32_t nStockType_ = 0;
  int32_t nStatus_ = 0;
};
