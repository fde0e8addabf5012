/*
 * Builds a check box, a push button and a choice list out of nested platform views and reports
 * their taps through weak delegates. The objects are finished in static create functions rather
 * than in constructors, because targets and delegates need a shared pointer to an object that
 * already has an owner. In the push button, touches on the nested buttons all end in one click
 * handler. The choice list shows its sheet on a later main-loop pass, and the index of the tapped
 * sheet button decides whether the choice is reported.
 */
#include "controls/qzr_outline_controls.h"

#include <algorithm>
#include <cmath>

#include "core/image_ext.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/device.h"

// ---------------------------------------------------------------- QZRUICheckBox

QZRUICheckBox::QZRUICheckBox() = default;

std::shared_ptr<QZRUICheckBox> QZRUICheckBox::create(gfx::Rect frame, const std::string& title,
                                                     const std::string& checkedTitle) {
  auto box = ui::View::create<QZRUICheckBox>();
  // The inner button does not exist yet, so the base call places just the box itself.
  box->ui::View::setFrame(frame);
  box->button_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  box->button_->setFrame(box->bounds());
  // The title decides the look for good: with one, the box is a text button whose caption follows
  // the state; without one, it shows an image for each of the normal, pressed and selected states.
  if (!title.empty()) {
    box->button_->setTitle(title, ui::ControlStateNormal);
    box->title_ = title;
    box->titleChecked_ = checkedTitle;
    box->button_->titleLabel()->setFont(gfx::Font::named("HelveticaNeue", 15));
    box->button_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    box->button_->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
  } else {
    box->button_->setImage(imageQzrNamed("qzrcheckbox.png"), ui::ControlStateNormal);
    box->button_->setImage(imageQzrNamed("qzrcheckbox-pressed.png"), ui::ControlStateHighlighted);
    box->button_->setImage(imageQzrNamed("qzrcheckbox-checked.png"), ui::ControlStateSelected);
  }
  box->button_->addTarget(box, &QZRUICheckBox::checkboxButton, ui::ControlEventTouchUpInside);
  box->addSubview(box->button_);
  return box;
}

void QZRUICheckBox::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  if (button_) button_->setFrame(bounds());
}

void QZRUICheckBox::setSelected(bool selected) {
  if (!button_) return;
  button_->setSelected(selected);
  if (selected) button_->setTitle(titleChecked_, ui::ControlStateSelected);
  else button_->setTitle(title_, ui::ControlStateNormal);
}

void QZRUICheckBox::setTitleText(const std::optional<std::string>& text) {
  // The stored title_ is not changed, so a later setSelected(false) shows the title given at
  // creation again.
  if (button_ && text) button_->setTitle(*text, ui::ControlStateNormal);
}

void QZRUICheckBox::checkboxButton() {
  // The value is inverted before the delegate is told, so the delegate receives the new state: the
  // first tap on a fresh box reports true.
  checked_ = !checked_;
  if (button_) button_->setSelected(checked_);
  if (auto d = delegate_.lock()) d->QZRUICheckBoxClicked(this, checked_);
}

// ---------------------------------------------------------------- QZRUIButtonView

QZRUIButtonView::QZRUIButtonView() : ui::Button(ui::ButtonType::Custom) {}

std::shared_ptr<QZRUIButtonView> QZRUIButtonView::CreateButtonViewWithFrame(gfx::Rect frame,
                                                                          std::string imgBack,
                                                                          std::string image,
                                                                          std::string title) {
  auto view = ui::View::create<QZRUIButtonView>();
  view->needCheck_ = false;
  view->fontSize_ = 15;
  view->color_ = gfx::Color::grey();
  view->imgBack_ = std::move(imgBack);
  view->image_ = std::move(image);
  view->title_ = std::move(title);
  // The names, colour and font size are stored first because setFrame reads them to build the
  // inner buttons. With an empty frame nothing is built yet, and the setters can still change
  // those values before the first real frame arrives.
  view->setFrame(frame);
  view->setBackgroundColor(gfx::Color::clear());
  return view;
}

