/*
 * Keeps an index and a name beside any view, measures a view's offset inside an ancestor across
 * scrolling, and shows message boxes. The texts live in one process-wide pair of tables that the
 * setters and getters share. Each shorter showMessageBox overload fills in a default and passes on
 * to a longer one, until the longest builds and shows the box; showConfirmBox uses the same
 * builder. The plain functions all end in qzrShowMessageBoxEx, which chooses between a system
 * alert and a message box by device.
 */
#include "core/qzr_view_ext.h"

#include "core/qzr_alert_block.h"
#include "core/qzr_associated.h"
#include "core/qzr_ui_support.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"

namespace {

// The index and name texts kept beside views.
struct ViewTexts {
  // Held as decimal text: setQzrIndex writes it with std::to_string and getQzrIndex parses it
  // back.
  QzrAssociated<ui::View, std::string> indexes;
  QzrAssociated<ui::View, std::string> names;
};

ViewTexts& viewTexts() {
  // Made on the first call and shared by every later one. The callback empties both tables
  // together, so an index never outlasts the name set beside it.
  static sys::SharedState<ViewTexts> texts("qzrViewExt", [](ViewTexts& t) {
    t.indexes.clear();
    t.names.clear();
  });
  return texts.get();
}
QzrAssociated<ui::View, std::string>& indexes() { return viewTexts().indexes; }
QzrAssociated<ui::View, std::string>& names() { return viewTexts().names; }

// An empty text is how callers ask for the default, so a deliberately blank title or button cannot
// be had through here.
std::string orDefault(std::string_view text, const char* fallback) {
  return text.empty() ? std::string(fallback) : std::string(text);
}

// A box of the type with the texts (the defaults for empty ones), not yet shown.
std::shared_ptr<QZRUIMessageBox> makeMessageBox(std::string_view content, int32_t nType, int32_t nTag,
                                                std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                std::string_view title, std::string_view nsOK,
                                                std::string_view nsCancel) {
  auto box = QZRUIMessageBox::create(qzrMainScreenBounds(), nType, std::move(delegate));
  box->setTag(nTag);
  box->setM_nsContent(std::string(content));
  box->setButtonText(orDefault(nsOK, QZRUIMessageBox::kDefaultOK),
                     orDefault(nsCancel, QZRUIMessageBox::kDefaultCancel));
  box->setM_nsTitle(orDefault(title, QZRUIMessageBox::kDefaultTitle));
  return box;
}

// Recurses up the superviews and adds one axis of each frame origin. Example for x: a view at 10
// in a scroll view that is scrolled by 5 and itself stands at 20 in the ancestor gives 20 + 0 for
// the scroll view, then 10 + 20 - 5 = 25.
template <class Axis>
double positionIn(const ui::View& view, const ui::View* ancestor, Axis axis) {
  // Compared by address, and before anything is added, so the ancestor's own origin is left out. A
  // null ancestor matches no view, and the walk then runs to the top of the chain.
  if (&view == ancestor) return 0;
  const ui::View* super = view.superview();
  // Top of the chain reached without meeting the ancestor: the topmost view's own origin counts
  // here.
  if (!super) return axis(view.frame().origin);
  double value = axis(view.frame().origin) + positionIn(*super, ancestor, axis);
  // The offset is read from the superview because scrolling moves a scroll view's children, not
  // the scroll view itself. It is subtracted even when that superview is the ancestor: a view at
  // 10 in an ancestor scrolled by 5 gives 5.
  if (auto* scroll = dynamic_cast<const ui::ScrollView*>(super)) value -= axis(scroll->contentOffset());
  return value;
}

}  // namespace

void setQzrIndex(ui::View& view, int32_t index) {
  indexes().set(view, std::to_string(index));
}

int32_t getQzrIndex(const ui::View& view) {
  const std::string* text = indexes().get(view);
  // An index that was set to 0 and one that was never set look the same to the caller; getQzrName
  // does tell the two cases apart.
  return text ? sys::intValue(*text) : 0;
}

void setQzrName(ui::View& view, std::string_view name) { names().set(view, std::string(name)); }

std::optional<std::string> getQzrName(const ui::View& view) {
  const std::string* name = names().get(view);
  if (!name) return std::nullopt;
  return *name;
}

double getqzrwindowx(const ui::View& view, const ui::View* ancestor) {
  // The lambda only picks the axis, so x and y follow one and the same walk.
  return positionIn(view, ancestor, [](gfx::Point p) { return p.x; });
}

double getqzrwindowy(const ui::View& view, const ui::View* ancestor) {
  return positionIn(view, ancestor, [](gfx::Point p) { return p.y; });
}

std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                std::weak_ptr<QZRUIMessageBoxDelegate> delegate) {
  return showMessageBox(view, content, nType, 0, std::move(delegate));
}

std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                int32_t nTag) {
  return showMessageBox(view, content, nType, nTag, std::weak_ptr<QZRUIMessageBoxDelegate>());
}

std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                int32_t nTag, std::weak_ptr<QZRUIMessageBoxDelegate> delegate) {
  return showMessageBox(view, content, nType, nTag, std::move(delegate), {});
}

