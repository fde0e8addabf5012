/*
 * Draws a title bar from a packed type number and sends its taps either to the page or to the
 * message hub. The type holds one choice per four bits: left button in bits 0-3, middle buttons in
 * 4-7, right in 8-11, centre in 12-15 and, on tablets, the full-screen button in 16-19. A new
 * frame leads through setTitleFrame to the phone or the tablet layout, which reuse views kept in
 * members or found by tag, so they can run again at any time. Changes of stock data store their
 * values and then run that layout again. The DealWith... methods lay out a second, tag-based set
 * of views by hand.
 */
#include "framework/qzr_base_title_view_old.h"

#include <algorithm>
#include <cmath>

#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_foundation_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"

using gfx::Rect;
using ui::Button;

namespace {

// Message IDs the bar sends to the hub.
constexpr int64_t kMsgEditUserStock = 3303;
constexpr int64_t kMsgReportMarket = 3212;
constexpr int64_t kMsgFunctions = 13401;
constexpr int64_t kMsgStockSearch = 3302;
constexpr int64_t kMsgContact = 5813;

// How far shrink-to-fit labels may shrink their font.
constexpr double kMinimumTextScale = 0.5;

// Status bar skipped at the top of the 64-point bar.
constexpr double kStatusBarHeight = 20;

// A function-local static is built on first use, so the sink can be set or read during start-up
// whatever order other statics are built in.
qzrTitleBarMsgSink& msgSink() {
  static qzrTitleBarMsgSink sink;
  return sink;
}

gfx::Font helvetica(double size) { return gfx::Font::named("HelveticaNeue", size); }
gfx::Font helveticaBold(double size) { return gfx::Font::named("HelveticaNeue-Bold", size); }

// The configuration's switch that moves stock search off the title bar.
bool searchFuncOff() {
  // Without a configuration the switch counts as unset, so search stays on the bar.
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bNSearchFunc();
}

std::shared_ptr<Button> customButton() {
  auto b = Button::buttonWithType(ui::ButtonType::Custom);
  b->setShowsTouchWhenHighlighted(true);
  return b;
}

// A picture on the phone's bar that a larger button laid over it acts for (the stock arrows
// and the own-stock icon): it takes no touches of its own, so a tap on it reaches that button.
std::shared_ptr<Button> arrowPicture(long tag, const gfx::ImagePtr& picture) {
  auto b = Button::buttonWithType(ui::ButtonType::Custom);
  b->setTag(tag);
  b->setImage(picture, ui::ControlStateNormal);
  b->setUserInteractionEnabled(false);
  return b;
}

// A label's look as the bar makes them: clear, centred, white unless told otherwise.
void styleLabel(ui::Label& l, gfx::Font font, gfx::Color color = gfx::Color::white(), bool shrink = true) {
  l.setBackgroundColor(gfx::Color::clear());
  l.setTextAlignment(gfx::TextAlignment::Center);
  l.setAdjustsFontSizeToFitWidth(shrink);
  if (shrink) l.setMinimumScaleFactor(kMinimumTextScale);
  l.setTextColor(std::move(color));
  l.setFont(std::move(font));
}

void setTextButton(Button& b, const std::string& title) {
  b.setTitle(title, ui::ControlStateNormal);
  b.setTitle(title, ui::ControlStateHighlighted);
  b.setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  b.setTitleColor(gfx::Color::white(), ui::ControlStateHighlighted);
}

// The fallback stands in for a picture that could not be loaded, so its button still gets a size
// that can be tapped.
gfx::Size sizeOr(const gfx::ImagePtr& image, gfx::Size fallback) { return image ? image->size() : fallback; }

// The back arrow is a picture smaller than the bar (30 points): it takes the taps of the bar's
// whole height under the status bar, and of its left edge up to 44 points across, around it.
constexpr double kBackTapWidth = 44;
// Negative insets widen the tap area, and min(0, ...) keeps an edge from ever moving inwards. For
// a picture at (5, 27) of 51 x 30 in a bar with top 20 and height 44, the insets are top -7, left
// -5, bottom -7 and right 0, because its right edge at 56 is already past 44. Taps then count from
// x 0 to 56 and y 20 to 64.
void takeTapsAcrossTheBar(Button& back, double barLeft, double top, double height) {
  const Rect f = back.frame();
  back.setHitTestEdgeInsets({std::min(0.0, top - f.origin.y), std::min(0.0, barLeft - f.origin.x),
                             std::min(0.0, f.maxY() - (top + height)),
                             std::min(0.0, f.maxX() - (barLeft + kBackTapWidth))});
}

// The title split at the literal backslash sequence "\r\n" (not the control characters).
std::vector<std::string> titleLines(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  return sys::split(text, "\\r\\n");
}

}  // namespace

static qzrTitleBarCloseAction& closeAction() {
  static qzrTitleBarCloseAction action;
  return action;
}

// The action given here replaces the whole of OnBtnClose's own behaviour; an empty one brings that
// behaviour back.
void qzrSetTitleBarCloseAction(qzrTitleBarCloseAction action) { closeAction() = std::move(action); }

void qzrSetTitleBarMsgSink(qzrTitleBarMsgSink sink) { msgSink() = std::move(sink); }

// A sink takes the message instead of the hub, not in addition to it.
void qzrTitleBarSendMsg(int64_t msg, const sys::Param& wParam, const sys::Param& lParam) {
  if (auto& sink = msgSink()) sink(msg, wParam, lParam);
  else QZRUIBaseVCMsg::OnMsg(msg, wParam, lParam);
}


// ---------------------------------------------------------------- making and typing

QZRUIBaseTitleViewOld::QZRUIBaseTitleViewOld() { initdata(); }

// The type is just stored here. Nothing is laid out during construction, because the buttons'
// actions need self(), which works once a shared_ptr owns the bar.
QZRUIBaseTitleViewOld::QZRUIBaseTitleViewOld(Rect frame) : QZRUIBaseView(frame) {
  initdata();
  nType_ = 0;
}

QZRUIBaseTitleViewOld::QZRUIBaseTitleViewOld(Rect frame, int32_t type) : QZRUIBaseView(frame) {
  initdata();
  nType_ = type;
}

// nType_ is not touched, so the constructors that set a type do so after this call.
void QZRUIBaseTitleViewOld::initdata() {
  nsType_.clear();
  nsTitle_.clear();
  setNsStockCode("");
  nsStockName_.clear();
  pSearchBar_.reset();
  nLeftViewWidth_ = 0;
  bShowSearchBar_ = true;
  bHasCloseBtn_ = false;
  nStockType_ = 0;
  nStatus_ = 0;
}

bool QZRUIBaseTitleViewOld::isPhone() { return !qzrDeviceIsPad(); }

std::shared_ptr<QZRUIBaseTitleViewOld> QZRUIBaseTitleViewOld::self() {
  return std::static_pointer_cast<QZRUIBaseTitleViewOld>(shared_from_this());
}

// A null result means there is no page to take this action; callers use it to choose a fallback or
// to leave the button without an action.
std::shared_ptr<QZRUIBaseViewDelegate> QZRUIBaseTitleViewOld::delegateFor(qzrOwnerOp op) const {
  return qzrDelegateFor(pDelegate(), op);
}

