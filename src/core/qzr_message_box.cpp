/*
 * Shows a modal box and carries its answer to a block, a delegate or both. A phone box is laid out
 * by layOut, which measures the text first because the panel height, the buttons and the drawing
 * depend on it, and then joins a process-wide list and count of open boxes. A tap goes through
 * OnButtonClick to the block, then the delegate, then hide, which takes the box off the list and
 * brings back the newest one left. A box over a page uses the same layout but stays out of the
 * list and count.
 */
#include "core/qzr_message_box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_foundation_ext.h"
#include "core/qzr_ui_support.h"
#include "core/qzr_utility.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/hooks.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

namespace {

constexpr double kTitleBand = 66;
constexpr double kSpacing = 28;  // 5 + 2 + 15 + 6
// 66 + 28 = 94, the panel's height without its text and button row; a one-line text of 30 makes
// 124, or 174 with buttons.
constexpr double kFixedHeight = kTitleBand + kSpacing;
constexpr double kTextX = 17;
constexpr double kButtonRow = 50;
constexpr double kPageMargin = 20;  // a page's box: the room it leaves around it in the page

// The list owns its boxes, so a shown phone box lives at least until hide takes it out. The count
// is separate because OnButtonClick lowers it for a while without touching the list.
struct OpenBoxes {
  std::vector<std::shared_ptr<QZRUIMessageBox>> list;
  int32_t count = 0;
};

OpenBoxes& open() {
  static sys::SharedState<OpenBoxes> s("QZRUIMessageBox");
  return s.get();
}

// Stops at zero, so a surplus call cannot make the count negative.
void lowerCount() { open().count = std::max(0, open().count - 1); }

// "r,g,b[,a]" with r,g,b on 0-255 and a on 0-1; missing parts come from the fallback.
gfx::Color colourFromParts(const std::string& text, const gfx::Color& fallback) {
  // With the grey 212 fallback, "255,0" gives red 1, green 0, blue 212/255 and the fallback's
  // alpha. Alpha is taken as written, not divided by 255.
  auto parts = text.empty() ? std::vector<std::string>{} : sys::split(text, ",");
  auto part = [&](std::size_t i, double dflt) {
    return i < parts.size() ? sys::doubleValue(parts[i]) : dflt;
  };
  return gfx::Color::rgba(part(0, fallback.r * 255) / 255, part(1, fallback.g * 255) / 255,
                          part(2, fallback.b * 255) / 255, part(3, fallback.a));
}

// An image that is missing or has no area becomes null, so CreateButton can choose its fallback
// with a single null test.
gfx::ImagePtr usableImage(const std::string& name) {
  if (name.empty()) return nullptr;
  auto image = imageQzrNamed(name);
  if (!image || image->size().width <= 0 || image->size().height <= 0) return nullptr;
  return image;
}

// Button artwork keeps its rounded ends when a button is wider or narrower than the image.
gfx::ImagePtr stretchableButtonImage(const gfx::ImagePtr& image) {
  if (!image || image->isStretchable()) return image;
  // The split falls in the middle, rounded down: a 25 by 35 image is split at 12 and 17. Artwork
  // that is already stretchable keeps its own split.
  return image->stretchable(std::floor(image->size().width / 2), std::floor(image->size().height / 2));
}

std::shared_ptr<ui::Button> makeButton(QZRUIMessageBox& box) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->setTag(0);
  b->setShowsTouchWhenHighlighted(true);
  // The box owns the button and the button owns this action, so a strong pointer here would form a
  // cycle and the box would never be freed.
  std::weak_ptr<ui::View> weak = box.sharedView();
  b->addAction(
      [weak](ui::Control& sender) {
        if (auto v = std::dynamic_pointer_cast<QZRUIMessageBox>(weak.lock())) v->OnButtonClick(&sender);
      },
      ui::ControlEventTouchUpInside);
  box.addSubview(b);
  return b;
}

}  // namespace

