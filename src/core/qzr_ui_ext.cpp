/*
 * Sets button titles and colours for several control states, pads label text to align it, collects
 * device facts and shows the dialogs of page scripts. Dialogs take one of two paths: the
 * webViewRun functions use the general message box, and the confirm one blocks by pumping the main
 * loop, while qzrShowPageDialog lays a box over the page, returns at once and reports through a
 * callback. qzrInstallScriptPanels routes the dialogs of web views to that second path, where
 * qzrPageDialogTitle names the host that asked.
 */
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
  // The buffer starts zeroed and gethostname is given one byte less than its size, so the text
  // ends in a null even if the name was cut short.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// The g format drops trailing zeros and keeps six significant digits, so 1170.0 gives "1170".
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
  // Rounded down to whole points: a height of 44 shared by three lines gives 14 each, and the 2
  // left over stay empty at the bottom.
  const double h = std::trunc(b.size.height / static_cast<double>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const long tag = kQzrTitleLineTag + static_cast<long>(i);
    const gfx::Rect frame(b.origin.x, b.origin.y + static_cast<double>(i) * h, b.size.width, h);
    ui::Label* label = nullptr;
    // Looks for the label an earlier call made for this line, so setting a title again reuses it
    // and does not stack a second label on top.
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
  // Each added line holds a space: with two free lines "ab" becomes "ab", a line break and a
  // space, then the same again.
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
  // Points times scale gives pixels: 390 by 844 at scale 3 is sent as "{1170, 2532}".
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
  // The lambda holds its own copy of closed, so closed can still be called below, after done has
  // been moved away, when no box was shown.
  if (closed) done = [closed](int64_t) { closed(); };
  // The box's own title and button, as qzrShowMessageWithTitle shows a message.
  if (!qzrShowMessageBoxEx(message, {}, {}, 1, {}, false, std::move(done), true) && closed) closed();
}

bool webViewRunJavaScriptConfirmPanel(std::string_view message) {
  // Shared with the callback, so the flag stays valid even if the box holds the callback longer
  // than this call lasts. It starts false, so closing without an answer counts as no.
  auto answer = std::make_shared<bool>(false);
  auto shown = showPageQuestionBox(message, [answer](bool yes) { *answer = yes; });
  if (!shown) return false;
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(shown);
  auto box = std::dynamic_pointer_cast<QZRUIMessageBox>(shown);
  // The box may come back as either type, so both casts are tried. If neither fits, this is false
  // at once and the wait ends with the answer still no.
  auto open = [&] { return alert ? alert->isVisible() : box && !box->bDismiss(); };
  while (open()) sys::MainLoop::shared().runFor(0.01);
  return *answer;
}

namespace {

// The host a page's box names: the authority's host and port (the port only when not the
// scheme's own), without user information, in lower case; a blob address's inner one. Empty
// for an address without a host (about:, data:, a file).
std::string pageHost(std::string_view url) {
  if (url.size() > 5 && sys::equalsIgnoreCase(url.substr(0, 5), "blob:")) url.remove_prefix(5);
  const std::size_t slashes = url.find("://");
  if (slashes == std::string_view::npos) return {};
  const std::string scheme = sys::toLower(url.substr(0, slashes));
  std::string_view authority = url.substr(slashes + 3);
  // The authority ends at the first slash, question mark, hash or backslash; without one of these
  // the whole rest is taken.
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  // The last @ counts, so user information that itself contains an @ is removed completely.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string host = sys::toLower(authority);
  const std::size_t colon = host.rfind(':');
  // A colon with a closing bracket after it belongs to a bracketed IPv6 address and is not a port
  // separator. In "[a::b]:443" the last colon follows the bracket, so 443 is read as the port and
  // dropped for https.
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    const std::string port = host.substr(colon + 1);
    if (port.empty() || (scheme == "http" && port == "80") || (scheme == "https" && port == "443")) host.resize(colon);
  }
  if (scheme == "file") return {};
  return host;
}

}  // namespace