namespace {
// The switch has no default, so a compiler can warn when a new operation lacks its name; the same
// holds for invoke below, and both have to be extended together.
const char* opName(qzrOwnerOp op) {
  switch (op) {
    case qzrOwnerOp::OnReturnBack: return "OnReturnBack";
    case qzrOwnerOp::OnBtnPreStock: return "OnBtnPreStock:";
    case qzrOwnerOp::OnBtnNextStock: return "OnBtnNextStock:";
    case qzrOwnerOp::OnBtnEditUserStock: return "OnBtnEditUserStock:";
    case qzrOwnerOp::OnBtnFullScreen: return "OnBtnFullScreen:";
    case qzrOwnerOp::OnContactUS: return "OnContactUS:";
    case qzrOwnerOp::OnBtnAddStock: return "OnBtnAddStock:";
    case qzrOwnerOp::OnSetButton: return "OnSetButton:";
    case qzrOwnerOp::OnBtnSearch: return "OnBtnSearch:";
    case qzrOwnerOp::OnToolbarMenuClick: return "OnToolbarMenuClick:";
  }
  return "";
}

void invoke(QZRUIBaseViewDelegate& d, qzrOwnerOp op, ui::View* sender) {
  switch (op) {
    case qzrOwnerOp::OnReturnBack: d.OnReturnBack(); break;
    case qzrOwnerOp::OnBtnPreStock: d.OnBtnPreStock(sender); break;
    case qzrOwnerOp::OnBtnNextStock: d.OnBtnNextStock(sender); break;
    case qzrOwnerOp::OnBtnEditUserStock: d.OnBtnEditUserStock(sender); break;
    case qzrOwnerOp::OnBtnFullScreen: d.OnBtnFullScreen(sender); break;
    case qzrOwnerOp::OnContactUS: d.OnContactUS(sender); break;
    case qzrOwnerOp::OnBtnAddStock: d.OnBtnAddStock(sender); break;
    case qzrOwnerOp::OnSetButton: d.OnSetButton(sender); break;
    case qzrOwnerOp::OnBtnSearch: d.OnBtnSearch(sender); break;
    case qzrOwnerOp::OnToolbarMenuClick: d.OnToolbarMenuClick(sender); break;
  }
}
}  // namespace

// Returns false, leaving the button as it was, when no page takes the operation. The page is held
// weakly, so a button does not keep it alive, and a tap after the page is gone does nothing.
bool QZRUIBaseTitleViewOld::attachDelegate(Button& button, qzrOwnerOp op) {
  auto owner = pDelegate();
  auto d = qzrDelegateFor(owner, op);
  if (!d) return false;
  std::weak_ptr<QZRUIBaseViewDelegate> weak = d;
  // The action is registered under the owner, which is what lets phoneLeftField clear it later by
  // passing the same owner to removeTarget.
  button.addTarget(std::weak_ptr<void>(owner), opName(op),
                   [weak, op](ui::Control& sender) {
                     if (auto page = weak.lock()) invoke(*page, op, &sender);
                   },
                   ui::ControlEventTouchUpInside);
  return true;
}

void QZRUIBaseTitleViewOld::attachSelf(Button& button, const char* name,
                                       void (QZRUIBaseTitleViewOld::*action)(ui::View*)) {
  // The bar owns its buttons, so a strong pointer in the action would form a cycle (bar, button,
  // action, bar) and the bar would never be freed.
  std::weak_ptr<QZRUIBaseTitleViewOld> weak = self();
  button.addTarget(std::weak_ptr<void>(weak), name,
                   [weak, action](ui::Control& sender) {
                     if (auto bar = weak.lock()) ((*bar).*action)(&sender);
                   },
                   ui::ControlEventTouchUpInside);
}

void QZRUIBaseTitleViewOld::attachSelf(Button& button, const char* name, void (QZRUIBaseTitleViewOld::*action)()) {
  std::weak_ptr<QZRUIBaseTitleViewOld> weak = self();
  button.addTarget(std::weak_ptr<void>(weak), name,
                   [weak, action](ui::Control&) {
                     if (auto bar = weak.lock()) ((*bar).*action)();
                   },
                   ui::ControlEventTouchUpInside);
}

// On a tablet the new type is laid out at once. On a phone it is stored for the next setFrame, and
// just the hand-laid views already present are shown or hidden here.
void QZRUIBaseTitleViewOld::setNType(int32_t type) {
  nType_ = type;
  if (tabletLayout()) {
    setTitleType_iPad(type);
    return;
  }
  std::optional<bool> arrowsHidden, editHidden;
  switch (type) {
    // These are packed types in decimal: 257 is 0x101, 1281 is 0x501, 260 is 0x104 and 8465 is
    // 0x2111. 260 keeps the edit button because its left field is 4. Other types leave the views
    // as they are.
    case 257:
    case 1281: arrowsHidden = true; editHidden = true; break;
    case 260: arrowsHidden = false; editHidden = false; break;
    case 8465: arrowsHidden = false; editHidden = true; break;
    default: return;
  }
  // The loop depends on the tags from kHandLaidCentre to kNextArrow staying consecutive; a new tag
  // put between them would be shown and hidden along with the arrows.
  for (long tag = qzrTitleTag::kHandLaidCentre; tag <= qzrTitleTag::kNextArrow; ++tag) {
    if (auto* v = viewWithTag(tag)) v->setHidden(*arrowsHidden);
  }
  if (auto* v = viewWithTag(qzrTitleTag::kHandLaidEdit)) v->setHidden(*editHidden);
}

// ---------------------------------------------------------------- layout

void QZRUIBaseTitleViewOld::setFrame(Rect frame) {
  // An empty frame is ignored and the old one stays. A phone with a style text stores the frame
  // and stops, as the derived class draws that bar itself.
  if (frame.isEmpty()) return;
  ui::View::setFrame(frame);
  if (isPhone() && !nsType_.empty()) return;
  setTitleFrame(frame);
}

void QZRUIBaseTitleViewOld::setTitleFrame(Rect) {
  // The close button is laid out before the fields and brought to the front after them, since
  // views added by the layout would otherwise cover it.
  if (bHasCloseBtn_) layoutCloseButton();
  if (tabletLayout()) {
    setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorTitle());
    setTitleType_iPad(nType_);
  } else {
    setFrame_iphone(bounds());
  }
  if (auto* close = viewWithTag(qzrTitleTag::kClose)) bringSubviewToFront(close);
}

void QZRUIBaseTitleViewOld::layoutCloseButton() {
  Rect b = bounds();
  // The button sits at the right edge. Below the 20-point status bar, 6 + 32 leaves another 6
  // points in a bar 64 high, so it is centred there.
  Rect frame(b.size.width - 32, b.origin.y + 6 + kStatusBarHeight, 32, 32);
  if (auto* existing = viewWithTag(qzrTitleTag::kClose)) {
    existing->setFrame(frame);
    return;
  }
  auto close = customButton();
  close->setTag(qzrTitleTag::kClose);
  close->setFrame(frame);
  close->setImage(imageQzrNamed("QZRButtonClose.png"), ui::ControlStateNormal);
  attachSelf(*close, "OnBtnClose", &QZRUIBaseTitleViewOld::OnBtnClose);
  addSubview(close);
}

void QZRUIBaseTitleViewOld::setFrame_iphone(Rect) {
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorTitle());
  setTitleType(nType_);
}