QZRUIMessageBox::QZRUIMessageBox(gfx::Rect frame) : ui::View(frame) {
  // Decided at construction, not at show: the first box darkens what is behind it, while one
  // created with another box counted as open stays clear, so the darkening does not add up.
  setBackgroundColor(open().count < 1 ? gfx::Color::grey(0, 0.7) : gfx::Color::clear());
  setOpaque(false);
  bDismiss_ = false;
  m_TitleFont_ = gfx::Font::named("HelveticaNeue-Bold", 22);
  m_ContentFont_ = gfx::Font::named("HelveticaNeue", 15);
  m_nsTitle_ = kDefaultTitle;
}

QZRUIMessageBox::~QZRUIMessageBox() = default;

std::shared_ptr<QZRUIMessageBox> QZRUIMessageBox::create(gfx::Rect frame) {
  return std::make_shared<QZRUIMessageBox>(frame);
}

std::shared_ptr<QZRUIMessageBox> QZRUIMessageBox::create(gfx::Rect frame, int32_t nBoxType,
                                                         std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                         Block block) {
  auto box = create(frame);
  box->m_nType_ = nBoxType;
  box->m_pDelegate_ = std::move(delegate);
  box->blockcomple_ = std::move(block);
  // The recogniser takes a shared pointer to the box as its delegate, so it is attached here, once
  // make_shared has returned, and not in the constructor.
  if (!ui::Device::current().isPad()) {
    box->panRecognizer_ = std::make_shared<ui::PanGestureRecognizer>();
    box->panRecognizer_->minimumNumberOfTouches = 1;
    box->panRecognizer_->maximumNumberOfTouches = 1;
    box->panRecognizer_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(box));
    box->addGestureRecognizer(box->panRecognizer_);
  }
  return box;
}

// An owning pointer to this box. Methods that may drop the last other reference hold one in a
// local named keep until they return.
std::shared_ptr<QZRUIMessageBox> QZRUIMessageBox::self() {
  return std::static_pointer_cast<QZRUIMessageBox>(sharedView());
}

void QZRUIMessageBox::setButtonText(std::string ok, std::string cancel) {
  m_nsOK_ = std::move(ok);
  m_nsCancel_ = std::move(cancel);
}

const std::vector<std::shared_ptr<QZRUIMessageBox>>& QZRUIMessageBox::openBoxes() { return open().list; }
int32_t QZRUIMessageBox::openBoxCount() { return open().count; }

void QZRUIMessageBox::bringOpenBoxesToFront() {
  // Two passes: dimming views first, boxes second. In a single pass the dimming lifted for a later
  // box would cover the boxes already raised. Going in list order leaves the newest box on top.
  for (const auto& box : open().list) {
    ui::View* window = box->superview();
    if (!window) continue;
    if (ui::View* dimming = window->viewWithTag(kDimmingViewTag); dimming && dimming != box.get())
      window->bringSubviewToFront(dimming);
  }
  for (const auto& box : open().list)
    if (ui::View* window = box->superview()) window->bringSubviewToFront(box.get());
}

// ---- showing

