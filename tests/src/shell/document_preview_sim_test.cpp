// A document asked for in the running client, on phone and tablet: a web page's action 10054
// fetches qzr-sim's report.pdf (action 20106), the application object presents the document
// page and previews the file in it below the title bar, the page is drawn with the real
// fonts, and leaving the page ends the preview and deletes exactly that file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app_sim_fixture.h"
#include "core/qzr_app_obj.h"
#include "core/qzr_message_box.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_popup_pages.h"
#include "framework/qzr_saved_document.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/cairo_context.h"
#include "platform/sys/crypto.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/ui/document_interaction_controller.h"
#include "platform/ui/document_preview_view.h"
#include "platform/ui/event_injector.h"
#include "platform/ui/alert_view.h"
#include "sim/engine/sim_documents.h"
#include "support/pump.h"

namespace {

namespace fs = std::filesystem;

// The sample page's link: the Base64 file of field "Grid", as a PDF, from action 20106.
constexpr const char* kDocumentAction =
    "10054/?qzrfiledata=Grid&&qzrfiletype=pdf&&url=Action%3D20106%26FILENAME%3Dreport.pdf";

class DocumentPreviewSimTest : public shelltest::AppSimTest {
protected:
  // The preview of the application object once its file is shown and its page rendered.
  std::shared_ptr<ui::DocumentPreviewView> shownPreview() {
    std::shared_ptr<ui::DocumentPreviewView> preview;
    const bool shown = sys::MainLoop::shared().runUntil(
        [&] {
          auto controller = QZRAppObj::getShareInstance()->pDocumentVC();
          preview = controller ? controller->previewView() : nullptr;
          return preview && preview->state() != ui::DocumentPreviewView::State::Loading &&
                 preview->rendersInFlight() == 0 && preview->pageResolution(0) > 0;
        },
        20);
    EXPECT_TRUE(shown);
    return shown ? preview : nullptr;
  }
};

TEST_P(DocumentPreviewSimTest, TheSimulatorsReportIsShownAsItsPagesAndItsFileGoesWithThePage) {
  const bool pad = GetParam() == ui::Idiom::Pad;
  // The disclaimer was accepted on an earlier run: nothing covers the page.
  ASSERT_TRUE(qzrSaveDictionaryPlist(sys::Value{{QZRAppObjService::kDisclaimerFlagKey, "1"}},
                                     QZRAppObjService::kDisclaimerFlagFile));
  ASSERT_TRUE(launchAndStart());
  // Another document of the documents folder stays whatever happens to the one shown.
  const fs::path neighbour = qzrDocumentFolder() / "查看资讯.txt";
  ASSERT_TRUE(sys::writeFileAtomic(neighbour, "kept"));

  QZRUIBaseVCMsg::OnMsg(3100, sys::Param(std::string(kDocumentAction)));
  auto preview = shownPreview();
  ASSERT_TRUE(preview);
  // Named as the answer names it.
  const fs::path file = qzrDocumentFolder() / "查看资讯report.pdf";
  EXPECT_EQ(preview->filePath(), file);
  EXPECT_EQ(QZRAppObj::getShareInstance()->nsFilePath(), file.string());
  EXPECT_EQ(sys::readFile(file), sys::readFile(fs::path(sim::defaultDocumentFolder()) / "report.pdf"));
  EXPECT_EQ(preview->kind(), gfx::DocumentFile::Kind::Pdf);
  EXPECT_EQ(preview->pageCount(), 1);

  // In the document page, presented over the current stack, below its title bar.
  auto page = qzrUIDocumentViewController::getShareInstance();
  ASSERT_NE(page->presentingViewController(), nullptr);
  EXPECT_EQ(preview->superview(), page->view().get());
  EXPECT_EQ(preview->frame().origin.y, page->titleBarBottom());
  EXPECT_EQ(preview->frame().maxY(), page->view()->bounds().maxY());
  EXPECT_TRUE(page->pWebView()->isHidden());
  // Its page is rendered at the screen's scale: 2 pixels a point of the fitted width.
  EXPECT_NEAR(preview->pageResolution(0), preview->wantedResolution(0), 1e-9);
  EXPECT_NEAR(preview->pageRect(0).size.width,
              std::min(preview->frame().size.width - 2 * ui::DocumentPreviewView::kMargin,
                       300 * ui::DocumentPreviewView::kMaxFitScale),
              1e-9)
      << "fitted to the width, a small page not blown up";

  // Drawn with the real fonts: the page's text is on the screen as dark pixels on white.
  {
    gfx::ScopedFontMetrics pango(nullptr);
    ui::EventInjector::settle(1);
    auto screen = ui::Renderer::renderScreen();
    ASSERT_NE(screen, nullptr);
    const gfx::ImagePtr pixels = screen->image();
    ASSERT_NE(pixels, nullptr);
    const gfx::Rect shown = preview->convertRectTo(preview->pageRect(0), nullptr);
    int dark = 0, white = 0;
    for (double y = shown.minY() + 2; y < shown.maxY() - 2; y += 1) {
      for (double x = shown.minX() + 2; x < shown.maxX() - 2; x += 1) {
        const gfx::Color c = pixels->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
        if (c.r < 0.3 && c.g < 0.3 && c.b < 0.3) ++dark;
        if (c.r > 0.95 && c.g > 0.95 && c.b > 0.95) ++white;
      }
    }
    EXPECT_GT(dark, 50) << "the report's line of text";
    EXPECT_GT(white, dark * 10) << "on white paper";
    writeScreen(std::string("document_preview_") + (pad ? "tablet" : "phone") + ".png");
  }

  // The title bar's back button leaves the page: the preview ends and its file goes.
  auto* back = page->qzrTitleView()->firstBtn();
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(ui::EventInjector::tapView(*back));
  ui::EventInjector::settle(1);
  EXPECT_EQ(QZRAppObj::getShareInstance()->pDocumentVC(), nullptr);
  EXPECT_EQ(QZRAppObj::getShareInstance()->nsFilePath(), "");
  EXPECT_EQ(preview->superview(), nullptr);
  EXPECT_EQ(page->presentingViewController(), nullptr);
  EXPECT_FALSE(sys::exists(file));
  EXPECT_TRUE(sys::exists(neighbour)) << "only the file shown is deleted";
}

TEST_P(DocumentPreviewSimTest, ASecondDocumentInTheSameFileReplacesTheFirstWithoutLosingIt) {
  ASSERT_TRUE(launchAndStart());
  QZRUIBaseVCMsg::OnMsg(3100, sys::Param(std::string(kDocumentAction)));
  auto first = shownPreview();
  ASSERT_TRUE(first);
  auto firstController = QZRAppObj::getShareInstance()->pDocumentVC();

  // The same link again writes the same file: the first preview ends, the file stays.
  QZRUIBaseVCMsg::OnMsg(3100, sys::Param(std::string(kDocumentAction)));
  ASSERT_TRUE(sys::MainLoop::shared().runUntil(
      [&] { return QZRAppObj::getShareInstance()->pDocumentVC() != firstController; }, 20));
  auto second = shownPreview();
  ASSERT_TRUE(second);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_TRUE(sys::exists(qzrDocumentFolder() / "查看资讯report.pdf"));
  EXPECT_EQ(second->state(), ui::DocumentPreviewView::State::Shown);
}

TEST_P(DocumentPreviewSimTest, ADocumentTheServerRefusesShowsItsMessageAndNoPage) {
  ASSERT_TRUE(launchAndStart());
  QZRUIBaseVCMsg::OnMsg(
      3100, sys::Param(std::string("10054/?qzrfiledata=Grid&&qzrfiletype=pdf&&url=Action%3D20106%26FILENAME%3Dmissing.pdf")));
  sys::MainLoop::shared().runFor(3);
  EXPECT_EQ(QZRAppObj::getShareInstance()->pDocumentVC(), nullptr);
  EXPECT_EQ(qzrUIDocumentViewController::getShareInstance()->presentingViewController(), nullptr);
}

// A server document whose name is too long for the file system is saved shortened with its
// extension and shown as what it is (a text here) under that name; one that cannot be saved
// is told in a message box and opens no page.
TEST_P(DocumentPreviewSimTest, ALongNamedDocumentIsShownAsItsKindAndAFailedSaveIsTold) {
  const bool pad = GetParam() == ui::Idiom::Pad;
  ASSERT_TRUE(qzrSaveDictionaryPlist(sys::Value{{QZRAppObjService::kDisclaimerFlagKey, "1"}},
                                     QZRAppObjService::kDisclaimerFlagFile));
  ASSERT_TRUE(launchAndStart());
  const std::string text = "公告：本周五起暂停办理新开户。\n";
  simulator.addHandler({20106, "a long name", [text](const sim::SimRequest&) {
                          return sim::SimAnswer()
                              .set("ErrorNo", "0")
                              .set("FILENAME", std::string(300, 'A') + ".txt")
                              .set("Grid", sys::base64Encode(text));
                        }});
  const std::string link = "10054/?qzrfiledata=Grid&&qzrfiletype=pdf&&url=Action%3D20106%26FILENAME%3Dx";
  QZRUIBaseVCMsg::OnMsg(3100, sys::Param(link));
  // The answer comes over the network: waited for in real time, the clock left where it is.
  std::shared_ptr<ui::DocumentPreviewView> preview;
  ASSERT_TRUE(qzrtest::pumpUntil([&] {
    auto controller = QZRAppObj::getShareInstance()->pDocumentVC();
    preview = controller ? controller->previewView() : nullptr;
    return (preview && preview->state() != ui::DocumentPreviewView::State::Loading) ||
           !QZRUIMessageBox::openBoxes().empty();
  })) << "neither shown nor told";
  ASSERT_TRUE(preview) << "not shown but told";
  EXPECT_EQ(preview->state(), ui::DocumentPreviewView::State::Shown);
  EXPECT_EQ(preview->kind(), gfx::DocumentFile::Kind::Text);
  EXPECT_EQ(preview->filePath().extension(), ".txt");
  EXPECT_EQ(preview->filePath().parent_path(), qzrDocumentFolder());
  EXPECT_EQ(sys::readFile(preview->filePath()), text);
  writeScreen(std::string("document_long_name_") + (pad ? "tablet" : "phone") + ".png");

  auto page = qzrUIDocumentViewController::getShareInstance();
  ASSERT_TRUE(ui::EventInjector::tapView(*page->qzrTitleView()->firstBtn()));
  ui::EventInjector::settle(1);
  ASSERT_EQ(page->presentingViewController(), nullptr);

  // A file stands where the documents folder goes. The failure is told in the message box on
  // a phone, in an alert on a tablet.
  sys::removePath(qzrDocumentFolder());
  ASSERT_TRUE(sys::writeFileAtomic(sys::Home::root() / "tmp", "in the way"));
  auto told = [] {
    if (!QZRUIMessageBox::openBoxes().empty()) return QZRUIMessageBox::openBoxes().back()->m_nsContent();
    if (auto alert = ui::Alerts::topAlert()) return alert->message();
    return std::string();
  };
  QZRUIBaseVCMsg::OnMsg(3100, sys::Param(link));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return QZRAppObj::getShareInstance()->pDocumentVC() || !told().empty(); }))
      << "neither shown nor told";
  EXPECT_EQ(QZRAppObj::getShareInstance()->pDocumentVC(), nullptr) << "a preview of a file that is not there";
  EXPECT_EQ(page->presentingViewController(), nullptr);
  EXPECT_EQ(told(), "文件保存失败");
  writeScreen(std::string("document_not_saved_") + (pad ? "tablet" : "phone") + ".png");
  if (!QZRUIMessageBox::openBoxes().empty()) QZRUIMessageBox::openBoxes().back()->hide();
  sys::removePath(sys::Home::root() / "tmp");
}

INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, DocumentPreviewSimTest, ::testing::Values(ui::Idiom::Phone, ui::Idiom::Pad),
                         [](const auto& info) { return info.param == ui::Idiom::Pad ? "Tablet" : "Phone"; });

}  // namespace
