// QZRUIToolBarView: the row of tab buttons laid over the root tab-bar controller's tab bar.
// One switch button per item of the shared tab-bar profile; it keeps the selected tab, asks
// its delegate whether a tab may be selected, opens the current page's more menu for the
// more tab, shows each tab's status variant of its icons and lays itself out again when the
// theme or the tab statuses change.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/param.h"

class QZRPageInfoItem;
class qzrUISwitch;
namespace ui {
class ImageView;
class Button;
}  // namespace ui

// What the tab bar view asks of its delegate (the root tab-bar controller). Both operations
// are optional.
class QZRUIToolBarViewDelegate {
public:
  virtual ~QZRUIToolBarViewDelegate() = default;
  // Asked before a tab becomes selected; NO refuses it. Nothing: the delegate does not
  // implement the operation (the view then takes the answer as YES).
  virtual std::optional<bool> didSelectItemAtIndex(int64_t index, const sys::Param& options) {
    (void)index;
    (void)options;
    return std::nullopt;
  }
  // Back to the previously selected tab; answers false when not implemented. The view never
  // sends it (the application object does).
  virtual bool OnReturnPreSelect() { return false; }
};

class QZRUIToolBarView : public QZRUIBaseView {
public:
  // View tags.
  static constexpr long kTagLogo = 1023;
  static constexpr long kTagButton = 1024;     // + tab index
  static constexpr long kTagSeparator = 2048;  // + tab index
  static constexpr long kTagIcon = 3072;       // + tab index, inside the button
  static constexpr long kTagTitle = 4096;      // + tab index, inside the button

  // init: the selected tab is the configuration's default tab index; the shared profile is
  // made and loaded when there is none; the view observes the more menu, the theme and the
  // tab statuses, and installs its reload as the message hub's tool-bar reloader.
  static std::shared_ptr<QZRUIToolBarView> create();
  QZRUIToolBarView();
  ~QZRUIToolBarView() override;
  std::string className() const override { return "QZRUIToolBarView"; }

  // The process-wide tab strip of the root tab-bar controller (none before it is made).
  static std::shared_ptr<QZRUIToolBarView> sharedToolBarView();
  static void setSharedToolBarView(std::weak_ptr<QZRUIToolBarView> view);

  // Lays the bar out for the frame; a null or empty frame changes nothing.
  void setFrame(gfx::Rect frame) override;
  void reload();
  // Reloads the shared profile (the new skin's) and lays out again.
  void OnChangeTheme();
  // Reads the tab statuses again and lays out again.
  void ReloadToolBar(const sys::Param& object);
  // The button of a tab (tag t), made once and given the frame, images, icon and title.
  std::shared_ptr<qzrUISwitch> CreateButton(const QZRPageInfoItem& item, gfx::Rect frame, long tag);
  // Called after an existing button was moved; a hook that does nothing here.
  virtual void setSwitch(qzrUISwitch& button, const QZRPageInfoItem& item);
  // Selects tab k after asking the delegate; a negative index does nothing.
  void OnDealToolBarAtIndex(int64_t index, const sys::Param& options);
  // The profile's index of the page ID; -1 without a profile.
  int GetTabItemIndexByID(uint32_t pageID) const;
  // The touch-up action of every tab button.
  void OnPageInfoItem(ui::View* button);
  // The more menu hid: the tab selected before the more tab is highlighted again.
  void OnHiddenMoreView(const sys::Notification& notification);

  int64_t nSelected() const { return nSelected_; }
  void setNSelected(int64_t v) { nSelected_ = v; }
  int64_t nPreSelectd() const { return nPreSelectd_; }
  void setNPreSelectd(int64_t v) { nPreSelectd_ = v; }
  const std::shared_ptr<ui::ImageView>& pBackGroundView() const { return pBackGroundView_; }
  void setPBackGroundView(std::shared_ptr<ui::ImageView> v) { pBackGroundView_ = std::move(v); }

private:
  void observe();
  // The button of tab k (none for an index without one).
  qzrUISwitch* buttonAt(int64_t index);
  std::shared_ptr<QZRUIToolBarViewDelegate> toolBarDelegate() const;

  int64_t nSelected_ = 0;
  int64_t nPreSelectd_ = -1;
  std::shared_ptr<ui::ImageView> pBackGroundView_;
  sys::ObserverToken moreObserver_;
  sys::ObserverToken themeObserver_;
  sys::ObserverToken statusObserver_;
};
