/*
 * Turns a key, a title, a list of controls and an arrow name into subviews of one table cell, then
 * places them from left to right. setContent makes views or reuses those found by tag, and records
 * how many parts there are; layoutSubviews later divides the cell width from those counters. The
 * title width must be set before setContent, because a title without a width is not counted as a
 * part. The grid line, background and grey-icon helpers change views on their own and leave the
 * counters as they are.
 */
#include "controls/qzr_outline_cell.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "controls/qzr_outline_controls.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace {

// Cuts the fraction off toward zero, so positions fall on whole points: (43 - 32) / 2 is 5.5 and
// becomes 5.
long long truncated(double v) { return static_cast<long long>(v); }

// Check boxes and drop lists share the fixed first width of two-control rows.
bool takesFixedFirstWidth(const ui::View& control) {
  return dynamic_cast<const QZRUICheckBox*>(&control) != nullptr ||
         control.className() == "qzrUIDroplistView";
}

}  // namespace

QZRBaseTableCellView::QZRBaseTableCellView(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setIndentationWidth(20);
  setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
}

std::string QZRBaseTableCellView::iconName(const std::string& key) {
  // The search ignores case, but the key is returned with its own case because it is used as an
  // image name: "QZRHome" stays as it is and "home" becomes "qzrimage_home".
  return sys::toLower(key).find("qzr") != std::string::npos ? key : "qzrimage_" + key;
}

void QZRBaseTableCellView::setContent(const std::string& key, const std::string& title,
                                      const std::vector<std::shared_ptr<ui::View>>* controls,
                                      const std::string& arrow, bool haveChild) {
  // A cell may be filled again, so flags and counters start from zero; a part left from the last
  // call must not take space in the layout.
  haveIcon_ = haveTitle_ = haveControl_ = haveImage_ = false;
  nControl_ = 0;
  nImage_ = 0;
  int count = 0;
  gfx::ImagePtr iconImage;
  if (!key.empty()) {
    icon_ = key;
    iconImage = imageQzrNamed(iconName(key));
    if (iconImage) {
      haveIcon_ = true;
      ++nImage_;
      count = 1;
    }
  }
  if (!title.empty() && titleWidth_ >= 1) {
    haveTitle_ = true;
    ++count;
  }
  if (controls && !controls->empty()) {
    haveControl_ = true;
    nControl_ = static_cast<std::int64_t>(controls->size());
    count += static_cast<int>(controls->size());
  }
  if (!arrow.empty()) {
    haveImage_ = true;
    ++nImage_;
    ++count;
  }
  count_ = count;

  if (!key.empty()) {
    // A key whose image is not found gives width 0, and layoutSubviews then takes heights from the
    // cell instead of the icon. An empty key leaves the width as it was.
    iconWidth_ = iconImage ? 32 : 0;
    auto* view = dynamic_cast<ui::ImageView*>(contentView()->viewWithTag(kIconTag));
    if (!view && iconImage) {
      auto made = ui::View::create<ui::ImageView>();
      made->setTag(kIconTag);
      contentView()->addSubview(made);
      view = made.get();
    }
    if (view) view->setImage(iconImage);
  }
  if (!title.empty()) {
    auto* label = dynamic_cast<ui::Label*>(contentView()->viewWithTag(kTitleTag));
    if (!label) {
      auto made = ui::View::create<ui::Label>();
      made->setTag(kTitleTag);
      made->setTextAlignment(gfx::TextAlignment::Left);
      made->setFont(gfx::Font::named("HelveticaNeue", 16));
      made->setTextColor(gfx::Color::white());
      made->setBackgroundColor(gfx::Color::clear());
      made->setAdjustsFontSizeToFitWidth(true);
      made->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
      contentView()->addSubview(made);
      label = made.get();
    }
    label->setText(title);
  }
  controls_.clear();
  if (controls) {
    for (const auto& control : *controls) {
      if (!control) continue;
      controls_.push_back(control);
      if (control->superview() != contentView()) contentView()->addSubview(control);
    }
  }
  if (!arrow.empty()) {
    // The arrow is a child of the cell itself, not of the content view, so the lookup starts at
    // the cell. The turn is applied once, when the view is made.
    auto* view = dynamic_cast<ui::ImageView*>(viewWithTag(kArrowTag));
    if (!view) {
      auto made = ui::View::create<ui::ImageView>(frame());
      made->setTag(kArrowTag);
      if (haveChild) made->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
      addSubview(made);
      view = made.get();
    }
    view->setImage(imageQzrNamed(arrow));
  }
  setNeedsLayout();
}