ui::Button* QZRUIButtonView::group() const {
  // The group hangs under inner_, so it is null until the first usable frame has been set; icon()
  // and titleButton() return null with it.
  return inner_ ? dynamic_cast<ui::Button*>(inner_->viewWithTag(kGroupTag)) : nullptr;
}

ui::Button* QZRUIButtonView::icon() const {
  ui::Button* g = group();
  return g ? dynamic_cast<ui::Button*>(g->viewWithTag(kIconTag)) : nullptr;
}

ui::Button* QZRUIButtonView::titleButton() const {
  ui::Button* g = group();
  return g ? dynamic_cast<ui::Button*>(g->viewWithTag(kTitleTag)) : nullptr;
}

void QZRUIButtonView::addTouchTargets(ui::Button& button) {
  // The icon and title buttons lie above the background button and take its touches, so their
  // down, cancel and up events are passed on to highlight the background and report the click.
  auto self = std::static_pointer_cast<QZRUIButtonView>(shared_from_this());
  button.addTarget(self, &QZRUIButtonView::OnClickBtnDown, ui::ControlEventTouchDown);
  button.addTarget(self, &QZRUIButtonView::OnClickBtnUp,
                   ui::ControlEventTouchDragOutside | ui::ControlEventTouchCancel);
  button.addTarget(self, &QZRUIButtonView::OnClickBtn, ui::ControlEventTouchUpInside);
}

void QZRUIButtonView::setFrame(gfx::Rect frame) {
  // A row first creates the button without a size; returning here puts off building the inner
  // buttons until the row layout gives a real rectangle.
  if (frame.isNull() || frame.isEmpty()) return;
  ui::Button::setFrame(frame);
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  auto self = std::static_pointer_cast<QZRUIButtonView>(shared_from_this());
  if (inner_) {
    inner_->setFrame(bounds());
  } else {
    inner_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The background image is taken only here, when the inner button is made.
    if (!imgBack_.empty()) inner_->setBackgroundImage(imageQzrNamed(imgBack_), ui::ControlStateNormal);
    inner_->addTarget(self, &QZRUIButtonView::OnClickBtn, ui::ControlEventTouchUpInside);
    inner_->setFrame(bounds());
    addSubview(inner_);
  }
  const gfx::Font font = gfx::Font::named("HelveticaNeue", fontSizeInUse());
  const double titleWidth = title_.empty() ? 0 : gfx::FontMetrics::current().measure(title_, font).width;
  gfx::ImagePtr iconImage = image_.empty() ? nullptr : imageQzrNamed(image_);
  const gfx::Size iconSize = iconImage ? iconImage->size() : gfx::Size{0, 0};
  // The group is as wide as the title and icon together, so centring it centres both as one. A
  // title of 61.5 and an icon of 20 give 81, and in a button 200 wide the group starts at 59. With
  // neither, it takes the full width.
  double groupWidth = std::trunc(titleWidth + iconSize.width);
  if (groupWidth <= 0) groupWidth = std::trunc(w);

  ui::Button* g = group();
  if (!g) {
    auto made = ui::Button::buttonWithType(ui::ButtonType::Custom);
    made->setTag(kGroupTag);
    made->addTarget(self, &QZRUIButtonView::OnClickBtn, ui::ControlEventTouchUpInside);
    inner_->addSubview(made);
    g = made.get();
  }
  g->setFrame({std::trunc((w - groupWidth) / 2), 0, groupWidth, std::trunc(h)});
  const double groupHeight = g->frame().size.height;

  if (iconImage) {
    ui::Button* i = icon();
    if (!i) {
      auto made = ui::Button::buttonWithType(ui::ButtonType::Custom);
      made->setTag(kIconTag);
      g->addSubview(made);
      addTouchTargets(*made);
      i = made.get();
    }
    i->setBackgroundImage(iconImage, ui::ControlStateNormal);
    i->setFrame({0, (groupHeight - iconSize.height) / 2, iconSize.width, iconSize.height});
  }
  ui::Button* t = titleButton();
  if (!t) {
    auto made = ui::Button::buttonWithType(ui::ButtonType::Custom);
    made->setTag(kTitleTag);
    // The font is given once, when the title button is made, whereas title and colour are written
    // again at each layout. The font size therefore has to be set before the first usable frame.
    made->titleLabel()->setFont(font);
    made->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    g->addSubview(made);
    addTouchTargets(*made);
    t = made.get();
  }
  t->setTitle(title_, ui::ControlStateNormal);
  t->setTitleColor(color_, ui::ControlStateNormal);
  t->setFrame({iconImage ? iconSize.width : 0, 0, g->frame().size.width, groupHeight});
}

