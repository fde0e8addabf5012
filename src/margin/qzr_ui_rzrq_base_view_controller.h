// qzrUIRZRQBaseViewController: the base of the margin pages. One page hosts one margin form
// (a qzrBaseTradeView) under its title bar: the title from the strings table or the page's
// fixed title, the form made on the first layout (owned by the base view) and only moved
// after, 44 points left free at the bottom for the configuration's bottom tool bar, the
// bar built from a named configuration set or a fixed list, tool-bar taps offered to the
// form first, then to the page, then to the base page, and rotation by page. What differs
// between the margin pages is data their subclass answers.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_base_view_controller.h"

class qzrBaseTradeView;

class qzrUIRZRQBaseViewController : public QZRUIBaseViewController {
public:
  static constexpr double kBottomToolHeight = 44;
  static constexpr int32_t kPadTitleCentre = 0x1000;

  std::string className() const override { return "qzrUIRZRQBaseViewController"; }

  // The base, then LoadLayoutView.
  void viewDidLoad() override;
  // Title, form frame (made once), the fourth title button hidden with bNSearchFuncJY, the
  // title bar in front, then CreateToolBar.
  void LoadLayoutView() override;
  // Nothing unless BuildsBottomTool; then the base bar filled from the named set, or the
  // fixed list when the page names none.
  void CreateToolBar() override;
  // The form first, then the page's own tags, then the base (3599, 3310, the hub).
  bool OnToolbarMenuClick(ui::View* sender) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  // The title for a page ID: the strings table's non-empty name, else the fixed title.
  std::string GetTitle(int64_t id) const;
  // The title bar type: the page's, with the centre title field on a tablet.
  int32_t TitleBarType() const;
  // The frame the form gets inside qzrBounds.
  gfx::Rect FormFrame() const;
  // The hosted form, while the base view holds it.
  std::shared_ptr<qzrBaseTradeView> pForm() const { return form_.lock(); }

protected:
  // ---- what a margin page states
  // The fixed title of an ID ("" when none).
  virtual std::string FixedTitle(int64_t id) const = 0;
  // The title type (257 ordinary margin pages, 1 the order page).
  virtual int32_t TitleType() const { return 257; }
  // Makes the form (delegate, ID and frame are set by the base afterwards).
  virtual std::shared_ptr<qzrBaseTradeView> MakeForm() = 0;
  // Called once the new form has its frame and is in the base view.
  virtual void FormMade(qzrBaseTradeView& form) {}
  // The bottom bar's configuration set, or nothing for the fixed list.
  virtual std::optional<std::string> ToolBarSet() const { return std::nullopt; }
  virtual std::vector<std::string> ToolBarItems() const { return {}; }
  // The bottom tool bar is built: with the configuration's bShowbottomTool (on a phone only
  // where BottomToolOnPhoneOnly).
  virtual bool BuildsBottomTool() const;
  // The bottom tool bar is the phone's alone: a tablet's form keeps its own row of buttons.
  virtual bool BottomToolOnPhoneOnly() const { return false; }
  // The 44 points are left free: with the configuration's bShowbottomTool (on a phone only
  // where BottomToolOnPhoneOnly); the query pages always keep them.
  virtual bool ReservesBottomTool() const;
  // Every orientation on a tablet (else portrait only).
  virtual bool RotatesOnPad() const { return false; }
  // A tool-bar tag of the page's own; YES when handled.
  virtual bool OnPageToolbarTag(ui::View& sender) { return false; }

private:
  std::weak_ptr<qzrBaseTradeView> form_;
};
