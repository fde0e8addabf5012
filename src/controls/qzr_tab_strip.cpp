/*
 * Keeps a row of tab items in a scroll view in step with a list of content views, one of which is
 * shown below it. tabViews_ and buttonViews_ run in parallel: position k in both belongs to the
 * same tab, and the same number is stored on the view, the item and the item's two buttons. Button
 * taps read that number back, so a removal has to renumber the tabs that stay. Switching takes two
 * calls, setActiveBarIndex for the strip and setActiveViewIndex for the content, and the delegate
 * is told separately through tellSwitched.
 */
#include "controls/qzr_tab_strip.h"

#include <cmath>

#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_view_ext.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/format.h"
#include "platform/sys/hooks.h"
#include "platform/ui/animation.h"

namespace {

constexpr double kTabGap = 45;

// The buttons of an item are found by position: the close button is subview 0 and the title button
// subview 1, the order in which AddViewToTab adds them. Inserting another subview before them
// would make these lookups return null or the wrong button.
ui::Button* closeButtonOf(const ui::View& item) {
  return item.subviews().empty() ? nullptr : dynamic_cast<ui::Button*>(item.subviews()[0].get());
}

ui::Button* titleButtonOf(const ui::View& item) {
  return item.subviews().size() < 2 ? nullptr : dynamic_cast<ui::Button*>(item.subviews()[1].get());
}

double rightEdge(const ui::View& view) { return view.frame().origin.x + view.frame().size.width; }

}  // namespace

qzrTabView::qzrTabView() = default;

std::shared_ptr<qzrTabView> qzrTabView::create(gfx::Rect frame) {
  auto view = ui::View::create<qzrTabView>();
  view->setFrame(frame);
  view->initdata();
  return view;
}

void qzrTabView::initdata() {
  const gfx::Rect b = bounds();
  const gfx::Rect stripFrame{b.origin.x, b.origin.y, b.size.width, kStripHeight};
  tabbedBar_ = ui::View::create<ui::ScrollView>(stripFrame);
  auto config = QZRCSystermConfig::existingShareClass();
  // The configuration may not exist yet, in which case the strip takes the pattern image, and if
  // that cannot be loaded either it keeps its default background.
  if (config && config->biPadPureBg()) {
    tabbedBar_->setBackgroundColor(colorWithQzrRGBStr("66, 66, 66"));
  } else if (auto pattern = imageQzrNamed("filetab-bg")) {
    tabbedBar_->setBackgroundColor(gfx::Color::patternImage(pattern));
  }
  tabbedBar_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  tabbedBar_->setClipsToBounds(true);
  tabbedBar_->setAlwaysBounceHorizontal(true);
  tabbedBar_->setShowsHorizontalScrollIndicator(false);
  tabbedBar_->setShowsVerticalScrollIndicator(false);

  shadowView_ = ui::View::create<ui::View>(stripFrame);
  shadowView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  shadowView_->layer().masksToBounds = false;
  shadowView_->layer().shadowColor = gfx::Color::black();
  shadowView_->layer().shadowOffset = {0, 0};
  shadowView_->layer().shadowOpacity = 0.5;
  shadowView_->layer().shadowRadius = 6;
  // The view has no background of its own, so the path supplies the shape that casts the shadow.
  shadowView_->layer().shadowPath = gfx::Rect{0, 0, 1024, kStripHeight};

  tabbedView_ = ui::View::create<ui::View>(
      gfx::Rect{b.origin.x, b.origin.y + kStripHeight, b.size.width, b.size.height - kStripHeight});
  tabbedView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // An empty first page stands in for a previous view, so that the first real tab goes through the
  // same fade and removal as later switches.
  tabbedView_->addSubview(ui::View::create<ui::View>());

  // Order matters for drawing: the content lies lowest, the shadow falls onto it, and the strip
  // covers the shadow's own area.
  addSubview(tabbedView_);
  addSubview(shadowView_);
  addSubview(tabbedBar_);
  activeBar_ = 0;
}

// Compares by identity, not by content. The result is -1 for a view that is not held, including
// null, which AddViewToTab never stores.
int qzrTabView::GetViewIndex(const ui::View* view) const {
  for (std::size_t i = 0; i < tabViews_.size(); ++i) {
    if (tabViews_[i].get() == view) return static_cast<int>(i);
  }
  return -1;
}

void qzrTabView::tellSwitched() {
  if (auto d = delegate_.lock()) d->qzrTabView_didSwitchItem(this);
}

