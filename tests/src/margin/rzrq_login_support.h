// The dedicated credit login page as the margin tests open it: made by class name, given
// the held message through its by-name setter, and shown as the hub shows a login page (a
// 500 x 500 pop-over from the centre of the top page on a tablet, presented on a phone).
#pragma once
#include <cstdint>
#include <memory>

#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "margin/qzr_ui_rzrq_login_view_controller.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/param.h"

namespace margintest {

inline std::shared_ptr<qzrUIRZRQLoginViewController> showCreditLoginPage(int64_t heldId,
                                                                          const sys::Param& w = sys::Param(),
                                                                          const sys::Param& l = sys::Param()) {
  auto page = std::dynamic_pointer_cast<qzrUIRZRQLoginViewController>(
      qzrmsg::createPage("qzrUIRZRQLoginViewController"));
  if (!page) return nullptr;
  qzrmsg::set(*page, "setMsgID:MsgInfo:LPARAM:", heldId, w, l);
  if (qzrmsg::isPad()) {
    if (auto top = qzrmsg::topPage()) qzrmsg::popoverWithoutArrow(*top, page, qzrmsg::centreRect(*top, {500, 500}));
  } else {
    QZRUIBaseVCMsg::IPadPushViewController(qzrmsg::currentNav(), page);
  }
  sys::MainLoop::shared().drain();
  return page;
}

}  // namespace margintest
