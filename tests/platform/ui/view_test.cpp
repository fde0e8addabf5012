/*
 * Checks how ui::View places, orders, finds and lays out its subviews, and how it gives up
 * first-responder status. Each test builds a small tree, changes it through the public calls and
 * reads the result back through getters, hit tests or a counter. Hit-testing and layout tests put
 * their views in the visible key window, since they need window coordinates or the main loop; the
 * others work on detached trees. Layout requests stay pending until drain() or layoutIfNeeded(),
 * so the order of requests, drains and counter reads matters.
 */
#include <cmath>

#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

namespace {

class ViewTest : public qzrtest::UiTest {};

struct AutoresizeCase {
  const char* name;
  unsigned mask;
  Rect expected;  // child frame after the parent grows from 100x100 to 200x150
};

// The child starts with margins of 10 left, 60 right, 20 top and 40 bottom. The parent grows by
// 100 across and 50 down, and on each axis the flexible parts take that growth in proportion to
// their old sizes. Flexible width alone gives 30 + 100 = 130; width with right margin shares by 30
// and 60, so the width gets 100 * 30 / 90. With nothing flexible, left and top stay put and the
// far margins absorb the change.
TEST_F(ViewTest, AutoresizingFollowsTheMaskWhenTheSuperviewGrows) {
  const AutoresizeCase cases[] = {
      {"none", AutoresizingNone, Rect(10, 20, 30, 40)},
      {"flexible width", AutoresizingFlexibleWidth, Rect(10, 20, 130, 40)},
      {"flexible height", AutoresizingFlexibleHeight, Rect(10, 20, 30, 90)},
      {"left margin", AutoresizingFlexibleLeftMargin, Rect(110, 20, 30, 40)},
      {"bottom margin", AutoresizingFlexibleBottomMargin, Rect(10, 20, 30, 40)},
      {"top margin", AutoresizingFlexibleTopMargin, Rect(10, 70, 30, 40)},
      // Both margins share the change in proportion to their sizes (10 and 60).
      {"both margins", AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin,
       Rect(10 + 100 * 10.0 / 70, 20, 30, 40)},
      {"width and right margin", AutoresizingFlexibleWidth | AutoresizingFlexibleRightMargin,
       Rect(10, 20, 30 + 100 * 30.0 / 90, 40)},
      {"fill", AutoresizingFlexibleWidth | AutoresizingFlexibleHeight, Rect(10, 20, 130, 90)},
  };
  for (const auto& c : cases) {
    // A new pair for each mask, because the resize below changes the child's frame. The child has
    // to be attached before the parent's setFrame, which is what applies the mask.
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto child = std::make_shared<View>(Rect(10, 20, 30, 40));
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(Rect(0, 0, 200, 150));
    Rect f = child->frame();
    // The proportional shares, such as 1000 / 70, are not exact in floating point, hence the
    // tolerance.
    EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9) << c.name;
    EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9) << c.name;
    EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9) << c.name;
    EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9) << c.name;
  }
}

TEST_F(ViewTest, AutoresizingIsOffWhenTheSuperviewSaysSo) {
  auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
  parent->setAutoresizesSubviews(false);
  auto child = std::make_shared<View>(Rect(0, 0, 100, 100));
  // The child fills the parent and has no margins, so with autoresizing on this mask would widen
  // it to 300.
  child->setAutoresizingMask(AutoresizingFlexibleWidth);
  parent->addSubview(child);
  parent->setFrame(Rect(0, 0, 300, 100));
  EXPECT_EQ(child->frame(), Rect(0, 0, 100, 100));
}

// The exact comparisons would fail if a frame were rounded to whole points. Bounds take the
// frame's size with a zero origin.
TEST_F(ViewTest, FramesKeepFractionsAndANullFrameIsIgnored) {
  auto v = std::make_shared<View>(Rect(24.5, 23.3, 69.5, 10));
  EXPECT_EQ(v->frame(), Rect(24.5, 23.3, 69.5, 10));
  EXPECT_EQ(v->bounds(), Rect(0, 0, 69.5, 10));
  v->setFrame(Rect::null());
  EXPECT_EQ(v->frame(), Rect(24.5, 23.3, 69.5, 10));
}

