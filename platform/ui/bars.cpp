/*
 * Turns bar items into subviews and places them for the navigation, tool and tab bars. Each
 * setItems removes the old views, builds new ones and asks for layout; layoutSubviews then works
 * out the frames from the sizes those views already have. Navigation and tool bars share
 * makeItemView, while the tab bar builds its own buttons. Taps travel back through closures to the
 * item's trigger or to the bar's own callback.
 */
#include "platform/ui/bars.h"

#include <algorithm>

#include "platform/gfx/context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace ui {

// ---- shared

gfx::Color BarView::itemColor() const {
  // On a non-default style, a tint equal to system blue counts as unset and becomes white, even if
  // it was set on purpose.
  if (style_ != BarStyle::Default && tint_ == gfx::Color::systemBlue()) return gfx::Color::white();
  return tint_;
}

void BarView::drawRect(gfx::Context& ctx, gfx::Rect) {
  gfx::Rect b = bounds();
  // A background image replaces both the fill and the hairline.
  if (background_) {
    ctx.drawImage(*background_, b);
    return;
  }
  // A bar tint overrides the style's fill, but the hairline below still follows the style.
  gfx::Color fill = barTint_ ? *barTint_
                   : style_ == BarStyle::Default ? gfx::Color::rgb255(247, 247, 247)
                                                 : gfx::Color::grey(0.08);
  ctx.setFillColor(fill);
  ctx.fillRect(b);
  ctx.setFillColor(style_ == BarStyle::Default ? gfx::Color::grey(0.7) : gfx::Color::grey(0.25));
  // The hairline lies on the edge facing the content: the top for tool and tab bars, the bottom
  // otherwise. On a bar 44 high the latter starts at y = 43.5.
  ctx.fillRect(gfx::Rect(0, dynamic_cast<const Toolbar*>(this) || dynamic_cast<const TabBar*>(this)
                                ? 0 : b.size.height - 0.5, b.size.width, 0.5));
}

std::shared_ptr<View> BarView::makeItemView(const std::shared_ptr<BarButtonItem>& item) {
  // A custom view is used as it is, with its own frame; the item's tag, width and enabled state
  // are not applied to it.
  if (item->customView()) return item->customView();
  auto button = std::make_shared<Button>(ButtonType::Custom);
  // The button takes a snapshot of the item. Later changes to its title, image or enabled state
  // show only once the view is built again, though trigger still checks the item's current state.
  button->setTag(item->tag());
  if (item->image()) button->setImage(item->image(), ControlStateNormal);
  else button->setTitle(item->displayTitle(), ControlStateNormal);
  button->setTitleColor(itemColor(), ControlStateNormal);
  button->setTitleColor(itemColor().withAlpha(0.3), ControlStateHighlighted);
  button->setTitleColor(gfx::Color::grey(0.6), ControlStateDisabled);
  button->titleLabel()->setFont(item->style() == BarButtonItemStyle::Done ? gfx::Font::boldSystem(17)
                                                                         : gfx::Font::system(17));
  button->setEnabled(item->isEnabled());
  // The button holds the item weakly, so a tap after the item is gone does nothing.
  std::weak_ptr<BarButtonItem> weak = item;
  button->addAction([weak](Control&) {
    if (auto i = weak.lock()) i->trigger();
  }, ControlEventTouchUpInside);
  gfx::Size s = button->sizeThatFits({});
  // A width of 0 means unset: the button then takes its fitting width, but at least 30.
  double w = item->width() > 0 ? item->width() : std::max(s.width, 30.0);
  button->setFrame(gfx::Rect(0, 0, w, 30));
  return button;
}

// ---- navigation bar

NavigationBar::NavigationBar() : BarView(gfx::Rect(0, 0, 320, kHeight)) {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  backButton_ = std::make_shared<Button>(ButtonType::Custom);
  backButton_->addAction([this](Control&) {
    if (back_) back_();
  }, ControlEventTouchUpInside);
}

