/*
 * Tests the document preview page, the rules that turn a web address into a document, and the
 * pop-up holder for the trade login view. Most cases run on a fixture with a synchronous headless
 * web engine, which records requests to close the page instead of carrying them out. They follow a
 * document from its notification or download, through the path the page keeps, to leaving, when
 * the path is dropped and the application's own files are deleted. The page is one shared
 * instance, so a case must leave it without state that the next would trip over.
 */
#include "framework/qzr_popup_pages.h"

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/qzr_app_obj.h"
#include "core/qzr_message_box.h"
#include "framework/qzr_base_title_view.h"
#include "page_fixture.h"
#include "platform/sys/home.h"
#include "platform/sys/hooks.h"
#include "platform/ui/document_interaction_controller.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/sys/file.h"
#include "platform/sys/notification_center.h"
#include "support/local_http_server.h"
#include "support/pump.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the document page cases. The engine factory and the close hook are set for the whole
// process, so SetUp installs them after the base fixture is ready and TearDown takes them out
// before the base fixture goes.
class DocumentPage : public qzrtest::PageTest {
protected:
  void SetUp() override {
    PageTest::SetUp();
    // Documents load on the test's thread: no fetch outlives the test.
    ui::WebView::setDefaultEngineFactory([] {
      auto engine = std::make_unique<ui::HeadlessWebEngine>();
      engine->setSynchronous(true);
      return engine;
    });
    // The hook stores the target instead of closing anything, so a page that asks to be closed
    // stays where it was presented. It captures this, which is why TearDown must clear it before
    // the fixture is destroyed.
    qzrPageHub::setIPadPopViewController([this](std::shared_ptr<ui::ViewController> target) {
      closes.push_back(target);
    });
  }
  void TearDown() override {
    qzrPageHub::setIPadPopViewController(nullptr);
    ui::WebView::setDefaultEngineFactory(nullptr);
    PageTest::TearDown();
  }
  // Creates the folder if needed and writes a stub holding just a PDF header. The stream is a
  // temporary, so the file is flushed and closed before the path is returned and a test may delete
  // or open it at once.
  static fs::path file(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder);
    fs::path p = folder / name;
    std::ofstream(p) << "%PDF-1.4";
    return p;
  }
  // Builds the notification that announces a saved document, with the path as its object. Passing
  // another name lets a test check that the page ignores notifications not meant for it.
  static sys::Notification open(const std::string& path, const char* name = kQzrNotifiOpenDocument) {
    return sys::Notification{name, sys::Param(path), nullptr};
  }
  // One entry per close request, in order. A null entry means that the page named no target
  // controller.
  std::vector<std::shared_ptr<ui::ViewController>> closes;
};

// Opening two files in a row must keep the same web view and replace the stored path, so the
// second file's name ends up in the title.
TEST_F(DocumentPage, SharedPageReusesItsWebViewAndKeepsTheLatestPath) {
  auto page = qzrUIDocumentViewController::getShareInstance();
  EXPECT_EQ(qzrUIDocumentViewController::getShareInstance(), page);
  page->view();
  EXPECT_EQ(page->qzrTitleView()->nsTitle(), "资讯详情");
  EXPECT_EQ(page->titleBarBottom(), 64);
  auto web = page->pWebView();
  ASSERT_NE(web, nullptr);
  // The web view starts 20 points under the title bar, so at 64 + 20 = 84 here.
  EXPECT_EQ(web->frame().origin.y, page->titleBarBottom() + 20);

  const fs::path tmp = sys::Home::root() / "tmp";
  const fs::path a = file(tmp, "a.pdf"), b = file(tmp, "b.pdf");
  page->OpenDocument(open(a.string()));
  page->OpenDocument(open(b.string()));
  EXPECT_EQ(page->pWebView(), web);
  EXPECT_EQ(page->nsFilePath(), b.string());
  EXPECT_EQ(page->qzrTitleView()->nsTitle(), "b.pdf") << "titled with the document's name";
  // The application object previews the file; the web view (which shows no PDF) is not
  // handed it and stays out of sight.
  EXPECT_EQ(web->request().url, "");
  EXPECT_TRUE(web->isHidden());

  // Another notification changes nothing.
  page->OpenDocument(open(a.string(), "QZRNotifi_Other"));
  EXPECT_EQ(page->nsFilePath(), b.string());
}

