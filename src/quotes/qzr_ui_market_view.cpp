/*
 * Turns a market-menu node into a row of toggle buttons and carries choices between them and the
 * owner. Kept entries and buttons are two parallel lists: position i in one belongs to position i
 * in the other, and the button's tag is 1025 plus i, which is how a tap finds its entry. Filling
 * the strip only builds the buttons; a frame must be set afterwards to place them and attach their
 * tap handler. A tap just reports the entry; the highlight is set separately, by the entry's key.
 */
#include "quotes/qzr_ui_market_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "core/image_ext.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/control.h"

namespace {

// Entries with fewer fields get no button and are never reported.
constexpr std::size_t kMarketEntryMinFields = 10;

// An empty "MenuData" text gives no fields at all, so the callers' size checks reject the entry.
std::vector<std::string> marketEntryFields(const sys::Value& entry) {
  const std::string data = sys::dictText(entry, "MenuData");
  if (data.empty()) return {};
  return sys::split(data, "|");
}

}  // namespace

qzrUIMarketView::qzrUIMarketView() = default;

std::shared_ptr<qzrUIMarketView> qzrUIMarketView::create(gfx::Rect frame) {
  auto strip = std::make_shared<qzrUIMarketView>();
  // Set here and not in the constructor, because setFrame calls shared_from_this and needs the
  // strip to be held by a shared_ptr already.
  if (!frame.isEmpty()) strip->setFrame(frame);
  return strip;
}

void qzrUIMarketView::SetMarketData(const sys::Value& node) {
  ayMarketData_.clear();
  // Old buttons must leave the scroll view because new ones reuse their tags: setFrame looks a
  // button up by tag, and a leftover would keep the new one from being attached.
  for (auto& button : ayBtn_) button->removeFromSuperview();
  ayBtn_.clear();
  if (!node.is_object()) return;
  auto list = node.find("tradelist");
  if (list == node.end() || !list->is_array()) return;
  for (const sys::Value& entry : *list) {
    const std::vector<std::string> fields = marketEntryFields(entry);
    if (fields.size() < kMarketEntryMinFields || sys::equalsIgnoreCase(fields.back(), "F")) continue;
    auto button = qzrUISwitch::create();
    button->yestitle = fields[1];
    button->notitle = fields[1];
    button->yesImage = imageQzrNamed(kOnImage);
    button->noImage = imageQzrNamed(kOffImage);
    button->setQzrTitleColor(gfx::Color::white());
    button->setChecked(false);
    button->switched = false;
    button->setShowsTouchWhenHighlighted(true);
    button->fontSize = 12;
    if (auto* label = button->titleLabel()) label->setFont(gfx::Font::named("HelveticaNeue", 12));
    // The tag counts kept entries only: if the second of three entries is skipped, the third gets
    // tag 1026 and index 1.
    button->setTag(kFirstButtonTag + static_cast<long>(ayBtn_.size()));
    ayBtn_.push_back(std::move(button));
    ayMarketData_.push_back(entry);
  }
}

gfx::Size qzrUIMarketView::sizeToContent(const std::string& text) {
  return gfx::FontMetrics::current().measureIn(text, gfx::Font::named("HelveticaNeue", 12), gfx::Size(1500, 1500),
                                               gfx::LineBreakMode::WordWrap);
}