void QZRUIMessageBox::showForView(ui::View*, bool animated) {
  if (m_nsTitle_.empty()) m_nsTitle_ = kDefaultTitle;
  if (ui::Device::current().isPad()) {
    bDismiss_ = false;
    showOnPad();
    return;
  }
  auto window = ui::Application::shared().keyWindowShared();
  if (!window) {
    // Nowhere to show it: report it closed at once so that no one waits for an answer.
    bDismiss_ = true;
    return;
  }
  bDismiss_ = false;
  auto keep = self();
  open().count += 1;
  if (!qzrInterfaceOrientationIsKnown()) return;

  // On a screen 480 high the cap is 372; layOut adds the button row of 50 after capping, so the
  // panel reaches 422 at most.
  layOut(window->frame(), window->frame().size.height - ui::Application::shared().statusBarHeight(),
         qzrMainScreenBounds().size.height - 108);

  // Runs before this box joins the list, so only the older ones are hidden.
  for (auto& older : open().list) showWithAnimated(*older, false);
  // One dimming view serves the whole window, so only the box that created it has a pBackView_. It
  // is added before the box and therefore lies beneath it.
  if (!window->viewWithTag(kDimmingViewTag)) {
    pBackView_ = std::make_shared<ui::View>(bounds());
    pBackView_->setTag(kDimmingViewTag);
    pBackView_->setBackgroundColor(gfx::Color::grey(0, 0.3));
    window->addSubview(pBackView_);
  }
  window->addSubview(keep);
  setNeedsDisplay();
  open().list.push_back(keep);
  shown_ = true;
  if (holdsDelegate_) heldDelegate_ = m_pDelegate_.lock();
  window->bringSubviewToFront(this);
  if (animated) {
    // The pop scales the whole view, background included, so an animated box drops its own
    // darkening and leaves that to the dimming view.
    setBackgroundColor(gfx::Color::clear());
    showWithAnimated(*this, true);
  }
}

// Works from the text outwards: measure, count lines, set the panel height, ask the style hook,
// then place text and buttons. It may run again on the same box, so subviews are created only when
// absent.
void QZRUIMessageBox::layOut(gfx::Rect frame, double textRoom, double heightCap) {
  setTransform(gfx::AffineTransform::identity());
  setFrame(frame);

  if (!m_pTextView_) {
    m_pTextView_ = std::make_shared<ui::TextView>();
    addSubview(m_pTextView_);
  }
  const gfx::Rect box = bounds();
  const double cw = box.size.width - 34;
  const double available = textRoom - kFixedHeight;

  const auto& metrics = gfx::FontMetrics::current();
  // The line height is cut to a whole number so that the division and remainder below work on
  // integers.
  const long lh = static_cast<long>(metrics.lineHeight(m_ContentFont_));
  const gfx::Size measured =
      metrics.measureIn(m_nsContent_, m_ContentFont_, {cw, available}, gfx::LineBreakMode::CharacterWrap);
  long n = lh > 0 ? static_cast<long>(measured.height / static_cast<double>(lh)) : 0;
  // With a line height of 18, a measured height of 60 gives 3 and a remainder, so 4 lines. A
  // height of 54 is exactly 3, and gets a spare line only when the measured width comes within 15
  // of the column.
  if (lh > 0 && static_cast<long>(measured.height) % lh != 0)
    n += 1;
  else if (measured.width + 15 > cw)
    n += 1;
  // At a line height of 18, one line takes 30, three take 4 * 21 = 84, four take 5 * 21 = 105, and
  // five take a flat 5 * 20 = 100.
  double th = n <= 1 ? 30 : n <= 4 ? static_cast<double>((n + 1) * (lh + 3)) : static_cast<double>(n * 20);

  m_pTextView_->setTextAlignment(n == 1 ? gfx::TextAlignment::Center : gfx::TextAlignment::Left);
  m_pTextView_->setBackgroundColor(gfx::Color::clear());
  m_pTextView_->setFont(m_ContentFont_);
  m_pTextView_->setTextColor(gfx::Color::black());
  m_pTextView_->setEditable(false);
  m_pTextView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self()));
  m_pTextView_->setText(m_nsContent_);

  m_fBoxHeight_ = kFixedHeight + th;
  // The cap never drops below 124, so even a very small page leaves room for one line of text.
  heightCap_ = std::max(heightCap, kFixedHeight + 30);
  if (m_fBoxHeight_ > heightCap_) {
    m_fBoxHeight_ = heightCap_;
    th = heightCap_ - 70;
  }
  // Must come before CreateButton, which reads the images and title colours the hook may set.
  applyStyleHook();
  // Added after capping, so the finished height may exceed heightCap_ by 50.
  if (m_nType_ != 0) m_fBoxHeight_ += kButtonRow;

  // The panel is centred and the text starts 66 below its top: in a frame 480 high a panel of 174
  // gives 240 + 66 - 87 = 219. drawRect shifts its drawing by the same centre less half the
  // height, so the two formulas must change together.
  const double textY = center().y + kTitleBand - std::round(m_fBoxHeight_ / 2);
  m_pTextView_->setFrame(gfx::Rect(kTextX, textY, cw, th));

  if (bHasClose_ && !buttonClose_) {
    buttonClose_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    buttonClose_->setBackgroundImage(imageQzrNamed("QZRButtonClose.png"), ui::ControlStateNormal);
    buttonClose_->setTag(kCloseButtonTag);
    buttonClose_->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
    buttonClose_->setFrame(gfx::Rect(kTextX + cw - 30, textY - 44, 20, 20));
    std::weak_ptr<ui::View> weak = sharedView();
    buttonClose_->addAction(
        [weak](ui::Control& sender) {
          if (auto v = std::dynamic_pointer_cast<QZRUIMessageBox>(weak.lock())) v->OnButtonClick(&sender);
        },
        ui::ControlEventTouchUpInside);
    buttonClose_->setShowsTouchWhenHighlighted(true);
    addSubview(buttonClose_);
  }
  // Set on every layout, so a later change of bHasClose_ takes effect even though the button is
  // kept.
  if (buttonClose_) buttonClose_->setHidden(!bHasClose_);

  // Reads the text view's frame and the final panel height, so both must be set by now.
  CreateButton();
  setCenter({frame.midX(), frame.midY()});
}

