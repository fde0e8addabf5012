// qzrTradeConfirmBoxes: the confirmation boxes of a trade form. A form shows a box of type 3
// with one of its own tags and itself as delegate; of the answers it acts only on button 0
// (OK) of a box whose tag it showed, through OnConfirmed. Margin and fund forms share it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/qzr_message_box.h"

namespace ui {
class View;
}

class qzrTradeConfirmBoxes : public QZRUIMessageBoxDelegate {
public:
  using ui::AlertViewDelegate::clickedButtonAtIndex;

  // Shows the box over the top page (`over` only names the caller), with title and button
  // texts (the defaults when absent). Nothing for an empty text.
  void ShowConfirm(ui::View& over, const std::string& text, int32_t tag, std::optional<std::string> title = {},
                   std::optional<std::string> ok = {}, std::optional<std::string> cancel = {});
  // YES for button 0 of a box with the tag.
  static bool IsConfirmed(long boxTag, long index, int32_t tag) { return index == 0 && boxTag == tag; }

  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

protected:
  // OK of a box with this tag; the form checks the tag is one of its own.
  virtual void OnConfirmed(int32_t tag) = 0;
};
