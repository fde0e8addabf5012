// QZRUIBaseTitleView: the title bar pages hold. On a tablet, or while its style text
// (nsType) is empty, it is the type-driven bar of QZRUIBaseTitleViewOld. On a phone with a
// style text it lays out its own bar from five two-digit codes joined by "|" (left button,
// previous-stock button, title kind, next-stock button, right button), with each button's
// title and images taken from the setting "qzrUINavTitleSetting".
#pragma once
#include <memory>
#include <string>

#include "framework/qzr_base_title_view_old.h"
#include "platform/sys/value.h"

class QZRUIBaseTitleView : public QZRUIBaseTitleViewOld {
public:
  // The default codes of an empty style text.
  static constexpr const char* kDefaultLayout = "10|09|00|09|00";

  QZRUIBaseTitleView();
  explicit QZRUIBaseTitleView(gfx::Rect frame);
  std::string className() const override { return "QZRUIBaseTitleView"; }

  const sys::Value& dicttitle() const { return dicttitle_; }
  void setDicttitle(sys::Value v) { dicttitle_ = std::move(v); }
  ui::Button* firstTitleBtn() const { return slots_[0].get(); }
  ui::Button* secondTitleBtn() const { return slots_[1].get(); }
  ui::Button* preTitleBtn() const { return slots_[2].get(); }
  ui::Button* nextTitleBtn() const { return slots_[3].get(); }
  ui::Button* preHideBtn() const { return preHideBtn_.get(); }
  ui::Button* nextHideBtn() const { return nextHideBtn_.get(); }
  ui::Label* titleLab() const { return titleLab_.get(); }
  ui::Label* topLab() const { return topLab_.get(); }
  ui::Label* bottomLab() const { return bottomLab_.get(); }
  ui::ImageView* titleImage() const { return titleImage_.get(); }

  void setFrame(gfx::Rect frame) override;
  void setTitle(const std::string& text) override;
  void setCurrentStockInfo(const std::string& code, const std::string& name) override;

  // Builds the phone layout from the style text; nothing on a tablet.
  void setNewTitleView();
  // Shows or hides the button of a slot (0 left, 1 right, 2 previous, 3 next) for a code;
  // true when the button was made by this call.
  bool setTitleBtnView(const std::string& code, int slot);
  void setTitleTitleView(const std::string& code);
  void setTitleViewFrame();
  // An image in place of the title; the stock areas stop taking taps.
  void setTitleWithImage(gfx::ImagePtr image);

private:
  void inittitledata();
  bool styled() const { return isPhone() && !nsType().empty(); }
  // The invisible half of the title that steps to the previous / next stock.
  void makeStockArea(std::shared_ptr<ui::Button>& area, qzrOwnerOp op);
  void setStockAreas(bool shown);

  sys::Value dicttitle_;
  std::shared_ptr<ui::Button> slots_[4];
  std::shared_ptr<ui::Button> preHideBtn_;
  std::shared_ptr<ui::Button> nextHideBtn_;
  std::shared_ptr<ui::Label> titleLab_;
  std::shared_ptr<ui::Label> topLab_;
  std::shared_ptr<ui::Label> bottomLab_;
  std::shared_ptr<ui::ImageView> titleImage_;
};
