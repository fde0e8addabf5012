/*
 * Turns "title|id" texts into menu buttons, either as items of a tool bar or as a row along the
 * bottom of a view. Tool bar texts come from the configuration by key or straight from the caller;
 * each one's slot count and position are packed into one integer, which the item's constructor
 * unpacks to work out its frame. The bottom row drops the home entry first and divides the width
 * evenly. Both kinds of button carry their id as the tag and report a tap to the caller's target
 * and action.
 */
#include "framework/qzr_bar_button_item.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_view.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/text.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"

namespace {

constexpr long kTradeBottomStripTag = 13124;
// Slot count and position share one integer, four bits each.
constexpr std::size_t kMaxToolBarSlots = 15;

// "title|id" with at least two parts; nothing otherwise.
std::optional<std::pair<std::string, int64_t>> parseText(const std::string& text) {
  // Parts after the second are ignored, so "A|12|x" gives title A and id 12.
  if (text.empty()) return std::nullopt;
  auto parts = sys::split(text, "|");
  if (parts.size() < 2) return std::nullopt;
  return std::make_pair(parts[0], static_cast<int64_t>(sys::longLongValue(parts[1])));
}

std::shared_ptr<ui::Button> menuButton(const std::string& title, int64_t msgID, std::weak_ptr<void> target,
                                       const qzrUIBarButtonItem::MenuAction& action) {
  auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
  button->setTitle(title, ui::ControlStateNormal);
  button->setTitle(title, ui::ControlStateHighlighted);
  button->setShowsTouchWhenHighlighted(true);
  button->setTag(static_cast<long>(msgID));
  button->addTarget(std::move(target), "OnToolbarMenuClick:", action, ui::ControlEventTouchUpInside);
  return button;
}

}  // namespace

qzrUIBarButtonItem::qzrUIBarButtonItem(const std::string& title, int64_t slotTag, std::weak_ptr<void> target,
                                       MenuAction action, int64_t msgID, int totalWidth) {
  // The high four bits hold the slot count and the low four the position, counted from 1: 51 is 3
  // * 16 + 3, the last of three slots. A count of 0 is taken as 7.
  int64_t slots = (slotTag >> 4) & 0xF;
  if (slots == 0) slots = 7;
  const int64_t position = slotTag & 0xF;
  const int64_t w = slots < 5 ? 80 : 45;
  setWidth(static_cast<double>(w));
  const int64_t total =
      totalWidth >= 1 ? totalWidth : static_cast<int64_t>(ui::Device::current().screenBounds().size.width);
  // Equal gaps stand before, between and after the slots. With 3 slots on a width of 320 the gap
  // is (320 - 240) / 4 = 20, and position 3 starts at 100 * 2 + 20 = 220. Too many slots make the
  // gap negative, so the buttons overlap.
  const int64_t gap = (total - w * slots) / (slots + 1);
  int64_t x = (gap + w) * (position - 1) + gap;
  // The last button may reach at most 20 past the edge. With 15 slots on 320 the gap is -22 and x
  // comes to 300; its end at 345 is over 340, so x becomes 295.
  if (position == slots && x + w > total + 20) x = total + 20 - w;
  auto button = menuButton(title, msgID, std::move(target), action);
  button->setBackgroundImage(imageQzrNamed("QZRtoolbarBG.png"), ui::ControlStateHighlighted);
  button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  button->setFrame(gfx::Rect(static_cast<double>(x), 0, static_cast<double>(w), 44));
  setCustomView(button);
  // The slot arithmetic places the button; the tool bar keeps it there.
  setKeepsCustomViewFrame(true);
  setTag(static_cast<long>(msgID));
  nsTitle_ = title;
  nqzrTag_ = msgID;
}

std::vector<std::string> qzrUIBarButtonItem::textsOf(const sys::Value& array) {
  std::vector<std::string> texts;
  if (!array.is_array()) return texts;
  for (const auto& entry : array) {
    if (entry.is_string()) texts.push_back(entry.get<std::string>());
  }
  return texts;
}