// Deletion on leaving depends on where the file really lies: the tmp folder and the library's
// document folder are the application's own, while the user's Documents and folders outside the
// home must survive.
TEST_F(DocumentPage, LeavingDeletesOnlyTheApplicationsOwnDocuments) {
  auto page = qzrUIDocumentViewController::getShareInstance();
  page->view();
  const fs::path inTmp = file(sys::Home::root() / "tmp", "report.pdf");
  const fs::path inDownloads = file(sys::Home::libraryDocumentsDir() / "Info", "news.pdf");
  const fs::path userFile = file(sys::Home::documentsDir(), "qzrUserStock.plist");
  qzrtest::TempDir elsewhere;
  const fs::path outside = file(elsewhere.path(), "keep.txt");
  // As text this path starts inside tmp, but the ".." step leads to the user's stock file in
  // Documents. A plain prefix comparison would delete it, so the path has to be resolved before it
  // is judged.
  const fs::path sneaky = sys::Home::root() / "tmp" / ".." / "Documents" / "qzrUserStock.plist";

  struct Case {
    fs::path path;
    bool deleted;
  };
  for (const Case& c : {Case{inTmp, true}, Case{inDownloads, true}, Case{userFile, false}, Case{outside, false},
                        Case{sneaky, false}}) {
    page->OpenDocument(open(c.path.string()));
    // Leaving both decides on the deletion and forgets the path, so the next case in the loop
    // starts with no document open.
    page->OnReturnBack();
    EXPECT_EQ(!fs::exists(c.path), c.deleted) << c.path;
    EXPECT_EQ(page->nsFilePath(), std::nullopt) << "the path is not kept after leaving";
  }
  // Five cases were left once each, and each leaving asked for exactly one close.
  EXPECT_EQ(closes.size(), 5u);
  EXPECT_EQ(closes.front(), nullptr) << "closed as a presented page of the current stack";
  // Two of the cases point at this file, directly and through "..", and neither may have removed
  // it.
  EXPECT_TRUE(fs::exists(userFile));
}

// Switching from a file to a web address counts as leaving the file: its path is dropped, the tmp
// copy is deleted and a fresh web view takes the place of the old one.
TEST_F(DocumentPage, OpeningAURLLeavesTheFileShownBefore) {
  auto page = qzrUIDocumentViewController::getShareInstance();
  page->view();
  const fs::path doc = file(sys::Home::root() / "tmp", "a.doc");
  page->OpenDocument(open(doc.string()));
  auto before = page->pWebView();
  page->OpenDocumentWithURL("http://127.0.0.1:1/a.htm");
  EXPECT_NE(page->pWebView(), before);
  EXPECT_FALSE(page->pWebView()->isHidden());
  // The replaced web view must be out of the view tree, or it would lie under or over the new one.
  // The local pointer keeps it alive for this check.
  EXPECT_EQ(before->superview(), nullptr);
  EXPECT_EQ(page->pWebView()->superview(), page->view().get());
  EXPECT_EQ(page->nsFilePath(), std::nullopt);
  EXPECT_FALSE(fs::exists(doc));
  page->OnReturnBack();
  // Replacing the document closed nothing; the single request comes from the back button.
  EXPECT_EQ(closes.size(), 1u);
}

