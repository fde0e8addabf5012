/*
 * Builds the row of tab buttons from the shared profile and keeps one of them marked as selected.
 * setFrame does the whole layout and is also the way every reload goes: views are found again by
 * tag, reused, and removed when the profile no longer has a place for them. A tap runs through
 * OnPageInfoItem to OnDealToolBarAtIndex, which asks the delegate before it moves the mark.
 * nSelected_ and nPreSelectd_ are equal after an accepted change of tab and part when the more
 * menu opens, which is how OnHiddenMoreView knows what to restore. Strips must come from create(),
 * since the observers need a shared owner.
 */
#include "shell/qzr_ui_tool_bar_view.h"

#include <algorithm>
#include <vector>

#include "controls/qzr_ui_check_button.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/shared_instance.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "shell/qzr_tab_bar_profile.h"

namespace {

// Both pointers are weak, so this process-wide state does not keep a strip alive.
struct TabStripState {
  std::weak_ptr<QZRUIToolBarView> shared;     // the root tab bar's strip
  std::weak_ptr<QZRUIToolBarView> reloading;  // the strip installed as the hub's reloader
};

TabStripState& tabStripState() {
  static sys::SharedState<TabStripState> s("QZRUIToolBarView.state");
  return s.get();
}

// "quote.png" with status 2 -> "quote+2"; the name itself for a status below 1.
std::string statusImageName(const std::string& name, int32_t status) {
  if (status < 1) return name;
  // The cut is at the first dot; a name without one is kept whole, so "quote" with status 2 also
  // gives "quote+2".
  return name.substr(0, name.find('.')) + "+" + std::to_string(status);
}

// The comparisons are negated so that a NaN size counts as empty too.
bool isEmptyFrame(const gfx::Rect& r) { return !(r.size.width > 0) || !(r.size.height > 0); }

}  // namespace

std::shared_ptr<QZRUIToolBarView> QZRUIToolBarView::create() {
  auto view = std::make_shared<QZRUIToolBarView>();
  // This cannot move into the constructor: observe() calls shared_from_this(), which works only
  // once a shared_ptr owns the view.
  view->observe();
  tabStripState().reloading = view;
  std::weak_ptr<QZRUIToolBarView> weak = view;
  qzrmsg::setToolBarReloader([weak](const sys::Param& object) {
    if (auto strip = weak.lock()) strip->ReloadToolBar(object);
  });
  return view;
}

QZRUIToolBarView::QZRUIToolBarView() {
  auto config = QZRCSystermConfig::existingShareClass();
  nSelected_ = config && config->nDefaultIndex() != 0 ? config->nDefaultIndex() : 0;
  // Makes sure the shared profile exists, because the layout and selection code only look up an
  // existing one.
  QZRTabBarProfile::getShareInstance();
}

QZRUIToolBarView::~QZRUIToolBarView() {
  // The reloader goes with the strip that installed it; a later strip keeps its own.
  if (tabStripState().reloading.expired()) qzrmsg::setToolBarReloader(nullptr);
}

void QZRUIToolBarView::observe() {
  // The handlers hold the strip weakly, so a notification that comes after its end does nothing.
  std::weak_ptr<QZRUIToolBarView> weak = std::static_pointer_cast<QZRUIToolBarView>(shared_from_this());
  auto& center = sys::NotificationCenter::shared();
  moreObserver_ = center.addObserver(kQzrNotifiHiddenMoreView, [weak](const sys::Notification& n) {
    if (auto self = weak.lock()) self->OnHiddenMoreView(n);
  });
  themeObserver_ = center.addObserver(kQzrNotifiChangeTheme, [weak](const sys::Notification&) {
    if (auto self = weak.lock()) self->OnChangeTheme();
  });
  statusObserver_ = center.addObserver(kQzrNotifiChangeTabBarStatus, [weak](const sys::Notification& n) {
    if (auto self = weak.lock()) self->ReloadToolBar(n.object);
  });
}

