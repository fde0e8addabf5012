// Button, label, device and web-panel helpers: titles, colours and images for several
// control states at once and a multi-line button title; top or bottom alignment of a
// multi-line label; the device facts sent to the servers; and page-script alert and
// confirm panels shown with the application's message box.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "core/qzr_machine_name.h"
#include "platform/gfx/color.h"
#include "platform/gfx/image.h"
#include "platform/sys/value.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// ---- UIButton(qzrPrivate)
void setQzrTitle(ui::Button& button, const std::string& title);              // normal, highlighted
void setQzrTitleColor(ui::Button& button, const gfx::Color& color);          // normal, highlighted
void setAllStateTitle(ui::Button& button, const std::string& title);         // + selected, disabled
void setAllStateTitleColor(ui::Button& button, const gfx::Color& color);     // + selected, disabled
void setQzrBackgroundImage(ui::Button& button, gfx::ImagePtr image);         // normal
void setQzrImage(ui::Button& button, gfx::ImagePtr image);                   // normal
// Lines split at "\r\n", one per label (tags 4132 + i), each a 1/n of the button's height.
// A label made now keeps its own defaults; an existing one takes the button's look.
// Labels of earlier, longer titles stay.
inline constexpr long kQzrTitleLineTag = 4132;
void setQzrTitleEx(ui::Button& button, std::string_view title);

// ---- UILabel(qzrPrivate): pads the text with line breaks so it sits at the top (bottom)
// of a label of several lines.
void alignTop(ui::Label& label);
void alignBottom(ui::Label& label);

// ---- UIDevice(qzrPrivate): "devicemodel", "devicename", "systemname", "systemversion",
// "systemnameex" (the machine identifier, named by qzrMachineName) and
// "screensize" ("{w, h}" in pixels).
sys::Value qzrDeviceInfo();

// ---- UIWebView(qzrPrivate): page script panels
// Shows the message in the message box (default title, one button, animated) and returns at
// once; `closed` runs when the customer closes the box (at once for an empty message, which
// shows nothing).
void webViewRunJavaScriptAlertPanel(std::string_view message, std::function<void()> closed = {});
// Asks with OK / cancel and returns at once; `answer` gets the customer's choice, true only
// for OK. An empty message answers false at once.
void webViewAskJavaScriptConfirmPanel(std::string_view message, std::function<void(bool)> answer);
// The same question, waited for (pumping the main loop in 0.01 s steps) until the box or
// alert closes; true only for OK. An empty message answers false at once.
bool webViewRunJavaScriptConfirmPanel(std::string_view message);
// Makes the two panels above those of every web view of the process: a page's alert and
// confirm show in the message box, and the page waits for the customer while the client goes
// on. Installed once at start-up.
void qzrInstallScriptPanels();
