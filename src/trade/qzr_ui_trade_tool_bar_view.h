// The tool bars of the trade forms: qzrUITradeToolBarView, the bar a trade form carries
// along its bottom edge on a tablet (its buttons follow from the page id alone, one of
// nine fixed sets), and qzrTradeBottomBtn, which lays a row of tab-style buttons along the
// foot of a view from a list of "title|tag" entries.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/qzr_base_view.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/image_view.h"

// The entries of the trade tool bar for a page id ("title|tag" texts); empty for a page id
// of no set.
const std::vector<std::string>& qzrTradeToolBarEntries(int64_t pageId);

// Offers a button to an owner's tool-bar handler: a content view's OnToolbarMenuClick, a
// page's (as the owner protocol), else the owner's "OnToolbarMenuClick:" hook. Nothing
// when the owner answers none of them.
void qzrOfferToolbarButton(sys::Object& owner, ui::View& button);

class qzrUITradeToolBarView : public QZRUIBaseView {
public:
  static constexpr double kButtonWidth = 60;
  static constexpr double kButtonHeight = 28;
  static constexpr double kButtonGap = 20;
  static constexpr double kButtonTop = 4;

  qzrUITradeToolBarView() = default;
  explicit qzrUITradeToolBarView(gfx::Rect frame) : QZRUIBaseView(frame) {}
  std::string className() const override { return "qzrUITradeToolBarView"; }

  // The base view's; the background image view is made on the first call and covers the
  // whole bar on every call.
  void setFrame(gfx::Rect frame) override;
  // Rebuilds the buttons from pBtnArray: every earlier button goes; each entry with a title
  // and a tag becomes a 60 x 28 button on "QZRButton.png", the row centred with 20 between
  // buttons (an entry without a tag keeps its place empty). Without entries the bar is left
  // empty.
  void GreatBtnArray();
  // Replaces the entries with the set of the page id, then GreatBtnArray.
  void SetBtnArrayByPageType(int64_t pageId);
  // A tapped button goes to the delegate's tool-bar handler.
  void OnButton(ui::Control& sender);

  const std::vector<std::string>& pBtnArray() const { return pBtnArray_; }
  void setPBtnArray(std::vector<std::string> entries) { pBtnArray_ = std::move(entries); }
  ui::ImageView* backgroundView() const { return backgroundView_.get(); }
  // The buttons on the bar, left to right.
  std::vector<ui::Button*> buttons() const;

private:
  std::vector<std::string> pBtnArray_;
  std::shared_ptr<ui::ImageView> backgroundView_;
};

class qzrTradeBottomBtn : public ui::View {
public:
  qzrTradeBottomBtn() = default;
  explicit qzrTradeBottomBtn(gfx::Rect frame) : ui::View(frame) {}
  std::string className() const override { return "qzrTradeBottomBtn"; }

  // getTradeBottomItemByArray:target:withSEL:forView: adds one button per entry with a
  // title and a tag to the view: 34 high at H - 38, the width shared by all n entries with
  // 6 between and around them, on "QZRTabButtonBg.png" / "QZRTabButtonSelBg.png"; a tap
  // runs the action on the target. Entries without a tag count in n but leave no gap.
  static void getTradeBottomItemByArray(const std::vector<std::string>& entries, std::weak_ptr<void> target,
                                        ui::Control::Action action, ui::View& view);
};