void QZRUIMessageBox::showOverPage(ui::View& page, bool animated) {
  if (m_nsTitle_.empty()) m_nsTitle_ = kDefaultTitle;
  bDismiss_ = false;
  overPage_ = true;
  auto keep = self();
  // A repeated call for a box already shown stops here, before it is added to the page twice.
  if (shown_) return;
  // The page alone is dimmed: the box covers its bounds and nothing else.
  setBackgroundColor(gfx::Color::grey(0, 0.6));
  laidOutFor_ = page.bounds().size;
  // A page 400 high gives a cap of 400 - 20 - 50 = 330; with its button row the panel takes at
  // most 380 and leaves 20 of the page.
  layOut(gfx::Rect({0, 0}, laidOutFor_), laidOutFor_.height, laidOutFor_.height - kPageMargin - kButtonRow);
  // Lets the box's size follow the page's; layoutSubviews then notices the new size.
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  page.addSubview(keep);
  shown_ = true;
  setNeedsDisplay();
  if (animated) showWithAnimated(*this, true);
}

void QZRUIMessageBox::layoutSubviews() {
  ui::View::layoutSubviews();
  // A page's box follows its page's size (the device turned, the page laid out anew).
  if (!overPage_ || !shown_ || bounds().size == laidOutFor_) return;
  // Recorded before the layout, so that a nested call caused by layOut finds the sizes equal and
  // returns instead of laying out again.
  laidOutFor_ = bounds().size;
  layOut(gfx::Rect({0, 0}, laidOutFor_), laidOutFor_.height, laidOutFor_.height - kPageMargin - kButtonRow);
}

void QZRUIMessageBox::showOnPad() {
  std::vector<std::string> others;
  // Type 3 alone gets a second button.
  if (m_nType_ == 3) others.push_back(kDefaultCancel);
  auto alert = std::make_shared<ui::AlertView>(m_nsTitle_, m_nsContent_,
                                               std::weak_ptr<ui::AlertViewDelegate>(m_pDelegate_.lock()),
                                               m_nsOK_, others);
  alert->setTag(tag());
  // The alert runs its completion after the delegate heard the click, then lets it go.
  if (auto held = m_pDelegate_.lock(); held && holdsDelegate_) alert->setCompletion([held](long) {});
  const auto& subviews = alert->subviews();
  for (std::size_t i = 1; i < subviews.size(); ++i) {
    if (auto* label = dynamic_cast<ui::Label*>(subviews[i].get()))
      label->setTextAlignment(gfx::TextAlignment::Center);
  }
  alert->show();
}

