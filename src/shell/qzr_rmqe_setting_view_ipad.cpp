/*
 * Lays out the tablet's receive-window view by hand and lets the user change each time with a
 * pop-up time picker. The titles of the two time buttons hold the current choice: the server's
 * answer writes them, the picker starts from them and rewrites them, and the confirm button reads
 * them back to send. pIsEnd_ remembers which button opened the picker, so it has to be set before
 * the picker is shown. The picker and its sheet are held only weakly here, and their lifetime
 * belongs to whatever presents them.
 */
#include "shell/qzr_rmqe_setting_view_ipad.h"

#include <fmt/format.h>

#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_server_list_deal.h"
#include "core/image_ext.h"
#include "core/qzr_ui_ext.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/clock.h"
#include "platform/sys/date.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

namespace {

// One format serves the picker wheel, the button titles and the parsing of a title. Its
// five-character result is the shape qzrRMQEWireTime accepts; another format would make every
// chosen time go out as the default.
constexpr const char* kRMQEHourFormat = "HH:mm";

// The page that presents the picker's pop-over: the current stack's top page, else the
// application's top page.
std::shared_ptr<QZRUIBaseViewController> rmqePickerPresenter() {
  if (auto nav = qzrCurrentNavigationController(); nav && !nav->viewControllers().empty()) {
    // A top page of another class makes the cast null, and the search goes on to the root
    // controller below.
    if (auto top = std::dynamic_pointer_cast<QZRUIBaseViewController>(nav->viewControllers().back())) return top;
  }
  if (auto root = qzrRootTabBarController()) {
    return std::dynamic_pointer_cast<QZRUIBaseViewController>(root->GetTopViewController());
  }
  return nullptr;
}

}  // namespace

// ---- the picker's sheet

const std::string& qzrRMQEPickerSheet::message() const {
  // Static, so the returned reference stays valid after the call.
  static const std::string lines(11, '\n');
  return lines;
}

void qzrRMQEPickerSheet::loadView() {
  auto root = std::make_shared<ui::View>(gfx::Rect(0, 0, kWidth, kHeight));
  root->setBackgroundColor(gfx::Color::white());
  auto text = std::make_shared<ui::Label>(gfx::Rect(0, 0, kWidth, kHeight));
  // Zero lifts the line limit, so that the line breaks of the message are all laid out.
  text->setNumberOfLines(0);
  text->setText(message());
  root->addSubview(text);
  // The picker is added after the label and so lies over it, shifted by 12 in both directions but
  // keeping the sheet's full size.
  picker_->setFrame(gfx::Rect(12, 12, kWidth, kHeight));
  root->addSubview(picker_);
  setView(root);
}

// ---- the view

qzrRMQESettingView_iPad::~qzrRMQESettingView_iPad() = default;

// Joining needs the shared_ptr made on the line before it, so the view has to be made here for it
// to hear answers; one made by the bare constructor is not listed on the trading link.
std::shared_ptr<qzrRMQESettingView_iPad> qzrRMQESettingView_iPad::create() {
  auto view = std::make_shared<qzrRMQESettingView_iPad>();
  view->joinTradeLink();
  view->pIsEnd_ = false;
  return view;
}

// Every button made here reports to OnButton, which tells them apart by pointer. Each result must
// therefore be kept in its member, or its taps match nothing. The view must already be owned by a
// shared_ptr.
std::shared_ptr<ui::Button> qzrRMQESettingView_iPad::makeButton(ui::ButtonType type) {
  auto button = ui::Button::buttonWithType(type);
  auto self = std::static_pointer_cast<qzrRMQESettingView_iPad>(shared_from_this());
  button->addTarget(self, &qzrRMQESettingView_iPad::OnButton, ui::ControlEventTouchUpInside);
  addSubview(button);
  return button;
}