// Takes the type apart. For 0x2111 the left field is 1 (back), the middle 1 (stock arrows), the
// right 1 (search) and the centre 2 (stock name and code). The centre has to be laid out before
// the middle, because the arrows are placed from the title label's frame.
void QZRUIBaseTitleViewOld::setTitleType(int32_t type) {
  Rect b = bounds();
  if (b.isEmpty()) return;
  const double top = b.origin.y + kStatusBarHeight;
  const double h = b.size.height - kStatusBarHeight;
  phoneLeftField(type & 0xF, b, top, h);
  phoneCentreField((type >> 12) & 0xF, b, top, h);
  phoneMiddleField((type >> 4) & 0xF, b);
  phoneRightField((type >> 8) & 0xF, b, top, h);
}

// The choices are 1 back, 2 logo, 4 edit and 8 market; other values hide the button. One button
// serves all of them, so each branch resets what another may have left, such as the widened tap
// area.
void QZRUIBaseTitleViewOld::phoneLeftField(int value, Rect b, double top, double h) {
  if (value != 1 && value != 2 && value != 4 && value != 8) {
    if (firstBtn_) firstBtn_->setHidden(true);
    return;
  }
  if (!firstBtn_) {
    firstBtn_ = Button::buttonWithType(ui::ButtonType::Custom);
    addSubview(firstBtn_);
  }
  Button& btn = *firstBtn_;
  btn.setHidden(false);
  auto owner = pDelegate();
  if (value == 1 || value == 2) {
    std::string name = "QZRnavbarbackbg.png";
    // The logo has a second picture for when the application's icon badge stands at 1 or more.
    if (value == 2) name = ui::Application::shared().applicationIconBadgeNumber() >= 1 ? "QZRLogo+1.png" : "QZRLogo.png";
    auto image = imageQzrNamed(name);
    gfx::Size size = sizeOr(image, {51, 30});
    // A picture higher than the bar is shrunk in proportion: 100 x 88 with h = 44 gives 50 x 44.
    // The width is worked out first because it needs the old height.
    if (image && size.height > h) {
      size.width = h * size.width / size.height;
      size.height = h;
    }
    btn.setFrame(Rect(b.origin.x + (value == 1 ? 5 : 0), top + (h - size.height) / 2, size.width, size.height));
    btn.setBackgroundImage(image, ui::ControlStateNormal);
    btn.titleLabel()->setFont(helvetica(14));
    btn.setHitTestEdgeInsets({});
    if (value == 1) {
      btn.setTag(qzrTitleTag::kBack);
      takeTapsAcrossTheBar(btn, b.origin.x, top, h);
      // This runs on each layout, so the page's earlier actions are removed before the action is
      // attached again. If no page takes the operation, the existing actions are left alone.
      if (delegateFor(qzrOwnerOp::OnReturnBack)) {
        btn.removeTarget(std::weak_ptr<void>(owner), "", ui::ControlEventAllEvents);
        attachDelegate(btn, qzrOwnerOp::OnReturnBack);
      }
    } else {
      // The button may have been the back button before; without the removal, a tap on the logo
      // would also take the page back.
      if (owner) btn.removeTarget(std::weak_ptr<void>(owner), "", ui::ControlEventAllEvents);
      btn.setTitle(std::string(), ui::ControlStateNormal);
      attachSelf(btn, "OnContactUS:", &QZRUIBaseTitleViewOld::OnContactUS);
    }
    return;
  }
  btn.setBackgroundImage(imageQzrNamed("QZRNavButtonBG.png"), ui::ControlStateNormal);
  btn.titleLabel()->setFont(helvetica(14));
  btn.setHitTestEdgeInsets({});
  setTextButton(btn, value == 4 ? "编辑" : "市场");
  if (value == 4) attachSelf(btn, "OnEditUserStock", &QZRUIBaseTitleViewOld::OnEditUserStock);
  else attachSelf(btn, "OnReportMarket", &QZRUIBaseTitleViewOld::OnReportMarket);
  btn.setShowsTouchWhenHighlighted(true);
  btn.setFrame(Rect(b.origin.x + 5, top + 6, 50, 32));
}

// Field 4 is an image view over the whole bar, whose picture setTitle supplies for the types it
// checks. Other values use a label of 140 x 35 centred below the status bar: at x 90 and y 24.5 in
// a bar of 320 x 64.
void QZRUIBaseTitleViewOld::phoneCentreField(int value, Rect b, double top, double h) {
  if (value == 4) {
    if (!imageView_) {
      imageView_ = std::make_shared<ui::ImageView>(b);
      addSubview(imageView_);
    } else {
      imageView_->setFrame(b);
    }
    return;
  }
  Rect frame(b.origin.x + (b.size.width - 140) / 2, top + (h - 35) / 2, 140, 35);
  if (!titlelabel_) {
    titlelabel_ = std::make_shared<ui::Label>(frame);
    styleLabel(*titlelabel_, helveticaBold(19));
    addSubview(titlelabel_);
  } else {
    titlelabel_->setFrame(frame);
  }
  titlelabel_->setHidden(false);
  if (value == 2) stockTitle();
  else setTitleNormal();
}

// Finds or makes the upper line inside the title label. The result is null just when there is no
// title label, and the raw pointer stays good because the label holds the line as its subview.
ui::Label* QZRUIBaseTitleViewOld::upperLine() {
  if (!titlelabel_) return nullptr;
  if (auto* l = titlelabel_->viewWithTagAs<ui::Label>(qzrTitleTag::kUpperLine)) return l;
  auto l = std::make_shared<ui::Label>();
  l->setTag(qzrTitleTag::kUpperLine);
  styleLabel(*l, helvetica(17));
  titlelabel_->addSubview(l);
  return l.get();
}

ui::Label* QZRUIBaseTitleViewOld::lowerLine() {
  if (!titlelabel_) return nullptr;
  if (auto* l = titlelabel_->viewWithTagAs<ui::Label>(qzrTitleTag::kLowerLine)) return l;
  auto l = std::make_shared<ui::Label>();
  l->setTag(qzrTitleTag::kLowerLine);
  styleLabel(*l, helvetica(11), gfx::Color::lightText());
  titlelabel_->addSubview(l);
  return l.get();
}

void QZRUIBaseTitleViewOld::setTitleNormal() {
  if (!titlelabel_) return;
  auto parts = titleLines(nsTitle_);
  auto* upperExisting = titlelabel_->viewWithTag(qzrTitleTag::kUpperLine);
  auto* lowerExisting = titlelabel_->viewWithTag(qzrTitleTag::kLowerLine);
  // Without the separator the text goes on the label itself. With it, the first two parts become
  // the lines and further parts are not shown.
  if (parts.size() < 2) {
    titlelabel_->setText(nsTitle_);
    // A one-line title takes the place of an earlier two-line one.
    if (upperExisting) upperExisting->setHidden(true);
    if (lowerExisting) lowerExisting->setHidden(true);
    return;
  }
  const double lw = titlelabel_->bounds().size.width, lh = titlelabel_->bounds().size.height;
  ui::Label* upper = upperLine();
  ui::Label* lower = lowerLine();
  // The upper line takes two thirds of the height and the lower one third, about 23.3 and 11.7 of
  // the label's 35 points.
  upper->setFrame(Rect(0, 0, lw, 2 * lh / 3));
  lower->setFrame(Rect(0, 2 * lh / 3, lw, lh / 3));
  upper->setText(parts[0]);
  lower->setText(parts[1]);
  upper->setHidden(false);
  lower->setHidden(false);
  // The two lines stand in for the label's own text, which would otherwise show beneath them.
  titlelabel_->setText(std::string());
}

