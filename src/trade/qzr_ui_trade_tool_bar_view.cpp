/*
 * Decides which buttons a trade page gets from its page id and lays them out. A fixed table of id
 * lists is read once into ranges; a lookup there gives "title|tag" texts, and the bar turns these
 * into buttons centred on its current width, so its frame has to be set before the buttons are
 * built. A tap travels from the button to the bar and on to the bar's delegate, which tells
 * buttons apart by tag. A separate static helper lays a full-width row at the foot of a given view
 * and wires it straight to the caller's action.
 */
#include "trade/qzr_ui_trade_tool_bar_view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "core/image_ext.h"
#include "core/qzr_ui_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/gfx/font.h"
#include "platform/sys/hooks.h"
#include "platform/sys/text.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace {

// One button set of the trade tool bar and the page ids that get it, written as the ids
// and ranges ("a-b") they are listed by.
struct TradeToolSet {
  std::vector<std::string> entries;
  std::string_view pageIds;
};

const std::vector<TradeToolSet>& tradeToolSets() {
  // Neighbouring literals join with nothing between them, so each piece of an id list that goes on
  // ends in a space; without it 12712 and 12720 would run into one item. Tag 6807 stands under two
  // different titles, so a handler has to look at its page as well as the tag.
  static const std::vector<TradeToolSet> sets = {
      {{"确定|6801", "刷新|6802", "清空|6803"},
       "3803 3804 3901-3906 3922-3927 3929 3930 4001-4006 4021 4049-4051 4301 4302 12310 12311 12710-12712 "
       "12720-12722 13010-13015 14011 50002-50004 50022 50042 50043 50045 50046 50082-50087 50102 50103 "
       "50172-50177"},
      {{"刷新|6802", "撤单|6807"},
       "3805 3823 3907 3908 3931 3972 3975 4007 4008 4057 4348 12340 12341 12800 12801 12806 13040 13041 13440 "
       "50005 50024 50068 50071 50105 50125 50126"},
      {{"确定|6801"},
       "3808 3809 3811 3845 3847 3848 3850 3950 3951 3953 4014 4015 4024 4039 4058-4060 12330-12332 12715 12740-12742 "
       "15100-15102 18001 18002 50122-50124 50132 50133 50202-50205"},
      {{"刷新|6802"},
       "3810 3821 3822 3824-3829 3846 3849 3851-3853 3880 3881 3909 3932 3933 3935-3940 3942-3947 3952 "
       "3957-3963 3965-3971 3973 3974 4010-4013 4020 4025 4027 4030 4053 4063 4066 4067 12336 12342 "
       "12360-12362 12366 12380-12383 12802 12823 12840-12843 13020 13220 15202 15206 15218 15260 15261 15305 "
       "19100 50023 50027 50028 50044 50047 50048 50069 50070 50072 50073 50088 50106 50107 50128 50129 50137 "
       "50178 50179 50206 50208"},
      {{"刷新|6802", "归集|6817"}, "3844"},
      // The plan lists open a plan's form with the selected row, as the phone's query page does.
      {{"刷新|6802", "申请|4024"}, "4038"},
      {{"刷新|6802", "编辑|4039", "删除|6813"}, "4023"},
      {{"确定|6801", "刷新|6802"}, "3928 50062-50065"},
      {{"购回|6807"}, "50025 50026"},
  };
  return sets;
}

struct TradeToolRange {
  int64_t first;
  int64_t last;
  const std::vector<std::string>* entries;
};

// The sets' id lists read once into ranges.
const std::vector<TradeToolRange>& tradeToolRanges() {
  // Built on the first lookup and kept for good, so a later change to the table's lists would not
  // be seen.
  static const std::vector<TradeToolRange> ranges = [] {
    std::vector<TradeToolRange> out;
    for (const auto& set : tradeToolSets()) {
      for (const std::string& item : sys::split(set.pageIds, " ")) {
        if (item.empty()) continue;
        const auto dash = item.find('-');
        // Without a dash, substr takes the whole item: "3803" gives 3803 to 3803, while
        // "3901-3906" gives 3901 to 3906.
        const int64_t first = sys::longLongValue(item.substr(0, dash));
        const int64_t last = dash == std::string::npos ? first : sys::longLongValue(item.substr(dash + 1));
        // The pointer stays good because the table is a static const vector that is never resized.
        out.push_back({first, last, &set.entries});
      }
    }
    return out;
  }();
  return ranges;
}

// "title|tag" split into its title and tag; nothing for a text of fewer than two parts.
std::optional<std::pair<std::string, long>> tradeToolEntry(const std::string& text) {
  auto parts = sys::split(text, "|");
  // Parts after the second are ignored.
  if (parts.size() < 2) return std::nullopt;
  return std::make_pair(parts[0], static_cast<long>(sys::intValue(parts[1])));
}

}  // namespace

const std::vector<std::string>& qzrTradeToolBarEntries(int64_t pageId) {
  static const std::vector<std::string> none;
  // Both ends of a range count, and the first match wins, so an id listed twice would get the
  // earlier set.
  for (const auto& range : tradeToolRanges()) {
    if (pageId >= range.first && pageId <= range.last) return *range.entries;
  }
  return none;
}

