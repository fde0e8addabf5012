// The whole-screen rules on a small screen of the phone's size with fixed metrics: a page
// with its title bar (a back arrow right under the status bar), a tab bar of five items along
// the foot and a field that raises the keyboard. Each case breaks the screen the way a fault
// of a person's path left it, or keeps it sound nearby, and names the findings it must give.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

// A namespace of its own: the suites of this folder are compiled together.
namespace whole_screen_test {

// The application's own classes, as findings name them.
class Page : public ViewController {
public:
  std::string className() const override { return "Page"; }
};
// The inherited constructors let the fixture make it with a frame alone. The name it answers is
// the one the expected findings spell, alone as in "span TitleBar" or before a control it holds as
// in "taps TitleBar>UIButton", so renaming it means changing those strings too.
class TitleBar : public View {
public:
  using View::View;
  std::string className() const override { return "TitleBar"; }
};
// Stands for content laid over something else. Made without a background it is the clear view of
// the tap cases; the cases about covering give it a grey one.
class Row : public View {
public:
  using View::View;
  std::string className() const override { return "Row"; }
};

std::shared_ptr<Label> label(Rect frame, std::string text) {
  auto l = std::make_shared<Label>(frame);
  l->setFont(gfx::Font::system(10));
  l->setText(std::move(text));
  l->setTextColor(gfx::Color::white());
  return l;
}

std::shared_ptr<Button> button(Rect frame) {
  auto b = std::make_shared<Button>(ButtonType::Custom, frame);
  // The grey makes the button show. Cases that need a clear button make a Button directly and
  // leave the colour out.
  b->setBackgroundColor(gfx::Color::grey(0.3));
  return b;
}

// The members are public because each case's build function changes the screen through a
// WholeScreenTest reference from outside the class.
class WholeScreenTest : public qzrtest::UiTest {
public:
  void SetUp() override {
    UiTest::SetUp();
    buildScreen();
  }

  // The sound screen, made again for each case.
  void buildScreen() {
    // Old state goes first, with the window a former case may have left in over_, so that what
    // follows is built on a clean platform and no case sees another's windows.
    ui::resetPlatformState();
    over_.reset();
    window_ = makeKeyWindow();
    const Rect screen = Device::current().screenBounds();
    page_ = std::make_shared<Page>();
    page_->setView(std::make_shared<View>(screen));
    page_->view()->setBackgroundColor(gfx::Color::black());
    window_->setRootViewController(page_);
    // 64 high: the back arrow starts at 20, where the status bar ends, and its 44 reach exactly to
    // the bar's foot. Several cases below count on these numbers.
    bar_ = std::make_shared<TitleBar>(Rect(0, 0, screen.width(), 64));
    bar_->setBackgroundColor(gfx::Color::grey(0.2));
    back_ = button(Rect(5, 20, 40, 44));
    bar_->addSubview(back_);
    page_->view()->addSubview(bar_);
    field_ = std::make_shared<TextField>(Rect(20, 100, 200, 30));
    page_->view()->addSubview(field_);
    // The tab bar with a strip of its five items laid over it, as the shell lays its own.
    tabs_ = std::make_shared<TabBar>();
    tabs_->setFrame(Rect(0, screen.height() - TabBar::kHeight, screen.width(), TabBar::kHeight));
    tabs_->setBackgroundColor(gfx::Color::grey(0.15));
    // Takes the tab bar's bounds, not its frame, since the strip lies inside the bar. One change
    // of the strip's frame then moves the five items together.
    strip_ = std::make_shared<View>(tabs_->bounds());
    // Each item has a fifth of the width less 2 at either side: on a screen 320 wide they start at
    // 2, 66, 130, 194 and 258 and are 60 wide.
    for (int i = 0; i < 5; ++i) strip_->addSubview(button(Rect(i * screen.width() / 5 + 2, 2, screen.width() / 5 - 4, 45)));
    tabs_->addSubview(strip_);
    // Goes into the window beside the page's view, not into the page, so moving or narrowing the
    // page leaves the tab bar where it is.
    window_->addSubview(tabs_);
  }

  // "check view" of each finding.
  std::set<std::string> findings(bool pageAside = false) {
    WholeScreenSettings settings;
    // A plain pointer: bar_ keeps the title bar alive, also in the case that takes it off the
    // page.
    settings.titleBars = {bar_.get()};
    settings.pageAside = pageAside;
    std::set<std::string> found;
    // The set folds equal findings into one, so two items past the edge give a single "tab-bar
    // UIButton"; the cases check which findings come, not how many.
    for (const auto& f : auditWholeScreen(settings)) found.insert(std::string(layoutCheckName(f.check)) + " " + f.view);
    return found;
  }

  // The keyboard up for the field, its window then given `frame` and its panel `panel`
  // inside it.
  void keyboardAt(const Rect& frame, const Rect& panel) {
    // A failed ASSERT leaves only this helper, not the test: the case goes on to its comparison
    // with the keyboard as it was. The second one guards the uses of the window below.
    ASSERT_TRUE(field_->becomeFirstResponder());
    ASSERT_TRUE(Keyboard::window());
    Keyboard::window()->setFrame(frame);
    // The panel's frame counts from its window's corner: with the window at y 200 and the panel at
    // height - 416, the panel stands at height - 216 on the screen, along the foot.
    Keyboard::window()->subviews().front()->setFrame(panel);
  }