// Asks the registered hook for a style dictionary and copies what it finds into the fields.
// Without a hook, or with an answer that is not a dictionary, the fields stay as they are. It is
// asked again at each layout.
void QZRUIMessageBox::applyStyleHook() {
  if (!sys::Hooks::responds(*this, kStyleHook)) return;
  auto answer = qzrperformSelector(*this, kStyleHook, sys::Param(self()));
  if (!answer) return;
  const sys::Value* style = answer->asValue();
  if (!style || !style->is_object()) return;
  auto text = [&](const char* key) { return sys::asText(qzrObjectForKey(*style, key)); };
  // Empty text leaves the field alone, so a partial dictionary overrides only what it names.
  auto take = [&](const char* key, std::string& field) {
    std::string v = text(key);
    if (!v.empty()) field = v;
  };
  take("qzrMsgBoxBackColor", nsBackColor_);
  take("qzrMsgBoxTitleBackColor", nsTitleBackColor_);
  take("qzrMsgBoxBtnOKImg", nsBtnOKImg_);
  take("qzrMsgBoxBtnOKTitleColor", nsBtnOKTitleColor_);
  take("qzrMsgBoxBtnCancelImg", nsBtnCancelImg_);
  take("qzrMsgBoxBtnCancelTitleColor", nsBtnCancelTitleColor_);
  if (std::string r = text("qzrMsgBoxCornRadius"); !r.empty()) fBorderCornerRadius_ = sys::doubleValue(r);
  // Case does not matter, and a text other than "right" or "center" means left. drawRect reads the
  // number: 0 left, 1 centre, 2 right.
  if (std::string a = text("qzrMsgBoxTitleAlignment"); !a.empty())
    nTitleAligment_ = sys::equalsIgnoreCase(a, "right") ? 2 : sys::equalsIgnoreCase(a, "center") ? 1 : 0;
  if (std::string p = text("qzrMsgBoxSepLinePos"); !p.empty())
    nSeperLineForBottom_ = sys::equalsIgnoreCase(p, "bottom") ? 1 : 0;
}