// The tree is root with a and b, and a1 under a. Since a1 and b share a tag, getting a1 shows that
// a's subtree is searched before its next sibling. Asking b for a's tag gives null because the
// search only goes down. The root's tag is never set, so it answers to 0.
TEST_F(ViewTest, TagLookupFindsTheFirstMatchIncludingSelf) {
  auto root = std::make_shared<View>();
  auto a = std::make_shared<View>();
  auto a1 = std::make_shared<View>();
  auto b = std::make_shared<View>();
  a->setTag(1114112 + 1);
  a1->setTag(629145);
  b->setTag(629145);
  root->addSubview(a);
  a->addSubview(a1);
  root->addSubview(b);
  EXPECT_EQ(root->viewWithTag(0), root.get()) << "tag 0 finds the view itself";
  EXPECT_EQ(root->viewWithTag(629145), a1.get()) << "depth first, subviews in order";
  EXPECT_EQ(a->viewWithTag(1114113), a.get());
  EXPECT_EQ(b->viewWithTag(1114113), nullptr);
  EXPECT_EQ(root->viewWithTag(42), nullptr);
}

TEST_F(ViewTest, SubviewOrderOperations) {
  auto root = std::make_shared<View>();
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  auto d = std::make_shared<View>(), e = std::make_shared<View>();
  root->addSubview(a);
  root->addSubview(b);
  root->insertSubview(c, 0);           // c a b
  root->insertSubviewAbove(d, a.get());  // c a d b
  root->insertSubviewBelow(e, c.get());  // e c a d b
  // Lists the subviews as they are at the time of the call, back to front: the first letter is the
  // bottom view and the last is on top.
  auto order = [&] {
    std::string s;
    for (auto& v : root->subviews()) {
      s += v == a ? 'a' : v == b ? 'b' : v == c ? 'c' : v == d ? 'd' : 'e';
    }
    return s;
  };
  EXPECT_EQ(order(), "ecadb");
  root->bringSubviewToFront(c.get());
  EXPECT_EQ(order(), "eadbc");
  root->sendSubviewToBack(b.get());
  EXPECT_EQ(order(), "beadc");
  root->addSubview(b);  // adding again moves it on top
  EXPECT_EQ(order(), "eadcb");
  a->removeFromSuperview();
  EXPECT_EQ(order(), "edcb");
  EXPECT_EQ(a->superview(), nullptr);
  // Moving a view to another parent takes it out of the first.
  auto other = std::make_shared<View>();
  other->addSubview(d);
  EXPECT_EQ(order(), "ecb");
  EXPECT_EQ(d->superview(), other.get());
}

// A cycle of parents would make walks up or down the tree endless, so the second addSubview must
// change neither a's superview nor b's subviews.
TEST_F(ViewTest, AViewCannotBecomeItsOwnAncestor) {
  auto a = std::make_shared<View>();
  auto b = std::make_shared<View>();
  a->addSubview(b);
  b->addSubview(a);
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_TRUE(b->subviews().empty());
}

// Both views have the same frame and front was added last, so it wins until something rules it
// out. Each property is restored before the next is tried, so each one is shown to be enough
// alone.
TEST_F(ViewTest, HitTestingSkipsHiddenNonInteractiveAndTransparentViews) {
  auto w = makeKeyWindow();
  auto back = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto front = std::make_shared<View>(Rect(0, 0, 100, 100));
  w->addSubview(back);
  w->addSubview(front);
  gfx::Point p{50, 50};
  EXPECT_EQ(w->hitTest(p, nullptr), front.get());
  front->setHidden(true);
  EXPECT_EQ(w->hitTest(p, nullptr), back.get());
  front->setHidden(false);
  front->setUserInteractionEnabled(false);
  EXPECT_EQ(w->hitTest(p, nullptr), back.get());
  front->setUserInteractionEnabled(true);
  front->setAlpha(0);
  EXPECT_EQ(w->hitTest(p, nullptr), back.get());
  front->setAlpha(1);
  // A non-interactive parent takes its children out too.
  auto child = std::make_shared<View>(Rect(10, 10, 10, 10));
  front->addSubview(child);
  EXPECT_EQ(w->hitTest({15, 15}, nullptr), child.get());
  front->setUserInteractionEnabled(false);
  EXPECT_EQ(w->hitTest({15, 15}, nullptr), back.get());
  // Outside every view: the window itself.
  EXPECT_EQ(w->hitTest({300, 500}, nullptr), w.get());
}