void qzrOfferToolbarButton(sys::Object& owner, ui::View& button) {
  // The first route that fits ends the search; the handler's result is not looked at.
  if (auto* view = dynamic_cast<QZRUIBaseView*>(&owner)) {
    view->OnToolbarMenuClick(&button);
    return;
  }
  if (auto* page = dynamic_cast<QZRUIBaseViewDelegate*>(&owner); page && page->responds(qzrOwnerOp::OnToolbarMenuClick)) {
    page->OnToolbarMenuClick(&button);
    return;
  }
  sys::perform(owner, "OnToolbarMenuClick:", {sys::Param(button.sharedView())});
}

// ---- qzrUITradeToolBarView

void qzrUITradeToolBarView::setFrame(gfx::Rect frame) {
  QZRUIBaseView::setFrame(frame);
  // Made once, so later frame changes resize the same image view and don't stack another.
  if (!backgroundView_) {
    backgroundView_ = std::make_shared<ui::ImageView>();
    backgroundView_->setBackgroundColor(gfx::Color::clear());
    addSubview(backgroundView_);
  }
  backgroundView_->setFrame(gfx::Rect(0, 0, frame.size.width, frame.size.height));
}

std::vector<ui::Button*> qzrUITradeToolBarView::buttons() const {
  std::vector<ui::Button*> out;
  for (const auto& sub : subviews()) {
    // Found by type, which leaves the background image out; a button added from elsewhere would
    // count too, and go at the next rebuild.
    if (auto* button = dynamic_cast<ui::Button*>(sub.get())) out.push_back(button);
  }
  return out;
}

void qzrUITradeToolBarView::GreatBtnArray() {
  // An empty set still takes the buttons of the last set away.
  const auto old = buttons();
  for (ui::Button* button : old) button->removeFromSuperview();

  const double n = static_cast<double>(pBtnArray_.size());
  const double width = bounds().size.width;
  // The row is n widths and n - 1 gaps: on a bar 768 wide, three buttons take 180 + 40 = 220 and
  // start at 274, 354 and 434.
  double x = std::trunc((width - kButtonWidth * n - (kButtonGap * n - kButtonGap)) / 2);
  // The bar owns its buttons and they own this action, so a strong pointer here would keep the bar
  // alive in a cycle.
  std::weak_ptr<qzrUITradeToolBarView> weak = std::static_pointer_cast<qzrUITradeToolBarView>(sharedView());
  for (const std::string& text : pBtnArray_) {
    if (auto entry = tradeToolEntry(text)) {
      auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
      button->setFrame(gfx::Rect(x, kButtonTop, kButtonWidth, kButtonHeight));
      button->setTitle(entry->first, ui::ControlStateNormal);
      button->setBackgroundImage(imageQzrNamed("QZRButton.png"), ui::ControlStateNormal);
      button->setTag(entry->second);
      button->addTarget(weak, "OnButton:", [weak](ui::Control& sender) {
        if (auto bar = weak.lock()) bar->OnButton(sender);
      }, ui::ControlEventTouchUpInside);
      addSubview(button);
    }
    // Outside the check, so an entry that can't be split still uses up its place.
    x += kButtonWidth + kButtonGap;
  }
}

void qzrUITradeToolBarView::SetBtnArrayByPageType(int64_t pageId) {
  pBtnArray_ = qzrTradeToolBarEntries(pageId);
  GreatBtnArray();
}

void qzrUITradeToolBarView::OnButton(ui::Control& sender) {
  if (auto owner = pDelegate()) qzrOfferToolbarButton(*owner, sender);
}

// ---- qzrTradeBottomBtn

void qzrTradeBottomBtn::getTradeBottomItemByArray(const std::vector<std::string>& entries, std::weak_ptr<void> target,
                                                  ui::Control::Action action, ui::View& view) {
  const std::size_t n = entries.size();
  // Also keeps the division by n below away from zero.
  if (n == 0) return;
  const double width = view.bounds().size.width, height = view.bounds().size.height;
  // For three entries in a width of 320, (320 - 24) / 3 is cut to 98, giving buttons at 6, 110 and
  // 214; the cut-off remainder stays at the right.
  const double w = std::trunc((width - (6.0 * static_cast<double>(n) + 6)) / static_cast<double>(n));
  double x = 6;
  for (const std::string& text : entries) {
    auto entry = tradeToolEntry(text);
    if (!entry) continue;
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    // Leaves 4 points free under the button.
    button->setFrame(gfx::Rect(x, height - 38, w, 34));
    button->setTag(entry->second);
    button->setBackgroundImage(imageQzrNamed("QZRTabButtonBg.png"), ui::ControlStateNormal);
    button->setBackgroundImage(imageQzrNamed("QZRTabButtonSelBg.png"), ui::ControlStateHighlighted);
    button->titleLabel()->setFont(gfx::Font::named("HelveticaNeue", 15));
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    setQzrTitle(*button, entry->first);
    button->addTarget(target, "OnToolbarMenuClick:", action, ui::ControlEventTouchUpInside);
    // Earlier buttons are not removed, so a second call on the same view adds another row over the
    // first.
    view.addSubview(button);
    x += w + 6;
  }
}
