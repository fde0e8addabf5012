// The layout checks on small trees with fixed metrics (a Latin character 0.5 em wide, lines
// 1.25 em tall): each case builds a window's content and names the findings it must give.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/gfx/context.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/web_view.h"
#include "ui_fixture.h"

using gfx::Rect;
using namespace ui;

namespace {

// Draws one text at a point of its own, in black.
class TextAt : public View {
public:
  // The text's point is in the view's own coordinates and is independent of the frame, so a test
  // can place text outside the view that draws it.
  TextAt(Rect frame, std::string text, gfx::Point at) : View(frame), text_(std::move(text)), at_(at) {}
  // Findings name a view by this string, which is why the expected set can say "outside TextAt".
  std::string className() const override { return "TextAt"; }
  void drawRect(gfx::Context& context, Rect) override {
    context.setFillColor(gfx::Color::black());
    context.drawText(text_, at_, gfx::Font::system(10));
  }

private:
  std::string text_;
  gfx::Point at_;
};

std::shared_ptr<Label> label(Rect frame, std::string text, gfx::Color colour = gfx::Color::black()) {
  auto l = std::make_shared<Label>(frame);
  l->setFont(gfx::Font::system(10));
  l->setText(std::move(text));
  l->setTextColor(colour);
  return l;
}

// Has no title, so the cases about a button's place do not bring in findings about text as well.
std::shared_ptr<Button> button(Rect frame) {
  auto b = std::make_shared<Button>(ButtonType::Custom, frame);
  b->setBackgroundColor(gfx::Color::grey(0.9));
  return b;
}

// Gives each test a key window filled by a white view, so text without a background of its own is
// judged against white.
class LayoutAuditTest : public qzrtest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = makeKeyWindow();
    content_ = std::make_shared<View>(window_->bounds());
    content_->setBackgroundColor(gfx::Color::white());
    window_->addSubview(content_);
  }
  // "check view" of each finding.
  std::set<std::string> findings(const LayoutAuditSettings& settings = {}) {
    // A set merges findings with the same check and view class, so it shows which kinds occur but
    // not how many. Tests that need the count call auditScreen directly.
    std::set<std::string> found;
    for (const auto& f : auditScreen(settings)) found.insert(std::string(layoutCheckName(f.check)) + " " + f.view);
    return found;
  }

  std::shared_ptr<Window> window_;
  std::shared_ptr<View> content_;
};

