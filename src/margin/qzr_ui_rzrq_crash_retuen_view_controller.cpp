/*
 * Makes the securities return form for the margin base page and gives typed access to it.
 */
#include "margin/qzr_ui_rzrq_crash_retuen_view_controller.h"

std::shared_ptr<qzrRZRQCrashRetuen> qzrUIRZRQCrashRetuenViewController::pCrashReturn() const {
  return std::dynamic_pointer_cast<qzrRZRQCrashRetuen>(pForm());
}

std::shared_ptr<qzrBaseTradeView> qzrUIRZRQCrashRetuenViewController::MakeForm() {
  return std::make_shared<qzrRZRQCrashRetuen>();
}