std::shared_ptr<QZRUIToolBarView> QZRUIToolBarView::sharedToolBarView() { return tabStripState().shared.lock(); }

void QZRUIToolBarView::setSharedToolBarView(std::weak_ptr<QZRUIToolBarView> view) {
  tabStripState().shared = std::move(view);
}

std::shared_ptr<QZRUIToolBarViewDelegate> QZRUIToolBarView::toolBarDelegate() const {
  // Gives null both when no delegate is set and when the one set does not implement this
  // interface.
  return std::dynamic_pointer_cast<QZRUIToolBarViewDelegate>(pDelegate());
}

qzrUISwitch* QZRUIToolBarView::buttonAt(int64_t index) {
  // Without this test index -1 would become tag 1023, which is the logo's.
  if (index < 0) return nullptr;
  return viewWithTagAs<qzrUISwitch>(kTagButton + static_cast<long>(index));
}

// ---- layout

void QZRUIToolBarView::setFrame(gfx::Rect frame) {
  // Returns before the base class sees the frame, so the strip keeps its last usable layout.
  if (isEmptyFrame(frame)) return;
  QZRUIBaseView::setFrame(frame);
  const gfx::Rect b = bounds();
  const double W = b.size.width, H = b.size.height;

  // The background is made once and added before any button, which keeps it behind them.
  if (!pBackGroundView_) {
    pBackGroundView_ = std::make_shared<ui::ImageView>(b);
    addSubview(pBackGroundView_);
  }
  pBackGroundView_->setImage(imageQzrNamed("QZRTabBarBG.png"));
  pBackGroundView_->setFrame(b);

  auto profile = QZRTabBarProfile::existingShareInstance();
  if (!profile) return;
  const bool pad = ui::Device::current().isPad();

  if (pad) {
    if (auto logo = imageQzrNamed("QZRLogo.png")) {
      auto* button = viewWithTagAs<ui::Button>(kTagLogo);
      if (!button) {
        auto made = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        made->setTag(kTagLogo);
        made->setContentMode(ui::ContentMode::Center);
        made->setShowsTouchWhenHighlighted(true);
        addSubview(made);
        button = made.get();
      }
      button->setImage(logo, ui::ControlStateNormal);
      button->setFrame(gfx::Rect(10, 0, logo->size().width, H));
    }
  }

  // A MaxDisplay beyond the items shows every item and no more.
  const long items = static_cast<long>(profile->ayTabBarItem.size());
  const long n = profile->nMaxDisplay >= 1 ? std::min<long>(profile->nMaxDisplay, items) : items;
  // Besides skipping an empty bar, this guards the divisions by n that follow.
  if (n < 1) return;
  // Cell width is in whole points: five tabs get 320 / 5 = 64 on a phone and 768 / 5 + 2 = 155 on
  // a pad.
  const long c = pad ? 768 / n + 2 : 320 / n;
  const bool fullCells = profile->nDrawName != 0 || pad;
  long first = (static_cast<long>(W - profile->nMarginHead - profile->nMarginTail) - c * n) / 2;
  // Cells wider in sum than the bar would give a negative start; it is held at 0 before the head
  // margin is added.
  double x = static_cast<double>(std::max(0L, first) + profile->nMarginHead);
  double w = static_cast<double>(c);

  for (long i = 0; i < n; ++i) {
    const QZRPageInfoItem& item = *profile->ayTabBarItem[static_cast<std::size_t>(i)];
    gfx::Rect buttonFrame(x, 0, w, H);
    // On a phone without names the button shrinks to its icon, centred in the cell: a 30 by 30
    // icon in a cell of 64 by 49 sits 17 from the cell's left edge and 9.5 from the top.
    if (!fullCells) {
      const gfx::Size icon = item.ImgNormal ? item.ImgNormal->size() : gfx::Size{};
      buttonFrame = gfx::Rect(x + (w - icon.width) / 2, (H - icon.height) / 2, icon.width, icon.height);
    }
    auto button = CreateButton(item, buttonFrame, kTagButton + i);

    if (profile->nSeperator != 0) {
      const gfx::Rect line(x + w - 1, 5, 1, H - 10);
      if (ui::View* existing = viewWithTag(kTagSeparator + i)) {
        existing->setFrame(line);
      } else {
        auto made = std::make_shared<ui::View>(line);
        made->setTag(kTagSeparator + i);
        made->setBackgroundColor(colorWithRGBULong(static_cast<uint32_t>(profile->nSeperatorColor)));
        addSubview(made);
      }
    }
    // CreateButton unchecks each button it returns, so the mark has to be set again after every
    // layout. The first layout that reaches the selected tab also gives nPreSelectd_ its first
    // real index in place of -1.
    if (i == nSelected_) {
      button->setChecked(true);
      nPreSelectd_ = nSelected_;
    }
    x += static_cast<double>(c);
    // Narrows a cell that would pass the right edge. Five pad cells of 155 on a bar 768 wide start
    // at 0, 155, 310, 465 and 620, and the last one gets 768 - 620 = 148.
    if (x + static_cast<double>(c) > W) w = W - x;
  }
  // A profile with fewer items than before (another skin's) leaves no button behind.
  for (long i = n; ui::View* stale = viewWithTag(kTagButton + i); ++i) stale->removeFromSuperview();
  // With separators switched off the walk starts at 0 and removes them all.
  for (long i = profile->nSeperator != 0 ? n : 0; ui::View* stale = viewWithTag(kTagSeparator + i); ++i) {
    stale->removeFromSuperview();
  }
}

