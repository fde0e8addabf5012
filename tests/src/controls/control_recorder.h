// Delegates that record every call they get, in order, as "name:detail" texts.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "platform/sys/object.h"
#include "platform/ui/view.h"

namespace qzrtest {

// Gives a view's tag code when it implements the base view interface, else its class name, so any
// view can be named in a record.
inline std::string tagOf(ui::View& view) {
  if (auto* c = dynamic_cast<qzrUIBaseViewDelegate*>(&view)) return c->qzrtagcode();
  return view.className();
}

// One object takes all three delegate roles, so calls from different interfaces land in a single
// list and their relative order can be compared.
struct ControlRecorder : sys::Object,
                         qzrUIBaseViewTextDelegate,
                         qzrUIBaseViewCheckDelegate,
                         qzrUIButtonDelegate {
  std::vector<std::string> calls;
  // Returned by OnCheckData as it stands. It starts with no value, meaning no answer, and clearing
  // the calls does not reset it.
  std::optional<bool> checkAnswer;

  void qzrUIBaseView_textchange(ui::View&, const std::string& t) override { calls.push_back("textchange:" + t); }
  void qzrUIBaseView_textmaxlen(ui::View&, const std::string& t) override { calls.push_back("textmaxlen:" + t); }
  void qzrUIBaseView_focuseChanged(ui::View&, const std::string& t) override { calls.push_back("focuseChanged:" + t); }
  void qzrUIBaseView_beginEditText(ui::View&, const std::string& t) override { calls.push_back("beginEditText:" + t); }
  void qzrUIBaseView_willChangeHeight(ui::View&, double h) override {
    // The height is cut to a whole number, so 44.9 is recorded as "44".
    calls.push_back("willChangeHeight:" + std::to_string(static_cast<int>(h)));
  }
  void qzrUIBaseView_checked(ui::View&, bool on) override { calls.push_back(std::string("checked:") + (on ? "1" : "0")); }
  void OnButtonClick(qzrUIButton&) override { calls.push_back("OnButtonClick"); }
  std::optional<bool> OnCheckData(ui::View&) override {
    // The call is recorded whatever the answer, so a refused check still shows up in the list.
    calls.push_back("OnCheckData");
    return checkAnswer;
  }
};

}  // namespace qzrtest