std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                int32_t nTag, std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                std::string_view title) {
  return showMessageBox(view, content, nType, nTag, std::move(delegate), title, {}, {});
}

std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                int32_t nTag, std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                std::string_view title, std::string_view nsOK,
                                                std::string_view nsCancel) {
  return showMessageBox(view, content, nType, nTag, std::move(delegate), title, nsOK, nsCancel, true);
}

// The overload that the others reach. Its view parameter is unnamed because nothing is read from
// it.
std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View&, std::string_view content, int32_t nType,
                                                int32_t nTag, std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                std::string_view title, std::string_view nsOK,
                                                std::string_view nsCancel, bool UseAnimated) {
  if (content.empty()) return nullptr;
  // Type 0 becomes 1 only on this path; qzrShowMessageBoxEx hands its type to the box as given.
  auto box = makeMessageBox(content, nType == 0 ? 1 : nType, nTag, std::move(delegate), title, nsOK, nsCancel);
  box->showForView(nullptr, UseAnimated);
  return box;
}

std::shared_ptr<QZRUIMessageBox> showConfirmBox(std::string_view content, int32_t nTag,
                                                const std::shared_ptr<QZRUIMessageBoxDelegate>& delegate,
                                                std::string_view title, std::string_view nsOK,
                                                std::string_view nsCancel) {
  if (content.empty()) return nullptr;
  auto box = makeMessageBox(content, 3, nTag, delegate, title, nsOK, nsCancel);
  // The builder receives only a weak pointer, so the hold has to be asked for separately, and
  // before the box is shown, so that it is in place before an answer can come.
  box->setHoldsDelegate(true);
  box->showForView(nullptr, true);
  return box;
}

std::shared_ptr<ui::View> qzrShowMessage(std::string_view message) {
  return qzrShowMessageWithTitle(message, {}, true);
}

std::shared_ptr<ui::View> qzrShowMessageAnimated(std::string_view message, bool animated) {
  return qzrShowMessageWithTitle(message, {}, animated);
}

std::shared_ptr<ui::View> qzrShowMessageWithTitle(std::string_view message, std::string_view title,
                                                  bool animated) {
  // With an empty button list both button texts take their defaults, and type 1 keeps the tablet
  // alert to a single button.
  return qzrShowMessageBoxEx(message, title, {}, 1, {}, false, {}, animated);
}

std::shared_ptr<ui::View> qzrShowMessageWithButtons(std::string_view message, std::string_view title,
                                                    const std::vector<std::string>& buttons, int32_t nType,
                                                    QzrMessageCompletion completion, bool animated) {
  // The delegate is left empty, so on this path the answer comes back through the completion
  // alone.
  return qzrShowMessageBoxEx(message, title, buttons, nType, {}, false, std::move(completion), animated);
}

std::shared_ptr<ui::View> qzrShowMessageWithBlock(std::string_view message, std::string_view title,
                                                  const std::vector<std::string>& buttons, int32_t nType,
                                                  QzrMessageCompletion completion) {
  return qzrShowMessageWithButtons(message, title, buttons, nType, std::move(completion), true);
}

std::shared_ptr<ui::View> qzrShowMessageBoxEx(std::string_view message, std::string_view title,
                                              const std::vector<std::string>& buttons, int32_t nType,
                                              std::weak_ptr<QZRUIMessageBoxDelegate> delegate, bool hasClose,
                                              QzrMessageCompletion completion, bool animated) {
  // The completion is not called in this case, so a caller that waits for it must check for
  // nullptr.
  if (message.empty()) return nullptr;
  const std::string boxTitle = orDefault(title, QZRUIMessageBox::kDefaultTitle);
  // The number of entries decides, not their content: {"A"} gives "A" and the default cancel text,
  // while an empty first entry stays an empty button text, unlike an empty title.
  const std::string ok = buttons.size() > 0 ? buttons[0] : QZRUIMessageBox::kDefaultOK;
  const std::string cancel = buttons.size() > 1 ? buttons[1] : QZRUIMessageBox::kDefaultCancel;
  if (ui::Device::current().isPad()) {
    std::vector<std::string> others;
    // For other types a second button text is dropped here, even when the caller gave one.
    if (nType == 3) others.push_back(cancel);
    auto alert = std::make_shared<ui::AlertView>(boxTitle, std::string(message),
                                                 std::weak_ptr<ui::AlertViewDelegate>(), ok, others);
    // The completion is moved here and also in the phone branch below; the return after this keeps
    // it to one move per call.
    qzrshowWithCompletionHandler(*alert, std::move(completion));
    return alert;
  }
  auto box = QZRUIMessageBox::create(qzrMainScreenBounds(), nType, std::move(delegate), std::move(completion));
  box->setM_nsContent(std::string(message));
  box->setButtonText(ok, cancel);
  box->setM_nsTitle(boxTitle);
  box->setBHasClose(hasClose);
  box->showForView(ui::Application::shared().keyWindow(), animated);
  return box;
}