// Passing the present frame again reruns the full layout; a strip that has no size yet is left
// alone by the empty-frame test.
void QZRUIToolBarView::reload() { setFrame(frame()); }

void QZRUIToolBarView::OnChangeTheme() {
  // The profile has to load first, because the layout reads its items and images.
  if (auto profile = QZRTabBarProfile::existingShareInstance()) profile->LoadTabBarItem();
  reload();
}

void QZRUIToolBarView::ReloadToolBar(const sys::Param&) {
  // Only the statuses are read again here, not the items. Both the status notification and the
  // message hub's reloader end up in this method, and the object they pass is not used.
  if (auto profile = QZRTabBarProfile::existingShareInstance()) profile->ReloadStatuses();
  reload();
}

std::shared_ptr<qzrUISwitch> QZRUIToolBarView::CreateButton(const QZRPageInfoItem& item, gfx::Rect frame, long tag) {
  std::shared_ptr<qzrUISwitch> button;
  if (ui::View* existing = viewWithTag(tag)) {
    button = std::dynamic_pointer_cast<qzrUISwitch>(existing->shared_from_this());
  }
  const bool made = !button;
  // The action is attached only when the button is made; attaching it at each layout would run
  // OnPageInfoItem several times for one tap.
  if (made) {
    button = qzrUISwitch::create();
    button->setTag(tag);
    std::weak_ptr<QZRUIToolBarView> weak = std::static_pointer_cast<QZRUIToolBarView>(shared_from_this());
    button->addAction([weak](ui::Control& sender) {
      if (auto self = weak.lock()) self->OnPageInfoItem(&sender);
    }, ui::ControlEventTouchUpInside);
  }
  button->setFrame(frame);
  if (made) addSubview(button);
  else setSwitch(*button, item);

  auto profile = QZRTabBarProfile::existingShareInstance();
  const bool pad = ui::Device::current().isPad();
  const bool drawName = profile && profile->nDrawName != 0;
  // On a pad, or for an item that names no selected image, the checked look is the common
  // background; otherwise it is the item's own image in its status variant.
  button->yesImage = pad || item.nsImgSelected.empty() ? imageQzrNamed("qzr_footbarselectbg.png")
                                                       : imageQzrNamed(statusImageName(item.nsImgSelected, item.nStatus));
  gfx::ImagePtr icon = imageQzrNamed(statusImageName(item.nsImgNormal, item.nStatus));

  if (drawName || pad) {
    // The button shows its icon (and title) itself; checked it has the checked image behind.
    button->noImage = nullptr;
    button->setChecked(false);
    button->setShowsTouchWhenHighlighted(true);
    const double W = frame.size.width, H = frame.size.height;
    // The height less 4 is cut into units: with names, three for the icon and one for the title;
    // without names, all three for the icon. H = 49 with names gives u = 11.25 and an icon area of
    // 33.75.
    const double u = drawName ? (H - 4) / 4 : (H - 4) / 3;
    gfx::Rect iconFrame;
    if (icon) {
      const gfx::Size own = icon->size();
      // The icon may shrink but never grows past its own size. In an area of 33.75, a 30 by 30
      // icon keeps its size at y = 1.875, while a 60 by 60 one becomes 33.75 square and, with no
      // room left above it, takes y = 2.
      const double iconW = own.height > 0 ? std::min({own.width * 3 * u / own.height, W, own.width}) : 0;
      const double iconH = std::min(3 * u, own.height);
      const double y = (3 * u - iconH) / 2 > 0 ? (3 * u - iconH) / 2 : 2;
      iconFrame = gfx::Rect((W - iconW) / 2, y, iconW, iconH);
    }
    // The child tags build on the button's tag: button 1026 has its icon at 3074 and its title at
    // 4098, which match kTagIcon + 2 and kTagTitle + 2.
    auto* iconView = button->viewWithTagAs<ui::ImageView>(tag + 2048);
    if (!iconView) {
      auto madeIcon = std::make_shared<ui::ImageView>();
      madeIcon->setTag(tag + 2048);
      madeIcon->setBackgroundColor(gfx::Color::clear());
      button->addSubview(madeIcon);
      iconView = madeIcon.get();
    }
    iconView->setImage(icon);
    iconView->setFrame(iconFrame);
    // A title that already exists takes its text and colour again, so a new theme or page name
    // shows; a new title is made only on a phone that draws names.
    if (auto* name = button->viewWithTagAs<ui::Label>(tag + 3072)) {
      name->setText(item.nsPageName);
      name->setTextColor(qzrThemeColor::qzrThemeTextColorTabBar());
    } else if (drawName && !pad) {
      auto label = std::make_shared<ui::Label>(
          gfx::Rect(0, std::max(3 * u, iconFrame.maxY()), W, u));
      label->setTag(tag + 3072);
      label->setText(item.nsPageName);
      label->setTextAlignment(gfx::TextAlignment::Center);
      label->setBackgroundColor(gfx::Color::clear());
      label->setFont(gfx::Font::named("HelveticaNeue-Bold", 12));
      label->setAdjustsFontSizeToFitWidth(true);
      label->setTextColor(qzrThemeColor::qzrThemeTextColorTabBar());
      button->addSubview(label);
    }
  } else {
    // Phone without names: the button is the icon.
    button->noImage = icon;
    button->setChecked(false);
  }
  return button;
}

