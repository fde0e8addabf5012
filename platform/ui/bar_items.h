// Items shown by bars: bar button items (tool bars, navigation bars), the navigation item a
// page shows in a navigation bar, and the tab-bar item of a page.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/sys/object.h"

namespace ui {

class View;

enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
enum class BarButtonSystemItem {
  None = -1, Done = 0, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply,
  Action, Organize, Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind,
  FastForward, Undo, Redo
};

class BarButtonItem : public sys::Object {
public:
  using Action = std::function<void(BarButtonItem&)>;
  BarButtonItem() = default;
  BarButtonItem(std::string title, BarButtonItemStyle style, Action action = {});
  BarButtonItem(gfx::ImagePtr image, BarButtonItemStyle style, Action action = {});
  BarButtonItem(BarButtonSystemItem system, Action action = {});
  explicit BarButtonItem(std::shared_ptr<View> customView);
  std::string className() const override { return "UIBarButtonItem"; }

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const gfx::ImagePtr& image() const { return image_; }
  void setImage(gfx::ImagePtr i) { image_ = std::move(i); }
  BarButtonItemStyle style() const { return style_; }
  void setStyle(BarButtonItemStyle s) { style_ = s; }
  BarButtonSystemItem systemItem() const { return system_; }
  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> v) { customView_ = std::move(v); }
  // The custom view stays at the frame it was given: a tool bar places it there instead of
  // laying it out among the other items (factories that compute their own slots use it).
  bool keepsCustomViewFrame() const { return keepsFrame_; }
  void setKeepsCustomViewFrame(bool v) { keepsFrame_ = v; }
  long tag() const { return tag_; }
  void setTag(long t) { tag_ = t; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; }
  bool isSpace() const {
    return system_ == BarButtonSystemItem::FlexibleSpace || system_ == BarButtonSystemItem::FixedSpace;
  }
  // The text a system item shows.
  std::string displayTitle() const;

  // The action runs while the target lives (no target: always).
  void setAction(Action a) { action_ = std::move(a); hasTarget_ = false; }
  void setTarget(std::weak_ptr<void> target, Action a) {
    target_ = std::move(target);
    hasTarget_ = true;
    action_ = std::move(a);
  }
  // What a tap on the item does.
  void trigger();

private:
  std::string title_;
  gfx::ImagePtr image_;
  BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
  BarButtonSystemItem system_ = BarButtonSystemItem::None;
  double width_ = 0;
  std::shared_ptr<View> customView_;
  bool keepsFrame_ = false;
  long tag_ = 0;
  bool enabled_ = true;
  Action action_;
  std::weak_ptr<void> target_;
  bool hasTarget_ = false;
};

class NavigationItem {
public:
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> v) { titleView_ = std::move(v); }
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> i) { left_.clear(); if (i) left_.push_back(std::move(i)); }
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> i) { right_.clear(); if (i) right_.push_back(std::move(i)); }
  const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> v) { left_ = std::move(v); }
  const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> v) { right_ = std::move(v); }
  const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> i) { back_ = std::move(i); }
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool v) { hidesBack_ = v; }

private:
  std::string title_;
  std::shared_ptr<View> titleView_;
  std::vector<std::shared_ptr<BarButtonItem>> left_;
  std::vector<std::shared_ptr<BarButtonItem>> right_;
  std::shared_ptr<BarButtonItem> back_;
  bool hidesBack_ = false;
};

// The tab-bar item of a page. Applications may derive their own items (with more images
// and drawing rules) and give them to a controller with setTabBarItem.
class TabBarItem {
public:
  virtual ~TabBarItem() = default;
  std::string title;
  gfx::ImagePtr image;
  gfx::ImagePtr selectedImage;
  long tag = 0;
  std::string badgeValue;
  bool enabled = true;
};

}  // namespace ui
