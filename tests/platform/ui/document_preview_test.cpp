// The document preview: PDF pages fitted to the width and stacked, bitmaps only near the
// visible area at the view's scale and zoom; pinch and double-tap zoom around the fingers;
// pictures and text on one page; a file that cannot be shown says so with its name and
// size; the interaction controller places the preview where its delegate says and tells it
// the preview ended once.
#include "platform/ui/document_preview_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/recording_context.h"
#include "platform/sys/file.h"
#include "platform/ui/document_interaction_controller.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/renderer.h"
#include "platform/ui/view_controller.h"
#include "support/pdf_fixture.h"
#include "support/pump.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

namespace ui {
namespace {

using Kind = gfx::DocumentFile::Kind;

// Gives each test a key window holding a preview of 320 x 480 points placed 64 points down, and a
// temporary folder for the files it loads. The expected page positions and resolutions are worked
// out from that size.
class DocumentPreviewTest : public qzrtest::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    window = makeKeyWindow();
    view = std::make_shared<DocumentPreviewView>(gfx::Rect(0, 64, 320, 480));
    window->addSubview(view);
  }
  void TearDown() override {
    qzrtest::settle();  // no reading or rendering outlives the test
    view.reset();
    window.reset();
    UiTest::TearDown();
  }
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    auto path = dir.path() / name;
    // An expectation, not an assertion, because a fatal assertion can only be used in a function
    // that returns void.
    EXPECT_TRUE(sys::writeFileAtomic(path, bytes));
    return path;
  }
  // Loads the file and waits until it is shown and its first renders are back.
  void load(const std::filesystem::path& path) {
    view->loadFile(path);
    EXPECT_EQ(view->state(), DocumentPreviewView::State::Loading);
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return view->state() != DocumentPreviewView::State::Loading; }));
    // The state can leave Loading while page bitmaps are still being made, so the renders are
    // awaited separately. A failed assertion here ends this helper but not the test calling it, so
    // tests check the state again themselves.
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return view->rendersInFlight() == 0; }));
  }
  // Paints the view into a context that records instead of drawing, and returns the strings in the
  // order they were painted.
  std::vector<std::string> drawnTexts() {
    gfx::RecordingContext context;
    Renderer::paintContents(*view, context);
    return context.texts();
  }
  // Six 300 x 400 pages: at 304 points wide each stands 405.3 points tall.
  std::string sixPages() {
    return qzrtest::makePdf(std::vector<qzrtest::PdfPage>(6, {300, 400, "1 0 0 rg 0 0 50 50 re f"}));
  }

  // Declared ahead of the window and the view, so the folder is destroyed after them.
  qzrtest::TempDir dir;
  std::shared_ptr<Window> window;
  std::shared_ptr<DocumentPreviewView> view;
};