void QZRUIToolBarView::setSwitch(qzrUISwitch&, const QZRPageInfoItem&) {}

// ---- selection

void QZRUIToolBarView::OnDealToolBarAtIndex(int64_t index, const sys::Param& options) {
  if (index < 0) return;
  bool accepted = true;
  // The delegate is asked even about the tab already selected. Without a delegate, or with one
  // that gives no answer, the tab is accepted.
  if (auto delegate = toolBarDelegate()) accepted = delegate->didSelectItemAtIndex(index, options).value_or(true);
  auto profile = QZRTabBarProfile::existingShareInstance();
  const int64_t items = profile ? static_cast<int64_t>(profile->ayTabBarItem.size()) : 0;
  auto within = [items](int64_t i) { return i >= 0 && i < items; };
  // An index outside the profile has no button but can still be selected; only the marking is
  // skipped.
  qzrUISwitch* button = within(index) ? buttonAt(index) : nullptr;
  if (!accepted) {
    // A refused tab loses the mark its tap gave it, unless it is the tab on the screen (the
    // trading tab a login that ended leaves behind its login): that one keeps it.
    if (button) button->setChecked(index == nPreSelectd_);
    return;
  }
  if (index == nPreSelectd_) {
    // The mark is set again because the tap itself may have changed it.
    if (button) button->setChecked(true);
    return;
  }
  // Going from tab 0 to tab 2 sets nSelected_ to 2, unchecks button 0, checks button 2 and only
  // then moves nPreSelectd_ to 2, as the old value is needed to find the button to uncheck.
  nSelected_ = index;
  if (within(nPreSelectd_)) {
    if (auto* previous = buttonAt(nPreSelectd_)) previous->setChecked(false);
  }
  if (within(nSelected_) && button) button->setChecked(true);
  nPreSelectd_ = index;
}