void qzrRMQESettingView_iPad::setFrame(gfx::Rect frame) {
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  QZRUIBaseView::setFrame(frame);
  // The labels lie on the page: the skin's label colour, taken again at each layout.
  auto pageLabel = [this](std::shared_ptr<ui::Label>& label, const std::string& text) {
    if (!label) {
      label = std::make_shared<ui::Label>();
      label->setBackgroundColor(gfx::Color::clear());
      label->setText(text);
      addSubview(label);
    }
    label->setTextColor(qzrThemeColor::qzrThemeTextColorLabel());
  };
  auto image = [this](std::shared_ptr<ui::ImageView>& view, const char* name) {
    if (view) return;
    view = std::make_shared<ui::ImageView>();
    view->setImage(imageQzrNamed(name));
    addSubview(view);
  };
  auto timeButton = [this](std::shared_ptr<ui::Button>& button) {
    if (button) return;
    button = makeButton(ui::ButtonType::Custom);
    button->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
  };

  // Each position follows from the one before: the begin background 10 right of the
  // label, its button 5 further, its marker 5 to its left; "~" 15 right of the begin
  // background, the end background right after it; the address 30 below the markers; OK
  // 50 below the address, in line with the begin button.
  const gfx::Rect preLabel(10, 10, 150, 30);
  // In numbers: the label ends at 160, so the begin background spans 170 to 290, its button starts
  // at 175 and its marker at 165. "~" spans 305 to 335, and the end background 335 to 455.
  const gfx::Rect preBG(preLabel.maxX() + 10, 10, 120, 30);
  const gfx::Rect begButton(preBG.origin.x + 5, 10, 120, 30);
  const gfx::Rect preMarker(preBG.origin.x - 5, 10, 27, 30);
  const gfx::Rect nextLabel(preBG.maxX() + 15, 10, 30, 30);
  const gfx::Rect nextBG(nextLabel.maxX(), 10, 120, 30);
  const gfx::Rect endButton(nextBG.origin.x + 5, 10, 120, 30);
  const gfx::Rect nextMarker(nextBG.origin.x - 5, 10, 27, 30);
  // The markers end at 40, so the address starts at 70 and ends at 100, and the confirm button
  // starts at 150.
  const gfx::Rect service(10, preMarker.maxY() + 30, 400, 30);
  const gfx::Rect ok(begButton.origin.x, service.maxY() + 50, 200, 40);

  pageLabel(pPreLable_, "接收速递时间:");
  pPreLable_->setFrame(preLabel);
  // The background is created before its button because later subviews lie on top; swapped, the
  // image would cover the time.
  image(pPreBG_, "qzrUIBaseSelectDataBG.png");
  pPreBG_->setFrame(preBG);
  timeButton(pBtnBegDate_);
  pBtnBegDate_->setFrame(begButton);
  if (!pPreSelectBG_) {
    image(pPreSelectBG_, "qzrUIBaseSelectBG.png");
    pPreSelectBG_->setContentMode(ui::ContentMode::Center);
  }
  pPreSelectBG_->setFrame(preMarker);
  pageLabel(pNextLable_, "~");
  pNextLable_->setFrame(nextLabel);
  image(pNextBG_, "qzrUIBaseSelectDataBG.png");
  pNextBG_->setFrame(nextBG);
  timeButton(pBtnEndDate_);
  pBtnEndDate_->setFrame(endButton);
  if (!pNextSelectBG_) {
    image(pNextSelectBG_, "qzrUIBaseSelectBG.png");
    pNextSelectBG_->setContentMode(ui::ContentMode::Center);
  }
  pNextSelectBG_->setFrame(nextMarker);
  pageLabel(pServiceLocate_, fmt::format("速递服务地址：    {}", QZRServerListDeal::getShareClass()->GetJYAddress()));
  pServiceLocate_->setFrame(service);
  if (!pBtnOnOK_) {
    pBtnOnOK_ = makeButton(ui::ButtonTypeRoundedRect);
    const auto back = imageQzrNamed("QZRButtonBackMiddle.png");
    pBtnOnOK_->setBackgroundImage(back, ui::ControlStateNormal);
    pBtnOnOK_->setBackgroundImage(back, ui::ControlStateHighlighted);
    pBtnOnOK_->setShowsTouchWhenHighlighted(true);
    pBtnOnOK_->setTitle("确定", ui::ControlStateNormal);
  }
  pBtnOnOK_->setFrame(ok);
  // Sent last, when both time buttons exist to take the answer. Each layout uses a new request
  // number, so of several quick layouts only the answer to the latest query is accepted by isMine.
  RequestPushTime();
}

void qzrRMQESettingView_iPad::OnButton(ui::Button* button) {
  if (!button) return;
  if (button == pBtnBegDate_.get()) {
    // Set before the picker opens, since shouldDatePickerChanged reads it to decide which title to
    // change.
    pIsEnd_ = false;
    ShowDateView(button);
  } else if (button == pBtnEndDate_.get()) {
    pIsEnd_ = true;
    ShowDateView(button);
  } else if (button == pBtnOnOK_.get()) {
    SetPushTime();
  }
}