// Draws name over code, with an optional market icon and trading-status badge after the code. It
// uses titlelabel_ unchecked, so callers make sure that it exists.
void QZRUIBaseTitleViewOld::stockTitle() {
  ui::Label& label = *titlelabel_;
  const double lw = label.bounds().size.width, lh = label.bounds().size.height;
  ui::Label* name = upperLine();
  name->setFrame(Rect(0, 0, lw, 2 * lh / 3));

  double s = 0;
  gfx::ImagePtr icon;
  const int32_t market = nStockType_;
  if (market < 1) {
  } else if (market == 110 || market == 111 || market == 112 || (market & 0xF000) == 0x2000) {
    s = std::min(std::floor(lh / 3), 12.0);
    icon = imageQzrNamed("QZRHKIcon.png");
  } else {
    // Other markets have no status badge. The member itself is cleared, so a status has to be set
    // again through setStockDetailInfo when the market changes.
    nStatus_ = 0;
  }
  const double badge = nStatus_ > 0 ? 30 : 0;
  const double c = std::floor(gfx::FontMetrics::current().measure(nsStockCode(), helvetica(11)).width);
  // The 10 is two gaps of 5, so code, icon and badge are centred as one group. With an icon of 11,
  // a badge of 30 and a code 40 wide, the total is 91; in a label of 140 the code starts at 24.5,
  // the icon at 69.5 and the badge at 85.5, ending at 115.5.
  const double total = (s > 0 || nStatus_ >= 1) ? s + badge + c + 10 : c;

  ui::Label* code = lowerLine();
  code->setFrame(Rect((lw - total) / 2, 2 * lh / 3, c, lh / 3));

  auto* iconView = label.viewWithTagAs<ui::ImageView>(qzrTitleTag::kMarketIcon);
  auto* statusLabel = label.viewWithTagAs<ui::Label>(qzrTitleTag::kStatusLabel);
  auto* statusBack = label.viewWithTag(qzrTitleTag::kStatusBackground);
  if (market >= 1) {
    // The icon view is made once and found by its tag afterwards. For a market without an icon, s
    // is 0, so the view gets an empty size and a null picture.
    if (!iconView) {
      auto made = std::make_shared<ui::ImageView>();
      made->setTag(qzrTitleTag::kMarketIcon);
      label.addSubview(made);
      iconView = made.get();
    }
    const double iw = std::min(s, 12.0), ih = std::min(s, 9.0);
    Rect iconFrame(code->frame().origin.x + c + 5, 2 * lh / 3 + (lh / 3 - ih) / 2, iw, ih);
    iconView->setFrame(iconFrame);
    iconView->setImage(icon);
    if (nStatus_ >= 1) {
      const double bx = iconFrame.maxX() + 5;
      if (!statusBack) {
        auto made = std::make_shared<ui::View>();
        made->setTag(qzrTitleTag::kStatusBackground);
        made->setBackgroundColor(colorWithQzrRGBStr("241,63,75"));
        label.addSubview(made);
        statusBack = made.get();
      }
      statusBack->setFrame(Rect(bx, iconFrame.origin.y, 30, ih));
      // The label is moved up or down by half the difference between the badge's height and the
      // font's line height, so that its text sits on the middle of the background.
      const double line = gfx::FontMetrics::current().lineHeight(helveticaBold(9));
      if (!statusLabel) {
        auto made = std::make_shared<ui::Label>();
        made->setTag(qzrTitleTag::kStatusLabel);
        made->layer().cornerRadius = 2;
        styleLabel(*made, helveticaBold(9));
        made->setText("可买卖");
        label.addSubview(made);
        statusLabel = made.get();
      }
      statusLabel->setFrame(Rect(bx, iconFrame.origin.y + (ih - line) / 2, 30, ih));
      static const char* texts[] = {"", "可买", "可卖", "可买卖"};
      // The enclosing test keeps the index at 1 or more and this one at 3 or less; a higher status
      // shows no text.
      statusLabel->setText(nStatus_ <= 3 ? texts[nStatus_] : "");
    }
  }
  if (iconView) iconView->setHidden(market < 1);
  if (statusLabel) statusLabel->setHidden(nStatus_ < 1);
  // The background follows the label, so the two appear and vanish together.
  if (statusBack) statusBack->setHidden(statusLabel ? statusLabel->isHidden() : true);

  // A name or a code alone is enough for the two lines. With neither, the page's title takes their
  // place.
  if (!nsStockName_.empty() || !nsStockCode().empty()) {
    name->setText(nsStockName_);
    code->setText(nsStockCode());
    name->setHidden(false);
    code->setHidden(false);
    // The two lines stand in for the label's own text, which would otherwise show beneath them.
    label.setText(std::string());
  } else {
    label.setText(nsTitle_);
    name->setHidden(true);
    code->setHidden(true);
  }
  label.setHidden(false);
}

// Everything here is measured from the title label's frame, so phoneCentreField has to run first.
void QZRUIBaseTitleViewOld::phoneMiddleField(int value, Rect b) {
  const Rect l = titlelabel_ ? titlelabel_->frame() : Rect();
  if (value == 4) {
    auto* icon = viewWithTagAs<Button>(qzrTitleTag::kNextArrow);
    auto picture = imageQzrNamed("QZREditUserStock.png");
    // An icon already on the bar keeps the width of its frame; a new one takes the picture's.
    double width = icon ? icon->frame().size.width : 0;
    std::shared_ptr<Button> madeIcon;
    if (!icon) {
      madeIcon = arrowPicture(qzrTitleTag::kNextArrow, picture);
      addSubview(madeIcon);
      icon = madeIcon.get();
      width = picture ? picture->size().width : 0;
    }
    const double ph = picture ? picture->size().height : 0;
    const double height = ph > 0 ? ph : l.size.height;
    const double y = ph > 0 ? l.origin.y + (l.size.height - ph) / 2 : l.origin.y;
    // With search off the bar, the icon moves to the free right end: a width of 24 in a bar of 320
    // gives x 291. Otherwise it overlaps the title by 15, so a label ending at 230 puts it at 215.
    const double x = searchFuncOff() ? b.size.width - width - 5 : l.maxX() - 15;
    icon->setFrame(Rect(x, y, width, height));
    const bool made = !thirdBtn_;
    if (made) {
      thirdBtn_ = customButton();
      addSubview(thirdBtn_);
    }
    // The button covers the icon exactly and takes the taps that the icon itself refuses. Its
    // action is attached when it is made, so later layouts do not add it again.
    thirdBtn_->setFrame(icon->frame());
    thirdBtn_->setHidden(false);
    if (made) attachDelegate(*thirdBtn_, qzrOwnerOp::OnBtnEditUserStock);
    return;
  }
  if (value == 1) {
    // Finds or makes an arrow and returns it with its width. The raw pointer outlives the local
    // shared pointer because addSubview has given the arrow to the bar.
    auto arrow = [&](long tag, const char* pictureName) -> std::pair<Button*, double> {
      if (auto* existing = viewWithTagAs<Button>(tag)) return {existing, existing->frame().size.width};
      auto picture = imageQzrNamed(pictureName);
      auto made = arrowPicture(tag, picture);
      addSubview(made);
      return {made.get(), picture ? picture->size().width : 0};
    };
    auto [left, lw] = arrow(qzrTitleTag::kPrevArrow, "QZRArrow_Left.png");
    left->setFrame(Rect(l.origin.x - lw, l.origin.y, lw, l.size.height));
    bool made = !secondBtn_;
    if (made) {
      secondBtn_ = customButton();
      addSubview(secondBtn_);
    }
    // Each button covers its arrow and half of the title. With the label from 90 to 230 and arrows
    // 20 wide, the left one spans 70 to 160 and the right one 160 to 250, so they meet in the
    // middle without overlapping.
    secondBtn_->setFrame(Rect(l.origin.x - lw, l.origin.y, lw + l.size.width / 2, l.size.height));
    secondBtn_->setHidden(false);
    if (made) attachDelegate(*secondBtn_, qzrOwnerOp::OnBtnPreStock);

    auto [right, rw] = arrow(qzrTitleTag::kNextArrow, "QZRArrow_Right.png");
    right->setFrame(Rect(l.maxX(), l.origin.y, rw, l.size.height));
    made = !thirdBtn_;
    if (made) {
      thirdBtn_ = customButton();
      addSubview(thirdBtn_);
    }
    thirdBtn_->setFrame(Rect(l.origin.x + l.size.width / 2, l.origin.y, rw + l.size.width / 2, l.size.height));
    thirdBtn_->setHidden(false);
    if (made) attachDelegate(*thirdBtn_, qzrOwnerOp::OnBtnNextStock);
    return;
  }
  if (secondBtn_) secondBtn_->setHidden(true);
  if (thirdBtn_) thirdBtn_->setHidden(true);
}

