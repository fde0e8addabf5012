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
class WebView;
struct ScriptDialog;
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
// Asks with OK / cancel (系统提示) over the whole screen and waits (pumping the main loop in
// 0.01 s steps) until the box or alert closes; true only for OK. An empty message answers false
// at once. For callers that must have the answer before they go on; a page's dialogs take
// qzrShowPageDialog.
bool webViewRunJavaScriptConfirmPanel(std::string_view message);
// Whether a page's dialog comes from one of the client's own pages (judged from the frame the
// engine says opened it).
using QzrOwnPageDialog = std::function<bool(const ui::WebView& view, const ui::ScriptDialog& dialog)>;
// A page's alert or confirm over its page only, as a browser tab's (the panel of
// ui::WebView::ScriptPanel): on a phone the message box laid in the page, on a tablet an alert
// over it, so the title bar, the menus and the tab bar stay live. Titled 系统提示 when `own`,
// else after the host of the page that opened it (qzrPageDialogTitle). `answer` gets the
// customer's choice, true only for 确定. Answers what takes the box down unanswered; an empty
// message shows nothing and is answered no at once.
std::function<void()> qzrShowPageDialog(ui::WebView& page, const ui::ScriptDialog& dialog, bool own,
                                        std::function<void(bool)> answer);
// The title of a page's box: 系统提示 for the client's own page; else "来自 " and the host of the
// frame that opened it (its port too when not the scheme's own; a blob address's inner one), or
// of the page shown when that frame has none, and "来自网页" when neither has. Where `fits`
// refuses the title, the host loses characters at its front ("来自 …ample.com"), so its end,
// which names who owns it, always shows.
std::string qzrPageDialogTitle(bool own, std::string_view frameURL, std::string_view pageURL,
                               const std::function<bool(std::string_view title)>& fits = {});
// Makes qzrShowPageDialog the panel of every web view of the process, with `ownPage` judging
// where each dialog comes from (without it, no page counts as the client's own). Installed
// once at start-up.
void qzrInstallScriptPanels(QzrOwnPageDialog ownPage = {});
