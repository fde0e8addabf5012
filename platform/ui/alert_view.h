// System alerts and action sheets: views shown in the alert-level window, with a title, a
// message, buttons, a tag, a delegate told the clicked index and completion blocks. Every
// alert and sheet shown is recorded, so tests can find the one on top and press a button.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class ActionSheet;
class AlertView;
class BarButtonItem;
class Button;
class Label;
class TextField;
class Window;

class AlertViewDelegate {
public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView&, long index) {}
  virtual void willPresentAlertView(AlertView&) {}
  virtual void didPresentAlertView(AlertView&) {}
  virtual void willDismissWithButtonIndex(AlertView&, long index) {}
  virtual void didDismissWithButtonIndex(AlertView&, long index) {}
};

class ActionSheetDelegate {
public:
  virtual ~ActionSheetDelegate() = default;
  virtual void clickedButtonAtIndex(ActionSheet&, long index) {}
  virtual void willPresentActionSheet(ActionSheet&) {}
  virtual void didPresentActionSheet(ActionSheet&) {}
  virtual void willDismissWithButtonIndex(ActionSheet&, long index) {}
  virtual void didDismissWithButtonIndex(ActionSheet&, long index) {}
};

// What alerts and sheets share: buttons, visibility, the completion block, the alert window.
class AlertBase : public View {
public:
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  // Adds a button at the end; answers its index.
  long addButtonWithTitle(const std::string& title);
  std::string buttonTitleAtIndex(long index) const;
  long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long i) { cancelIndex_ = i; }
  const std::string& title() const { return title_; }
  void setTitle(std::string t);
  bool isVisible() const { return visible_; }
  // Runs after the delegate heard the click, with the clicked index.
  void setCompletion(std::function<void(long index)> fn) { completion_ = std::move(fn); }
  // The button the user pressed: delegate, completion, then dismissal.
  void pressButton(long index);
  // Takes it off screen as if that button was pressed, without the click callback (and
  // without the completion).
  void dismissWithClickedButtonIndex(long index, bool animated);
  Button* buttonView(long index) const;
  void layoutSubviews() override;

protected:
  AlertBase();
  void present();
  // Presents the panel over `page` alone: in it, centred, on a backdrop over the page only,
  // so the rest of the screen stays live; it goes wherever the page goes.
  void presentOver(View& page);
  // Whether the panel stands as a pop-over (a tablet's sheet shown from a rect): nothing dims
  // the screen around it, and a tap outside it puts it away as its cancel button does.
  virtual bool popsOver() const { return false; }
  virtual void notifyClicked(long index) = 0;
  virtual void notifyWillPresent() = 0;
  virtual void notifyDidPresent() = 0;
  virtual void notifyWillDismiss(long index) = 0;
  virtual void notifyDidDismiss(long index) = 0;
  // Places the panel in the alert window.
  virtual void placeIn(Window& window) = 0;
  void rebuildButtons();

  std::string title_;
  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;
  bool visible_ = false;
  std::function<void(long)> completion_;
  std::shared_ptr<Label> titleLabel_;
  std::vector<std::shared_ptr<Button>> buttonViews_;
  std::shared_ptr<View> dimming_;

private:
  class Backdrop;
};

enum class AlertViewStyle { Default = 0, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public AlertBase {
public:
  static constexpr double kWidth = 270;
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
  std::string className() const override { return "UIAlertView"; }

  const std::string& message() const { return message_; }
  void setMessage(std::string m);
  long firstOtherButtonIndex() const { return cancelIndex_ == 0 ? (numberOfButtons() > 1 ? 1 : -1) : (numberOfButtons() > 0 ? 0 : -1); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  AlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(AlertViewStyle s);
  TextField* textFieldAtIndex(long index) const;

  void show();
  // Shows it over `page` only, as a browser tab's dialog: the page is dimmed and takes no touch
  // while the rest of the screen stays live, and the alert stays with the page (hidden, moved
  // or gone with it). Its message is cut to what fits in the page. Recorded with the others.
  void showOverPage(View& page);
  // Whether it stands over a page rather than the whole screen.
  bool overPage() const { return overPage_; }
  Label* messageLabel() const { return messageLabel_.get(); }
  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

protected:
  void notifyClicked(long index) override;
  void notifyWillPresent() override;
  void notifyDidPresent() override;
  void notifyWillDismiss(long index) override;
  void notifyDidDismiss(long index) override;
  void placeIn(Window& window) override;

private:
  std::string message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  AlertViewStyle style_ = AlertViewStyle::Default;
  std::shared_ptr<Label> messageLabel_;
  std::vector<std::shared_ptr<TextField>> fields_;
  bool overPage_ = false;
  double heightLimit_ = 0;  // over a page: the most it may take, 0 for none
};

// Where a sheet was shown from.
enum class SheetAnchor { View, Toolbar, TabBar, Rect, BarButtonItem, KeyWindow };

class ActionSheet : public AlertBase {
public:
  // Buttons in index order: destructive, others, cancel.
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
              std::vector<std::string> otherButtonTitles = {});
  std::string className() const override { return "UIActionSheet"; }

  long destructiveButtonIndex() const { return destructiveIndex_; }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }

  void showInView(View* view);
  void showFromToolbar(View* toolbar);
  void showFromTabBar(View* tabBar);
  void showFromRect(gfx::Rect rect, View* inView, bool animated);
  void showFromBarButtonItem(const BarButtonItem* item, bool animated);
  SheetAnchor anchor() const { return anchor_; }
  // The anchor rect in window coordinates (tablet: the sheet points at it).
  gfx::Rect anchorRect() const { return anchorRect_; }

  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

protected:
  void notifyClicked(long index) override;
  void notifyWillPresent() override;
  void notifyDidPresent() override;
  void notifyWillDismiss(long index) override;
  void notifyDidDismiss(long index) override;
  void placeIn(Window& window) override;
  bool popsOver() const override;

private:
  std::weak_ptr<ActionSheetDelegate> delegate_;
  long destructiveIndex_ = -1;
  SheetAnchor anchor_ = SheetAnchor::KeyWindow;
  gfx::Rect anchorRect_;
};

// Every alert and sheet shown, in order; the visible ones, top last.
class Alerts {
public:
  static std::vector<std::shared_ptr<AlertBase>> history();
  static std::vector<std::shared_ptr<AlertBase>> visible();
  static std::shared_ptr<AlertBase> top();
  static std::shared_ptr<AlertView> topAlert();
  static std::shared_ptr<ActionSheet> topSheet();
  // Presses button i of the alert or sheet on top; false when none is shown.
  static bool pressButton(long index);
  // The alert-level window the alerts show in (made on first use).
  static std::shared_ptr<Window> window();
  static void reset();

  static void shown(const std::shared_ptr<AlertBase>& a);
  static void hidden(const AlertBase* a);
};

}  // namespace ui