TEST_F(LayoutAuditTest, EachCaseGivesTheFindingsAUserWouldSee) {
  // A case fills the emptied content view through "build". The comparison is exact, so an extra
  // finding fails the case as surely as a missing one.
  struct Case {
    const char* what;
    std::function<void(View&)> build;
    std::set<std::string> expected;
  };
  const Case cases[] = {
      {"a label that fits", [](View& c) { c.addSubview(label(Rect(10, 10, 100, 20), "abcd")); }, {}},
      {"a label too narrow for its text",
       [](View& c) { c.addSubview(label(Rect(10, 10, 30, 20), "abcdefgh")); }, {"cut UILabel"}},
      {"a label that shrinks to fit",
       [](View& c) {
         // The text needs 40 points and has 38, so a scale of 0.95, or 9.5 points, is enough. That
         // is above the label's minimum of 0.5.
         auto l = label(Rect(10, 10, 38, 20), "abcdefgh");
         l->setAdjustsFontSizeToFitWidth(true);
         l->setMinimumScaleFactor(0.5);
         c.addSubview(l);
       },
       {}},
      {"a label that would shrink under the smallest readable size stops there, cut",
       [](View& c) {
         // Fitting 40 points into 30 would take a scale of 0.75, or 7.5 points. The label's own
         // minimum of 0.5 would allow that, so it is the readable size that stops the shrinking,
         // and the result is "cut", not "small".
         auto l = label(Rect(10, 10, 30, 20), "abcdefgh");
         l->setAdjustsFontSizeToFitWidth(true);
         l->setMinimumScaleFactor(0.5);
         c.addSubview(l);
       },
       {"cut UILabel"}},
      {"a label set smaller than the smallest readable size",
       [](View& c) {
         auto l = label(Rect(10, 10, 100, 20), "abcd");
         // At 7 points the text is only 14 wide and fits easily, which leaves its size as the one
         // finding.
         l->setFont(gfx::Font::system(7));
         c.addSubview(l);
       },
       {"small UILabel"}},
      {"text drawn above its view",
       [](View& c) { c.addSubview(std::make_shared<TextAt>(Rect(10, 40, 100, 20), "abcd", gfx::Point{0, -20})); },
       {"outside TextAt"}},
      {"a label cut by a parent that masks to its bounds",
       [](View& c) {
         // The label has 60 points for its 40 of text, so it is not cut by itself. It starts at x
         // 30 in a box 50 wide, and the mask takes off the text from 50 to 70.
         auto box = std::make_shared<View>(Rect(10, 10, 50, 30));
         box->setClipsToBounds(true);
         box->addSubview(label(Rect(30, 5, 60, 20), "abcdefgh"));
         c.addSubview(box);
       },
       {"clipped UILabel"}},
      {"a label further down a scroll view's content",
       [](View& c) {
         auto scroll = std::make_shared<ScrollView>(Rect(10, 10, 100, 50));
         scroll->setClipsToBounds(true);
         // The content is 200 tall in a frame of 50, so scrolling can bring the label at y 150
         // into view.
         scroll->setContentSize({100, 200});
         scroll->addSubview(label(Rect(0, 150, 100, 20), "abcd"));
         c.addSubview(scroll);
       },
       {}},
      {"a label past the screen's edge in content that scrolls it into sight",
       [](View& c) {
         // On screen the text starts 30 points before the edge and runs 10 past it. The content is
         // far wider than the frame, so the hidden end can be scrolled into sight.
         const double edge = Device::current().screenBounds().width();
         auto scroll = std::make_shared<ScrollView>(Rect(10, 10, edge - 10, 50));
         scroll->setContentSize({3000, 50});
         scroll->addSubview(label(Rect(edge - 40, 10, 60, 20), "abcdefgh"));
         c.addSubview(scroll);
       },
       {}},
      {"a label past the screen's edge in a scroll view wider than the screen that does not scroll",
       [](View& c) {
         // Frame and content have the same width, which leaves no distance to scroll. The text
         // runs from 20 points before the screen's edge to 20 past it, and the scroll view, which
         // reaches beyond its parent, gives a finding too.
         auto scroll = std::make_shared<ScrollView>(Rect(10, 10, 3000, 50));
         scroll->setContentSize({3000, 50});
         const double edge = Device::current().screenBounds().width();
         scroll->addSubview(label(Rect(edge - 30, 10, 60, 20), "abcdefgh"));
         c.addSubview(scroll);
       },
       {"clipped UILabel", "outside UIScrollView"}},
      {"a title padded with blanks for the icon drawn in them",
       [](View& c) {
         // If blanks are as wide as letters, the right-aligned text covers x 30 to 70 but its
         // letters end at 40. The "x" at 50 stands over blanks only, so overlap has to be judged
         // by what is visible.
         auto title = label(Rect(10, 10, 60, 20), "ab      ");
         title->setTextAlignment(gfx::TextAlignment::Right);
         c.addSubview(title);
         c.addSubview(label(Rect(50, 10, 20, 20), "x"));
       },
       {}},
      {"a text padded with a blank line to sit at its top, a time in the line under it",
       [](View& c) {
         auto title = label(Rect(10, 10, 100, 25), "abcdefghijklmnop\n ");
         title->setNumberOfLines(2);
         c.addSubview(title);
         c.addSubview(label(Rect(60, 22.5, 40, 12.5), "ab:cd"));
       },
       {}},
      {"a label partly under a later page, beside a label on that page",
       [](View& c) {
         c.addSubview(label(Rect(10, 10, 100, 20), "abcdefghijklmnop"));
         // The page is opaque and covers the first label's text from x 50 on. What remains visible
         // ends before the page's own label at x 55, so the two texts do not overlap.
         auto page = std::make_shared<View>(Rect(50, 0, 200, 100));
         page->setBackgroundColor(gfx::Color::white());
         page->addSubview(label(Rect(5, 10, 60, 20), "ijkl"));
         c.addSubview(page);
       },
       {}},
      {"grey text on white",
       [](View& c) { c.addSubview(label(Rect(10, 10, 100, 20), "abcd", gfx::Color::grey(0.6))); },
       {"contrast UILabel"}},
      {"the same grey on a disabled label, dimmed yet readable",
       [](View& c) {
         auto l = label(Rect(10, 10, 100, 20), "abcd", gfx::Color::grey(0.6));
         // The same grey fails on an enabled label in the case before, so only the disabled state
         // changes the outcome.
         l->setEnabled(false);
         c.addSubview(l);
       },
       {}},
      {"a disabled field's pale figures, dimmed yet readable",
       [](View& c) {
         auto field = std::make_shared<TextField>(Rect(10, 10, 100, 20));
         field->setFont(gfx::Font::system(10));
         field->setBackgroundColor(gfx::Color::white());
         // This colour on white has a contrast of about 1.8:1, which is accepted here because the
         // field is disabled.
         field->setTextColor(gfx::Color::rgb255(255, 180, 60));
         field->setText("9899.52");
         field->setEnabled(false);
         c.addSubview(field);
       },
       {}},
      {"a disabled button's pale title is checked like any other",
       [](View& c) {
         auto b = button(Rect(10, 10, 100, 30));
         b->setTitle("abcd", ControlStateNormal);
         // The colour is set for the disabled state alone, so it shows only once the button is
         // disabled below. Grey 0.85 on the button's 0.9 gives about 1.1:1, and the finding names
         // the title's label, not the button.
         b->setTitleColor(gfx::Color::grey(0.85), ControlStateDisabled);
         b->titleLabel()->setFont(gfx::Font::system(10));
         b->setEnabled(false);
         c.addSubview(b);
       },
       {"contrast UILabel"}},
      {"grey text hidden under a later opaque view",
       [](View& c) {
         c.addSubview(label(Rect(10, 10, 100, 20), "abcd", gfx::Color::grey(0.6)));
         // Added after the label, so it is painted over it. Text that is covered completely gives
         // no contrast finding.
         auto cover = std::make_shared<View>(Rect(0, 0, 200, 100));
         cover->setBackgroundColor(gfx::Color::white());
         c.addSubview(cover);
       },
       {}},
      {"two labels whose texts lie over each other",
       [](View& c) {
         // The texts cover x 10 to 50 and 30 to 70, so they share 20 points. The pair is reported
         // as one finding that names both views.
         c.addSubview(label(Rect(10, 10, 60, 20), "abcdefgh"));
         c.addSubview(label(Rect(30, 12, 60, 20), "ijklmnop"));
       },
       {"overlap UILabel | UILabel"}},
      {"a button partly outside its parent",
       [](View& c) {
         auto bar = std::make_shared<View>(Rect(0, 100, 200, 40));
         // The button spans y 20 to 60 in a bar only 40 tall, so its lower half lies outside the
         // parent.
         bar->addSubview(button(Rect(10, 20, 60, 40)));
         c.addSubview(bar);
       },
       {"outside UIButton"}},
      {"two buttons side by side that meet",
       [](View& c) {
         c.addSubview(button(Rect(10, 10, 60, 30)));
         // Starts at x 60 while the first button ends at 70, so the two share a strip 10 points
         // wide.
         c.addSubview(button(Rect(60, 10, 60, 30)));
       },
       {"overlap UIButton | UIButton"}},
      {"a button on a larger one that holds it",
       [](View& c) {
         c.addSubview(button(Rect(10, 10, 200, 60)));
         // Lies wholly inside the larger button. Containment is accepted, in contrast to the
         // partial overlap of the case before.
         c.addSubview(button(Rect(20, 20, 40, 30)));
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Walks a copy of the list, because removing a child changes the parent's own list during the
    // loop.
    for (const auto& child : std::vector<std::shared_ptr<View>>(content_->subviews())) child->removeFromSuperview();
    c.build(*content_);
    EXPECT_EQ(findings(), c.expected);
  }
}

TEST_F(LayoutAuditTest, ACutTextNamesTheWidthItNeedsAndTheWidthItHas) {
  content_->addSubview(label(Rect(10, 10, 30, 20), "abcdefgh"));
  const auto found = auditScreen();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, "abcdefgh");
  // Eight characters at 5 points each make 40, against the frame's width of 30.
  EXPECT_EQ(found[0].detail, "needs 40.0 pt wide, has 30.0");
}

TEST_F(LayoutAuditTest, AContrastFindingNamesTheTextColourAndTheColourBehindIt) {
  content_->addSubview(label(Rect(10, 10, 100, 20), "abcd", gfx::Color::grey(0.6)));
  const auto found = auditScreen();
  ASSERT_EQ(found.size(), 1u);
  // Grey 0.6 is 153 of 255, or 99 in hexadecimal.
  EXPECT_EQ(found[0].detail, "2.85:1 (#999999 on #FFFFFF)");
}

// Both labels are too narrow for their text, so without a scope there would be two findings.
TEST_F(LayoutAuditTest, AScopeLeavesOutWhatLiesOutsideIt) {
  auto page = std::make_shared<View>(Rect(0, 200, 320, 100));
  page->addSubview(label(Rect(10, 10, 30, 20), "abcdefgh"));
  content_->addSubview(page);
  content_->addSubview(label(Rect(10, 10, 30, 20), "ijklmnop"));
  LayoutAuditSettings settings;
  // The scope is a plain pointer, and the local page keeps the view alive while the audit runs.
  settings.scope = page.get();
  const auto found = auditScreen(settings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, "abcdefgh");
}

// A page the test sets: what the engine draws (nothing, or a block of ink) and the texts its
// script reports with their colours.
class PageEngine : public WebEngine {
public:
  PageEngine(bool draws, std::string texts, std::string unavailable = {})
      : draws_(draws), texts_(std::move(texts)), unavailable_(std::move(unavailable)) {}
  void load(const URLRequest&) override {}
  void loadHTML(const std::string&, const std::string&) override {}
  void stop() override {}
  // Gives the same answer to every script, so the reported texts do not depend on what the audit
  // asks.
  std::string evaluateScript(const std::string&) override { return texts_; }
  bool drawPage(gfx::Context& context, gfx::Rect rect) override {
    context.setFillColor(gfx::Color::white());
    context.fillRect(rect);
    // The page is always painted white first, and this block of ink is the only thing that sets a
    // drawn page apart from an empty one. The method returns true in both cases, so the result
    // alone does not reveal a blank page.
    if (draws_) {
      context.setFillColor(gfx::Color::black());
      context.fillRect(gfx::Rect(rect.minX() + 10, rect.minY() + 10, 40, 12));
    }
    return true;
  }
  std::string unavailableReason() const override { return unavailable_; }

private:
  bool draws_;
  std::string texts_;
  std::string unavailable_;
};

TEST_F(LayoutAuditTest, AWebViewThatShowsNothingOrUnreadableTextIsAFinding) {
  struct Case {
    const char* what;
    bool draws;
    // The texts are a list of entries, each with a string, its colour and the colour behind it.
    // Colour channels run from 0 to 255 and alpha from 0 to 1.
    std::string texts, unavailable;
    std::set<std::string> expected;
  };
  // Grey 170 on white gives about 2.3:1. Black at an alpha of 0.25 blends with white to a grey of
  // 0.75, about 1.8:1, so the audit has to take alpha into account. An answer that cannot be read
  // as a list counts as a contrast finding instead of passing unnoticed.
  const Case cases[] = {
      {"a page with readable text", true, R"([["abc", [0, 0, 0, 1], [255, 255, 255, 1]]])", "", {}},
      {"a page that stayed white", false, "[]", "", {"blank UIWebView"}},
      {"no engine to draw it", true, "[]", "no engine", {"blank UIWebView"}},
      {"pale grey text on white", true, R"([["abc", [170, 170, 170, 1], [255, 255, 255, 1]]])", "",
       {"contrast UIWebView"}},
      {"black text at a quarter of its colour", true, R"([["abc", [0, 0, 0, 0.25], [255, 255, 255, 1]]])", "",
       {"contrast UIWebView"}},
      {"a script answer that is no list", true, "undefined", "", {"contrast UIWebView"}},
      {"a page still loading when it is looked at", true, "[]", "", {"blank UIWebView"}},
  };
  LayoutAuditSettings settings;
  settings.webPages = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& child : std::vector<std::shared_ptr<View>>(content_->subviews())) child->removeFromSuperview();
    auto web = std::make_shared<WebView>(Rect(0, 40, 320, 300));
    web->setEngine(std::make_unique<PageEngine>(c.draws, c.texts, c.unavailable));
    // The case is picked by the words "still loading" in its name, so they must stay if the name
    // is changed. Its page does draw ink, and the finding comes from the unfinished load.
    content_->addSubview(web);
    // The test engine never reports the end of a load.
    if (std::string(c.what).find("still loading") != std::string::npos) web->loadRequest(URLRequest("http://127.0.0.1:1/"));
    EXPECT_EQ(findings(settings), c.expected);
    // Web views are left alone unless asked for.
    EXPECT_EQ(findings(), std::set<std::string>{});
  }
}

TEST(LayoutContrast, RatioFollowsWcag) {
  // Channels run from 0 to 1. Black and white give the largest ratio, (1 + 0.05) / (0 + 0.05) =
  // 21, and equal colours give 1.
  EXPECT_NEAR(contrastRatio(0, 0, 0, 1, 1, 1), 21, 1e-9);
  EXPECT_NEAR(contrastRatio(1, 1, 1, 1, 1, 1), 1, 1e-9);
  // #767676 on white is the lightest grey that passes 4.5:1, #777777 the first that fails.
  EXPECT_GE(contrastRatio(0x76 / 255.0, 0x76 / 255.0, 0x76 / 255.0, 1, 1, 1), 4.5);
  // The two greys give about 4.54 and 4.48, so a small error in the luminance formula would put
  // one of them on the wrong side of 4.5.
  EXPECT_LT(contrastRatio(0x77 / 255.0, 0x77 / 255.0, 0x77 / 255.0, 1, 1, 1), 4.5);
}

}  // namespace