std::string qzrPageDialogTitle(bool own, std::string_view frameURL, std::string_view pageURL,
                               const std::function<bool(std::string_view title)>& fits) {
  if (own) return QZRUIMessageBox::kDefaultTitle;
  std::string host = pageHost(frameURL);
  if (host.empty()) host = pageHost(pageURL);
  if (host.empty()) return "来自网页";
  const std::string whole = "来自 " + host;
  if (!fits || fits(whole)) return whole;
  // Cut at the front, a whole UTF-8 character at a time (an address is ASCII, but not
  // every text that reaches here need be).
  std::string_view tail = host;
  // Each round drops one character and measures again with the ellipsis in place: "abcd" is tried
  // as "…bcd", then "…cd". If even the ellipsis alone is refused, the loop ends and the fixed text
  // below is returned.
  while (!tail.empty()) {
    tail.remove_prefix(1);
    while (!tail.empty() && (static_cast<unsigned char>(tail.front()) & 0xC0) == 0x80) tail.remove_prefix(1);
    const std::string cut = "来自 …" + std::string(tail);
    if (fits(cut)) return cut;
  }
  return "来自 …";
}

std::function<void()> qzrShowPageDialog(ui::WebView& page, const ui::ScriptDialog& dialog, bool own,
                                        std::function<void(bool)> answer) {
  if (dialog.message.empty()) {
    answer(false);
    return nullptr;
  }
  const bool confirm = dialog.kind == ui::ScriptDialog::Kind::Confirm;
  const std::string pageURL = page.hasCommittedPage() ? page.committedRequest().url : std::string();
  if (ui::Device::current().isPad()) {
    std::vector<std::string> others;
    if (confirm) others.push_back(QZRUIMessageBox::kDefaultCancel);
    auto alert = std::make_shared<ui::AlertView>(qzrPageDialogTitle(own, dialog.frameURL, pageURL), dialog.message,
                                                 std::weak_ptr<ui::AlertViewDelegate>(), QZRUIMessageBox::kDefaultOK,
                                                 others);
    // The OK button is passed in the alert's cancel place and has index 0; the cancel text, added
    // only for a confirm, comes after it. Hence index 0 means yes.
    alert->setCompletion([answer](long index) { answer(index == 0); });
    alert->showOverPage(page);
    // The returned function holds the alert weakly, so keeping it does not keep a closed alert
    // alive, and calling it late does nothing.
    std::weak_ptr<ui::View> weak = alert;
    return [weak] {
      auto shown = std::static_pointer_cast<ui::AlertView>(weak.lock());
      if (!shown) return;
      // The completion is removed before the dismissal, otherwise taking the alert down would
      // report index 0 as a yes.
      shown->setCompletion({});
      shown->dismissWithClickedButtonIndex(shown->cancelButtonIndex(), false);
    };
  }
  auto box = QZRUIMessageBox::create(gfx::Rect({0, 0}, page.bounds().size), confirm ? 3 : 1, {},
                                     [answer](int64_t index) { answer(index == 0); });
  box->setM_nsContent(dialog.message);
  box->setButtonText(QZRUIMessageBox::kDefaultOK, QZRUIMessageBox::kDefaultCancel);
  // The title is drawn on one line from 20 points in: a long host loses its front.
  const double room = page.bounds().size.width - 40;
  const gfx::Font font = box->m_TitleFont();
  // The title is set only after the box exists, because fitting it needs the box's own title font.
  // On a page 390 points wide it may take up 350.
  box->setM_nsTitle(qzrPageDialogTitle(own, dialog.frameURL, pageURL, [&](std::string_view title) {
    return gfx::FontMetrics::current().measure(title, font).width <= room;
  }));
  box->showOverPage(page, true);
  std::weak_ptr<ui::View> weak = box;
  return [weak] {
    if (auto shown = std::static_pointer_cast<QZRUIMessageBox>(weak.lock())) shown->hide();
  };
}

void qzrInstallScriptPanels(QzrOwnPageDialog ownPage) {
  // The panel is set for the whole process and takes ownership of ownPage. An empty ownPage is
  // tested before the call, so it is not invoked and the dialog counts as foreign.
  ui::WebView::setProcessScriptPanel([ownPage = std::move(ownPage)](ui::WebView& view, const ui::ScriptDialog& dialog,
                                                                   std::function<void(bool)> answer) {
    return qzrShowPageDialog(view, dialog, ownPage && ownPage(view, dialog), std::move(answer));
  });
}
