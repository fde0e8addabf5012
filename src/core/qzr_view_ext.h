// UIView(qzrPrivate): an index and a name kept on any view, a view's position in an
// ancestor across scrolling, and the shortest ways to show the message box, from any view
// or, through the six plain functions, from code that has no view at hand.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/qzr_message_box.h"

namespace ui {
class View;
}

// ---- kept on the view
void setQzrIndex(ui::View& view, int32_t index);
// 0 when none was set.
int32_t getQzrIndex(const ui::View& view);
void setQzrName(ui::View& view, std::string_view name);
std::optional<std::string> getQzrName(const ui::View& view);

// ---- position in an ancestor: 0 for the ancestor itself; the sum of frame origins up the
// chain, less the content offsets of scroll views on the way (to the top of the chain when
// the ancestor is not on it)
double getqzrwindowx(const ui::View& view, const ui::View* ancestor);
double getqzrwindowy(const ui::View& view, const ui::View* ancestor);

// ---- message box from a view (the view takes no part). Empty content shows nothing and
// answers nullptr; an empty title, OK or cancel text takes the default; type 0 becomes 1.
std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                std::weak_ptr<QZRUIMessageBoxDelegate> delegate);
std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                int32_t nTag);
std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                int32_t nTag, std::weak_ptr<QZRUIMessageBoxDelegate> delegate);
std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                int32_t nTag, std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                std::string_view title);
std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                int32_t nTag, std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                std::string_view title, std::string_view nsOK,
                                                std::string_view nsCancel);
std::shared_ptr<QZRUIMessageBox> showMessageBox(ui::View& view, std::string_view content, int32_t nType,
                                                int32_t nTag, std::weak_ptr<QZRUIMessageBoxDelegate> delegate,
                                                std::string_view title, std::string_view nsOK,
                                                std::string_view nsCancel, bool UseAnimated);

// A confirmation (type 3) that holds its delegate until it is answered
// (QZRUIMessageBox::setHoldsDelegate): the answer reaches a form whose page closed while the
// box was open. Empty content shows nothing and answers nullptr; an empty title, OK or cancel
// text takes the default.
std::shared_ptr<QZRUIMessageBox> showConfirmBox(std::string_view content, int32_t nTag,
                                                const std::shared_ptr<QZRUIMessageBoxDelegate>& delegate,
                                                std::string_view title, std::string_view nsOK,
                                                std::string_view nsCancel);

// ---- plain functions. Each answers what it showed: the message box on a phone, the
// system alert (ui::AlertView) on a tablet, or nullptr for an empty message.
using QzrMessageCompletion = QZRUIMessageBox::Block;

std::shared_ptr<ui::View> qzrShowMessage(std::string_view message);
std::shared_ptr<ui::View> qzrShowMessageAnimated(std::string_view message, bool animated);
std::shared_ptr<ui::View> qzrShowMessageWithTitle(std::string_view message, std::string_view title, bool animated);
std::shared_ptr<ui::View> qzrShowMessageWithButtons(std::string_view message, std::string_view title,
                                                    const std::vector<std::string>& buttons, int32_t nType,
                                                    QzrMessageCompletion completion, bool animated);
std::shared_ptr<ui::View> qzrShowMessageWithBlock(std::string_view message, std::string_view title,
                                                  const std::vector<std::string>& buttons, int32_t nType,
                                                  QzrMessageCompletion completion);
// Button texts: the first entry, else "确定"; the second, else "取消". On a tablet a system
// alert (first text as its cancel button, the second only for type 3) calls the completion
// with the index; delegate and close flag are not used there. On a phone a message box.
std::shared_ptr<ui::View> qzrShowMessageBoxEx(std::string_view message, std::string_view title,
                                              const std::vector<std::string>& buttons, int32_t nType,
                                              std::weak_ptr<QZRUIMessageBoxDelegate> delegate, bool hasClose,
                                              QzrMessageCompletion completion, bool animated);
