/*
 * Lays out the phone's own title bar when a style text is set, and otherwise hands the work to the
 * base class. A new frame goes through setNewTitleView, which turns the style text into codes,
 * makes or hides the four slot buttons, prepares the title views and finally places them all from
 * their sizes. Titles and stock names arrive later and fill the labels made there. The slot order
 * (left, right, previous, next) differs from the code order, and taps go to the page through the
 * base class's attachDelegate.
 */
#include "framework/qzr_base_title_view.h"

#include <algorithm>

#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"

using gfx::Rect;
using ui::Button;

namespace {

constexpr const char* kNoButton = "09";

gfx::Font hn(double size) { return gfx::Font::named("HelveticaNeue", size); }

std::shared_ptr<ui::Label> makeLabel(gfx::Font font, gfx::Color color) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(gfx::Color::clear());
  l->setTextAlignment(gfx::TextAlignment::Center);
  l->setAdjustsFontSizeToFitWidth(true);
  l->setMinimumScaleFactor(0.5);
  l->setTextColor(std::move(color));
  l->setFont(std::move(font));
  return l;
}

}  // namespace

QZRUIBaseTitleView::QZRUIBaseTitleView() { inittitledata(); }

// The base constructor cannot reach this class's setFrame, so a frame passed here is stored
// without the phone layout; that comes with the next setFrame.
QZRUIBaseTitleView::QZRUIBaseTitleView(Rect frame) : QZRUIBaseTitleViewOld(frame) { inittitledata(); }

void QZRUIBaseTitleView::inittitledata() {
  auto loaded = qzrLoadDictionaryPlist("qzrUINavTitleSetting");
  dicttitle_ = loaded ? std::move(*loaded) : sys::Value::object();
}

// The base call has to come first: it stores the frame whose bounds setTitleViewFrame reads. It
// skips its own layout for a phone with a style text, so the two layouts do not both draw.
void QZRUIBaseTitleView::setFrame(Rect frame) {
  if (frame.isEmpty()) return;
  QZRUIBaseTitleViewOld::setFrame(frame);
  if (styled()) setNewTitleView();
}

// Made once, and deaf to taps until setStockAreas(true), so a bar that shows no stock yet cannot
// step to another one.
void QZRUIBaseTitleView::makeStockArea(std::shared_ptr<Button>& area, qzrOwnerOp op) {
  if (area) return;
  area = Button::buttonWithType(ui::ButtonType::Custom);
  area->setShowsTouchWhenHighlighted(true);
  area->setContentMode(ui::ContentMode::Center);
  area->setUserInteractionEnabled(false);
  addSubview(area);
  attachDelegate(*area, op);
}

void QZRUIBaseTitleView::setNewTitleView() {
  if (!isPhone()) return;
  std::string layout = nsType().empty() ? kDefaultLayout : nsType();
  auto codes = sys::split(layout, "|");
  auto defaults = sys::split(kDefaultLayout, "|");
  // Missing or empty codes are filled by position, so all five indexes below exist. For example
  // "10|09|01" becomes 10, 09, 01, 09, 00.
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    if (i >= codes.size()) codes.push_back(defaults[i]);
    else if (codes[i].empty()) codes[i] = defaults[i];
  }

  // setTitleBtnView returns true just for a newly made button, so laying out again does not attach
  // the action twice. The page therefore has to be set as delegate before the first layout that
  // makes the button.
  if (setTitleBtnView(codes[0], 0)) attachDelegate(*slots_[0], qzrOwnerOp::OnReturnBack);
  if (setTitleBtnView(codes[4], 1)) attachDelegate(*slots_[1], qzrOwnerOp::OnBtnSearch);
  if (setTitleBtnView(codes[1], 2) && delegateFor(qzrOwnerOp::OnBtnPreStock)) {
    makeStockArea(preHideBtn_, qzrOwnerOp::OnBtnPreStock);
    attachDelegate(*slots_[2], qzrOwnerOp::OnBtnPreStock);
  }
  if (setTitleBtnView(codes[3], 3) && delegateFor(qzrOwnerOp::OnBtnNextStock)) {
    makeStockArea(nextHideBtn_, qzrOwnerOp::OnBtnNextStock);
    attachDelegate(*slots_[3], qzrOwnerOp::OnBtnNextStock);
  }
  setTitleTitleView(codes[2]);
  setTitleViewFrame();
}