void QZRBaseTableCellView::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const gfx::Rect f = frame();
  const double W = f.size.width;
  const double H = f.size.height;
  const double indent = indentationWidth() * static_cast<double>(indentationLevel());
  const double M = cellMargin_;
  double x = static_cast<double>(truncated(indent + f.origin.x + M));

  if (auto* icon = dynamic_cast<ui::ImageView*>(contentView()->viewWithTag(kIconTag)); icon && haveIcon_) {
    gfx::Size s = icon->image() ? icon->image()->size() : gfx::Size{0, 0};
    double w = std::min(s.width, 24.0);
    double h = std::min(s.height, 24.0);
    icon->setFrame({x, static_cast<double>(truncated((H - 24) / 2)), w, h});
    x += w;
  }
  // A is the width shared by the parts: the cell less the indent, one margin per part plus one
  // more, and 10. With width 320, no indent, margin 5 and four parts it is 320 - 25 - 10 = 285.
  const long long A = truncated(W - indent - M * (count_ + 1) - 10);
  const long long IW = iconWidth_;
  const long long NI = nImage_;
  const long long FW = firstControlWidth_;

  if (auto* title = contentView()->viewWithTag(kTitleTag)) {
    double y = static_cast<double>(std::max(truncated((H - 32) / 2), 0LL));
    long long TW = titleWidth_;
    if (TW <= 0) {
      // Without a set width the title takes what the images leave, or a third of that when there
      // are controls: 295 - 32 = 263, then 87. The result is stored, so later layouts and the
      // control widths below use the same value.
      TW = A - IW * std::max(NI, 1LL);
      if (nControl_ > 0) TW = TW / 3;
      titleWidth_ = static_cast<int>(TW);
    }
    double height = IW >= 1 ? static_cast<double>(IW) : H - 2 * y;
    title->setFrame({x + M, y, static_cast<double>(TW), height});
    x = x + M + static_cast<double>(TW);
  }

  double y = static_cast<double>(truncated((H - static_cast<double>(IW >= 1 ? IW : 32)) / 2));
  // nControl_ counts null entries that controls_ leaves out, so the loop stops at the smaller of
  // the two.
  for (std::int64_t i = 0; i < nControl_ && i < static_cast<std::int64_t>(controls_.size()); ++i) {
    ui::View& control = *controls_[static_cast<std::size_t>(i)];
    if (auto* button = dynamic_cast<QZRUIButtonView*>(&control); button && button->m_pButton()) {
      gfx::ImagePtr back = button->m_pButton()->backgroundImageForState(ui::ControlStateNormal);
      long long bh = back ? truncated(back->size().height) : 0;
      // A button view is centred by the height of its background, or by 32 without one. This y
      // stays in force for the controls after it.
      y = static_cast<double>(truncated((H - static_cast<double>(bh <= 0 ? 32 : bh)) / 2));
    }
    long long w;
    if (haveTitle_) {
      // Once the title, images and first width are taken off, the controls share the rest equally.
      // With A 285, a title of 80, an icon, an arrow and one control this is 285 - 40 - 64 - 80 =
      // 101; the first control then gets the 40 back and is 141 wide.
      long long B = A - FW - std::max(NI, 1LL) * IW;
      if (titleWidth_ > 0) B -= titleWidth_;
      else B = (B / 3) * 2;
      w = B / nControl_;
    } else {
      long long B = A - NI * IW;
      w = nControl_ >= 2 ? (B - FW - titleWidth_) / nControl_ : B;
    }
    if (i == 0 && (nControl_ >= 2 || haveTitle_)) w += FW;
    if (nControl_ == 2 && !haveTitle_) {
      if (takesFixedFirstWidth(control)) {
        // Of two controls without a title, a check box or drop list in first place keeps the fixed
        // width, and one in second place takes the rest. With A 295 and no images that gives 40
        // and 255.
        if (FW >= 1) w = i == 0 ? FW : A - FW - NI * IW;
        else w = (A - FW - NI * IW) / 2;
      } else {
        w = (A - NI * IW) / 2;
      }
    }
    x += M;
    double height = IW >= 1 ? static_cast<double>(IW) : H - 2 * y;
    control.setFrame({x, y, static_cast<double>(w), height});
    x += static_cast<double>(w);
  }

  if (auto* arrow = dynamic_cast<ui::ImageView*>(viewWithTag(kArrowTag))) {
    gfx::Size s = arrow->image() ? arrow->image()->size() : gfx::Size{0, 0};
    double ay = static_cast<double>(std::max(truncated((H - s.height) / 2), 0LL));
    // Bounds and centre rather than the frame: a turned arrow (an open header) keeps its
    // bounds through a frame change, and would stay as large as the cell it was made with.
    arrow->setBounds({0, 0, s.width, s.height});
    arrow->setCenter({x + M + 16 + s.width / 2, ay + s.height / 2});
  }
}