TEST_F(ViewTest, HitTestingFollowsBoundsOriginAndTransform) {
  auto w = makeKeyWindow();
  auto scroller = std::make_shared<View>(Rect(0, 100, 100, 100));
  scroller->setBounds(Rect(0, 50, 100, 100));  // content moved up by 50
  auto item = std::make_shared<View>(Rect(0, 60, 100, 20));
  scroller->addSubview(item);
  w->addSubview(scroller);
  // The item's top is at 60 in the scroller's content, which starts at 50, so it shows 10 below
  // the scroller's top: 100 + 60 - 50 = 110 in the window. It covers 110 to 130 there. A null view
  // in the conversions means window coordinates.
  EXPECT_EQ(w->hitTest({10, 115}, nullptr), item.get());
  EXPECT_EQ(item->convertPointTo({0, 0}, nullptr), (gfx::Point{0, 110}));
  EXPECT_EQ(item->convertPointFrom({0, 110}, nullptr), (gfx::Point{0, 0}));

  auto turned = std::make_shared<View>(Rect(200, 200, 40, 20));
  turned->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
  w->addSubview(turned);
  // The turn is about the centre (220, 210), so the 40x20 view now covers x 210 to 230 and y 190
  // to 230, while its bounds keep the old size. The bounds' origin lies (-20, -10) from the centre
  // and turns to (10, -20), hence (230, 190). Of the two hit tests, the first point is only in the
  // turned shape and the second only in the unturned one.
  Rect f = turned->frame();
  EXPECT_NEAR(f.size.width, 20, 1e-9);
  EXPECT_NEAR(f.size.height, 40, 1e-9);
  EXPECT_EQ(turned->center(), (gfx::Point{220, 210}));
  EXPECT_EQ(turned->bounds().size, (gfx::Size{40, 20}));
  gfx::Point corner = turned->convertPointTo({0, 0}, nullptr);
  EXPECT_NEAR(corner.x, 230, 1e-9);
  EXPECT_NEAR(corner.y, 190, 1e-9);
  EXPECT_EQ(w->hitTest({220, 225}, nullptr), turned.get());
  EXPECT_EQ(w->hitTest({235, 210}, nullptr), w.get());
}

// Counts layout passes and does nothing else in them: the override does not call View's own
// layoutSubviews().
class LayoutCounter : public View {
public:
  using View::View;
  void layoutSubviews() override { ++layouts; }
  int layouts = 0;
};

TEST_F(ViewTest, LayoutRequestsRunOnceAfterTheCurrentTurn) {
  auto w = makeKeyWindow();
  auto v = std::make_shared<LayoutCounter>(Rect(0, 0, 10, 10));
  w->addSubview(v);
  // Runs any layout the setup asked for, so that the baseline is taken from a settled view.
  drain();
  int before = v->layouts;
  v->setNeedsLayout();
  v->setNeedsLayout();
  v->setFrame(Rect(0, 0, 20, 20));
  EXPECT_EQ(v->layouts, before) << "nothing runs inside the requesting turn";
  drain();
  EXPECT_EQ(v->layouts, before + 1);
  v->setNeedsLayout();
  // Runs the pending pass at once and uses up the request, so the drain that follows must not add
  // another.
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, before + 2);
  drain();
  EXPECT_EQ(v->layouts, before + 2);
}

TEST_F(ViewTest, EndEditingForcesAResignationARefusalWouldBlock) {
  class Sticky : public View {
  public:
    bool canBecomeFirstResponder() const override { return true; }
    bool canResignFirstResponder() const override { return false; }
  };
  auto root = std::make_shared<View>();
  auto s = std::make_shared<Sticky>();
  root->addSubview(s);
  ASSERT_TRUE(s->becomeFirstResponder());
  // The first responder is a child, so endEditing() has to find it below root. Without force its
  // refusal stands and the call reports false; with force the refusal is overridden.
  EXPECT_FALSE(root->endEditing(false));
  EXPECT_TRUE(s->isFirstResponder());
  EXPECT_TRUE(root->endEditing(true));
  EXPECT_FALSE(s->isFirstResponder());
}

}  // namespace
