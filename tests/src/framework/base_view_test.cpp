/*
 * Exercises two framework views against real view trees. One case empties a view's tool bar list
 * and checks which subviews survive, one closes the keyboard through an injected tap, and the last
 * sends the back call to owners reached either through the delegate protocol or through a hook
 * registered by class name.
 */
#include "framework/qzr_base_view.h"

#include <gtest/gtest.h>

#include "framework_ui_fixture.h"
#include "platform/sys/hooks.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/text_field.h"

namespace {

using gfx::Rect;

class BaseViewTest : public qzrtest::FrameworkUiTest {};

TEST_F(BaseViewTest, RemoveAllToolBarTakesEveryListedBarOffOnceAndEmptiesTheList) {
  qzrBaseViewUIView page(Rect(0, 0, 320, 568));
  page.removeAllToolBar();
  EXPECT_TRUE(page.GetAyToolBar().empty());

  auto host = std::make_shared<qzrBaseViewUIView>(Rect(0, 0, 320, 568));
  auto bar = std::make_shared<ui::View>(Rect(0, 520, 320, 48));
  auto other = std::make_shared<ui::View>(Rect(0, 470, 320, 48));
  auto keep = std::make_shared<ui::View>(Rect(0, 0, 320, 64));
  for (auto& v : {bar, other, keep}) host->addSubview(v);
  host->addToolBar(bar);
  host->addToolBar(nullptr);
  host->addToolBar(other);
  host->addToolBar(bar);
  // The list takes null and repeated entries as they come: bar, null, other, bar makes 4, so
  // removal has to cope with both.
  ASSERT_EQ(host->GetAyToolBar().size(), 4u);

  host->removeAllToolBar();
  EXPECT_TRUE(host->GetAyToolBar().empty());
  EXPECT_EQ(bar->superview(), nullptr);
  EXPECT_EQ(other->superview(), nullptr);
  // Being listed decides removal, not being a subview: keep was never passed to addToolBar, so it
  // stays.
  ASSERT_EQ(host->subviews().size(), 1u);
  EXPECT_EQ(host->subviews()[0], keep);
}

TEST_F(BaseViewTest, ATouchEndingOnTheViewClosesAKeyboardOpenedAtAnyDepth) {
  auto window = makeKeyWindow();
  auto content = std::make_shared<QZRUIBaseView>(Rect(0, 0, 320, 400));
  auto panel = std::make_shared<ui::View>(Rect(0, 200, 320, 100));
  auto inner = std::make_shared<ui::View>(Rect(10, 10, 300, 60));
  auto field = std::make_shared<ui::TextField>(Rect(0, 0, 200, 30));
  inner->addSubview(field);
  panel->addSubview(inner);
  content->addSubview(panel);
  window->addSubview(content);

  ASSERT_TRUE(field->becomeFirstResponder());
  // The panel starts at y 200, so a tap at y 50 lands on the content view itself, outside the
  // field and its parents.
  ASSERT_TRUE(ui::EventInjector::tapPoint({160, 50}));
  EXPECT_FALSE(field->isFirstResponder());
}

// An owner implementing the protocol, with a chosen set of operations.
class Owner : public sys::Object, public QZRUIBaseViewDelegate {
public:
  explicit Owner(bool implementsBack) : back_(implementsBack) {}
  // The override below exists for both kinds of owner, so only this answer tells the view whether
  // it may call it.
  bool responds(qzrOwnerOp op) const override { return back_ && op == qzrOwnerOp::OnReturnBack; }
  void OnReturnBack() override { ++backs; }
  int backs = 0;

private:
  bool back_;
};

// An owner known only by its hooks (an object that implements "OnReturnBack" by name).
class HookOwner : public sys::Object {
public:
  std::string className() const override { return "BaseViewTestHookOwner"; }
  int backs = 0;
};

TEST_F(BaseViewTest, ReturnBackReachesOnlyAnOwnerThatImplementsIt) {
  QZRUIBaseView view;
  view.OnReturnBack();  // no owner: nothing

  auto implementing = std::make_shared<Owner>(true);
  auto silent = std::make_shared<Owner>(false);
  view.setPDelegate(implementing);
  view.OnReturnBack();
  EXPECT_EQ(implementing->backs, 1);
  view.setPDelegate(silent);
  view.OnReturnBack();
  EXPECT_EQ(silent->backs, 0);

  auto byName = std::make_shared<HookOwner>();
  // HookOwner lacks the delegate protocol, so the call can reach it only if this class name equals
  // what className() returns.
  sys::Hooks::add<HookOwner>("BaseViewTestHookOwner", "OnReturnBack", [](HookOwner& o) { ++o.backs; });
  view.setPDelegate(byName);
  view.OnReturnBack();
  EXPECT_EQ(byName->backs, 1);

  // The delegate is not retained.
  implementing.reset();
  // The temporary pointer is the sole owner and dies at the end of this statement, so the getter
  // must then give null and the back call must do nothing.
  view.setPDelegate(std::make_shared<Owner>(true));
  EXPECT_EQ(view.pDelegate(), nullptr);
  view.OnReturnBack();
}

}  // namespace
