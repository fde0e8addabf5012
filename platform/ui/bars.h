// Bars: the navigation bar (title, back button, left and right items), the tool bar (bar
// button items with flexible and fixed spaces) and the tab bar.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/ui/bar_items.h"
#include "platform/ui/view.h"

namespace ui {

class Button;
class Label;

enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

// Shared look of the bars.
class BarView : public View {
public:
  using View::View;
  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle s) { style_ = s; setNeedsLayout(); setNeedsDisplay(); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool v) { translucent_ = v; }
  const gfx::Color& tintColor() const { return tint_; }
  void setTintColor(gfx::Color c) { tint_ = std::move(c); setNeedsLayout(); }
  // The bar's own background colour (none: from the style).
  const std::optional<gfx::Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<gfx::Color> c) { barTint_ = std::move(c); setNeedsDisplay(); }
  const gfx::ImagePtr& backgroundImage() const { return background_; }
  void setBackgroundImage(gfx::ImagePtr i) { background_ = std::move(i); setNeedsDisplay(); }
  // Item text colour: the tint, white on black bars unless a tint was set.
  gfx::Color itemColor() const;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

protected:
  // A button (or the custom view) for an item; a tap triggers the item.
  std::shared_ptr<View> makeItemView(const std::shared_ptr<BarButtonItem>& item);

private:
  BarStyle style_ = BarStyle::Default;
  bool translucent_ = true;
  gfx::Color tint_ = gfx::Color::systemBlue();
  std::optional<gfx::Color> barTint_;
  gfx::ImagePtr background_;
};

class NavigationBar : public BarView {
public:
  static constexpr double kHeight = 44;
  NavigationBar();
  std::string className() const override { return "UINavigationBar"; }

  // The items of the stack, bottom first; the last one shows.
  void setItems(std::vector<NavigationItem*> items);
  const gfx::Font& titleFont() const { return titleFont_; }
  void setTitleFont(gfx::Font f) { titleFont_ = std::move(f); setNeedsLayout(); }
  const std::optional<gfx::Color>& titleColor() const { return titleColor_; }
  void setTitleColor(std::optional<gfx::Color> c) { titleColor_ = std::move(c); setNeedsLayout(); }
  void setBackAction(std::function<void()> fn) { back_ = std::move(fn); }

  Label* titleLabel() const { return titleLabel_.get(); }
  Button* backButton() const { return backButton_.get(); }
  // Views of the left and right items as laid out (tests tap them).
  const std::vector<std::shared_ptr<View>>& leftItemViews() const { return leftViews_; }
  const std::vector<std::shared_ptr<View>>& rightItemViews() const { return rightViews_; }
  void layoutSubviews() override;

private:
  void rebuild();

  std::vector<NavigationItem*> items_;
  gfx::Font titleFont_ = gfx::Font::boldSystem(17);
  std::optional<gfx::Color> titleColor_;
  std::function<void()> back_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Button> backButton_;
  std::shared_ptr<View> titleView_;
  std::vector<std::shared_ptr<View>> leftViews_;
  std::vector<std::shared_ptr<View>> rightViews_;
};

class Toolbar : public BarView {
public:
  static constexpr double kHeight = 44;
  Toolbar();
  explicit Toolbar(gfx::Rect frame);
  std::string className() const override { return "UIToolbar"; }

  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items);
  // The view showing an item (nullptr for spaces).
  View* viewForItem(const BarButtonItem* item) const;
  void layoutSubviews() override;

private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
  std::vector<std::shared_ptr<View>> views_;  // parallel to items_, nullptr for spaces
};

class TabBar : public BarView {
public:
  static constexpr double kHeight = 49;
  TabBar();
  std::string className() const override { return "UITabBar"; }

  void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
  std::size_t itemCount() const { return items_.size(); }
  long selectedIndex() const { return selected_; }
  void setSelectedIndex(long i) { selected_ = i; setNeedsLayout(); setNeedsDisplay(); }
  // Called with the tapped index.
  void setSelectAction(std::function<void(std::size_t)> fn) { select_ = std::move(fn); }
  View* viewForItem(std::size_t index) const;
  void layoutSubviews() override;

private:
  std::vector<std::shared_ptr<TabBarItem>> items_;
  std::vector<std::shared_ptr<Button>> buttons_;
  long selected_ = -1;
  std::function<void(std::size_t)> select_;
};

}  // namespace ui
