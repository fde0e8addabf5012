// Shared pieces of the title-bar tests: a page that implements a chosen set of the owner
// operations and logs the calls, a recorder for the messages the bar sends to the hub, and
// the pictures the bar names registered at fixed sizes.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/qzr_base_title_view.h"
#include "framework_ui_fixture.h"
#include "platform/ui/view.h"

namespace qzrtest {

// The set passed in decides what responds() answers, but the overrides log a call whether or not
// their operation is in it. An entry for an operation left out of the set therefore shows that the
// bar called without asking.
class TitlePage : public sys::Object, public QZRUIBaseViewDelegate {
public:
  explicit TitlePage(std::set<qzrOwnerOp> ops = {}) : ops_(std::move(ops)) {}
  bool responds(qzrOwnerOp op) const override { return ops_.count(op) > 0; }

  void OnReturnBack() override { calls.push_back("OnReturnBack"); }
  void OnBtnPreStock(ui::View*) override { calls.push_back("OnBtnPreStock"); }
  void OnBtnNextStock(ui::View*) override { calls.push_back("OnBtnNextStock"); }
  void OnBtnEditUserStock(ui::View*) override { calls.push_back("OnBtnEditUserStock"); }
  void OnBtnFullScreen(ui::View*) override { calls.push_back("OnBtnFullScreen"); }
  void OnContactUS(ui::View*) override { calls.push_back("OnContactUS"); }
  void OnBtnAddStock(ui::View*) override { calls.push_back("OnBtnAddStock"); }
  void OnSetButton(ui::View*) override { calls.push_back("OnSetButton"); }
  void OnBtnSearch(ui::View*) override { calls.push_back("OnBtnSearch"); }
  bool OnToolbarMenuClick(ui::View* sender) override {
    // The tag tells which button was pressed: search logs "OnToolbarMenuClick:3302". A null sender
    // is logged as 0.
    calls.push_back("OnToolbarMenuClick:" + std::to_string(sender ? sender->tag() : 0));
    return true;
  }

  std::vector<std::string> calls;

private:
  std::set<qzrOwnerOp> ops_;
};

// Needs an entry for each operation TitlePage overrides; one that is left out looks to the bar
// like a page without it.
inline std::set<qzrOwnerOp> allOwnerOps() {
  return {qzrOwnerOp::OnReturnBack, qzrOwnerOp::OnBtnPreStock, qzrOwnerOp::OnBtnNextStock,
          qzrOwnerOp::OnBtnEditUserStock, qzrOwnerOp::OnBtnFullScreen, qzrOwnerOp::OnContactUS,
          qzrOwnerOp::OnBtnAddStock, qzrOwnerOp::OnSetButton, qzrOwnerOp::OnBtnSearch,
          qzrOwnerOp::OnToolbarMenuClick};
}

class TitleBarTest : public FrameworkUiTest {
protected:
  struct HubCall {
    int64_t msg;
    sys::Param wParam;
  };

  void SetUp() override {
    FrameworkUiTest::SetUp();
    // The sink is global and captures this fixture, so TearDown has to remove it before the
    // fixture goes away. The second parameter of a message is not recorded.
    qzrSetTitleBarMsgSink([this](int64_t msg, const sys::Param& w, const sys::Param&) {
      hub.push_back({msg, w});
    });
    // The frames expected by the tests follow from these sizes, so changing one moves buttons in
    // the layout tests.
    registerImage("QZRnavbarbackbg.png", 30, 30);
    registerImage("QZRnavbarsearch.png", 30, 30);
    registerImage("QZRArrow_Left.png", 10, 20);
    registerImage("QZRArrow_Right.png", 10, 20);
    registerImage("QZRHKIcon.png", 12, 9);
    registerImage("QZRNoAccount.png", 30, 30);
    registerImage("QZREditUserStock.png", 24, 24);
    registerImage("QZRFullScreenBtn.png", 30, 30);
    registerImage("QZRReturnBack.png", 30, 30);
  }
  void TearDown() override {
    qzrSetTitleBarMsgSink(nullptr);
    FrameworkUiTest::TearDown();
  }

  // A bar as the base page makes it: plain initialiser, delegate, type, title, frame.
  template <class Bar = QZRUIBaseTitleView>
  std::shared_ptr<Bar> makeBar(int32_t type, const std::shared_ptr<TitlePage>& page = nullptr,
                               const std::string& title = "", double width = 0) {
    // The type must be set before the frame, because setting the frame is what lays the bar out. A
    // width of zero or less means the whole screen, 320 on the phone.
    auto bar = std::make_shared<Bar>();
    if (page) bar->setPDelegate(page);
    bar->setNType(type);
    if (!title.empty()) bar->setTitle(title);
    if (width <= 0) width = ui::Device::current().screenBounds().size.width;
    bar->setFrame(gfx::Rect(0, 0, width, 64));
    return bar;
  }

  // Sends the action straight to the control, without finding out what lies under a finger. Tests
  // about where a touch lands use EventInjector instead. A failed assertion leaves this function
  // but not the calling test.
  static void press(ui::View* v) {
    ASSERT_NE(v, nullptr);
    auto* control = dynamic_cast<ui::Control*>(v);
    ASSERT_NE(control, nullptr);
    control->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  }

  std::vector<int64_t> hubMessages() const {
    std::vector<int64_t> out;
    for (const auto& c : hub) out.push_back(c.msg);
    return out;
  }

  std::vector<HubCall> hub;
};

// A view that exists and is not hidden.
inline bool shown(const ui::View* v) { return v && !v->isHidden(); }

}  // namespace qzrtest
