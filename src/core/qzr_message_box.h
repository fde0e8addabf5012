// QZRUIMessageBox: the application's own modal message box: a title, a text and up to two
// typed buttons (plus an optional close button) on a rounded panel over a dimmed screen.
// On a phone it is a view on the key window; several may be open and only the newest
// shows. On a tablet the same call shows a system alert whose clicks go straight to the
// box's delegate.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/text_attributes.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

class QZRUIMessageBox;

// Receiver of a box's answers. It is a platform alert delegate as well: on a tablet the
// box is a system alert whose clicks arrive as clickedButtonAtIndex(alert, index), the
// alert carrying the box's tag. A page that asks questions implements both.
class QZRUIMessageBoxDelegate : public ui::AlertViewDelegate {
public:
  // The box and the tag of the chosen button (OK 0, cancel 1 for type 3; the single
  // button of types 1 and 2 is 0).
  virtual void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) {}
};

class QZRUIMessageBox : public ui::View,
                        public ui::TextViewDelegate,
                        public ui::GestureRecognizerDelegate,
                        public ui::AlertViewDelegate {
public:
  using Block = std::function<void(int64_t tag)>;

  static constexpr long kDimmingViewTag = 629145;
  static constexpr long kCloseButtonTag = 39030;
  static constexpr long kSeparatorTag = 17185;
  static constexpr long kVerticalSeparatorTag = 17186;
  static constexpr const char* kDefaultTitle = "系统提示";
  static constexpr const char* kDefaultOK = "确定";
  static constexpr const char* kDefaultCancel = "取消";
  // The name of the optional style hook a build may register for this class (sys::Hooks);
  // it receives the box and answers the style dictionary.
  static constexpr const char* kStyleHook = "qzrMsgBoxSetProperties";

  // initWithFrame: defaults, type 3, no delegate and no block.
  explicit QZRUIMessageBox(gfx::Rect frame);
  ~QZRUIMessageBox() override;
  std::string className() const override { return "QZRUIMessageBox"; }

  static std::shared_ptr<QZRUIMessageBox> create(gfx::Rect frame);
  // initWithFrame:nBoxType_:delegate_:block: — on a phone also attaches the pan recogniser
  // that swallows drags on the box. Callers pass the main screen's bounds.
  static std::shared_ptr<QZRUIMessageBox> create(gfx::Rect frame, int32_t nBoxType,
                                                 std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                 Block block = {});

  // ---- configuration
  void setButtonText(std::string ok, std::string cancel);
  const std::string& m_nsTitle() const { return m_nsTitle_; }
  void setM_nsTitle(std::string title) { m_nsTitle_ = std::move(title); }
  const std::string& m_nsContent() const { return m_nsContent_; }
  void setM_nsContent(std::string content) { m_nsContent_ = std::move(content); }
  int64_t m_nType() const { return m_nType_; }
  bool bHasClose() const { return bHasClose_; }
  void setBHasClose(bool v) { bHasClose_ = v; }
  bool bDismiss() const { return bDismiss_; }
  // Whether the box holds its delegate until it is answered (set before it shows): a
  // confirmation whose page may close while it is open still reaches its delegate, which can
  // then tell what became of what was confirmed. On a tablet the alert holds it instead.
  void setHoldsDelegate(bool holds) { holdsDelegate_ = holds; }
  bool holdsDelegate() const { return holdsDelegate_; }
  const std::string& m_nsOK() const { return m_nsOK_; }
  const std::string& m_nsCancel() const { return m_nsCancel_; }
  std::shared_ptr<QZRUIMessageBoxDelegate> m_pDelegate() const { return m_pDelegate_.lock(); }
  const Block& blockcomple() const { return blockcomple_; }
  const gfx::Font& m_TitleFont() const { return m_TitleFont_; }
  const gfx::Font& m_ContentFont() const { return m_ContentFont_; }

  // ---- what the show worked out (phone)
  double m_fBoxHeight() const { return m_fBoxHeight_; }
  ui::TextView* m_pTextView() const { return m_pTextView_.get(); }
  ui::Button* ButtonOK() const { return buttonOK_.get(); }
  ui::Button* ButtonCancel() const { return buttonCancel_.get(); }
  ui::Button* ButtonClose() const { return buttonClose_.get(); }
  ui::PanGestureRecognizer* panRecognizer() const { return panRecognizer_.get(); }
  ui::View* pBackView() const { return pBackView_.get(); }
  uint32_t nTitleAligment() const { return nTitleAligment_; }
  uint32_t nSeperLineForBottom() const { return nSeperLineForBottom_; }
  double fBorderCornerRadius() const { return fBorderCornerRadius_; }
  const std::string& nsBackColor() const { return nsBackColor_; }
  const std::string& nsTitleBackColor() const { return nsTitleBackColor_; }
  const std::string& nsBtnOKTitleColor() const { return nsBtnOKTitleColor_; }
  const std::string& nsBtnCancelTitleColor() const { return nsBtnCancelTitleColor_; }
  const std::string& nsBtnOKImg() const { return nsBtnOKImg_; }
  const std::string& nsBtnCancelImg() const { return nsBtnCancelImg_; }

  // Adds the attributes to the first occurrence of the text in the message, in the text
  // view's attributed text; nothing before the first show (no text view yet), for an empty
  // text or one the message does not hold.
  void setTextArrtibutes(const gfx::TextAttributes& attributes, std::string_view forString);

  // ---- showing and closing
  // The view is not used: the box goes onto the key window (a system alert on a tablet).
  void showForView(ui::View* view, bool animated);
  void showForView(ui::View* view) { showForView(view, false); }
  // A page's box (phone): shown over `page` alone, as a browser tab's dialog, in it and
  // covering its bounds, so the title bar, the tab bar and the rest of the window stay live;
  // it goes wherever the page goes (hidden, moved or gone with it) and follows its size. It
  // joins neither the open boxes nor their dimming: the client's own boxes stay above it.
  void showOverPage(ui::View& page, bool animated);
  bool overPage() const { return overPage_; }
  void hide();
  // Touch-up-inside of the three buttons; anything that is not a button is ignored.
  void OnButtonClick(ui::Control* sender);
  // The pop animation on the view; its hidden flag becomes the opposite of bShow at once.
  void showWithAnimated(ui::View& view, bool bShow);

  // ---- process-wide state of the phone path
  static const std::vector<std::shared_ptr<QZRUIMessageBox>>& openBoxes();
  static int32_t openBoxCount();
  // Puts the open boxes, with their dimming, back in front of their window: over a page
  // presented after them, which would otherwise hide them until it closes.
  static void bringOpenBoxesToFront();

  // ---- delegate roles
  // When the box itself is a system alert's delegate: block, delegate, hide.
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;
  // Never lets the pan recogniser act; a touch on a type-0 box closes it.
  std::optional<bool> gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& g,
                                                          const ui::Touch& touch) override;

  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void layoutSubviews() override;