void QZRUIButtonView::setTitle(std::optional<std::string> title, unsigned state) {
  // This changes the visible button and not title_, so the next setFrame writes title_ back for
  // the normal state. Before the first usable frame there is no title button and the call does
  // nothing.
  if (ui::Button* t = titleButton()) t->setTitle(std::move(title), state);
}

void QZRUIButtonView::setTitleColor(std::optional<gfx::Color> color, unsigned state) {
  if (ui::Button* t = titleButton()) t->setTitleColor(std::move(color), state);
}

std::optional<std::string> QZRUIButtonView::titleForState(unsigned state) const {
  ui::Button* t = titleButton();
  return t ? t->titleForState(state) : std::nullopt;
}

void QZRUIButtonView::setBackgroundImage(gfx::ImagePtr image, unsigned) {
  if (inner_) inner_->setBackgroundImage(std::move(image), ui::ControlStateNormal);
}

void QZRUIButtonView::setBackgroundImageView(const std::string& iconName) {
  if (iconName.empty()) return;
  // The name is kept even when no icon button exists yet; the next setFrame then makes one from
  // it.
  image_ = iconName;
  if (ui::Button* i = icon()) i->setBackgroundImage(imageQzrNamed(iconName), ui::ControlStateNormal);
}

void QZRUIButtonView::OnClickBtnDown() {
  if (inner_) inner_->setHighlighted(true);
}

void QZRUIButtonView::OnClickBtnUp() {
  if (inner_) inner_->setHighlighted(false);
}

void QZRUIButtonView::OnClickBtn() {
  if (inner_) inner_->setHighlighted(false);
  if (auto d = delegate_.lock()) d->OnButton(this);
}

// ---------------------------------------------------------------- QZRCMyComboxView

QZRCMyComboxView::QZRCMyComboxView() = default;

std::shared_ptr<QZRCMyComboxView> QZRCMyComboxView::create(gfx::Rect frame) {
  auto view = ui::View::create<QZRCMyComboxView>();
  view->ui::View::setFrame(frame);
  view->CreateSheetAndPicker(frame);
  return view;
}

void QZRCMyComboxView::CreateSheetAndPicker(gfx::Rect) {
  setAlpha(0);
  // A second call keeps the existing sheet and does not show it again.
  if (sheet_) return;
  auto self = std::static_pointer_cast<QZRCMyComboxView>(shared_from_this());
  sheet_ = std::make_shared<ui::ActionSheet>("  ", self, std::nullopt, std::nullopt);
  // The blank buttons take indexes 0 to 3 and make room for the picker, which leaves index 4 for
  // confirming and 5 for cancelling. clickedButtonAtIndex relies on these numbers, so adding or
  // removing a button here means changing them there.
  for (int i = 0; i < 4; ++i) sheet_->addButtonWithTitle("");
  sheet_->addButtonWithTitle("确定");
  sheet_->setCancelButtonIndex(sheet_->addButtonWithTitle("取消"));
  const bool modern = ui::Device::current().systemVersionNumber() >= 7;
  picker_ = ui::View::create<ui::PickerView>(modern ? gfx::Rect{0, 35, 275, 215} : gfx::Rect{0, 22, 275, 220});
  if (modern) picker_->setBackgroundColor(gfx::Color::white());
  picker_->setDelegate(self);
  picker_->setDataSource(self);
  picker_->setShowsSelectionIndicator(true);
  sheet_->addSubview(picker_);
  std::weak_ptr<QZRCMyComboxView> weak = self;
  // Because the sheet appears on a later pass, the caller still has time after create to set the
  // rows, the delegate and the rectangle. The weak pointer lets the view go away before that.
  sys::MainLoop::shared().post([weak] {
    if (auto v = weak.lock()) v->ShowInView();
  });
}