// Fields 1, 3 and 8 keep an existing button, with the picture and action it was made with, and
// just move and show it. Fields 4 and 5 build a new one on each layout.
void QZRUIBaseTitleViewOld::phoneRightField(int value, Rect b, double top, double h) {
  const double w = b.size.width;
  auto place = [&](const gfx::ImagePtr& picture) {
    gfx::Size size = sizeOr(picture, {48, 30});
    // The button keeps 5 points from the right edge and is centred below the status bar. The
    // fallback size of 48 x 30 in a bar of 320 x 64 gives x 267 and y 27.
    return Rect(w - size.width - 5, top + (h - size.height) / 2, size.width, size.height);
  };
  auto placeExisting = [&](const gfx::ImagePtr& picture) {
    if (!fourthBtn_) return false;
    fourthBtn_->setFrame(place(picture));
    fourthBtn_->setHidden(false);
    return true;
  };
  auto makeRight = [&](const gfx::ImagePtr& background, Rect frame) {
    fourthBtn_ = Button::buttonWithType(ui::ButtonType::Custom);
    fourthBtn_->setBackgroundImage(background, ui::ControlStateNormal);
    fourthBtn_->setFrame(frame);
    return fourthBtn_.get();
  };
  switch (value) {
    case 1: {
      // With search switched off in the configuration, no search button is made.
      if (searchFuncOff()) return;
      auto picture = imageQzrNamed("QZRnavbarsearch.png");
      if (placeExisting(picture)) return;
      Button* btn = makeRight(picture, place(picture));
      btn->setTag(qzrTitleTag::kSearch);
      attachSelf(*btn, "OnBtnSearch:", &QZRUIBaseTitleViewOld::OnBtnSearch);
      break;
    }
    case 3: {
      auto picture = imageQzrNamed("QZRNoAccount.png");
      if (placeExisting(picture)) return;
      Button* btn = makeRight(picture, place(picture));
      btn->titleLabel()->setFont(helvetica(14));
      btn->setTag(qzrTitleTag::kAccount);
      btn->removeTarget(std::weak_ptr<void>(self()), "", ui::ControlEventAllEvents);
      attachSelf(*btn, "OnBtnUserInfo:", &QZRUIBaseTitleViewOld::OnBtnUserInfo);
      break;
    }
    case 8: {
      auto picture = imageQzrNamed("QZRReturnBack.png");
      if (placeExisting(picture)) return;
      Button* btn = makeRight(picture, place(picture));
      btn->setShowsTouchWhenHighlighted(true);
      btn->setTag(qzrTitleTag::kSearch);
      attachDelegate(*btn, qzrOwnerOp::OnReturnBack);
      break;
    }
    case 4:
    case 5: {
      // The old button has to leave the bar before makeRight overwrites fourthBtn_; afterwards
      // this class would have no pointer left to remove it by, and the buttons would pile up.
      if (fourthBtn_) fourthBtn_->removeFromSuperview();
      if (value == 4) {
        Button* btn = makeRight(imageQzrNamed("QZRTabButtonBg.png"), Rect(w - 53, top + (h - 30) / 2, 48, 30));
        btn->setTitle(std::string("设置"), ui::ControlStateNormal);
        attachSelf(*btn, "OnSetButton:", &QZRUIBaseTitleViewOld::OnSetButton);
      } else {
        Button* btn = makeRight(imageQzrNamed("QZRFuncButtonBg.png"), Rect(w - 50, top + (h - 44) / 2, 45, 44));
        btn->setTitle(std::string("功能"), ui::ControlStateNormal);
        btn->titleLabel()->setFont(gfx::Font::system(13));
        attachSelf(*btn, "onFunction:", &QZRUIBaseTitleViewOld::onFunction);
      }
      break;
    }
    default:
      if (fourthBtn_) fourthBtn_->setHidden(true);
      return;
  }
  // Reached just by the paths that made a new button; those that reused or hid one have returned
  // already.
  addSubview(fourthBtn_);
  fourthBtn_->setHidden(false);
}