bool QZRUIBaseTitleView::setTitleBtnView(const std::string& code, int slot) {
  if (slot < 0 || slot > 3) return false;
  std::shared_ptr<Button>& btn = slots_[slot];
  if (code.empty() || code == kNoButton) {
    // The frame is emptied as well as hidden because setTitleViewFrame measures from the left and
    // previous buttons' right edges even when they are hidden; an empty frame gives 0.
    if (btn) {
      btn->setFrame(Rect());
      btn->setHidden(true);
    }
    return false;
  }
  const sys::Value* entry = nullptr;
  if (dicttitle_.is_object()) {
    auto it = dicttitle_.find(code);
    if (it != dicttitle_.end()) entry = &*it;
  }
  const std::string title = entry ? sys::dictText(*entry, "title") : std::string();
  const std::string imageName = entry ? sys::dictText(*entry, "image") : std::string();
  const std::string backName = entry ? sys::dictText(*entry, "bkimage") : std::string();

  bool made = false;
  if (!btn) {
    btn = Button::buttonWithType(ui::ButtonType::Custom);
    btn->setShowsTouchWhenHighlighted(true);
    btn->setContentMode(ui::ContentMode::Center);
    btn->titleLabel()->setFont(hn(14));
    btn->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    btn->setTag(sys::intValue(code));
    addSubview(btn);
    made = true;
  }
  btn->setHidden(false);
  if (!title.empty()) {
    for (unsigned state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateSelected,
                           ui::ControlStateDisabled})
      btn->setTitle(title, state);
  }
  gfx::ImagePtr image = imageName.empty() ? nullptr : imageQzrNamed(imageName);
  gfx::ImagePtr back = backName.empty() ? nullptr : imageQzrNamed(backName);
  if (image) btn->setImage(image, ui::ControlStateNormal);
  if (back) btn->setBackgroundImage(back, ui::ControlStateNormal);
  // The background picture decides the size when there is one, else the image. Pictures higher
  // than 44 points are halved: 100 x 88 gives 50 x 44, while 60 x 44 stays. The origin is kept, as
  // setTitleViewFrame places the button afterwards.
  if (const gfx::ImagePtr& sizing = back ? back : image) {
    gfx::Size size = sizing->size();
    const double scale = size.height > 44 ? 2 : 1;
    btn->setFrame(Rect(btn->frame().origin, {size.width / scale, size.height / scale}));
  }
  return made;
}

void QZRUIBaseTitleView::setStockAreas(bool shown) {
  for (auto* area : {preHideBtn_.get(), nextHideBtn_.get()}) {
    if (!area) continue;
    area->setHidden(!shown);
    area->setUserInteractionEnabled(shown);
  }
}

// Code 0 is a plain title, 1 a title with two stock lines, 2 a picture. The two lines are children
// of titleLab_, so hiding that label hides them too. The labels are made on the first call
// whatever the kind, so topLab_ and bottomLab_ exist whenever titleLab_ does.
void QZRUIBaseTitleView::setTitleTitleView(const std::string& code) {
  if (!titleLab_) {
    titleLab_ = makeLabel(hn(17), gfx::Color::white());
    topLab_ = makeLabel(hn(17), gfx::Color::white());
    bottomLab_ = makeLabel(hn(11), gfx::Color::lightText());
    titleLab_->addSubview(topLab_);
    titleLab_->addSubview(bottomLab_);
    addSubview(titleLab_);
  }
  const int kind = sys::intValue(code);
  titleLab_->setTag(kind);
  switch (kind) {
    case 0:
      topLab_->setHidden(true);
      bottomLab_->setHidden(true);
      titleLab_->setHidden(false);
      setStockAreas(false);
      break;
    case 1:
      titleLab_->setHidden(false);
      topLab_->setHidden(false);
      bottomLab_->setHidden(false);
      break;
    case 2:
      titleLab_->setHidden(true);
      setStockAreas(false);
      if (!titleImage_) {
        titleImage_ = std::make_shared<ui::ImageView>();
        addSubview(titleImage_);
      }
      break;
    default: break;
  }
}

