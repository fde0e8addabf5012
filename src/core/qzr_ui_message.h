// QZRUIMessage: one message (ID, two parameters, two spare words) kept by the message hub
// while a login page runs, so that it can be replayed afterwards.
#pragma once
#include <cstdint>

#include "platform/sys/object.h"
#include "platform/sys/param.h"

class QZRUIMessage : public sys::Object {
public:
  QZRUIMessage() = default;
  std::string className() const override { return "QZRUIMessage"; }

  uint64_t m_nMsgType() const { return m_nMsgType_; }
  void setM_nMsgType(uint64_t v) { m_nMsgType_ = v; }
  // The parameters are typed; an object parameter is held weakly, so a waiting message
  // never keeps a closed page alive.
  const sys::Param& m_wParam() const { return m_wParam_; }
  void setM_wParam(sys::Param v) { m_wParam_ = std::move(v); }
  const sys::Param& m_lParam() const { return m_lParam_; }
  void setM_lParam(sys::Param v) { m_lParam_ = std::move(v); }
  uint64_t m_lRev1() const { return m_lRev1_; }
  void setM_lRev1(uint64_t v) { m_lRev1_ = v; }
  uint64_t m_lRev2() const { return m_lRev2_; }
  void setM_lRev2(uint64_t v) { m_lRev2_ = v; }

private:
  uint64_t m_nMsgType_ = 0;
  sys::Param m_wParam_;
  sys::Param m_lParam_;
  uint64_t m_lRev1_ = 0;
  uint64_t m_lRev2_ = 0;
};