// The tablet counterpart of setTitleType, with the same field positions and one more field for the
// full-screen button. It runs on each frame or type change, so views are made when first needed
// and otherwise moved.
void QZRUIBaseTitleViewOld::setTitleType_iPad(int32_t type) {
  Rect b = bounds();
  if (b.isEmpty()) return;
  const double x = b.origin.x, w = b.size.width;
  const double top = b.origin.y + kStatusBarHeight, h = b.size.height - kStatusBarHeight;

  // Left field.
  const int left = type & 0xF;
  if (left == 1 || left == 2 || left == 4) {
    if (!firstBtn_) {
      firstBtn_ = Button::buttonWithType(ui::ButtonType::Custom);
      addSubview(firstBtn_);
    }
    Button& btn = *firstBtn_;
    btn.setHidden(false);
    // Clears the tap area a back button may have left; the back branch below widens it again once
    // the frame is set, as the insets are worked out from that frame.
    btn.setHitTestEdgeInsets({});
    if (left == 4) {
      btn.setBackgroundImage(imageQzrNamed("QZRNavButtonBG.png"), ui::ControlStateNormal);
      btn.titleLabel()->setFont(helvetica(14));
      setTextButton(btn, "编辑");
      attachSelf(btn, "OnEditUserStock", &QZRUIBaseTitleViewOld::OnEditUserStock);
      btn.setShowsTouchWhenHighlighted(true);
      btn.setFrame(Rect(5, top + 6, 51, 30));
    } else {
      auto picture = imageQzrNamed(left == 1 ? "QZRnavbarbackbg.png" : "QZRLogo.png");
      gfx::Size size = sizeOr(picture, {51, 30});
      btn.setFrame(Rect(5, top + (h - size.height) / 2, size.width, size.height));
      btn.setBackgroundImage(picture, ui::ControlStateNormal);
      if (left == 1) {
        btn.setTag(qzrTitleTag::kBack);
        takeTapsAcrossTheBar(btn, x, top, h);
        attachDelegate(btn, qzrOwnerOp::OnReturnBack);
      } else {
        btn.setTitle(std::string(), ui::ControlStateNormal);
        attachSelf(btn, "OnContactUS:", &QZRUIBaseTitleViewOld::OnContactUS);
      }
    }
  } else if (firstBtn_) {
    firstBtn_->setHidden(true);
  }

  // Left title area.
  Rect leftArea(x, top, nLeftViewWidth_, h);
  // The label is first made when the left area has a width. Later it follows the area, even down
  // to a width of 0.
  if (!leftTitlelabel_ && nLeftViewWidth_ >= 1) {
    leftTitlelabel_ = std::make_shared<ui::Label>(leftArea);
    styleLabel(*leftTitlelabel_, leftTitlelabel_->font(), gfx::Color::white(), false);
    addSubview(leftTitlelabel_);
  } else if (leftTitlelabel_) {
    leftTitlelabel_->setFrame(leftArea);
  }
  if (leftTitlelabel_) {
    leftTitlelabel_->setHidden(false);
    leftTitlelabel_->setText(nsTitle_);
  }

  // Full-screen field.
  const int full = (type >> 16) & 0xF;
  // Just field value 1 shows the button. The left title is made visible above and hidden again
  // here, so this step has to follow it.
  if (full == 0 || full >= 2) {
    if (fullBtn_) fullBtn_->setHidden(true);
    if (leftTitlelabel_) leftTitlelabel_->setHidden(true);
  } else {
    if (!fullBtn_) {
      fullBtn_ = Button::buttonWithType(ui::ButtonType::Custom);
      addSubview(fullBtn_);
    }
    fullBtn_->setShowsTouchWhenHighlighted(true);
    attachDelegate(*fullBtn_, qzrOwnerOp::OnBtnFullScreen);
    auto picture = imageQzrNamed("QZRFullScreenBtn.png");
    if (picture) {
      gfx::Size p = picture->size();
      // The picture ends 10 points inside the left area: an area 320 wide and a picture 30 wide
      // give 280 to 310. Without a picture, an area 44 wide starts 40 before the edge.
      fullBtn_->setFrame(Rect(x + nLeftViewWidth_ - p.width - 10, top + (h - p.height) / 2, p.width, p.height));
    } else {
      fullBtn_->setFrame(Rect(x + nLeftViewWidth_ - 40, top, 44, h));
    }
    fullBtn_->setImage(picture, ui::ControlStateNormal);
    fullBtn_->setHidden(false);
  }

  // Centre field.
  const int centre = (type >> 12) & 0xF;
  if (centre == 1 || centre == 2) {
    Rect frame(x + (w - 160) / 2, top + (h - 35) / 2, 160, 35);
    if (!titlelabel_) {
      titlelabel_ = std::make_shared<ui::Label>(frame);
      styleLabel(*titlelabel_, helveticaBold(18));
      addSubview(titlelabel_);
    } else {
      titlelabel_->setFrame(frame);
    }
    titlelabel_->setHidden(false);
    // The tablet puts name and code on one line, separated by a space. A stock bar that has
    // neither shows the page's title.
    if (centre == 2 && (!nsStockName_.empty() || !nsStockCode().empty())) {
      titlelabel_->setText(nsStockName_ + " " + nsStockCode());
    } else {
      titlelabel_->setText(nsTitle_);
    }
  } else if (titlelabel_) {
    titlelabel_->setHidden(true);
  }

  // Middle field: the arrows are their own hit areas, the picture centred in twice its width.
  const int middle = (type >> 4) & 0xF;
  if (middle == 1) {
    const Rect l = titlelabel_ ? titlelabel_->frame() : Rect();
    // Makes the button with its picture and action the first time, and returns the picture's width
    // on later calls too, since the frames below depend on it.
    auto arrowArea = [&](std::shared_ptr<Button>& btn, const char* pictureName, qzrOwnerOp op) {
      auto picture = imageQzrNamed(pictureName);
      if (!btn) {
        btn = customButton();
        btn->setImage(picture, ui::ControlStateNormal);
        attachDelegate(*btn, op);
        addSubview(btn);
      }
      return picture ? picture->size().width : 0.0;
    };
    const double pl = arrowArea(secondBtn_, "QZRArrow_Left.png", qzrOwnerOp::OnBtnPreStock);
    // With a label starting at 432 and a picture 20 wide, the area runs from 407 to 447, so the
    // drawn arrow, from 417 to 437, reaches 5 points over the label's edge.
    secondBtn_->setFrame(Rect(l.origin.x - pl - 5, l.origin.y, 2 * pl, l.size.height));
    secondBtn_->setHidden(false);
    const double pr = arrowArea(thirdBtn_, "QZRArrow_Right.png", qzrOwnerOp::OnBtnNextStock);
    thirdBtn_->setFrame(Rect(l.maxX() + 5, l.origin.y, 2 * pr, l.size.height));
    thirdBtn_->setHidden(false);
  } else {
    if (secondBtn_) secondBtn_->setHidden(true);
    if (thirdBtn_) thirdBtn_->setHidden(true);
  }

  // Right field: the stock search field.
  const int right = (type >> 8) & 0xF;
  if (right == 1 || right == 2) {
    if (!bShowSearchBar_) return;
    // The field is 160 wide with 15 points to its right, and 40 more when there is a close button.
    // In a bar of 1024 it starts at 849, or at 809 and ends at 969, clear of the close button at
    // 992.
    tabletSearchField(w - 160 - 15 - (bHasCloseBtn_ ? 40 : 0), top + (h - 28) / 2, true);
  } else if (pSearchBar_) {
    pSearchBar_->setHidden(!bShowSearchBar_);
  }
}

// One search field serves both the tablet layout and the hand-laid one. Later calls just move and
// show it, so the translucent flag counts on the call that makes it.
void QZRUIBaseTitleViewOld::tabletSearchField(double x, double y, bool translucent) {
  Rect frame(x, y, 160, 28);
  if (pSearchBar_) {
    pSearchBar_->setFrame(frame);
    pSearchBar_->setHidden(false);
    return;
  }
  pSearchBar_ = std::make_shared<ui::SearchBar>(frame);
  pSearchBar_->traits().autocorrectionType = ui::AutocorrectionType::No;
  pSearchBar_->traits().autocapitalizationType = ui::AutocapitalizationType::None;
  pSearchBar_->setPlaceholder("代码或拼音");
  pSearchBar_->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self()));
  if (translucent) pSearchBar_->setTranslucent(true);
  pSearchBar_->setTintColor(gfx::Color::clear());
  pSearchBar_->setBarTintColor(gfx::Color::clear());
  pSearchBar_->setBackgroundImage(imageWithColor(gfx::Color::clear()));
  addSubview(pSearchBar_);
  pSearchBar_->setHidden(false);
}

// ---------------------------------------------------------------- content

void QZRUIBaseTitleViewOld::setTitle(const std::string& text) {
  nsTitle_ = text;
  if (tabletLayout()) {
    if (leftTitlelabel_ && !leftTitlelabel_->isHidden()) leftTitlelabel_->setText(text);
    else if (titlelabel_) titlelabel_->setText(text);
    return;
  }
  // Both types have 4 in the centre field; 0x4100 adds the search button. phoneCentreField makes
  // the view without a picture, so the logo appears once a title is set after that layout.
  if ((nType_ == 0x4000 || nType_ == 0x4100) && imageView_) {
    // The logo at its natural size, centred in the image view.
    imageView_->setImage(imageQzrNamed("QZRMainTitleEx.png"));
    imageView_->setContentMode(ui::ContentMode::Center);
  }
  if (!titlelabel_) return;
  // A stock title keeps its name and code lines; otherwise one or two lines of title.
  if (((nType_ >> 12) & 0xF) == 2) stockTitle();
  else setTitleNormal();
}

