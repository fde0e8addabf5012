// qzrUIBarButtonItem: the tool-bar buttons of pages. A page hands a list of button texts
// ("title|message ID") and gets either its tool bar's items or a row of buttons at the
// bottom of its content view; every button carries its message ID as tag and sends itself
// to the page's OnToolbarMenuClick when tapped.
//
// A tool bar has at least three slots and at most fifteen (the slot tag keeps the slot
// count and the position in four bits each); each button sits at the position its slot
// gives, which the platform tool bar keeps.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/value.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/bars.h"
#include "platform/ui/control.h"

class qzrBaseViewUIView;

class qzrUIBarButtonItem : public ui::BarButtonItem {
public:
  // The action a button runs on the target: the target's OnToolbarMenuClick with the button.
  using MenuAction = ui::Control::Action;

  // initWithTitle:tag:target:nMsgID_:nTotalWidth_: a custom button with the title, the
  // message ID as tag, the action on touch-up-inside while the target lives. The slot tag
  // (slot count s x 16 + position p; s 0 means 7) sets the width w: 80 below five slots,
  // else 45. The button's frame is (x, 0, w, 44) with the gap g = (T - w s) / (s + 1) and
  // x = (g + w)(p - 1) + g, in integers, T being the total width (the screen's below 1);
  // the last slot is pulled back to end at T + 20 at most.
  qzrUIBarButtonItem(const std::string& title, int64_t slotTag, std::weak_ptr<void> target, MenuAction action,
                     int64_t msgID, int totalWidth);
  std::string className() const override { return "qzrUIBarButtonItem"; }

  // Replaces the tool bar's items with one item per text that has a title and a message
  // ID, in its slot (at least three slots; with fewer than three texts the last one takes
  // the last slot); texts beyond the fifteenth are dropped and logged. Nothing without a
  // tool bar, without a configuration or with no texts.
  static void GetToolBarItemByArray(const std::vector<std::string>& texts, std::weak_ptr<void> target,
                                    MenuAction action, ui::Toolbar* toolbar);
  // The list stored in the configuration under the key ("QZRToolbarDefault" for none).
  static void GetToolBarItemByKey(std::optional<std::string_view> key, std::weak_ptr<void> target,
                                  MenuAction action, ui::Toolbar* toolbar);
  // The texts allowed on a trade bottom bar: non-empty, and never the home button "首页|3200".
  static std::vector<std::string> GetValidButton(const std::vector<std::string>& texts);
  // The trade bottom bar: a strip (tag 13124, 44 high, the theme's section colour) at the
  // foot of the view, rebuilt on every call, with one button 38 high per valid text in a
  // row 3 points below the strip's top, each listed on the view as a tool bar.
  static void getTradeBottomItemByArray(const std::vector<std::string>& texts, std::weak_ptr<void> target,
                                        MenuAction action, qzrBaseViewUIView& view);

  // The texts of an array value (entries that are not texts are skipped).
  static std::vector<std::string> textsOf(const sys::Value& array);

  const std::string& nsTitle() const { return nsTitle_; }
  void setNsTitle(std::string v) { nsTitle_ = std::move(v); }
  int64_t nqzrTag() const { return nqzrTag_; }
  void setNqzrTag(int64_t v) { nqzrTag_ = v; }

private:
  std::string nsTitle_;
  int64_t nqzrTag_ = 0;
};