TEST_F(DocumentPreviewTest, PdfPagesAreFittedStackedAndRenderedNearTheVisibleArea) {
  load(write("report.pdf", sixPages()));
  ASSERT_EQ(view->state(), DocumentPreviewView::State::Shown);
  ASSERT_EQ(view->pageCount(), 6);
  // 320 less two margins of 8 is 304 points, and a 300 x 400 page at that width is 304 * 400 / 300
  // = 405.3 points tall.
  const double w = 320 - 2 * DocumentPreviewView::kMargin, h = w * 400 / 300;
  EXPECT_EQ(view->pageRect(0), gfx::Rect(8, 8, w, h));
  EXPECT_NEAR(view->pageRect(1).origin.y, 8 + h + DocumentPreviewView::kPageGap, 1e-9);
  // Counts a margin at the top and bottom, six pages, and five gaps, since there is no gap after
  // the last page.
  EXPECT_NEAR(view->contentSize().height, 8 + 6 * h + 5 * DocumentPreviewView::kPageGap + 8, 1e-9);
  EXPECT_EQ(view->contentSize().width, 320);

  // Rendered at the screen's scale: 304 points of a 300-point page at 2 pixels a point.
  EXPECT_NEAR(view->wantedResolution(0), w / 300 * 2, 1e-9);
  EXPECT_NEAR(view->pageResolution(0), view->wantedResolution(0), 1e-9);
  // Page 2 starts more than 818 points down, outside the 480 in view, yet is rendered in advance.
  // Page 4 starts beyond 1629 points and has no bitmap yet.
  EXPECT_GT(view->pageResolution(2), 0) << "one screen ahead";
  EXPECT_EQ(view->pageResolution(4), 0) << "far pages wait";

  view->setContentOffset({0, view->maximumOffset().y});
  // Scrolling starts new renders, so the resolutions are meaningful only once these are back.
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return view->rendersInFlight() == 0; }));
  EXPECT_GT(view->pageResolution(5), 0);
  EXPECT_EQ(view->pageResolution(0), 0) << "pages left far behind drop their bitmaps";
  // Pages are counted from zero here, while the label drawn for the reader counts from one, hence
  // "6 / 6" for page 5.
  EXPECT_EQ(view->currentPage(), 5);
  const auto texts = drawnTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "6 / 6"), texts.end()) << "the page number";
}

TEST_F(DocumentPreviewTest, APinchZoomsAroundTheFingersAndThePagesCatchUp) {
  load(write("report.pdf", sixPages()));
  const gfx::Rect frame = view->frame();
  const gfx::Point centre{frame.midX(), frame.origin.y + 100};
  // A place in the content is the scroll offset plus the place in the view. The fingers' centre is
  // 160 points across and 100 down in the view, so this is the content point that must stay put.
  const gfx::Point contentUnder{view->contentOffset().x + 160, view->contentOffset().y + 100};
  ASSERT_TRUE(EventInjector::touchesDown({{centre.x - 40, centre.y}, {centre.x + 40, centre.y}}));
  EventInjector::touchesMove({{centre.x - 60, centre.y}, {centre.x + 60, centre.y}});
  EventInjector::touchesMove({{centre.x - 80, centre.y}, {centre.x + 80, centre.y}});
  // The fingers went from 80 points apart to 120 and then 160, and the zoom is the ratio to the
  // starting distance: 160 / 80 = 2.
  EXPECT_NEAR(view->zoomScale(), 2, 1e-9);
  EXPECT_EQ(view->rendersInFlight(), 0u) << "no rendering while the fingers move";
  // The content that was under the fingers' centre is still there.
  EXPECT_NEAR(view->contentOffset().x + 160, contentUnder.x * 2, 1e-6);
  EXPECT_NEAR(view->contentOffset().y + 100, contentUnder.y * 2, 1e-6);
  EventInjector::touchesUp({{centre.x - 80, centre.y}, {centre.x + 80, centre.y}});
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return view->rendersInFlight() == 0; }));
  EXPECT_NEAR(view->pageResolution(0), view->wantedResolution(0), 1e-9);
  // Fitted width, screen scale and zoom multiply: 304 / 300 * 2 * 2 is about 4.05, twice the
  // resolution before the pinch.
  EXPECT_NEAR(view->pageResolution(0), 304.0 / 300 * 2 * 2, 1e-9);

  // Past the largest zoom it stops; a double tap goes back to the fitted width.
  view->setZoomScale(10);
  EXPECT_EQ(view->zoomScale(), DocumentPreviewView::kMaxZoom);
  view->setZoomScale(0.2);
  EXPECT_EQ(view->zoomScale(), DocumentPreviewView::kMinZoom);
  // At the smallest zoom the content is as wide as the view, so a page cannot be shrunk below the
  // fitted width.
  EXPECT_EQ(view->contentSize().width, 320);
}