// Creates the two buttons once, then lists what the type shows and applies that list in one loop.
// Type 0 shows neither, 1 only OK, 2 only cancel, 3 both.
void QZRUIMessageBox::CreateButton() {
  if (!buttonOK_) buttonOK_ = makeButton(*this);
  if (!buttonCancel_) buttonCancel_ = makeButton(*this);
  if (m_nType_ == 0) {
    buttonOK_->setHidden(true);
    buttonCancel_->setHidden(true);
    return;
  }
  if (m_nType_ < 0 || m_nType_ > 3) return;

  const gfx::Rect tv = m_pTextView_->frame();
  const double X = tv.origin.x, W = tv.size.width;
  const double B = std::trunc(tv.origin.y + tv.size.height);
  // The 60 is three gaps of 20: left, between and right. A text width of 286 gives buttons of 113,
  // and 20 + 113 + 20 + 113 + 20 fills the width again.
  const double bw = static_cast<double>((static_cast<long>(std::trunc(W)) - 60) / 2);

  struct Placement {
    ui::Button* button;
    int64_t tag;
    const std::string* title;
    const char* first;
    const char* fallback;
    const std::string* customImage;
    const std::string* customColour;
    bool okColours;  // "218,218,218" on the first choice, black on the fallback
    double x, width;
  };
  std::vector<Placement> shown;
  // A single button has tag 0 whichever one it is; only in type 3 does cancel report 1.
  if (m_nType_ == 1)
    shown.push_back({buttonOK_.get(), 0, &m_nsOK_, "qzrButtonRed.png", "QZRButtonBack.png", &nsBtnOKImg_,
                     &nsBtnOKTitleColor_, true, X + (W - 120) / 2, 120});
  if (m_nType_ == 2)
    shown.push_back({buttonCancel_.get(), 0, &m_nsCancel_, "qzrDialogCancel.png", "QZRButtonBack.png",
                     &nsBtnCancelImg_, &nsBtnCancelTitleColor_, false, X + 20, W - 40});
  if (m_nType_ == 3) {
    shown.push_back({buttonOK_.get(), 0, &m_nsOK_, "qzrButtonRed.png", "QZRButtonBackMiddle.png", &nsBtnOKImg_,
                     &nsBtnOKTitleColor_, true, X + 20, bw});
    shown.push_back({buttonCancel_.get(), 1, &m_nsCancel_, "qzrDialogCancel.png", "QZRButtonBackMiddle.png",
                     &nsBtnCancelImg_, &nsBtnCancelTitleColor_, false, X + 20 + bw + 20, bw});
  }
  buttonOK_->setHidden(m_nType_ == 2);
  buttonCancel_->setHidden(m_nType_ == 1);

  bool lastHasImage = true;
  for (const Placement& p : shown) {
    gfx::ImagePtr image;
    std::optional<gfx::Color> colour;
    if (!p.customImage->empty()) {
      // A custom image replaces the built-in pair altogether: if it cannot be used the button has
      // no image, and neither built-in name is tried.
      image = usableImage(*p.customImage);
    } else if ((image = usableImage(p.first))) {
      if (p.okColours) colour = colorWithQzrRGBStr("218,218,218");
    } else {
      image = usableImage(p.fallback);
    }
    // An OK button with a custom image but no custom colour leaves this empty, and its title
    // colour is then not touched. A custom colour, applied next, wins over both defaults.
    if (!colour && (!p.okColours || p.customImage->empty())) colour = gfx::Color::black();
    if (!p.customColour->empty()) colour = colorWithQzrRGBStr(*p.customColour);

    ui::Button& b = *p.button;
    b.setHidden(false);
    b.setBackgroundImage(stretchableButtonImage(image), ui::ControlStateNormal);
    b.setTag(p.tag);
    b.setTitle(*p.title, ui::ControlStateNormal);
    if (colour) b.setTitleColor(*colour, ui::ControlStateNormal);
    // Without an image the button sits 10 lower, clear of the separator line drawn at B + 10.
    gfx::Rect frame(p.x, image ? B + 10 : B + 20, p.width, 35);
    // The height here includes the button row, so panels up to 50 short of the cap qualify too. At
    // a height of 422 the button is moved to 422 - 7.5 - 17.5 = 397 and made 30 high.
    if (m_fBoxHeight_ >= heightCap_ && frame.maxY() >= m_fBoxHeight_) {
      frame.origin.y = m_fBoxHeight_ - 7.5 - 35.0 / 2;
      frame.size.height = 30;
    }
    b.setFrame(frame);
    // Each pass overwrites this, so in type 3 the cancel button decides whether the lines are
    // drawn.
    lastHasImage = image != nullptr;
  }

  if (!lastHasImage) {
    const gfx::Color grey = colorWithQzrRGBStr("204,204,204");
    auto line = [&](long tag, gfx::Rect frame) {
      ui::View* v = nullptr;
      // Looks for a line made by an earlier layout, so that laying out again moves it instead of
      // adding a second one.
      for (auto& s : subviews()) {
        if (s->tag() == tag) v = s.get();
      }
      if (!v) {
        auto made = std::make_shared<ui::View>();
        made->setTag(tag);
        made->setBackgroundColor(grey);
        addSubview(made);
        v = made.get();
      }
      v->setFrame(frame);
    };
    line(kSeparatorTag, gfx::Rect(X, B + 10, W, 1));
    if (m_nType_ == 3) line(kVerticalSeparatorTag, gfx::Rect(X + W / 2, B + 10, 1, 45));
    // Comes after the style hook and overrides its choice: drawRect then leaves out the line and
    // the coloured band under the title.
    nSeperLineForBottom_ = 1;
  }
}