void qzrUIBarButtonItem::GetToolBarItemByArray(const std::vector<std::string>& texts, std::weak_ptr<void> target,
                                               MenuAction action, ui::Toolbar* toolbar) {
  if (!toolbar || !QZRCSystermConfig::existingShareClass() || texts.empty()) return;
  std::size_t n = texts.size();
  if (n > kMaxToolBarSlots) {
    // Slot count and position have four bits each in the slot tag.
    std::fprintf(stderr, "tool bar: %zu texts, the first %zu kept\n", n, kMaxToolBarSlots);
    n = kMaxToolBarSlots;
  }
  const std::size_t slots = std::max<std::size_t>(n, 3);
  const int totalWidth = static_cast<int>(toolbar->frame().size.width);
  std::vector<std::shared_ptr<ui::BarButtonItem>> items;
  for (std::size_t i = 0; i < slots && i < n; ++i) {
    auto parsed = parseText(texts[i]);
    if (!parsed) continue;
    std::size_t position = i + 1;
    // Fewer than three texts are spread over three slots with the last one at the right end: two
    // take slots 1 and 3, a single one takes slot 3.
    if (n < 3 && i == n - 1) position = slots;
    const int64_t slotTag = static_cast<int64_t>(slots * 16 + position);
    items.push_back(
        std::make_shared<qzrUIBarButtonItem>(parsed->first, slotTag, target, action, parsed->second, totalWidth));
  }
  toolbar->setItems(std::move(items));
}

// Only a missing or empty key falls back to the default name. A key that the configuration does
// not hold leaves the tool bar as it is.
void qzrUIBarButtonItem::GetToolBarItemByKey(std::optional<std::string_view> key, std::weak_ptr<void> target,
                                             MenuAction action, ui::Toolbar* toolbar) {
  auto config = QZRCSystermConfig::existingShareClass();
  if (!toolbar || !config) return;
  const std::string name = key && !key->empty() ? std::string(*key) : std::string("QZRToolbarDefault");
  const sys::Value& dict = config->pDict();
  if (!dict.is_object() || !dict.contains(name)) return;
  auto texts = textsOf(dict.at(name));
  if (!texts.empty()) GetToolBarItemByArray(texts, std::move(target), std::move(action), toolbar);
}

std::vector<std::string> qzrUIBarButtonItem::GetValidButton(const std::vector<std::string>& texts) {
  static const std::string kHome = "首页|3200";
  std::vector<std::string> valid;
  for (const auto& text : texts) {
    if (text.empty()) continue;
    // Only the start is compared, so the entry is dropped with further parts behind it too, such
    // as "首页|3200|x".
    if (text.size() >= kHome.size() && sys::equalsIgnoreCase(std::string_view(text).substr(0, kHome.size()), kHome)) {
      continue;
    }
    valid.push_back(text);
  }
  return valid;
}

void qzrUIBarButtonItem::getTradeBottomItemByArray(const std::vector<std::string>& texts, std::weak_ptr<void> target,
                                                   MenuAction action, qzrBaseViewUIView& view) {
  const auto valid = GetValidButton(texts);
  const double W = view.bounds().size.width, H = view.bounds().size.height;
  view.removeAllToolBar();
  // Removes the strip of an earlier call so that strips do not pile up. The view itself may carry
  // the tag and must not be taken out of its parent.
  if (ui::View* old = view.viewWithTag(kTradeBottomStripTag); old && old != &view) old->removeFromSuperview();

  auto strip = std::make_shared<ui::View>(gfx::Rect(0, H - 44, W, 44));
  strip->setTag(kTradeBottomStripTag);
  strip->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorSection());
  view.addSubview(strip);

  // The row lies inside the strip on every device (on a tablet too, where taking the
  // strip's bottom as the row's top would put the buttons below the view).
  const double rowWidth = strip->frame().size.width;
  // The buttons are added to the view, not to the strip, so their top is counted in the view's
  // coordinates.
  double y = strip->frame().origin.y;
  const std::size_t n = valid.size();
  // Leaves the empty strip in place and keeps the division below from meeting a count of zero.
  if (n < 1) return;
  // Gaps of 6 surround the buttons and the width is cut to a whole number: four on 320 give (320 -
  // 30) / 4 = 72.5, so 72, starting at 6, 84, 162 and 240.
  const double b = static_cast<double>(static_cast<long long>((rowWidth - (6.0 * n + 6)) / static_cast<double>(n)));
  y += 3;
  double x = 6;
  for (const auto& text : valid) {
    auto parsed = parseText(text);
    // A text that does not parse takes no place in the row, though it was counted for the width,
    // so the row then ends short of the right edge.
    if (!parsed) continue;
    auto button = menuButton(parsed->first, parsed->second, target, action);
    button->titleLabel()->setFont(gfx::Font::named("HelveticaNeue", 15));
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->setTitleColor(qzrThemeColor::qzrThemeTextColorButton(), ui::ControlStateNormal);
    button->setFrame(gfx::Rect(x, y, b, 38));
    view.addToolBar(button);
    view.addSubview(button);
    x += b + 6;
  }
}