void NavigationBar::setItems(std::vector<NavigationItem*> items) {
  // The pointers are raw and the bar doesn't own the items, so they must stay valid while it holds
  // them. The last one is the page on top.
  items_ = std::move(items);
  rebuild();
}

void NavigationBar::rebuild() {
  // Everything is detached before anything is added, so a view used by both the old and the new
  // page ends up attached. The title label and back button are reused, not recreated.
  for (auto& v : leftViews_) v->removeFromSuperview();
  for (auto& v : rightViews_) v->removeFromSuperview();
  if (titleView_) titleView_->removeFromSuperview();
  titleLabel_->removeFromSuperview();
  backButton_->removeFromSuperview();
  leftViews_.clear();
  rightViews_.clear();
  titleView_.reset();
  if (items_.empty()) return;
  NavigationItem* top = items_.back();
  for (auto& i : top->leftBarButtonItems()) leftViews_.push_back(makeItemView(i));
  for (auto& i : top->rightBarButtonItems()) rightViews_.push_back(makeItemView(i));
  for (auto& v : leftViews_) addSubview(v);
  for (auto& v : rightViews_) addSubview(v);
  // The back button needs a page below and gives way to any left items. Its text comes from the
  // lower page's back item, not from that page's title: a back item titled "Home" gives "< Home",
  // none gives "< Back".
  if (leftViews_.empty() && items_.size() > 1 && !top->hidesBackButton()) {
    NavigationItem* below = items_[items_.size() - 2];
    std::string title = below->backBarButtonItem() ? below->backBarButtonItem()->title() : "Back";
    if (title.empty()) title = "Back";
    backButton_->setTitle("< " + title, ControlStateNormal);
    backButton_->setTitleColor(itemColor(), ControlStateNormal);
    backButton_->titleLabel()->setFont(gfx::Font::system(17));
    addSubview(backButton_);
  }
  if (top->titleView()) {
    titleView_ = top->titleView();
    addSubview(titleView_);
  } else {
    titleLabel_->setText(top->title());
    titleLabel_->setFont(titleFont_);
    titleLabel_->setTextColor(titleColor_ ? *titleColor_
                              : barStyle() == BarStyle::Default ? gfx::Color::black()
                                                                : gfx::Color::white());
    addSubview(titleLabel_);
  }
  setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
  gfx::Rect b = bounds();
  double left = 8, right = b.size.width - 8;
  // Having this bar as superview is what marks the back button as shown. It gets at most a third
  // of the width.
  if (backButton_->superview() == this) {
    gfx::Size s = backButton_->sizeThatFits({});
    double w = std::min(s.width, b.size.width / 3);
    backButton_->setFrame(gfx::Rect(left, (b.size.height - 30) / 2, w, 30));
    left += w + 6;
  }
  for (auto& v : leftViews_) {
    gfx::Rect f = v->frame();
    v->setFrame(gfx::Rect(left, (b.size.height - f.size.height) / 2, f.size.width, f.size.height));
    left += f.size.width + 6;
  }
  // Right items are placed from the edge inwards, so the first in the list is the outermost.
  for (auto& v : rightViews_) {
    gfx::Rect f = v->frame();
    right -= f.size.width;
    v->setFrame(gfx::Rect(right, (b.size.height - f.size.height) / 2, f.size.width, f.size.height));
    right -= 6;
  }
  // The title is centred on the bar, narrowed to stay clear of the items.
  double room = std::max(0.0, 2 * std::min(b.size.width / 2 - left, right - b.size.width / 2));
  // With a bar 320 wide, a back button 60 wide and no right items, left is 74 and right 312, so
  // room is 2 * min(86, 152) = 172. With no room, a title view keeps its own width while the label
  // shrinks to nothing.
  if (titleView_) {
    gfx::Rect f = titleView_->frame();
    double w = std::min(f.size.width, room > 0 ? room : f.size.width);
    titleView_->setFrame(gfx::Rect((b.size.width - w) / 2, (b.size.height - f.size.height) / 2, w, f.size.height));
  } else {
    titleLabel_->setFrame(gfx::Rect((b.size.width - room) / 2, 0, room, b.size.height));
  }
}