TEST(DocumentAddress, DocumentsAreDownloadedUnderTheirOwnNameAndPagesAreShown) {
  struct Case {
    const char* url;
    const char* ext;   // "" : a web page, loaded in the web view
    const char* name;  // the document's name
  };
  // The extension is matched without regard to case and returned in lower case, while the name
  // keeps its spelling: "Chart.PNG?v=2#top" gives "png" and "Chart.PNG". Escapes are decoded
  // before the name is judged, so "a%2F..%2Fb.pdf" turns into a path with separators and gets the
  // default name plus the extension.
  const Case cases[] = {
      {"https://docs.example.com/2026/report.pdf", "pdf", "report.pdf"},
      {"http://docs.example.com/a/Chart.PNG?v=2#top", "png", "Chart.PNG"},
      {"https://docs.example.com/notes.txt", "txt", "notes.txt"},
      {"https://docs.example.com/%E5%B9%B4%E6%8A%A5.docx", "docx", "年报.docx"},
      {"https://docs.example.com/a%2F..%2Fb.pdf", "pdf", "查看资讯.pdf"},  // no plain file name
      {"https://docs.example.com/.pdf", "pdf", "查看资讯.pdf"},
      {"https://docs.example.com/page.htm", "", ""},
      {"https://docs.example.com/news/view.ASPX?id=3", "", ""},
      {"https://docs.example.com/view?file=report.pdf", "", ""},  // the query names it, not the path
      {"https://docs.example.com.pdf", "", ""},                    // a host, not a file
      {"https://docs.example.com/folder/", "", ""},
      {"file:///tmp/report.pdf", "", ""},
      {"ftp://docs.example.com/report.pdf", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(qzrDocumentAddressExtension(c.url), c.ext);
    // The name is checked just for addresses that count as documents, since a web page has none.
    if (*c.ext) EXPECT_EQ(qzrDocumentAddressName(c.url, c.ext), c.name);
  }
  // The display name drops the prefix put before downloaded files, but not when only the extension
  // would remain, as in the second case. A name without the prefix comes back unchanged.
  EXPECT_EQ(qzrDocumentDisplayName("/h/tmp/查看资讯report.pdf"), "report.pdf");
  EXPECT_EQ(qzrDocumentDisplayName("/h/tmp/查看资讯.pdf"), "查看资讯.pdf");
  EXPECT_EQ(qzrDocumentDisplayName("/h/Documents/notice.pdf"), "notice.pdf");
}

// Separates a failed transfer from a document that arrived but cannot be shown. Just the first may
// open the message box about the network.
TEST_F(DocumentPage, OnlyADownloadThatDidNotComeBlamesTheNetwork) {
  auto window = makeKeyWindow();
  auto page = qzrUIDocumentViewController::getShareInstance();
  page->view();
  qzrtest::LocalHttpServer server;
  ASSERT_TRUE(server.listening());
  server.set("/empty.pdf", "");
  server.set("/letter.docx", "PK not previewed");
  std::vector<std::string> announced;
  auto token = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiOpenDocument, [&](const sys::Notification& n) { announced.push_back(n.object.asText()); });
  // Gives the text of the last message box opened, or an empty string when none is open, so one
  // comparison covers both "no box" and "the wrong box".
  auto message = [] {
    return QZRUIMessageBox::openBoxes().empty() ? std::string() : QZRUIMessageBox::openBoxes().back()->m_nsContent();
  };
  // An empty document and one of a kind the preview cannot show come whole: the preview says
  // what they are, under their own names.
  for (const char* name : {"empty.pdf", "letter.docx"}) {
    SCOPED_TRACE(name);
    // The list collects across passes, so it is emptied first; otherwise the wait below would end
    // at once on the previous document's entry.
    announced.clear();
    page->OpenDocumentWithURL(server.url(std::string("/") + name));
    ASSERT_TRUE(qzrtest::pumpUntil([&] { return !announced.empty(); }));
    EXPECT_EQ(fs::path(announced[0]).filename().string(), std::string("查看资讯") + name);
    EXPECT_EQ(message(), "");
    // The test hands the announced path to the page itself, and the title must then show the name
    // without the prefix that the saved file carries.
    page->OpenDocument(open(announced[0]));
    EXPECT_EQ(page->qzrTitleView()->nsTitle(), name) << "the page is titled with the document's name";
  }
  // A document that is not there did not come: that one blames the network.
  announced.clear();
  page->OpenDocumentWithURL(server.url("/missing.pdf"));
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !message().empty(); }));
  EXPECT_EQ(message(), "文件下载失败,请确认您的网络状态并重试。");
  EXPECT_TRUE(announced.empty());
  // After the failure the title is back to the page's default, not the name of the last document
  // that was shown.
  EXPECT_EQ(page->qzrTitleView()->nsTitle(), qzrUIDocumentViewController::kTitle);
}