// The outer buttons are placed first because the inner ones and the tap areas are measured from
// their edges.
void QZRUIBaseTitleView::setTitleViewFrame() {
  const double w = bounds().size.width, h = bounds().size.height;
  auto placed = [](const std::shared_ptr<Button>& b) { return b && !b->isHidden(); };
  auto centreY = [h](const Button& b) { return (h - b.frame().size.height) / 2; };
  Button* left = slots_[0].get();
  Button* right = slots_[1].get();
  if (placed(slots_[0])) left->setFrame(Rect(2, centreY(*left), left->frame().size.width, left->frame().size.height));
  if (placed(slots_[1])) {
    right->setFrame(Rect(w - 2 - right->frame().size.width, centreY(*right), right->frame().size.width,
                         right->frame().size.height));
  }
  const double leftEdge = left ? left->frame().maxX() : 0;
  const double rightEdge = right ? right->frame().origin.x : 0;
  if (placed(slots_[2])) {
    Button& pre = *slots_[2];
    pre.setFrame(Rect(leftEdge + 10, centreY(pre), pre.frame().size.width, pre.frame().size.height));
  }
  if (preHideBtn_) {
    // The area runs from 5 points right of the left button to the middle of the bar. With a bar
    // 320 wide and a left edge of 53 it starts at 58 and is 102 wide, which takes in the previous
    // button's start at 63.
    const double x = leftEdge + 5;
    preHideBtn_->setFrame(Rect(x, 0, w / 2 - x, h));
  }
  if (placed(slots_[3])) {
    Button& next = *slots_[3];
    next.setFrame(Rect(rightEdge - 10 - next.frame().size.width, centreY(next), next.frame().size.width,
                       next.frame().size.height));
  }
  if (nextHideBtn_) nextHideBtn_->setFrame(Rect(w / 2, 0, rightEdge - w / 2, h));

  // The same margin is taken on both sides so that the title stays centred. With m = 73 on a bar
  // 320 wide, the title is 320 - 146 = 174 wide.
  const double m = std::max(leftEdge, slots_[2] ? slots_[2]->frame().maxX() : 0.0);
  if (titleLab_) {
    titleLab_->setFrame(Rect(m, (h - 35) / 2, w - 2 * m, 35));
    const double tw = titleLab_->frame().size.width;
    topLab_->setFrame(Rect(0, 0, tw, 35 * 2.0 / 3));
    bottomLab_->setFrame(Rect(0, 35 * 2.0 / 3, tw, 35.0 / 3));
  }
  if (titleImage_) titleImage_->setFrame(Rect(m, 0, w - 2 * m, h));
}

void QZRUIBaseTitleView::setTitle(const std::string& text) {
  auto config = QZRCSystermConfig::existingShareClass();
  // Under this one configured main title, a bar that already holds the login title ignores new
  // titles, on tablets as well, since the check precedes both paths.
  if (config && config->strMainTitle() == "澄岭宝利通" && nsTitle() == "行情登录") return;
  if (!styled()) {
    QZRUIBaseTitleViewOld::setTitle(text);
    return;
  }
  for (auto* area : {preHideBtn_.get(), nextHideBtn_.get()})
    if (area) area->setUserInteractionEnabled(false);
  if (titleLab_) titleLab_->setText(text);
}

void QZRUIBaseTitleView::setCurrentStockInfo(const std::string& code, const std::string& name) {
  if (!styled()) {
    QZRUIBaseTitleViewOld::setCurrentStockInfo(code, name);
    return;
  }
  setNsStockCode(code);
  // An empty name keeps the earlier one. With a dot in the name the second part is taken, so "A.B"
  // gives "B".
  if (!name.empty()) {
    auto parts = sys::split(name, ".");
    setNsStockName(parts.size() >= 2 ? parts[1] : name);
  }
  // The base class's label may remain from a layout done before the style text was set.
  if (titlelabel()) titlelabel()->setHidden(true);
  setStockAreas(true);
  if (topLab_) {
    topLab_->setHidden(false);
    topLab_->setText(nsStockName());
    bottomLab_->setHidden(false);
    bottomLab_->setText(nsStockCode());
    // The two lines stand in for the title text, which would otherwise show beneath them.
    titleLab_->setText(std::string());
  }
}

// The picture shows if titleImage_ exists, which setTitleTitleView makes for kind 2; otherwise the
// call just hides the text title and turns the stock areas off.
void QZRUIBaseTitleView::setTitleWithImage(gfx::ImagePtr image) {
  setStockAreas(false);
  if (titleLab_) titleLab_->setHidden(true);
  if (titleImage_) {
    titleImage_->setImage(std::move(image));
    titleImage_->setHidden(false);
  }
}
