// qzrUIFundBaseViewController: the base of the fund pages. One page hosts one fund form (a
// qzrFundBaseTradeView) under its title bar: the title from the strings table or the
// page's fixed title, the form made on the first layout with the page's ID, the page as
// delegate, its frame and the preset code, then filled (SetDefaultData), and only moved
// after; 44 points left free at the bottom for the configuration's bottom tool bar, whose
// buttons come from the configuration set "QZRToolTradeFundKH"; tool-bar taps go to the
// form first, then to the base page. In a pop-over (the hub's on a tablet) the page fills the
// pop-over, at the page's own content size when it has one. What differs between the fund
// pages is data their subclass answers.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view_controller.h"

class qzrFundBaseTradeView;

// A fund page in the hub's pop-over (a tablet's): it asks its size when it states one and
// keeps to the pop-over once it shows; each answers YES when the page is in a (visible)
// pop-over, and the page then lays out again. In a visible pop-over the base view fills the
// page.
bool qzrFundPopoverWillAppear(QZRUIBaseViewController& page, std::optional<gfx::Size> size);
bool qzrFundPopoverDidAppear(QZRUIBaseViewController& page, std::optional<gfx::Size> size);
void qzrFundPopoverFill(QZRUIBaseViewController& page);
// In a tablet's pop-over a fund page takes the pop-over's title bar (kFundPopoverTitleType:
// back arrow and title) with a close button; the ordinary title type (257) there showed a
// stock search field in a fund form's title bar.
inline constexpr int32_t kFundPopoverTitleType = 4097;
bool qzrFundInTabletPopover(const QZRUIBaseViewController& page);
int32_t qzrFundTitleType(const QZRUIBaseViewController& page, int32_t ordinary);

class qzrUIFundBaseViewController : public QZRUIBaseViewController {
public:
  static constexpr double kBottomToolHeight = 44;
  // Points left free under the form in a tablet pop-over, so its row of order buttons stands
  // clear of the pop-over's rounded edge.
  static constexpr double kPopoverFootMargin = 12;
  // The configuration set of the fund pages' bottom buttons.
  static constexpr const char* kToolBarSet = "QZRToolTradeFundKH";

  std::string className() const override { return "qzrUIFundBaseViewController"; }

  // The base, then LoadLayoutView.
  void viewDidLoad() override;
  // In a pop-over: the page's content size (when it has one), and the layout in it.
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // Title, form frame (the form made once), the title bar in front, the tool bar (where
  // the page has one), the fourth title button hidden with bNSearchFuncJY.
  void LoadLayoutView() override;
  // Nothing unless the configuration's bShowbottomTool; then the base bar filled from the
  // set, or the page's row of trade bottom buttons from it.
  void CreateToolBar() override;
  // The form first; when it answers NO, the base page (3599, 3310, the hub).
  bool OnToolbarMenuClick(ui::View* sender) override;

  // The title for a page ID: the strings table's non-empty name, else the fixed title.
  std::string GetTitle(int64_t id) const;
  // The frame the form gets inside qzrBounds.
  gfx::Rect FormFrame() const;
  // The hosted form, while the base view holds it.
  std::shared_ptr<qzrFundBaseTradeView> pForm() const { return form_.lock(); }

  // A page the hub reuses for another ID drops its form and makes the form of the new ID
  // (a purchase form must not stay under a redemption message).
  void setNMsgType(int64_t msgType) override;
  // The fund code the opener presets (the hub's "setCurStockCode:"); a form already made
  // takes a non-empty code at once, as a new form would.
  const std::string& CurStockCode() const { return CurStockCode_; }
  void setCurStockCode(std::string code);

protected:
  // ---- what a fund page states
  // The fixed title of an ID ("" when none).
  virtual std::string FixedTitle(int64_t id) const = 0;
  // The title bar type (257 on the fund pages, the pop-over's in a tablet's pop-over).
  virtual int32_t TitleBarType() const { return qzrFundTitleType(*this, 257); }
  // The text the title bar shows (the page title unless the page fixes it).
  virtual std::string TitleBarText(const std::string& title) const { return title; }
  // The form gets the page's message ID.
  virtual bool FormTakesMsgType() const { return true; }
  // The form gets the opener's code and SetDefaultData.
  virtual bool FormTakesPreset() const { return true; }
  // The size the page asks of a pop-over it shows in (nothing: the opener's).
  virtual std::optional<gfx::Size> PopoverContentSize() const { return std::nullopt; }
  // The title bar shows a close button (in a tablet's pop-over).
  virtual bool TitleHasCloseButton() const { return qzrFundInTabletPopover(*this); }
  // Makes the form (ID, delegate, frame and preset code are set by the base afterwards).
  virtual std::shared_ptr<qzrFundBaseTradeView> MakeForm() = 0;
  // Called once the new form is filled and in the base view.
  virtual void FormMade(qzrFundBaseTradeView& form) {}
  // The page builds a tool bar (every device unless the page says otherwise).
  virtual bool HasToolBar() const { return true; }
  // The form leaves the bottom tool bar's 44 points free (pages without a tool bar may fill
  // them).
  virtual bool ReservesBottomTool() const { return true; }
  // The row of trade bottom buttons in the base view instead of the base tool bar.
  virtual bool BottomButtonRow() const { return false; }
  // The configuration's bNSearchFuncJY hides the title bar's fourth button.
  virtual bool HidesFourthButton() const { return true; }

private:
  std::weak_ptr<qzrFundBaseTradeView> form_;
  std::string CurStockCode_;
};