TEST_F(DocumentPreviewTest, ADoubleTapZoomsInAndBackOut) {
  load(write("report.pdf", sixPages()));
  const gfx::Point at{view->frame().midX(), view->frame().origin.y + 50};
  ASSERT_TRUE(EventInjector::tapPoint(at, 2));
  EXPECT_EQ(view->zoomScale(), DocumentPreviewView::kDoubleTapZoom);
  EventInjector::settle(1);
  ASSERT_TRUE(EventInjector::tapPoint(at, 2));
  EXPECT_EQ(view->zoomScale(), 1);
}

TEST_F(DocumentPreviewTest, FilesThatCannotBeShownSayWhyWithTheirNameAndSize) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  const std::string pdf = sixPages();
  // The truncated file is cut just before its third object. The marker must occur in the generated
  // PDF: if find failed, substr would keep the whole file and the case would load normally.
  const std::vector<Case> cases = {
      {"truncated.pdf", pdf.substr(0, pdf.find("3 0 obj")), "文件已损坏"},
      {"garbage.pdf", std::string(5000, '\x9c'), "文件已损坏"},
      {"empty.pdf", "", "文件为空"},
      {"locked.pdf", qzrtest::makeLockedPdf(), "文件有密码保护"},
      {"letter.doc", "not shown", "不支持此类文件"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(write(c.name, c.bytes));
    EXPECT_EQ(view->state(), DocumentPreviewView::State::Unpreviewable);
    EXPECT_EQ(view->pageCount(), 0);
    // The whole list is compared, so order matters: the notice, the reason, the file name, then
    // the size, with nothing else painted.
    EXPECT_EQ(drawnTexts(),
              (std::vector<std::string>{"无法预览此文件", c.why, c.name, gfx::documentSizeText(c.bytes.size())}));
    // Nothing to zoom or scroll.
    view->setZoomScale(2);
    EXPECT_EQ(view->zoomScale(), 1);
    // Equal limits mean there is no vertical distance to scroll.
    EXPECT_EQ(view->maximumOffset().y, view->minimumOffset().y);
  }
  // The document's own name is shown in place of the file's.
  const auto saved = write("查看资讯.pdf", "");
  // Calls loadFile directly because the load helper passes no display name.
  view->loadFile(saved, "年报.pdf");
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return view->state() != DocumentPreviewView::State::Loading; }));
  EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"无法预览此文件", "文件为空", "年报.pdf", "0 字节"}));
}

TEST_F(DocumentPreviewTest, PicturesKeepTheirSizeUnlessWiderAndTextIsOnePage) {
  // 200 x 100 pixels: 100 x 50 points on a screen of scale 2, centred.
  load(write("small.png", *gfx::Image::solid(gfx::Color::red(), {200, 100})->pngBytes()));
  ASSERT_EQ(view->kind(), Kind::Picture);
  // Centred both ways: (320 - 100) / 2 = 110 across and (480 - 50) / 2 = 215 down.
  EXPECT_EQ(view->pageRect(0), gfx::Rect(110, (480 - 50) / 2.0, 100, 50));
  load(write("wide.png", *gfx::Image::solid(gfx::Color::red(), {2000, 1000})->pngBytes()));
  // 2000 pixels are 1000 points, wider than the 304 available, so the picture shrinks to 304 and
  // its height follows from 500 to 152.
  EXPECT_EQ(view->pageRect(0).size, (gfx::Size{304, 152}));

  std::string text;
  for (int i = 0; i < 100; ++i) text += "第" + std::to_string(i) + "行\n";
  load(write("notes.txt", text));
  ASSERT_EQ(view->kind(), Kind::Text);
  ASSERT_EQ(view->pageCount(), 1);
  EXPECT_GT(view->contentSize().height, 100 * 10) << "a hundred lines stand below each other";
  const auto texts = drawnTexts();
  ASSERT_FALSE(texts.empty());
  // Seven is a length in bytes: the two Chinese characters take three each in UTF-8 and the digit
  // one. Only the start is compared, as the string may run on.
  EXPECT_EQ(texts.front().substr(0, 7), "第0行") << "the first lines are drawn, not the whole file";
  EXPECT_LT(texts.size(), 3u);
}