void QZRBaseTableCellView::setGridLine(const std::string& imageName) {
  auto line = ui::View::create<ui::View>(gfx::Rect{0, 0, ui::Device::current().screenBounds().size.width - 4, 1});
  line->setAlpha(0.5);
  gfx::ImagePtr image = imageName.empty() ? nullptr : imageQzrNamed(imageName);
  line->setBackgroundColor(image ? gfx::Color::patternImage(image) : colorWithRGBULong(0x2F2F2F));
  addSubview(line);
}

void QZRBaseTableCellView::setBackground(const std::string& imageName) {
  auto* view = dynamic_cast<ui::ImageView*>(viewWithTag(kBackgroundTag));
  if (!view) {
    auto made = ui::View::create<ui::ImageView>(frame());
    made->setTag(kBackgroundTag);
    insertSubview(made, 0);
    view = made.get();
  }
  gfx::ImagePtr image = imageName.empty() ? nullptr : imageQzrNamed(imageName);
  view->setImage(image);
  if (!image) view->setBackgroundColor(gfx::Color::clear());
}

void QZRBaseTableCellView::setTitleText(const std::string& text) {
  if (auto* label = dynamic_cast<ui::Label*>(contentView()->viewWithTag(kTitleTag))) label->setText(text);
}

gfx::ImagePtr QZRBaseTableCellView::getGrayImage(const gfx::ImagePtr& image) {
  if (!image || truncated(image->size().width) < 1 || truncated(image->size().height) < 1) return nullptr;
  return image->greyCopy();
}

void QZRBaseTableCellView::setIconGray() {
  if (auto* icon = dynamic_cast<ui::ImageView*>(contentView()->viewWithTag(kIconTag))) {
    icon->setAlpha(0.1);
    icon->setImage(getGrayImage(icon->image()));
  }
}

void QZRBaseTableCellView::setIconNormal() {
  if (auto* icon = dynamic_cast<ui::ImageView*>(contentView()->viewWithTag(kIconTag))) {
    // setIconGray replaced the picture itself, so the coloured one is loaded again from the stored
    // key.
    icon->setImage(imageQzrNamed(iconName(icon_)));
    icon->setAlpha(1);
  }
}