void qzrTabView::AddViewToTab(const std::shared_ptr<ui::View>& view, const std::string& name) {
  if (!view) return;
  // A view is held once only. Adding it again just activates its tab, and the delegate is told
  // even if that tab was already the active one; the name passed in is then ignored.
  if (int k = GetViewIndex(view.get()); k >= 0) {
    if (static_cast<std::size_t>(k) < buttonViews_.size()) {
      const std::int64_t itemIndex = getQzrIndex(*buttonViews_[static_cast<std::size_t>(k)]);
      if (activeBar_ != itemIndex) {
        setActiveBarIndex(itemIndex);
        setActiveViewIndex(getQzrIndex(*view));
      }
    }
    tellSwitched();
    return;
  }
  tabViews_.push_back(view);
  const auto i = static_cast<long>(tabViews_.size() - 1);
  // The number is the zero-based position, so the first unnamed view is called "标签0".
  const std::string title = name.empty() ? sys::sprintf("标签%d", static_cast<int>(i)) : name;
  view->setFrame(tabbedView_->bounds());
  setQzrIndex(*view, static_cast<int32_t>(i));
  setQzrName(*view, title);
  view->setAutoresizesSubviews(true);

  const double textWidth = gfx::FontMetrics::current().measure(title, gfx::Font::boldSystem(12)).width;
  // For a text 60 wide the first item spans 0 to 105, and the next one starts at 150, leaving
  // kTabGap between them.
  const double left = buttonViews_.empty() ? 0 : rightEdge(*buttonViews_.back()) + kTabGap;
  auto item = ui::View::create<ui::View>(gfx::Rect{left, 0, textWidth + 45, 28});
  setQzrIndex(*item, static_cast<int32_t>(i));
  tabbedBar_->addSubview(item);
  buttonViews_.push_back(item);

  // The buttons need a shared pointer to their target, so the tab view itself must be owned by a
  // shared_ptr by the time a tab is added.
  auto self = std::static_pointer_cast<qzrTabView>(shared_from_this());
  auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
  close->setFrame({0, 1, 28, 28});
  close->setBackgroundImage(imageQzrNamed("close-on"), ui::ControlStateNormal);
  close->setBackgroundImage(imageQzrNamed("close-off"), ui::ControlStateHighlighted);
  close->setBackgroundImage(imageQzrNamed("close-off"), ui::ControlStateSelected);
  setQzrIndex(*close, static_cast<int32_t>(i));
  close->addTarget(self, &qzrTabView::closeButtonAtIndex, ui::ControlEventTouchUpInside);
  item->addSubview(close);

  auto titleButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
  titleButton->setFrame({23, 1, textWidth + 16, 28});
  setQzrIndex(*titleButton, static_cast<int32_t>(i));
  titleButton->setTitle(title, ui::ControlStateNormal);
  titleButton->titleLabel()->setFont(gfx::Font::named("HelveticaNeue-Bold", 12));
  titleButton->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  titleButton->setTitleShadowColor(gfx::Color::grey(1, 0.55), ui::ControlStateNormal);
  titleButton->titleLabel()->setShadowOffset({0, 1});
  titleButton->addTarget(self, &qzrTabView::selectButtonAtIndex, ui::ControlEventTouchUpInside);
  item->addSubview(titleButton);

  tabbedBar_->setContentSize({rightEdge(*item), tabbedBar_->contentSize().height});

  // True for the very first tab and again for the first one after the strip was emptied. The
  // shades are made once, then only shown again, because RemoveViewAtIndex hides them with the
  // last tab. Index 0 puts them behind the tab items.
  if (tabViews_.size() == 1) {
    if (!leftCanc_) {
      gfx::ImagePtr image = imageQzrNamed("filetab-gradient-left");
      if (image) image = image->stretchable(-44, 0);
      leftCanc_ = ui::View::create<ui::ImageView>(image);
      const double h = image ? image->size().height : 0;
      leftCanc_->setFrame({-45, 0, 45, h});
      tabbedBar_->insertSubview(leftCanc_, 0);
    }
    if (!rightCanc_) {
      gfx::ImagePtr image = imageQzrNamed("filetab-gradient-right");
      if (image) image = image->stretchable(44, 0);
      rightCanc_ = ui::View::create<ui::ImageView>(image);
      const gfx::Size s = image ? image->size() : gfx::Size{0, 0};
      rightCanc_->setFrame({45, 0, s.width, s.height});
      rightCanc_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
      tabbedBar_->insertSubview(rightCanc_, 0);
    }
    leftCanc_->setHidden(false);
    rightCanc_->setHidden(false);
  }
  // A new tab becomes active at once, but this path does not call tellSwitched, unlike the one for
  // a view already held.
  setActiveViewIndex(static_cast<std::int64_t>(tabViews_.size()) - 1);
  setActiveBarIndex(static_cast<std::int64_t>(buttonViews_.size()) - 1);
}