private:
  // Lays the panel out in `frame` (the box's frame): `textRoom` is the height the text is
  // measured in (with the title and spacing), `heightCap` the most the panel takes before its
  // button row.
  void layOut(gfx::Rect frame, double textRoom, double heightCap);
  void showOnPad();
  void applyStyleHook();
  void CreateButton();
  gfx::Color panelColor() const;
  std::shared_ptr<QZRUIMessageBox> self();

  std::string m_nsTitle_;
  std::string m_nsContent_;
  int64_t m_nType_ = 3;
  gfx::Font m_TitleFont_;
  gfx::Font m_ContentFont_;
  double m_fBoxHeight_ = 0;
  std::shared_ptr<ui::TextView> m_pTextView_;
  std::shared_ptr<ui::Button> buttonOK_;
  std::shared_ptr<ui::Button> buttonCancel_;
  std::shared_ptr<ui::Button> buttonClose_;
  std::weak_ptr<QZRUIMessageBoxDelegate> m_pDelegate_;
  bool holdsDelegate_ = false;
  // The delegate held while the box is shown (holdsDelegate_, phone).
  std::shared_ptr<QZRUIMessageBoxDelegate> heldDelegate_;
  std::string m_nsOK_ = kDefaultOK;
  std::string m_nsCancel_ = kDefaultCancel;
  bool bHasClose_ = false;
  bool bDismiss_ = false;
  Block blockcomple_;
  std::shared_ptr<ui::PanGestureRecognizer> panRecognizer_;
  uint32_t nTitleAligment_ = 0;
  uint32_t nSeperLineForBottom_ = 0;
  std::string nsBtnOKTitleColor_;
  std::string nsBtnCancelTitleColor_;
  std::string nsBackColor_;
  std::shared_ptr<ui::View> pBackView_;
  double fBorderCornerRadius_ = 0;
  std::string nsTitleBackColor_;
  std::string nsBtnOKImg_;
  std::string nsBtnCancelImg_;
  // On the key window and in the open-box list, or on its page (a hide of a box not shown
  // changes nothing).
  bool shown_ = false;
  bool overPage_ = false;
  double heightCap_ = 0;
  gfx::Size laidOutFor_;  // a page's box: the page size it was laid out for
};