// ---- drawing

gfx::Color QZRUIMessageBox::panelColor() const {
  return colourFromParts(nsBackColor_, gfx::Color::rgba(212.0 / 255, 212.0 / 255, 212.0 / 255, 1));
}

void QZRUIMessageBox::drawRect(gfx::Context& ctx, gfx::Rect) {
  // A style that gives no radius, or one of zero or less, gets 5.
  if (fBorderCornerRadius_ <= 0) fBorderCornerRadius_ = 5;
  const double r = fBorderCornerRadius_;
  const double w = bounds().size.width;
  const double h = m_fBoxHeight_;
  ctx.save();
  // Moves the origin to the panel's top, so the coordinates below are relative to the panel, not
  // the box.
  ctx.translate(0, center().y - std::round(h / 2));

  const gfx::Color panel = panelColor();
  gfx::Color border = panel;
  ctx.beginPath();
  ctx.addRoundedRect(gfx::Rect(15, 15, w - 30, h - 6 - 30), r);
  // Stays in force until the restore, so fills and title are cut at the rounded edge, and of the
  // 4-wide border only the inner half shows.
  ctx.clip();
  ctx.setFillColor(panel);
  ctx.fillRect(gfx::Rect(0, 0, w, h - 6));

  const gfx::Size titleSize = gfx::FontMetrics::current().measure(m_nsTitle_, m_TitleFont_);
  // For a width of 320 and a title 88 wide: centred starts at 116, right-aligned at 212,
  // left-aligned at 20.
  const double titleX = nTitleAligment_ == 1   ? (w - titleSize.width) / 2
                        : nTitleAligment_ == 2 ? w - titleSize.width - 20
                                               : 20;
  if (nSeperLineForBottom_ == 0) {
    ctx.setStrokeColor(gfx::Color::grey(0.8, 0.8));
    ctx.setLineWidth(1);
    ctx.strokeLine({0, 64}, {w, 64});
    if (!nsTitleBackColor_.empty()) {
      // The border takes the title band's colour. Parts missing from the text come from the panel
      // colour, at full opacity.
      border = colourFromParts(nsTitleBackColor_, gfx::Color::rgba(panel.r, panel.g, panel.b, 1));
      ctx.setFillColor(border);
      ctx.fillRect(gfx::Rect(0, 0, w, 64));
    }
  }
  ctx.setFillColor(gfx::Color::black());
  // Centred in a band 44 high that starts at 20: a title 26 high is drawn at 29.
  ctx.drawText(m_nsTitle_, gfx::Point{titleX, 20 + (44 - titleSize.height) / 2}, m_TitleFont_);

  ctx.beginPath();
  ctx.addRoundedRect(gfx::Rect(15, 15, w - 30, h - 6 - 30), r);
  ctx.setStrokeColor(border);
  ctx.setLineWidth(4);
  ctx.strokePath();
  ctx.restore();
}

// ---- answers and closing

void QZRUIMessageBox::OnButtonClick(ui::Control* sender) {
  auto* button = dynamic_cast<ui::Button*>(sender);
  // The cast also yields null for a null sender, so both cases end here.
  if (!button) return;
  auto keep = self();
  // Closing this way reports no answer: neither the block nor the delegate hears of it.
  if (button->tag() == kCloseButtonTag) {
    hide();
    return;
  }
  const int64_t tag = button->tag();
  if (blockcomple_) {
    // While the block runs this box does not count as open, so a box created there, with no other
    // open, gets the dark background of a first one. The count is raised again afterwards because
    // hide lowers it itself.
    if (!overPage_) lowerCount();
    // Running a copy keeps the function and its captures alive whatever the block does to the box.
    auto block = blockcomple_;
    block(tag);
    if (!overPage_) open().count += 1;
  }
  // Has to come before hide, which clears the delegate.
  if (auto d = m_pDelegate_.lock()) d->QZRUIMessageBox_clickedButtonAtIndex(*this, tag);
  hide();
}