// The active tab shows "close-on" at rest and "close-off" while pressed or selected; the other
// tabs have the two images swapped.
void qzrTabView::styleItem(ui::View& item, bool active) {
  if (ui::Button* close = closeButtonOf(item)) {
    close->setBackgroundImage(imageQzrNamed(active ? "close-on" : "close-off"), ui::ControlStateNormal);
    gfx::ImagePtr other = imageQzrNamed(active ? "close-off" : "close-on");
    close->setBackgroundImage(other, ui::ControlStateHighlighted);
    close->setBackgroundImage(other, ui::ControlStateSelected);
  }
  if (ui::Button* title = titleButtonOf(item)) {
    title->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    title->setTitleShadowColor(active ? gfx::Color::grey(1, 0.55) : gfx::Color::grey(0, 0.5),
                               ui::ControlStateNormal);
  }
}

void qzrTabView::setActiveBarIndex(std::int64_t index) {
  // An index out of range leaves the strip untouched, whereas setActiveViewIndex clamps one that
  // is too high.
  if (index < 0 || index >= static_cast<std::int64_t>(buttonViews_.size())) return;
  activeBar_ = index;
  for (const auto& item : buttonViews_) styleItem(*item, false);
  ui::View& item = *buttonViews_[static_cast<std::size_t>(index)];
  styleItem(item, true);
  const double left = item.frame().origin.x;
  const double right = rightEdge(item);
  ui::AnimationOptions options;
  options.duration = 0.3;
  ui::animate(options, [&] {
    if (leftCanc_) {
      gfx::Rect f = leftCanc_->frame();
      // The width is chosen so that the shade ends exactly at the active tab's left edge: for left
      // 150 it runs from -2048 over 2198 points to 150. The part before 0 can come into view when
      // the strip bounces.
      leftCanc_->setFrame({-2048, f.origin.y, left + 2048, f.size.height});
    }
    if (rightCanc_) {
      gfx::Rect f = rightCanc_->frame();
      // With a content width of 600 in a view 768 wide this gives 2648 - 768 = 1880 points of
      // shade, starting at the active tab's right edge.
      const double width = std::trunc(tabbedBar_->contentSize().width + 2048) - frame().size.width;
      rightCanc_->setFrame({right, f.origin.y, width, f.size.height});
    }
  });
  const double stripWidth = tabbedBar_->frame().size.width;
  gfx::Point offset = tabbedBar_->contentOffset();
  // Scrolls just far enough to bring the tab's right edge into sight. With a strip 768 wide at
  // offset 0, a tab ending at 900 moves the offset to 132.
  if (right > stripWidth + offset.x) {
    offset.x = right - stripWidth;
    tabbedBar_->setContentOffset(offset, false);
  }
  // Applies only when the whole tab lies left of the visible part; the strip then starts at that
  // tab.
  if (right < tabbedBar_->contentOffset().x) tabbedBar_->setContentOffset(gfx::Point{left, offset.y}, false);
}

void qzrTabView::setActiveViewIndex(std::int64_t index) {
  if (tabViews_.empty()) return;
  if (index >= static_cast<std::int64_t>(tabViews_.size())) index = static_cast<std::int64_t>(tabViews_.size()) - 1;
  if (index < 0) return;
  activeView_ = index;
  const auto& view = tabViews_[static_cast<std::size_t>(index)];
  // The view is made transparent before it is added, so that the fade starts from nothing.
  view->setAlpha(0);
  tabbedView_->addSubview(view);
  view->setFrame(tabbedView_->bounds());
  ui::AnimationOptions options;
  options.duration = 0.3;
  ui::animate(options, [&] {
    const auto& subs = tabbedView_->subviews();
    subs.front()->setAlpha(0);
    // With a single subview the front one is the new view itself, which happens after the strip
    // was emptied or when the shown view is activated again. It must end at alpha 1, not at the 0
    // set on the line above.
    if (subs.size() == 1) subs.front()->setAlpha(1);
    else subs[1]->setAlpha(1);
  });
  // The previous view leaves at once; the new one fades in.
  if (tabbedView_->subviews().size() >= 2) tabbedView_->subviews().front()->removeFromSuperview();
  // A trade form view is asked for its data on each activation, not just when it is added.
  if (isTradeFormView(*view)) sys::perform(*view, "OnRequestData");
}