void qzrRMQESettingView_iPad::ShowDateView(ui::Button* button) {
  if (!button) return;
  auto picker = std::make_shared<ui::DatePicker>();
  picker->setDatePickerMode(ui::DatePickerMode::Time);
  picker->setLocale("zh_Hans_CN");
  picker->setTimeZone(kQzrRMQETimeZone);
  // The wheel shows the times in the picker's zone too (the platform's own text is UTC).
  picker->setFormatter([](double value, ui::DatePickerMode) { return DateToNSString(value, kRMQEHourFormat); });
  const auto start = NSStringToDate(button->titleForState(ui::ControlStateNormal).value_or(""));
  // The wheel starts at the button's present time; before the first answer the title gives no
  // time, and the current moment is used.
  picker->setDate(start ? *start : sys::Clock::now());
  // The picker owns this action, so a strong pointer to the picker inside it would keep the picker
  // alive forever, and a strong one to the view would tie the view's life to it.
  std::weak_ptr<qzrRMQESettingView_iPad> weak = std::static_pointer_cast<qzrRMQESettingView_iPad>(shared_from_this());
  std::weak_ptr<ui::DatePicker> weakPicker = picker;
  picker->addAction([weak, weakPicker](ui::Control&) {
    auto self = weak.lock();
    auto p = weakPicker.lock();
    if (self && p) self->shouldDatePickerChanged(p.get());
  }, ui::ControlEventValueChanged);
  // Weak: from here the sheet that shows the picker keeps it alive, and datePicker() becomes null
  // once that is gone.
  picker_ = picker;

  if (ui::Device::current().systemVersionNumber() >= 8) {
    auto sheet = std::make_shared<qzrRMQEPickerSheet>(picker);
    sheet_ = sheet;
    auto presenter = rmqePickerPresenter();
    // Without a page to present on, the local sheet and picker are released on return, and no
    // picker appears.
    if (!presenter) return;
    // Anchored at the button's horizontal centre and bottom edge, in window coordinates.
    const gfx::Rect inWindow = button->convertRectTo(button->bounds(), nullptr);
    presenter->PopViewController(sheet, gfx::Rect(inWindow.origin.x + inWindow.size.width / 2, inWindow.maxY(),
                                                  qzrRMQEPickerSheet::kWidth, qzrRMQEPickerSheet::kHeight));
    return;
  }
  auto self = std::static_pointer_cast<qzrRMQESettingView_iPad>(shared_from_this());
  auto sheet = std::make_shared<ui::ActionSheet>("  ", std::weak_ptr<ui::ActionSheetDelegate>(self), std::nullopt,
                                                 std::nullopt, std::vector<std::string>{"", "", ""});
  picker->setFrame(gfx::Rect(0, 0, 280, 300));
  sheet->addSubview(picker);
  // Centres the 280 wide area on the button, 140 being half of it: the begin button at 175 with
  // width 120 gives 175 + 60 - 140 = 95, and the end button at 340 gives 260.
  const gfx::Rect from(button->frame().origin.x + button->frame().size.width / 2 - 140, -175, 280, 300);
  sheet->showFromRect(from, this, true);
  actionSheet_ = sheet;
}

// Runs at each change of the wheel and alters only the title; nothing reaches the server until
// SetPushTime.
void qzrRMQESettingView_iPad::shouldDatePickerChanged(ui::DatePicker* picker) {
  if (!picker) return;
  auto& button = pIsEnd_ ? pBtnEndDate_ : pBtnBegDate_;
  if (button) setQzrTitle(*button, DateToNSString(picker->date(), kRMQEHourFormat));
}

std::string qzrRMQESettingView_iPad::GetBegDate() const {
  return qzrRMQEWireTime(pBtnBegDate_ ? pBtnBegDate_->titleForState(ui::ControlStateNormal) : std::nullopt, false);
}

std::string qzrRMQESettingView_iPad::GetEndDate() const {
  return qzrRMQEWireTime(pBtnEndDate_ ? pBtnEndDate_->titleForState(ui::ControlStateNormal) : std::nullopt, true);
}

// Parses in the same zone in which DateToNSString formats, so a title such as "09:30" survives the
// trip through the picker whatever zone the device is set to. A text that does not parse gives no
// value.
std::optional<double> qzrRMQESettingView_iPad::NSStringToDate(const std::string& text) {
  return sys::parseDate(kRMQEHourFormat, text, kQzrRMQETimeZone);
}

std::string qzrRMQESettingView_iPad::DateToNSString(double date, const std::string& format) {
  return sys::formatDate(format, date, kQzrRMQETimeZone);
}

void qzrRMQESettingView_iPad::SetPushTime() { sendWindow(GetBegDate(), GetEndDate()); }

std::optional<uint64_t> qzrRMQESettingView_iPad::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !isMine(*answer)) return 0;
  std::string begin, end;
  // The action is tested again because takeAnswer is also true for a 41034 answer, where begin and
  // end are still empty and would blank both titles.
  if (takeAnswer(*answer, &begin, &end) && answer->IsAction("41037")) {
    if (pBtnBegDate_) setQzrTitle(*pBtnBegDate_, begin);
    if (pBtnEndDate_) setQzrTitle(*pBtnEndDate_, end);
  }
  return 0;
}

// The two views are registered through create(), so that an instance made by name is joined to the
// trading link as well. The controller needs no such step, because its layout calls create() for
// the view it hosts.
void qzrRegisterRMQESettingClasses() {
  auto& registry = sys::ClassRegistry::shared();
  registry.addBuiltin("qzrRMQESettingViewController",
                      [] { return std::static_pointer_cast<sys::Object>(std::make_shared<qzrRMQESettingViewController>()); },
                      "QZRUIBaseViewController");
  registry.addBuiltin("qzrRMQESettingView",
                      [] { return std::static_pointer_cast<sys::Object>(qzrRMQESettingView::create()); }, "QZRUIBaseView");
  registry.addBuiltin("qzrRMQESettingView_iPad",
                      [] { return std::static_pointer_cast<sys::Object>(qzrRMQESettingView_iPad::create()); },
                      "QZRUIBaseView");
}