int QZRUIToolBarView::GetTabItemIndexByID(uint32_t pageID) const {
  auto profile = QZRTabBarProfile::existingShareInstance();
  return profile ? profile->GetTabItemIndexByID(pageID) : -1;
}

void QZRUIToolBarView::OnPageInfoItem(ui::View* sender) {
  if (!sender) return;
  // Holds the strip for the whole call, since the delegate or a page called below could drop its
  // last owner.
  auto keep = shared_from_this();
  const int64_t k = sender->tag() - kTagButton;
  // The history starts afresh with a tap and is filled at the end with the pages of the navigation
  // controller then current.
  qzrUINavigationController::history().clear();
  auto profile = QZRTabBarProfile::existingShareInstance();
  const bool within = profile && k >= 0 && k < static_cast<int64_t>(profile->ayTabBarItem.size());
  if (within) {
    const uint32_t pageID = profile->ayTabBarItem[static_cast<std::size_t>(k)]->nPageID;
    if (pageID == kQzrTabPageMore) {
      auto nav = qzrCurrentNavigationController();
      ui::ViewController* top = nav ? nav->topViewController() : nullptr;
      if (!top) return;
      if (auto* page = dynamic_cast<QZRUIBaseViewController*>(top)) {
        // The more tab opens a menu and selects no page, so the delegate is not asked.
        // nPreSelectd_ keeps the tab on screen, which lets OnHiddenMoreView mark it again.
        if (auto* previous = buttonAt(nPreSelectd_)) previous->setChecked(false);
        nSelected_ = k;
        page->OnMore();
      }
      return;
    }
    OnDealToolBarAtIndex(k, sys::Param());
    if (pageID == kQzrTabPageHome || pageID == kQzrTabPageServiceAlt) {
      // The controller is fetched after the selection, because the delegate may have changed which
      // one is current.
      if (auto nav = qzrCurrentNavigationController()) nav->popToRootViewControllerAnimated(false);
    }
  } else {
    OnDealToolBarAtIndex(k, sys::Param());
  }
  if (auto nav = qzrCurrentNavigationController()) {
    for (const auto& page : nav->viewControllers()) qzrUINavigationController::historyAppend(page);
  }
}

void QZRUIToolBarView::OnHiddenMoreView(const sys::Notification& notification) {
  // Equal indices mean that no more menu is waiting to be undone, as after an accepted change to
  // another tab.
  if (notification.name != kQzrNotifiHiddenMoreView || nPreSelectd_ == nSelected_) return;
  if (auto* previous = buttonAt(nPreSelectd_)) previous->setChecked(true);
  // Only the marks change here; nSelected_ still holds the more tab's index.
  if (auto* more = buttonAt(nSelected_)) more->setChecked(false);
}