// Follows a download from the request through the wait indicator to the saved file and its
// notification, then checks that a missing file and an abandoned download announce nothing.
TEST_F(DocumentPage, AWebPdfIsDownloadedAndAnnouncedAsASavedDocument) {
  auto window = makeKeyWindow();
  auto page = qzrUIDocumentViewController::getShareInstance();
  page->view();
  qzrtest::LocalHttpServer server;
  ASSERT_TRUE(server.listening());
  server.set("/report.pdf", "%PDF-1.4 served");
  std::vector<std::string> announced;
  auto token = sys::NotificationCenter::shared().addObserver(
      kQzrNotifiOpenDocument, [&](const sys::Notification& n) { announced.push_back(n.object.asText()); });

  // The server takes one connection at a time: a request it holds unanswered keeps the
  // download waiting until the wait indicator has been looked at (else a quick download may
  // end, and hide it, within the same pass).
  server.answer("/hold", {.silent = true});
  // A raw socket is used because the test needs a connection that stays open without an answer and
  // that it can close at a moment of its choosing.
  const int hold = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(server.port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(hold, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const std::string ask = "GET /hold HTTP/1.0\r\n\r\n";
  ASSERT_EQ(::send(hold, ask.data(), ask.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ask.size()));
  // The download may start only after the server has taken the held request. Without this wait the
  // download could be served first and the indicator be gone before it is looked at.
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return server.hits("/hold") == 1; }));

  page->OpenDocumentWithURL(server.url("/report.pdf"));
  drain();
  ASSERT_NE(qzrUIProgressView::shared(), nullptr);
  EXPECT_EQ(qzrUIProgressView::shared()->nsShowMsg(), "正在下载文件数据...");
  EXPECT_TRUE(announced.empty());
  ::close(hold);
  // Closing the held connection frees the server, so the download can now run to its end.
  ASSERT_TRUE(qzrtest::pumpUntil([&] { return !announced.empty(); }));
  const fs::path saved = sys::Home::root() / "tmp" / "查看资讯report.pdf";
  EXPECT_EQ(announced, std::vector<std::string>{saved.string()});
  EXPECT_EQ(sys::readFile(saved), "%PDF-1.4 served");
  EXPECT_TRUE(qzrIsDeletableDocumentPath(saved)) << "its preview's end may delete it";
  EXPECT_NE(page->pWebView()->request().url, server.url("/report.pdf")) << "the web view is not given it";
  drain();
  EXPECT_EQ(qzrUIProgressView::shared(), nullptr);

  // A missing file is said to have failed; a download left before it ends is dropped.
  announced.clear();
  page->OpenDocumentWithURL(server.url("/missing.pdf"));
  // Settling gives a wrong notification the time to arrive, so the empty list below means
  // something.
  qzrtest::settle();
  EXPECT_TRUE(announced.empty());
  page->OpenDocumentWithURL(server.url("/report.pdf"));
  // The page is left while the download is still under way; its late result must not open a
  // document on a page already closed.
  page->OnReturnBack();
  qzrtest::settle();
  EXPECT_TRUE(announced.empty());
}

// The load callbacks are called by hand, so the indicator is tested without a real load. A failed
// load must hide it just as a finished one would.
TEST_F(DocumentPage, LoadingShowsTheWaitIndicatorUntilItEnds) {
  auto window = makeKeyWindow();
  auto page = qzrUIDocumentViewController::getShareInstance();
  page->view();
  page->webViewDidStartLoad(*page->pWebView());
  drain();
  auto indicator = qzrUIProgressView::shared();
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->nsShowMsg(), "正在打开文件...");
  // The cast to the delegate base gives the address of that part of the page, which is what the
  // indicator holds; it may differ from the address of the page object.
  EXPECT_EQ(indicator->qzrdelegate().get(), static_cast<qzrUIProgressViewDelegate*>(page.get()));
  page->didFailLoadWithError(*page->pWebView(), ui::WebError{-1, "test", "unreachable", ""});
  drain();
  EXPECT_EQ(qzrUIProgressView::shared(), nullptr);
}

// Preview delegate that names the page to preview on and counts how often a preview ended. The
// page is held by shared pointer, so it lives as long as this object.
class PreviewEnds : public ui::DocumentInteractionControllerDelegate {
public:
  std::shared_ptr<ui::ViewController> documentInteractionControllerViewControllerForPreview(
      ui::DocumentInteractionController&) override {
    return page;
  }
  void documentInteractionControllerDidEndPreview(ui::DocumentInteractionController&) override { ++ended; }
  std::shared_ptr<ui::ViewController> page;
  int ended = 0;
};