void QZRUIBaseTitleViewOld::setCurrentStockInfo(const std::string& code, const std::string& name) {
  setNsStockCode(code);
  // An empty name keeps the previous one. A name with a dot is cut to its second part, so "A.B"
  // gives "B".
  if (!name.empty()) {
    auto parts = sys::split(name, ".");
    nsStockName_ = parts.size() >= 2 ? parts[1] : name;
  }
  // Setting the same frame again runs the whole layout with the new values. While the frame is
  // still empty this does nothing, and the values wait for the first real frame.
  setFrame(frame());
}

// The order matters: both values are stored before the layout, because stockTitle reads them
// together and may clear the status for the given market.
void QZRUIBaseTitleViewOld::setStockDetailInfo(int32_t stockType, int32_t status) {
  nStockType_ = stockType;
  nStatus_ = status;
  setFrame(frame());
}

gfx::ImagePtr QZRUIBaseTitleViewOld::imageWithColor(const gfx::Color& color) { return qzrCreateImageWithColor(color); }

// ---------------------------------------------------------------- hand-laid layouts

std::shared_ptr<Button> QZRUIBaseTitleViewOld::handLaidButton(long tag) {
  // Views found by tag let the hand-laid layouts run again without adding duplicates. A caller
  // that must set something up once has to look for the tag before calling this.
  if (auto* v = viewWithTagAs<Button>(tag)) return std::static_pointer_cast<Button>(v->sharedView());
  auto b = Button::buttonWithType(ui::ButtonType::Custom);
  b->setTag(tag);
  addSubview(b);
  return b;
}

std::shared_ptr<ui::Label> QZRUIBaseTitleViewOld::handLaidLabel(long tag) {
  if (auto* v = viewWithTagAs<ui::Label>(tag)) return std::static_pointer_cast<ui::Label>(v->sharedView());
  auto l = std::make_shared<ui::Label>();
  l->setTag(tag);
  addSubview(l);
  return l;
}

void QZRUIBaseTitleViewOld::DealSearchBar(Rect rect) {
  // With the search field switched off nothing is made, and a field already on the bar is left as
  // it is.
  if (!bShowSearchBar_) return;
  const double x = rect.size.width - 160 - 15 - (bHasCloseBtn_ ? 40 : 0);
  tabletSearchField(x, rect.origin.y + (rect.size.height - 28) / 2, false);
}

void QZRUIBaseTitleViewOld::DealWithDefaultTitle(Rect r) {
  auto l = handLaidLabel(qzrTitleTag::kHandLaidTitle);
  l->setFrame(Rect(r.origin.x + 20, r.origin.y, r.size.width, r.size.height));
  l->setBackgroundColor(gfx::Color::clear());
  l->setText(nsTitle_);
  l->setTextAlignment(gfx::TextAlignment::Left);
  l->setTextColor(gfx::Color::white());
}

void QZRUIBaseTitleViewOld::DealWithReportTitle(Rect r) {
  DealSearchBar(r);
  auto l = handLaidLabel(qzrTitleTag::kHandLaidTitle);
  l->setFrame(Rect(r.origin.x + (r.size.width - 150) / 2, r.origin.y + (r.size.height - 30) / 2, 150, 30));
  styleLabel(*l, l->font(), gfx::Color::white(), false);
  l->setText(nsTitle_);
}

// The right arrow's offset counts from the label's left edge, so callers pass the label's width
// plus a gap of 5: 205 for 200, 165 for 160. The tap areas are twice the picture's width, and 35
// matches the label's height.
void QZRUIBaseTitleViewOld::handLaidArrows(Rect label, double rightOffset) {
  auto left = handLaidButton(qzrTitleTag::kPrevArrow);
  auto pl = imageQzrNamed("QZRArrow_Left.png");
  const double lw = pl ? pl->size().width : 0;
  left->setImage(pl, ui::ControlStateNormal);
  attachDelegate(*left, qzrOwnerOp::OnBtnPreStock);
  left->setFrame(Rect(label.origin.x - lw - 5, label.origin.y, 2 * lw, 35));
  auto right = handLaidButton(qzrTitleTag::kNextArrow);
  auto pr = imageQzrNamed("QZRArrow_Right.png");
  const double rw = pr ? pr->size().width : 0;
  right->setImage(pr, ui::ControlStateNormal);
  attachDelegate(*right, qzrOwnerOp::OnBtnNextStock);
  right->setFrame(Rect(label.origin.x + rightOffset, label.origin.y, 2 * rw, 35));
}

void QZRUIBaseTitleViewOld::DealWithDetailTitle(Rect r) {
  DealSearchBar(r);
  // 260 is 0x104, whose left field asks for the edit button; setNType shows and hides this same
  // button by its tag.
  if (nType_ == 260) {
    auto edit = handLaidButton(qzrTitleTag::kHandLaidEdit);
    edit->setFrame(Rect(r.origin.x + 5, r.origin.y + 6, 50, 32));
    edit->setBackgroundImage(imageQzrNamed("QZRNavButtonBG.png"), ui::ControlStateNormal);
    edit->titleLabel()->setFont(helvetica(14));
    setTextButton(*edit, "编辑");
    attachSelf(*edit, "OnEditUserStock", &QZRUIBaseTitleViewOld::OnEditUserStock);
  }
  auto left = handLaidLabel(qzrTitleTag::kHandLaidTitle);
  left->setFrame(Rect(r.origin.x, r.origin.y, nLeftViewWidth_, r.size.height));
  styleLabel(*left, left->font(), gfx::Color::white(), false);
  left->setText(nsTitle_);

  auto full = handLaidButton(qzrTitleTag::kBack);
  attachDelegate(*full, qzrOwnerOp::OnBtnFullScreen);
  auto picture = imageQzrNamed("QZRFullScreenBtn.png");
  if (picture) {
    gfx::Size p = picture->size();
    full->setFrame(Rect(r.origin.x + nLeftViewWidth_ - p.width - 10, r.origin.y + (r.size.height - p.height) / 2, p.width, p.height));
  } else {
    full->setFrame(Rect(r.origin.x + nLeftViewWidth_ - 40, r.origin.y, 44, r.size.height));
  }
  full->setImage(picture, ui::ControlStateNormal);

  auto centre = handLaidLabel(qzrTitleTag::kHandLaidCentre);
  centre->setFrame(Rect(r.origin.x + (r.size.width - 200) / 2, r.origin.y + (r.size.height - 35) / 2, 200, 35));
  styleLabel(*centre, helveticaBold(18), gfx::Color::white(), false);
  centre->setText(nsStockName_ + " " + nsStockCode());
  // The arrows take their place from the centre label, so its frame has to be set before this
  // call.
  handLaidArrows(centre->frame(), 205);
}

