#include "core/qzr_ui_ext.h"

#include <unistd.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "core/qzr_foundation_ext.h"
#include "core/qzr_machine_name.h"
#include "core/qzr_message_box.h"
#include "core/qzr_view_ext.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/text.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/web_view.h"

namespace {

constexpr unsigned kFourStates[] = {ui::ControlStateNormal, ui::ControlStateSelected, ui::ControlStateHighlighted,
                                    ui::ControlStateDisabled};
constexpr unsigned kTwoStates[] = {ui::ControlStateNormal, ui::ControlStateHighlighted};

std::string hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string numberText(double v) { return fmt::format("{:g}", v); }

// How many free lines the label has below (or above) its text: L one line's height, F the
// label's lines, U the height its text takes in the label's width within F.
long freeLines(const ui::Label& label) {
  const auto& metrics = gfx::FontMetrics::current();
  const double L = metrics.lineHeight(label.font());
  if (L <= 0) return 0;
  const double F = L * label.numberOfLines();
  const double U =
      metrics.measureIn(label.text(), label.font(), {label.bounds().size.width, F}, label.lineBreakMode()).height;
  return static_cast<long>((F - U) / L);
}

}  // namespace

void setQzrTitle(ui::Button& button, const std::string& title) {
  for (unsigned s : kTwoStates) button.setTitle(title, s);
}

void setQzrTitleColor(ui::Button& button, const gfx::Color& color) {
  for (unsigned s : kTwoStates) button.setTitleColor(color, s);
}

void setAllStateTitle(ui::Button& button, const std::string& title) {
  for (unsigned s : kFourStates) button.setTitle(title, s);
}

void setAllStateTitleColor(ui::Button& button, const gfx::Color& color) {
  for (unsigned s : kFourStates) button.setTitleColor(color, s);
}

void setQzrBackgroundImage(ui::Button& button, gfx::ImagePtr image) {
  button.setBackgroundImage(std::move(image), ui::ControlStateNormal);
}

void setQzrImage(ui::Button& button, gfx::ImagePtr image) { button.setImage(std::move(image), ui::ControlStateNormal); }

void setQzrTitleEx(ui::Button& button, std::string_view title) {
  if (title.empty()) return;
  const auto lines = sys::split(title, "\r\n");
  const gfx::Rect b = button.bounds();
  const double h = std::trunc(b.size.height / static_cast<double>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const long tag = kQzrTitleLineTag + static_cast<long>(i);
    const gfx::Rect frame(b.origin.x, b.origin.y + static_cast<double>(i) * h, b.size.width, h);
    ui::Label* label = nullptr;
    for (auto& s : button.subviews())
      if (s->tag() == tag && (label = dynamic_cast<ui::Label*>(s.get()))) break;
    if (label) {
      label->setFrame(frame);
      label->setFont(gfx::Font::named("HelveticaNeue-Bold", 13));
      label->setTextAlignment(button.titleLabel()->textAlignment());
      label->setTextColor(button.titleColorForState(ui::ControlStateNormal));
      label->setText(lines[i]);
    } else {
      auto made = std::make_shared<ui::Label>(frame);
      made->setBackgroundColor(gfx::Color::clear());
      made->setText(lines[i]);
      made->setAdjustsFontSizeToFitWidth(true);
      made->setTag(tag);
      button.addSubview(made);
    }
  }
}

void alignTop(ui::Label& label) {
  const long k = freeLines(label);
  std::string text = label.text();
  for (long i = 0; i < k; ++i) text += "\n ";
  if (k >= 1) label.setText(text);
}

void alignBottom(ui::Label& label) {
  const long k = freeLines(label);
  std::string text = label.text();
  for (long i = 0; i < k; ++i) text = " \n" + text;
  if (k >= 1) label.setText(text);
}

sys::Value qzrDeviceInfo() {
  const ui::Device& device = ui::Device::current();
  sys::Value info = sys::Value::object();
  setQzrObject(info, "devicemodel", device.model());
  setQzrObject(info, "devicename", hostName());
  setQzrObject(info, "systemname", device.systemName());
  setQzrObject(info, "systemversion", device.systemVersion());
  setQzrObject(info, "systemnameex", qzrMachineName(qzrMachineIdentifier()));
  const gfx::Rect screen = device.screenBounds();
  setQzrObject(info, "screensize", "{" + numberText(screen.size.width * device.scale()) + ", " +
                                       numberText(screen.size.height * device.scale()) + "}");
  return info;
}

namespace {

// A page's question in the message box: 系统提示 with 确定 and 取消, answered true for 确定;
// nothing is shown for an empty message.
std::shared_ptr<ui::View> showPageQuestionBox(std::string_view message, const std::function<void(bool)>& answer) {
  return qzrShowMessageBoxEx(message, QZRUIMessageBox::kDefaultTitle, {}, 3, {}, false,
                             [answer](int64_t index) { answer(index == 0); }, true);
}

}  // namespace

void webViewRunJavaScriptAlertPanel(std::string_view message, std::function<void()> closed) {
  QzrMessageCompletion done;
  if (closed) done = [closed](int64_t) { closed(); };
  // The box's own title and button, as qzrShowMessageWithTitle shows a message.
  if (!qzrShowMessageBoxEx(message, {}, {}, 1, {}, false, std::move(done), true) && closed) closed();
}

void webViewAskJavaScriptConfirmPanel(std::string_view message, std::function<void(bool)> answer) {
  if (!showPageQuestionBox(message, answer)) answer(false);
}

bool webViewRunJavaScriptConfirmPanel(std::string_view message) {
  auto answer = std::make_shared<bool>(false);
  auto shown = showPageQuestionBox(message, [answer](bool yes) { *answer = yes; });
  if (!shown) return false;
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(shown);
  auto box = std::dynamic_pointer_cast<QZRUIMessageBox>(shown);
  auto open = [&] { return alert ? alert->isVisible() : box && !box->bDismiss(); };
  while (open()) sys::MainLoop::shared().runFor(0.01);
  return *answer;
}

void qzrInstallScriptPanels() {
  ui::WebView::setProcessScriptPanels(
      [](const std::string& message, std::function<void()> closed) {
        webViewRunJavaScriptAlertPanel(message, std::move(closed));
      },
      [](const std::string& message, std::function<void(bool)> answer) {
        webViewAskJavaScriptConfirmPanel(message, std::move(answer));
      });
}