void qzrUIMarketView::setFrame(gfx::Rect frame) {
  QZRUIBaseView::setFrame(frame);
  const gfx::Rect b = bounds();
  const double W = b.size.width;
  const double H = b.size.height;
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  const gfx::Rect area(0, 0, W, H);
  if (!pScrollView_) {
    pScrollView_ = std::make_shared<ui::ScrollView>(area);
    auto self = std::static_pointer_cast<qzrUIMarketView>(shared_from_this());
    pScrollView_->setDelegate(std::shared_ptr<ui::ScrollViewDelegate>(self, static_cast<ui::ScrollViewDelegate*>(this)));
    pScrollView_->setDirectionalLockEnabled(true);
    pScrollView_->setBackgroundColor(gfx::Color::clear());
    pScrollView_->setContentSize(gfx::Size(W, H));
    pScrollView_->setShowsVerticalScrollIndicator(false);
    pScrollView_->setShowsHorizontalScrollIndicator(true);
    pScrollView_->setAlwaysBounceHorizontal(true);
    pScrollView_->setAlwaysBounceVertical(false);
    addSubview(pScrollView_);
  } else {
    pScrollView_->setFrame(area);
  }

  // The pitch is the step between the left edges of neighbouring buttons. It is kept between
  // calls, so each layout starts from the pitch the last one ended with.
  if (nWidth_ <= 9) nWidth_ = kDefaultPitch;
  // Four buttons at pitch 90 need 360 points; in a width of 400 the pitch becomes 100 and each
  // button 98 wide.
  const auto count = static_cast<int64_t>(ayBtn_.size());
  // Buttons that fit share the whole width.
  if (count > 0 && static_cast<double>(nWidth_ * count) < W) nWidth_ = static_cast<int64_t>(std::trunc(W / count));

  auto self = std::static_pointer_cast<qzrUIMarketView>(shared_from_this());
  double x = kLeftMargin;
  for (const auto& button : ayBtn_) {
    double width = static_cast<double>(nWidth_ - 2);
    const double text = sizeToContent(button->notitle.value_or(std::string())).width;
    // A title wider than the pitch widens its button and the pitch from here on.
    if (text >= width) width = text;
    // At pitch 100 a title 120 points wide gives a 120-point button and pitch 122.
    nWidth_ = static_cast<int64_t>(std::trunc(width + 2));
    button->setFrame(gfx::Rect(x, (H - kButtonHeight) / 2, width, kButtonHeight));
    x += static_cast<double>(nWidth_);
    // The lookup keeps a repeated layout from adding the target and the subview twice.
    if (!pScrollView_->viewWithTag(button->tag())) {
      button->addTarget(self, &qzrUIMarketView::OnButton, ui::ControlEventTouchUpInside);
      pScrollView_->addSubview(button);
    }
  }
  // The pitch never shrinks inside the loop, so count times the final pitch reaches past the last
  // button.
  pScrollView_->setContentSize(gfx::Size(std::max(static_cast<double>(count * nWidth_) + kLeftMargin, W), H));
}

void qzrUIMarketView::OnButton(ui::View* button) {
  if (button) OnDefaultMenu(button->tag() - kFirstButtonTag);
}

void qzrUIMarketView::OnDefaultMenu(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(ayMarketData_.size())) return;
  const sys::Value& entry = ayMarketData_[static_cast<std::size_t>(index)];
  const std::string data = sys::dictText(entry, "MenuData");
  const std::vector<std::string> fields = marketEntryFields(entry);
  if (fields.size() < kMarketEntryMinFields) return;
  sys::Value dict{{"qzrTitle", fields[1]}, {"qzrParam", fields[3]}, {"qzrMsgType", fields[2]}, {"qzrMenuData", data}};
  auto owner = std::dynamic_pointer_cast<qzrUIMarketDelegate>(pDelegate());
  if (owner) owner->qzrUIMarket_DidSelectMarket(*this, dict, entry);
}

int64_t qzrUIMarketView::setSelBtIndex(const std::string& key) {
  if (!key.empty()) nsCurSel_ = key;
  if (ayMarketData_.empty() || ayBtn_.empty() || key.empty()) return 0;
  int64_t index = -1;
  for (std::size_t i = 0; i < ayMarketData_.size(); ++i) {
    const std::vector<std::string> fields = marketEntryFields(ayMarketData_[i]);
    if (fields.size() < 3) return 0;
    const std::string parameter = fields.size() > 3 ? fields[3] : std::string();
    // Field 3 "0#5" with field 0 "12" matches the key "0#5#12".
    if (parameter + "#" + fields[0] == key) {
      index = static_cast<int64_t>(i);
      break;
    }
  }
  if (index >= 0 && static_cast<std::size_t>(index) < ayBtn_.size()) setBtHImage(*ayBtn_[static_cast<std::size_t>(index)]);
  if (pScrollView_) {
    const double width = bounds().size.width;
    // At pitch 90 and width 320, index 4 starts at 360 and scrolls to 200, which puts its left
    // edge mid-strip. No match gives -90, so the strip returns to its start.
    const double at = static_cast<double>(index * nWidth_);
    pScrollView_->setContentOffset(at >= width ? gfx::Point(at - width / 2, 0) : gfx::Point(0, 0), true);
  }
  return index;
}

void qzrUIMarketView::setBtHImage(qzrUISwitch& button) {
  // perBtTag_ is the tag highlighted last, -1 before the first; marking the same button again only
  // checks it.
  if (button.tag() == perBtTag_) {
    button.setChecked(true);
    return;
  }
  if (perBtTag_ != -1) {
    for (auto& other : ayBtn_) {
      if (other->tag() == perBtTag_) other->setChecked(false);
    }
  }
  button.setChecked(true);
  perBtTag_ = button.tag();
  for (auto& other : ayBtn_) {
    if (other.get() != &button) other->setChecked(false);
  }
}