void QZRUIBaseTitleViewOld::handLaidLeftButton(Rect r) {
  const bool logo = nType_ == 258;
  auto picture = imageQzrNamed(logo ? "QZRLogo.png" : "QZRnavbarbackbg.png");
  gfx::Size size = sizeOr(picture, {51, 30});
  // The test has to come before handLaidButton, which makes the button and would hide the
  // difference. The frame and tap area follow the rectangle on each call, while picture and action
  // are set once.
  const bool made = !viewWithTagAs<Button>(qzrTitleTag::kBack);
  auto left = handLaidButton(qzrTitleTag::kBack);
  left->setFrame(Rect(r.origin.x + 5, r.origin.y + (r.size.height - size.height) / 2, size.width, size.height));
  if (logo) left->setHitTestEdgeInsets({});
  else takeTapsAcrossTheBar(*left, r.origin.x, r.origin.y, r.size.height);
  if (made) {
    left->setBackgroundImage(picture, ui::ControlStateNormal);
    if (!logo) attachDelegate(*left, qzrOwnerOp::OnReturnBack);
  }
}

// Shares one tag between search and add-stock. The kind is fixed when the button is made:
// add-stock goes straight to the page, and search goes through OnBtnSearch, which can fall back to
// the hub.
void QZRUIBaseTitleViewOld::handLaidSearchButton(Rect r, bool addStock) {
  if (!bShowSearchBar_) return;
  auto picture = imageQzrNamed(addStock ? "QZRAddButton.png" : "QZRnavbarsearch.png");
  gfx::Size size = sizeOr(picture, {48, 30});
  const bool made = !viewWithTagAs<Button>(qzrTitleTag::kSearch);
  auto right = handLaidButton(qzrTitleTag::kSearch);
  right->setFrame(Rect(r.size.width - size.width - 5, r.origin.y + (r.size.height - size.height) / 2, size.width, size.height));
  if (made) {
    right->setBackgroundImage(picture, ui::ControlStateNormal);
    if (addStock) attachDelegate(*right, qzrOwnerOp::OnBtnAddStock);
    else attachSelf(*right, "OnBtnSearch:", &QZRUIBaseTitleViewOld::OnBtnSearch);
  }
}

void QZRUIBaseTitleViewOld::DealWithReportTitle_iphone(Rect r) {
  handLaidLeftButton(r);
  auto l = handLaidLabel(qzrTitleTag::kHandLaidTitle);
  l->setFrame(Rect(r.origin.x + (r.size.width - 150) / 2, r.origin.y + (r.size.height - 30) / 2, 150, 30));
  styleLabel(*l, helveticaBold(18), gfx::Color::white(), false);
  l->setText(nsTitle_);
  // 513 is 0x201, the one type whose right button adds a stock instead of searching.
  handLaidSearchButton(r, nType_ == 513);
}

// Lays out the back or logo button, name and code in a label 160 wide, the stock arrows and the
// search button.
void QZRUIBaseTitleViewOld::DealWithDetailTitle_iphone(Rect r) {
  handLaidLeftButton(r);
  auto centre = handLaidLabel(qzrTitleTag::kHandLaidCentre);
  centre->setFrame(Rect(r.origin.x + (r.size.width - 160) / 2, r.origin.y + (r.size.height - 35) / 2, 160, 35));
  styleLabel(*centre, helveticaBold(19), gfx::Color::white(), false);
  centre->setText(nsStockName_ + " " + nsStockCode());
  handLaidArrows(centre->frame(), 165);
  handLaidSearchButton(r, false);
}

// ---------------------------------------------------------------- actions

void QZRUIBaseTitleViewOld::OnEditUserStock() { qzrTitleBarSendMsg(kMsgEditUserStock); }

void QZRUIBaseTitleViewOld::OnReportMarket() { qzrTitleBarSendMsg(kMsgReportMarket); }

void QZRUIBaseTitleViewOld::onFunction(ui::View*) {
  if (isPhone()) qzrTitleBarSendMsg(kMsgFunctions);
}

void QZRUIBaseTitleViewOld::OnBtnSearch(ui::View* sender) {
  if (!isPhone()) return;
  // A page that handles tool-bar clicks gets the button itself and can tell it by its tag; the
  // hub's stock search opens just when no such page exists.
  if (auto page = delegateFor(qzrOwnerOp::OnToolbarMenuClick)) {
    page->OnToolbarMenuClick(sender);
    return;
  }
  qzrTitleBarSendMsg(kMsgStockSearch);
}

// Unlike the search button this one has no fallback: without a page that handles tool-bar clicks,
// the tap does nothing.
void QZRUIBaseTitleViewOld::OnBtnUserInfo(ui::View* sender) {
  if (!isPhone()) return;
  if (auto page = delegateFor(qzrOwnerOp::OnToolbarMenuClick)) page->OnToolbarMenuClick(sender);
}

void QZRUIBaseTitleViewOld::OnSetButton(ui::View* sender) {
  if (!isPhone()) return;
  if (auto page = delegateFor(qzrOwnerOp::OnSetButton)) page->OnSetButton(sender);
}

// The page comes first. Otherwise the hub gets the contact message with the tapped view as its
// first parameter, or an empty parameter when there is no sender.
void QZRUIBaseTitleViewOld::OnContactUS(ui::View* sender) {
  if (auto page = delegateFor(qzrOwnerOp::OnContactUS)) {
    page->OnContactUS(sender);
    return;
  }
  sys::Param w;
  if (sender) w = sys::Param(std::static_pointer_cast<sys::Object>(sender->sharedView()));
  qzrTitleBarSendMsg(kMsgContact, w);
}

void QZRUIBaseTitleViewOld::OnBtnAddStock(ui::View* sender) {
  if (auto page = delegateFor(qzrOwnerOp::OnBtnAddStock)) page->OnBtnAddStock(sender);
}

void QZRUIBaseTitleViewOld::OnBtnClose() {
  // An installed action takes over completely, so nothing below runs.
  if (auto& action = closeAction()) {
    action();
    return;
  }
  auto nav = qzrCurrentNavigationController();
  auto tabs = qzrRootTabBarController();
  ui::ViewController* top = nav ? nav->topViewController() : nullptr;
  // Without a current navigation controller the page may sit under the tab bar's "More" list, so
  // its top page is used for the pop-over check.
  if (!top && tabs) {
    if (auto* more = tabs->moreNavigationController()) top = more->topViewController();
  }
  // A pop-over open over the tab bar's page closes first, and alone.
  if (top && qzrmsg::isPageOfClass(*top, "QZRUIBaseViewController") && tabs) {
    auto shown = tabs->GetTopViewController();
    if (shown && qzrmsg::openPopoverContent(*shown)) {
      // Closing stops here, so the page under the pop-over stays open; a second tap is needed to
      // close that page.
      if (auto* page = dynamic_cast<QZRUIBaseViewController*>(top)) page->PopViewControllerDismiss();
      return;
    }
  }
  // This check comes after the pop-over step because that step works from the tab bar and does not
  // need a navigation controller.
  if (!nav) return;
  nav->popViewControllerAnimated(false);
  // The page being closed may have left the network indicator running.
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  // The top page is read after the pop, since it is the page now showing that decides about the
  // bars. If it is not one of the framework's own pages, or there is none, the navigation bar and
  // the menu bar are brought back.
  ui::ViewController* now = nav->topViewController();
  if (!now || !qzrmsg::isPageOfClass(*now, "QZRUIBaseViewController")) {
    nav->setNavigationBarHidden(false);
    qzrSetMenuBarHidden(false, true);
  }
}

// The field works as a button: returning false keeps it from starting to edit, and the hub gets
// the stock search message with the field as its first parameter.
std::optional<bool> QZRUIBaseTitleViewOld::searchBarShouldBeginEditing(ui::SearchBar& bar) {
  qzrTitleBarSendMsg(kMsgStockSearch, sys::Param(std::static_pointer_cast<sys::Object>(bar.sharedView())));
  return false;
}