// Gives the same sequence as OnButtonClick but leaves the count alone, since the tablet path never
// raised it.
void QZRUIMessageBox::clickedButtonAtIndex(ui::AlertView&, long index) {
  auto keep = self();
  if (blockcomple_) {
    auto block = blockcomple_;
    block(index);
  }
  if (auto d = m_pDelegate_.lock()) d->QZRUIMessageBox_clickedButtonAtIndex(*this, index);
  hide();
}

std::optional<bool> QZRUIMessageBox::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&,
                                                                         const ui::Touch&) {
  if (m_nType_ == 0) hide();
  return false;
}

void QZRUIMessageBox::setTextArrtibutes(const gfx::TextAttributes& attributes, std::string_view forString) {
  if (!m_pTextView_ || forString.empty()) return;
  // Position and length are in UTF-16 units, not bytes: the default title is 4 units long but 12
  // bytes in UTF-8, so byte offsets would mark the wrong characters.
  const std::optional<std::size_t> at = sys::utf16Find(m_nsContent_, forString);
  if (!at) return;
  // The range is the message's; a text view still showing an older, shorter message refuses it.
  m_pTextView_->addTextAttributes(attributes, {*at, sys::utf16Length(forString)});
}

void QZRUIMessageBox::hide() {
  auto keep = self();
  // Let go when the box is done with it, not while it still works on it.
  auto held = std::move(heldDelegate_);
  // Remembered before the flag is cleared, so a second hide neither lowers the count again nor
  // touches the list.
  const bool wasShown = shown_;
  shown_ = false;
  if (wasShown && !overPage_) lowerCount();
  if (qzrLogMask() & kQzrLogTraffic) std::fprintf(stderr, "MessageBox = hide\n");
  // Cleared even for a box that was not shown, so no later answer reaches the delegate.
  m_pDelegate_.reset();
  bDismiss_ = true;
  if (panRecognizer_) {
    removeGestureRecognizer(panRecognizer_.get());
    panRecognizer_.reset();
  }
  if (!wasShown) return;
  // A page's box was never in the list and has no dimming view, so leaving its page is all that
  // remains.
  if (overPage_) {
    removeFromSuperview();
    return;
  }
  if (open().count < 2 && pBackView_) pBackView_->removeFromSuperview();
  auto& list = open().list;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  // The last entry is the newest box left, which was hidden when a later one opened.
  if (!list.empty()) showWithAnimated(*list.back(), true);
  removeFromSuperview();
}

// Scales the view through four keyframes. Both sequences end at identity, so the view is left at
// its natural size whichever way it went.
void QZRUIMessageBox::showWithAnimated(ui::View& view, bool bShow) {
  using gfx::AffineTransform;
  std::vector<ui::AnimatedValue> values;
  if (bShow)
    values = {AffineTransform::scaling(0.01, 0.01), AffineTransform::scaling(1.1, 1.1),
              AffineTransform::scaling(0.9, 0.9), AffineTransform::identity()};
  else
    values = {AffineTransform::scaling(0.9, 0.9), AffineTransform::scaling(1.1, 1.1),
              AffineTransform::scaling(0.01, 0.01), AffineTransform::identity()};
  // The times are fractions of the duration: over 0.4 the frames fall at 0.08, 0.2, 0.3 and 0.4.
  auto pop = std::make_shared<ui::KeyframeAnimation>("transform", std::move(values),
                                                     std::vector<double>{0.2, 0.5, 0.75, 1.0});
  pop->duration = 0.4;
  pop->curve = ui::AnimationCurve::EaseInOut;
  view.layer().addAnimation(pop, "transform");
  view.setHidden(!bShow);
}