  std::shared_ptr<Window> window_;
  std::shared_ptr<Page> page_;
  std::shared_ptr<TitleBar> bar_;
  std::shared_ptr<Button> back_;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<TabBar> tabs_;
  std::shared_ptr<View> strip_;
  // Owns the extra window of a case until the next buildScreen.
  std::shared_ptr<Window> over_;
};

TEST_F(WholeScreenTest, EachBrokenScreenGivesItsFindingAndTheSoundOnesNone) {
  struct Case {
    const char* what;
    std::function<void(WholeScreenTest&)> build;
    std::set<std::string> expected;
    // Left out by most cases, which then audit with the page in its place.
    bool pageAside = false;
  };
  const double width = Device::current().screenBounds().width();
  const double height = Device::current().screenBounds().height();
  const Case cases[] = {
      {"the screen as it should be", [](WholeScreenTest&) {}, {}},
      // The tab bar.
      {"the tab strip kept a sideways width: two items past the screen's edge",
       [](WholeScreenTest& t) { t.strip_->setFrame(t.strip_->frame().offset(124, 0)); },
       {"tab-bar UIButton"}},
      {"the last item partly past the screen's edge, its middle still taking taps",
       [](WholeScreenTest& t) { t.strip_->setFrame(t.strip_->frame().offset(20, 0)); },
       {"tab-bar UIButton"}},
      {"a clear view over an item takes the tap meant for it",
       [height](WholeScreenTest& t) {
         // Covers x 70 to 120. On a screen 320 wide the second item runs from 66 to 126, so its
         // middle at 96 lies under the row.
         t.window_->addSubview(std::make_shared<Row>(Rect(70, height - 45, 50, 40)));
       },
       {"tab-bar UIButton"}},
      {"a dimming layer over the whole screen holds the items' taps while it shows",
       [width, height](WholeScreenTest& t) {
         auto dim = std::make_shared<View>(Rect(0, 0, width, height));
         dim->setBackgroundColor(gfx::Color::grey(0, 0.4));
         t.window_->addSubview(dim);
       },
       {}},
      {"a window over the screen that shows nothing holds the items' taps",
       [width, height](WholeScreenTest& t) {
         // Held by the fixture, since a local pointer would be gone when this function returns,
         // before the audit runs.
         t.over_ = std::make_shared<Window>(Rect(0, 0, width, height));
         t.over_->setWindowLevel(WindowLevelKeyboard);
         t.over_->setHidden(false);
       },
       {"tab-bar UIButton", "taps TitleBar>UIButton"}},
      {"the tab bar narrower than the screen",
       [](WholeScreenTest& t) { t.tabs_->setFrame(Rect(0, t.tabs_->frame().minY(), 200, TabBar::kHeight)); },
       {"span UITabBar"}},
      {"the tab bar above the screen's foot",
       [](WholeScreenTest& t) { t.tabs_->setFrame(t.tabs_->frame().offset(0, -30)); },
       {"span UITabBar"}},
      {"a side panel pushes the title bar and the tab bar aside",
       [](WholeScreenTest& t) {
         // Both bars move by the same 260, and their items and arrow go with them as subviews. The
         // case's last value tells the audit that the page is aside.
         t.tabs_->setFrame(t.tabs_->frame().offset(260, 0));
         t.bar_->setFrame(t.bar_->frame().offset(260, 0));
       },
       {}, true},
      // The root page and the title bar.
      {"the page and its title bar at the upright width on a turned screen",
       [height](WholeScreenTest& t) {
         t.page_->view()->setFrame(Rect(0, 0, 200, height));
         t.bar_->setFrame(Rect(0, 0, 200, 64));
       },
       {"span UIView", "span TitleBar"}},
      {"a title bar lower on its page, narrower than the page",
       [](WholeScreenTest& t) { t.bar_->setFrame(Rect(0, 150, 250, 64)); },
       {"span TitleBar"}},
      {"a page's row drawn over its title bar",
       [width](WholeScreenTest& t) {
         // Overlaps the bar from 40 to 64 and is drawn later. The arrow still shows from 20 to 40,
         // and the middle of that, 30, is free of the row, so no "taps" finding is expected.
         auto row = std::make_shared<Row>(Rect(0, 40, width, 44));
         row->setBackgroundColor(gfx::Color::grey(0.4));
         t.page_->view()->addSubview(row);
       },
       {"covered TitleBar"}},
      {"a page's text drawn over its title bar",
       [](WholeScreenTest& t) { t.page_->view()->addSubview(label(Rect(100, 30, 100, 20), "abcdefgh")); },
       {"covered TitleBar"}},
      {"a row that ends at the title bar's foot",
       [width](WholeScreenTest& t) {
         auto row = std::make_shared<Row>(Rect(0, 64, width, 44));
         row->setBackgroundColor(gfx::Color::grey(0.4));
         t.page_->view()->addSubview(row);
       },
       {}},
      // The title bar's controls, each taking the tap at the middle of what shows of it.
      {"a clear button of the bar laid over the back arrow takes its taps",
       [](WholeScreenTest& t) {
         auto over = std::make_shared<Button>(ButtonType::Custom, Rect(0, 20, 80, 44));
         t.bar_->addSubview(over);
       },
       {"taps TitleBar>UIButton"}},
      {"the back arrow in a holder narrower than it: the tap reaches the bar",
       [](WholeScreenTest& t) {
         // The holder spans x 5 to 15, but the arrow's middle is at 25, outside it, so the touch
         // passes the holder by. The arrow's frame starts at 0 because it now counts from the
         // holder.
         auto holder = std::make_shared<View>(Rect(5, 20, 10, 44));
         t.back_->removeFromSuperview();
         t.back_->setFrame(Rect(0, 0, 40, 44));
         holder->addSubview(t.back_);
         t.bar_->addSubview(holder);
       },
       {"taps TitleBar>UIButton"}},
      {"the title bar in a holder narrower than the back arrow: the tap reaches the page",
       [](WholeScreenTest& t) {
         // Ends at x 20, short of the arrow's middle at 25. At the page's corner it leaves the
         // bar's own place on the screen unchanged.
         auto holder = std::make_shared<View>(Rect(0, 0, 20, 64));
         t.bar_->removeFromSuperview();
         holder->addSubview(t.bar_);
         t.page_->view()->addSubview(holder);
       },
       {"taps TitleBar>UIButton"}},
      {"a clear row of the page laid over the back arrow takes its taps",
       [](WholeScreenTest& t) { t.page_->view()->addSubview(std::make_shared<Row>(Rect(0, 30, 100, 30))); },
       {"taps TitleBar>UIButton"}},
      {"the back arrow's picture takes no touches under the button that acts for it",
       [](WholeScreenTest& t) {
         // The button laid over the arrow has the same frame as in the case that expects a
         // finding; this switch is the whole difference.
         t.back_->setUserInteractionEnabled(false);
         t.bar_->addSubview(std::make_shared<Button>(ButtonType::Custom, Rect(0, 20, 80, 44)));
       },
       {}},
      {"a pop-over's panel over the arrow's lower part, its backdrop over the screen",
       [width, height](WholeScreenTest& t) {
         t.window_->addSubview(std::make_shared<View>(Rect(0, 0, width, height)));
         auto panel = std::make_shared<Row>(Rect(0, 40, 200, 300));
         panel->setBackgroundColor(gfx::Color::grey(0.25));
         t.window_->addSubview(panel);
       },
       {}},
      {"text under the status bar",
       [](WholeScreenTest& t) {
         // With the bar gone, the text from y 4 to 18 lies on the page itself, within the 20 of
         // the status bar, and is named after Page.
         t.bar_->removeFromSuperview();
         t.page_->view()->addSubview(label(Rect(100, 4, 100, 14), "abcdefgh"));
       },
       {"covered Page>UILabel"}},
      {"an empty band between the status bar and the title bar's back arrow",
       [](WholeScreenTest& t) {
         t.bar_->setFrame(Rect(0, 0, t.bar_->frame().width(), 90));
         // The arrow keeps its 44 down to the bar's new foot at 90, which leaves 26 empty between
         // 20 and 46.
         t.back_->setFrame(Rect(5, 46, 40, 44));
       },
       {"band TitleBar"}},
      // The keyboard.
      {"the keyboard along the foot over the tab bar", [](WholeScreenTest& t) { ASSERT_TRUE(t.field_->becomeFirstResponder()); },
       {}},
      {"the keyboard window turned to the whole screen, its panel at the top",
       [width, height](WholeScreenTest& t) { t.keyboardAt(Rect(0, 0, width, height), Rect(0, 0, width, 216)); },
       {"keyboard UIWindow", "covered UIWindow", "covered TitleBar", "taps TitleBar>UIButton", "tab-bar UIButton"}},
      {"the keyboard at the top of the screen, its window no larger than the panel",
       [width](WholeScreenTest& t) { t.keyboardAt(Rect(0, 0, width, 216), Rect(0, 0, width, 216)); },
       {"keyboard UIWindow", "covered UIWindow", "covered TitleBar", "taps TitleBar>UIButton"}},
      {"the keyboard at the foot in a window that reaches up the screen",
       [width, height](WholeScreenTest& t) { t.keyboardAt(Rect(0, 200, width, height - 200), Rect(0, height - 416, width, 216)); },
       {"keyboard UIWindow"}},
      {"the keyboard along the foot, narrower than the screen",
       [width, height](WholeScreenTest& t) { t.keyboardAt(Rect(0, height - 216, width - 60, 216), Rect(0, 0, width - 60, 216)); },
       {"keyboard UIWindow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case alters the shared members, so it needs a fresh screen before its build function
    // runs.
    buildScreen();
    c.build(*this);
    // Compares whole sets: an extra finding fails a case just as a missing one does.
    EXPECT_EQ(findings(c.pageAside), c.expected);
  }
}

}  // namespace whole_screen_test