void qzrTabView::RemoveViewAtIndex(std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(buttonViews_.size()) ||
      index >= static_cast<std::int64_t>(tabViews_.size())) {
    return;
  }
  std::int64_t next;
  // When the active tab goes, a neighbour is shown before the lists shrink, so its index still
  // counts the tab being removed, while next counts without it. Removing tab 0 shows view 1, which
  // then becomes tab 0; removing tab 2 shows view 1, and next is 1.
  if (index == activeBar_ && tabViews_.size() > 1) {
    setActiveViewIndex(index > 0 ? index - 1 : 1);
    next = index > 0 ? index - 1 : 0;
  } else {
    // A tab behind the removed one moves down by one: with tab 3 active, removing tab 1 makes it
    // tab 2. For the last remaining tab the value is not used, because the method returns once the
    // lists are empty.
    next = activeBar_ > index ? activeBar_ - 1 : activeBar_;
  }
  const auto i = static_cast<std::size_t>(index);
  buttonViews_[i]->removeFromSuperview();
  tabViews_[i]->removeFromSuperview();
  buttonViews_.erase(buttonViews_.begin() + static_cast<std::ptrdiff_t>(i));
  tabViews_.erase(tabViews_.begin() + static_cast<std::ptrdiff_t>(i));

  if (buttonViews_.empty()) {
    if (leftCanc_) leftCanc_->setHidden(true);
    if (rightCanc_) rightCanc_->setHidden(true);
    return;
  }
  double x = 0;
  for (std::size_t k = 0; k < buttonViews_.size(); ++k) {
    ui::View& item = *buttonViews_[k];
    // Item, both buttons and, further down, the view must all get the new position, or a later tap
    // would act on another tab.
    setQzrIndex(item, static_cast<int32_t>(k));
    if (ui::Button* b = closeButtonOf(item)) setQzrIndex(*b, static_cast<int32_t>(k));
    if (ui::Button* b = titleButtonOf(item)) setQzrIndex(*b, static_cast<int32_t>(k));
    const double width = item.frame().size.width;
    ui::AnimationOptions options;
    options.duration = 0.3;
    // The block refers to x, which changes right after this call, so it has to run before
    // ui::animate returns.
    ui::animate(options, [&] { item.setFrame({x, 0, width, 29}); });
    x = x + width + kTabGap;
  }
  for (std::size_t k = 0; k < tabViews_.size(); ++k) setQzrIndex(*tabViews_[k], static_cast<int32_t>(k));
  tabbedBar_->setContentSize({rightEdge(*buttonViews_.back()), tabbedBar_->contentSize().height});
  setActiveViewIndex(next);
  setActiveBarIndex(next);
  tellSwitched();
}

void qzrTabView::RemoveAllViews() {
  // Closing from the back through the button handler tells the delegate about each tab. A missing
  // close button makes the handler return without removing anything, and the size check then
  // prevents an endless loop.
  while (!buttonViews_.empty()) {
    const std::size_t before = buttonViews_.size();
    closeButtonAtIndex(closeButtonOf(*buttonViews_.back()));
    if (buttonViews_.size() == before) break;  // an item without its close button
  }
  buttonViews_.clear();
  tabViews_.clear();
}

void qzrTabView::closeButtonAtIndex(ui::Button* button) {
  if (!button || buttonViews_.empty()) return;
  // The delegate hears of the closing while the tab is still in both lists. If other tabs remain,
  // RemoveViewAtIndex reports the switch afterwards.
  if (auto d = delegate_.lock()) d->qzrTabView_didCloseItem(this);
  RemoveViewAtIndex(getQzrIndex(*button));
}

void qzrTabView::selectButtonAtIndex(ui::Button* button) {
  if (!button) return;
  const std::int64_t index = getQzrIndex(*button);
  // Tapping the active tab again skips the fade and the data request but still reaches the
  // delegate.
  if (index != activeBar_) {
    setActiveBarIndex(index);
    setActiveViewIndex(index);
  }
  tellSwitched();
}

ui::View* qzrTabView::GetActiveTabView() const {
  // Goes by the strip's index, not by activeView_. The range check matters once the last tab is
  // closed, since activeBar_ then keeps its old value.
  if (activeBar_ < 0 || activeBar_ >= static_cast<std::int64_t>(tabViews_.size())) return nullptr;
  return tabViews_[static_cast<std::size_t>(activeBar_)].get();
}

bool qzrTabView::isTradeFormView(const ui::View& view) {
  // The test goes by registered class name, so this code needs no C++ definition of the trade form
  // classes.
  return sys::ClassRegistry::shared().isSubclassOf(view.className(), "qzrBaseTradeView");
}

bool qzrTabView::IsExistType(std::int64_t pageId) {
  for (std::size_t k = 0; k < tabViews_.size(); ++k) {
    ui::View& view = *tabViews_[k];
    if (!isTradeFormView(view)) continue;
    auto type = sys::perform(view, "nMsgType");
    // Views that give no answer are passed over, and the first one with a matching page id wins.
    if (!type || type->asInt(-1) != pageId) continue;
    if (k < buttonViews_.size()) {
      const std::int64_t itemIndex = getQzrIndex(*buttonViews_[k]);
      if (activeBar_ != itemIndex) {
        setActiveBarIndex(itemIndex);
        setActiveViewIndex(getQzrIndex(view));
      }
      tellSwitched();
    }
    return true;
  }
  return false;
}
