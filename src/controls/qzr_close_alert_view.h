// qzrUIAlertView: the system alert with a left and a right button and, for alert type 0, a
// small close button in its top-right corner that closes it as button 0.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/alert_view.h"

class qzrUIAlertView : public ui::AlertView {
public:
  static constexpr long kCloseTag = 8738;

  qzrUIAlertView(std::string title, std::string message, std::weak_ptr<ui::AlertViewDelegate> delegate,
                 std::string leftBtnTitle, std::string rightBtnTitle, int alertType);
  std::string className() const override { return "qzrUIAlertView"; }

  // Sets the frame; a type-0 alert places its close button at (254, 4) on top.
  void setFrame(gfx::Rect frame) override;
  void OnBtn(ui::View* sender);
  int nType() const { return nType_; }

private:
  int nType_ = 0;
};