// The page can go by its own back button or by being dismissed from below. Both must end the
// running preview, delete the tmp file and forget the path, whereas merely being covered by
// another page must not.
TEST_F(DocumentPage, LeavingByAnyRoadEndsThePreviewAndLeavesTheDocument) {
  auto window = makeKeyWindow();
  auto presenter = std::make_shared<ui::ViewController>();
  window->setRootViewController(presenter);
  auto page = qzrUIDocumentViewController::getShareInstance();
  auto ends = std::make_shared<PreviewEnds>();
  ends->page = page;
  struct Road {
    const char* name;
    std::function<void()> leave;
  };
  const Road roads[] = {
      {"the back button", [&] { page->OnReturnBack(); }},
      {"closed from the presenting page", [&] { presenter->dismissViewControllerAnimated(false); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    ASSERT_TRUE(presenter->presentViewController(page, false));
    const fs::path doc = file(sys::Home::root() / "tmp", "report.pdf");
    page->OpenDocument(open(doc.string()));
    auto preview = ui::DocumentInteractionController::interactionControllerWithURL(doc);
    preview->setDelegate(ends);
    ASSERT_TRUE(preview->presentPreviewAnimated(false));
    // The application object is given the preview so that the page can reach it when it is left.
    // It is cleared at the end of the pass, so the next one starts without an old preview.
    QZRAppObj::getShareInstance()->setPDocumentVC(preview);
    // The counter runs on across the roads, so the check compares with the value from before
    // leaving and also catches a preview that ends twice.
    const int before = ends->ended;
    road.leave();
    // The fixture's hook just records a close request, so after the back button the page may still
    // be presented. It must be dismissed before the next pass can present it again, and that
    // second departure must not count another end.
    if (presenter->presentedViewController()) presenter->dismissViewControllerAnimated(false);
    EXPECT_EQ(ends->ended, before + 1);
    EXPECT_FALSE(preview->isPreviewing());
    EXPECT_FALSE(fs::exists(doc));
    EXPECT_EQ(page->nsFilePath(), std::nullopt);
    QZRAppObj::getShareInstance()->setPDocumentVC(nullptr);
    qzrtest::settle();  // the preview's reading is over before the test's state goes
  }
  // Covered by another page, the document stays.
  ASSERT_TRUE(presenter->presentViewController(page, false));
  const fs::path doc = file(sys::Home::root() / "tmp", "kept.pdf");
  page->OpenDocument(open(doc.string()));
  ASSERT_TRUE(page->presentViewController(std::make_shared<ui::ViewController>(), false));
  EXPECT_TRUE(fs::exists(doc));
  EXPECT_EQ(page->nsFilePath(), doc.string());
}

// Stands in for the trade login view by reporting its class name, and counts the refresh calls it
// receives.
class TradeLoginStandIn : public ui::View {
public:
  std::string className() const override { return "qzrTradeLoginView"; }
  int refreshed = 0;
};

// The holder looks up its view by a numeric ID, creates it through the class registry and wraps it
// with a close button.
TEST_F(DocumentPage, PopUpHolderShowsTheViewOfItsIDAndACloseButton) {
  // Both lookups must come before the registration below, since 3801 yields a view once the class
  // is known.
  EXPECT_EQ(qzrUIEmptyPopViewController::GetShowViewByID(3802), nullptr);
  EXPECT_EQ(qzrUIEmptyPopViewController::GetShowViewByID(3801), nullptr) << "no trade login view class yet";

  // Class and refresh hook have to be registered before the holder's view is loaded, because that
  // is when the view is created and refreshed once.
  sys::ClassRegistry::shared().add("qzrTradeLoginView", [] { return std::make_shared<TradeLoginStandIn>(); }, "UIView");
  sys::Hooks::add<TradeLoginStandIn>("qzrTradeLoginView", "OnRefreshData", [](TradeLoginStandIn& v) { ++v.refreshed; });
  auto holder = std::make_shared<qzrUIEmptyPopViewController>();
  holder->view();
  auto shown = std::dynamic_pointer_cast<TradeLoginStandIn>(holder->pShowView());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->frame(), gfx::Rect(0, 0, 320, 440));
  EXPECT_EQ(shown->refreshed, 1);
  EXPECT_EQ(holder->preferredContentSize(), gfx::Size(320, 440));
  EXPECT_EQ(holder->view()->frame().size, gfx::Size(320, 440));
  ASSERT_NE(holder->closeButton(), nullptr);
  EXPECT_EQ(holder->closeButton()->currentTitle(), "关闭");
  EXPECT_EQ(holder->navigationItem().rightBarButtonItem()->customView().get(), holder->closeButton());

  // Presented from a page in a window, the close button dismisses it.
  auto window = makeKeyWindow();
  auto presenter = std::make_shared<ui::ViewController>();
  window->setRootViewController(presenter);
  ASSERT_TRUE(presenter->presentViewController(holder, false));
  // Sending the touch event directly runs the button's action without hit testing, and the
  // presenter must then have nothing presented.
  holder->closeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

}  // namespace
