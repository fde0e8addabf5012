// qzrUIMarketView: the market tab strip of the phone list page. A horizontally scrolling row
// of toggle buttons, one per entry of a market-menu node (entries of at least 10 fields whose
// last field is not "F"); a tap tells the owner which entry was chosen, and the owner marks
// its choice by the entry's key ("parameter#action#entryID"), which scrolls it into view.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_ui_check_button.h"
#include "framework/qzr_base_view.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/value.h"
#include "platform/ui/scroll_view.h"

class qzrUIMarketView;

// The strip's owner. The entry dictionary holds qzrTitle (field 1), qzrParam (field 3),
// qzrMsgType (field 2) and qzrMenuData (the whole entry text); `entry` is the node entry.
class qzrUIMarketDelegate {
public:
  virtual ~qzrUIMarketDelegate() = default;
  virtual void qzrUIMarket_DidSelectMarket(qzrUIMarketView& strip, const sys::Value& dict, const sys::Value& entry) {}
};

class qzrUIMarketView : public QZRUIBaseView, public ui::ScrollViewDelegate, public qzrUIMarketDelegate {
public:
  static constexpr long kFirstButtonTag = 1025;
  static constexpr int64_t kDefaultPitch = 90;
  static constexpr double kButtonHeight = 30;
  static constexpr double kLeftMargin = 4;
  static constexpr const char* kOnImage = "QZRMarketButtonBackSmallH.png";
  static constexpr const char* kOffImage = "QZRMarketButtonBackSmall.png";

  static std::shared_ptr<qzrUIMarketView> create(gfx::Rect frame = {});
  qzrUIMarketView();
  std::string className() const override { return "qzrUIMarketView"; }

  // A button per usable entry of the node's "tradelist"; the old buttons go. Buttons are
  // placed by the next setFrame.
  void SetMarketData(const sys::Value& node);
  // Lays the scroll view and the buttons out; see the pitch rules in the .cpp.
  void setFrame(gfx::Rect frame) override;
  // The text's size in HelveticaNeue 12 within 1500 x 1500 points, word wrapping.
  static gfx::Size sizeToContent(const std::string& text);
  // A button's tap: its entry to the owner.
  void OnButton(ui::View* button);
  // The entry at `index` to the owner; nothing for a bad index or an entry under 10 fields.
  void OnDefaultMenu(int64_t index);
  // Highlights the entry whose "parameter#action#entryID" key is `key` and scrolls to it;
  // answers its index, -1 when none matches, 0 when there is nothing to search.
  int64_t setSelBtIndex(const std::string& key);
  // Checks the button and unchecks every other one.
  void setBtHImage(qzrUISwitch& button);

  ui::ScrollView* pSrcollView() const { return pScrollView_.get(); }
  const std::vector<sys::Value>& ayMarketData() const { return ayMarketData_; }
  const std::vector<std::shared_ptr<qzrUISwitch>>& ayBtn() const { return ayBtn_; }
  int64_t perBtTag() const { return perBtTag_; }
  int64_t nWidth() const { return nWidth_; }
  void setNWidth(int64_t v) { nWidth_ = v; }
  const std::string& nsCurSel() const { return nsCurSel_; }
  void setNsCurSel(std::string v) { nsCurSel_ = std::move(v); }

private:
  std::shared_ptr<ui::ScrollView> pScrollView_;
  std::vector<sys::Value> ayMarketData_;
  std::vector<std::shared_ptr<qzrUISwitch>> ayBtn_;
  int64_t perBtTag_ = -1;
  int64_t nWidth_ = kDefaultPitch;
  std::string nsCurSel_;
};