TEST_F(DocumentPreviewTest, ALaterFileReplacesAnEarlierOneStillLoading) {
  view->loadFile(write("first.pdf", sixPages()));
  load(write("second.txt", "only this"));
  // Gives a late result from the first file time to arrive, so the checks below would notice if it
  // overwrote the second.
  qzrtest::settle();
  EXPECT_EQ(view->kind(), Kind::Text);
  EXPECT_EQ(view->fileName(), "second.txt");
}

// ---- the interaction controller

class RecordingPreviewDelegate : public DocumentInteractionControllerDelegate {
public:
  std::shared_ptr<ViewController> documentInteractionControllerViewControllerForPreview(
      DocumentInteractionController&) override {
    return page;
  }
  std::shared_ptr<View> documentInteractionControllerViewForPreview(DocumentInteractionController&) override {
    // Null until a test sets it, as rect is empty, which lets the same delegate exercise the
    // controller's defaults first and explicit answers later.
    return holder;
  }
  std::optional<gfx::Rect> documentInteractionControllerRectForPreview(DocumentInteractionController&) override {
    return rect;
  }
  void documentInteractionControllerDidEndPreview(DocumentInteractionController&) override { ++ended; }
  std::shared_ptr<ViewController> page;
  std::shared_ptr<View> holder;
  std::optional<gfx::Rect> rect;
  int ended = 0;
};

TEST_F(DocumentPreviewTest, ThePreviewGoesWhereTheDelegateSaysAndEndsOnce) {
  const auto path = write("report.pdf", sixPages());
  auto delegate = std::make_shared<RecordingPreviewDelegate>();
  auto controller = DocumentInteractionController::interactionControllerWithURL(path);
  controller->setDelegate(delegate);
  EXPECT_FALSE(controller->presentPreviewAnimated(true)) << "no page, no preview";
  EXPECT_FALSE(controller->isPreviewing());

  delegate->page = std::make_shared<ViewController>();
  delegate->page->view()->setFrame(gfx::Rect(0, 0, 320, 568));
  ASSERT_TRUE(controller->presentPreviewAnimated(true));
  // This copy of the pointer keeps the view alive after dismissal, so its missing superview can
  // still be checked.
  auto preview = controller->previewView();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->superview(), delegate->page->view().get()) << "the page's view by default";
  EXPECT_EQ(preview->frame(), gfx::Rect(0, 0, 320, 568)) << "its bounds by default";
  EXPECT_EQ(controller->presentingViewController(), delegate->page);
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return preview->state() == DocumentPreviewView::State::Shown; }));
  EXPECT_EQ(preview->filePath(), path);

  controller->dismissPreviewAnimated(false);
  // The repeated dismissal must do nothing: the delegate is told once per preview, not once per
  // call.
  controller->dismissPreviewAnimated(false);
  EXPECT_EQ(delegate->ended, 1);
  EXPECT_EQ(preview->superview(), nullptr);
  EXPECT_FALSE(controller->presentingViewController());

  // The page stays set from before, because a preview needs one. The holder now takes precedence
  // over the page's own view, and the rectangle over the full bounds.
  delegate->holder = std::make_shared<View>(gfx::Rect(0, 0, 300, 300));
  delegate->rect = gfx::Rect(0, 64, 300, 236);
  ASSERT_TRUE(controller->presentPreviewAnimated(false));
  EXPECT_EQ(controller->previewView()->superview(), delegate->holder.get());
  EXPECT_EQ(controller->previewView()->frame(), *delegate->rect);
  controller->dismissPreviewAnimated(false);
  EXPECT_EQ(delegate->ended, 2);
  // The last preview was dismissed without waiting for its file, so pending work is finished while
  // the controller and delegate still exist.
  qzrtest::settle();
}

}  // namespace
}  // namespace ui