// ---- tool bar

Toolbar::Toolbar() : Toolbar(gfx::Rect(0, 0, 320, kHeight)) {}

Toolbar::Toolbar(gfx::Rect frame) : BarView(frame) {}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
  for (auto& v : views_) {
    if (v) v->removeFromSuperview();
  }
  views_.clear();
  items_ = std::move(items);
  for (auto& item : items_) {
    std::shared_ptr<View> v = item->isSpace() ? nullptr : makeItemView(item);
    if (v) addSubview(v);
    // Spaces store null so that views_ and items_ keep matching indices, which viewForItem and the
    // layout rely on.
    views_.push_back(v);
  }
  setNeedsLayout();
}

View* Toolbar::viewForItem(const BarButtonItem* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return views_[i].get();
  }
  return nullptr;
}

void Toolbar::layoutSubviews() {
  gfx::Rect b = bounds();
  const double margin = 12, gap = 8;
  double fixed = 0;
  int flexible = 0;
  // Items that keep their custom view's frame take no part in the flow.
  auto placed = [this](std::size_t i) { return views_[i] && items_[i]->keepsCustomViewFrame() && items_[i]->customView(); };
  std::size_t shown = 0;
  // The first pass sums the fixed widths and counts flexible spaces; the second places the items.
  // Two 40-wide buttons around one flexible space on a 320 bar leave 320 - 24 - 80 - 8 = 208,
  // putting them at x = 12 and 268.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) ++flexible;
    else if (item->systemItem() == BarButtonSystemItem::FixedSpace) fixed += item->width();
    else if (!placed(i)) { fixed += views_[i]->frame().size.width; ++shown; }
  }
  double gaps = shown > 1 ? gap * static_cast<double>(shown - 1) : 0;
  double spare = std::max(0.0, b.size.width - 2 * margin - fixed - gaps);
  double flex = flexible > 0 ? spare / flexible : 0;
  double x = margin;
  bool first = true;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) { x += flex; continue; }
    if (item->systemItem() == BarButtonSystemItem::FixedSpace) { x += item->width(); continue; }
    if (placed(i)) continue;
    if (!first) x += gap;
    first = false;
    gfx::Rect f = views_[i]->frame();
    views_[i]->setFrame(gfx::Rect(x, (b.size.height - f.size.height) / 2, f.size.width, f.size.height));
    x += f.size.width;
  }
}

// ---- tab bar

TabBar::TabBar() : BarView(gfx::Rect(0, 0, 320, kHeight)) {}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  items_ = std::move(items);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto button = std::make_shared<Button>(ButtonType::Custom);
    button->setTitle(items_[i]->title, ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::system(10));
    button->setImage(items_[i]->image, ControlStateNormal);
    button->setImage(items_[i]->selectedImage, ControlStateSelected);
    button->setTag(items_[i]->tag);
    button->setEnabled(items_[i]->enabled);
    // The index stays right because the buttons are rebuilt with the list. A tap only reports it;
    // the selection itself isn't changed here.
    button->addAction([this, i](Control&) {
      if (select_) select_(i);
    }, ControlEventTouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
  }
  setNeedsLayout();
}

View* TabBar::viewForItem(std::size_t index) const {
  return index < buttons_.size() ? buttons_[index].get() : nullptr;
}

void TabBar::layoutSubviews() {
  gfx::Rect b = bounds();
  if (buttons_.empty()) return;
  double w = b.size.width / static_cast<double>(buttons_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame(gfx::Rect(w * static_cast<double>(i), 0, w, b.size.height));
    // Selection is applied during layout, so a new selected index shows after the next pass. A
    // negative index selects no tab.
    bool selected = static_cast<long>(i) == selected_;
    buttons_[i]->setSelected(selected);
    buttons_[i]->setTitleColor(selected ? tintColor() : gfx::Color::grey(0.57), ControlStateNormal);
  }
}

}  // namespace ui