void QZRCMyComboxView::ShowInView() {
  if (!sheet_) return;
  if (showRect_.isEmpty()) sheet_->showInView(this);
  else sheet_->showFromRect(showRect_, this, true);
}

void QZRCMyComboxView::SetCombox(std::uint32_t comboxId, std::vector<std::string> data,
                                 std::int32_t nDefault) {
  comboxId_ = comboxId;
  data_ = std::move(data);
  // The picker can only select one of its rows: keep the stored choice the same.
  const auto count = static_cast<std::int64_t>(data_.size());
  // With three rows a default of 7 becomes 2 and a default of -1 becomes 0; with no rows the index
  // is -1, which OnOK takes as nothing to report.
  selectIndex_ = count == 0 ? -1 : std::clamp<std::int64_t>(nDefault, 0, count - 1);
  if (picker_) {
    picker_->reloadAllComponents();
    if (selectIndex_ >= 0) picker_->selectRow(static_cast<long>(selectIndex_), 0, false);
  }
}

void QZRCMyComboxView::setTitle(const std::string& title) {
  if (sheet_) sheet_->setTitle(title);
}

std::optional<long> QZRCMyComboxView::numberOfRowsInComponent(ui::PickerView&, long) {
  return static_cast<long>(data_.size());
}

std::optional<std::string> QZRCMyComboxView::titleForRow(ui::PickerView&, long row, long) {
  if (row < 0 || row >= static_cast<long>(data_.size())) return std::string();
  return data_[static_cast<std::size_t>(row)];
}

void QZRCMyComboxView::didSelectRow(ui::PickerView&, long row, long) {
  selectIndex_ = row;
  if (row >= 0 && row < static_cast<long>(data_.size())) selectText_ = data_[static_cast<std::size_t>(row)];
}

void QZRCMyComboxView::clickedButtonAtIndex(ui::ActionSheet&, long index) {
  std::weak_ptr<QZRCMyComboxView> weak = std::static_pointer_cast<QZRCMyComboxView>(shared_from_this());
  if (index == 5) {
    sys::MainLoop::shared().postAfter(0.1, [weak] {
      if (auto v = weak.lock()) v->OnCancel();
    });
  } else if (index == 4) {
    if (picker_) {
      // The picker is asked again on confirming, because a user who accepts the preselected row
      // has not caused a selection event, and selectText_ would not be filled from the default.
      selectIndex_ = data_.empty() ? -1 : picker_->selectedRowInComponent(0);
      selectText_ = selectIndex_ >= 0 && selectIndex_ < static_cast<std::int64_t>(data_.size())
                        ? data_[static_cast<std::size_t>(selectIndex_)]
                        : std::string();
    } else {
      selectIndex_ = -1;
      selectText_ = std::string();
    }
    // The delay lets the sheet's own tap handling finish before the delegate runs, and the weak
    // pointer covers a view that is gone by then.
    sys::MainLoop::shared().postAfter(0.1, [weak] {
      if (auto v = weak.lock()) v->OnOK();
    });
  }
}

void QZRCMyComboxView::OnOK() {
  auto d = delegate_.lock();
  // A negative index means that there were no rows, so the delegate hears nothing.
  if (d && selectIndex_ >= 0) d->OnComboxSel(comboxId_, selectIndex_, selectText_.value_or(""));
}
