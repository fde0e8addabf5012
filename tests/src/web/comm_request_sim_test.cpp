// The document request of web action 10054 (qzrCommRequestView) against qzr-sim in-process:
// the request on the trading link with the funcId as the request number's spare value, or
// on the information link for ReqLinkType 2; the Base64 file of the answer written to the
// documents folder and announced; file types that would leave the folder stored as ".pdf";
// nothing sent without a url or an Action; a refused document's message; a cancelled
// request's late answer dropped; two documents of one type in one file; a long name
// shortened with its extension kept, and a save that fails told.
#include "web/qzr_comm_request_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_reqno.h"
#include "comm/qzr_server_list_deal.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_http_private.h"
#include "core/qzr_message_box.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_utility.h"
#include "framework/qzr_popup_pages.h"
#include "framework/qzr_saved_document.h"
#include "platform/gfx/document_file.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/crypto.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "sim/engine/sim_documents.h"
#include "support/comm/sim_trade_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "web/qzr_web_registration.h"

namespace {

using qzrtest::pumpUntil;

class CommRequestSimTest : public qzrtest::HomeTest, public qzrtest::SimTradeLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    qzrRegisterWebClasses();
    ASSERT_TRUE(startTradeSimulator({{sim::Role::Trade, 0}, {sim::Role::Info, 0}}));
    auto list = QZRServerListDeal::getShareClass();
    list->SetZXAddress("127.0.0.1");
    list->SetZXPort(simulator.port(sim::Role::Info));
    ASSERT_TRUE(openTradeLink());
    auto info = qzrMoblieStockComm::getSharezxInstance();
    info->onInitGCDDataSocket();
    ASSERT_TRUE(pumpUntil([&] {
      auto link = info->dataSocket();
      return link && link->sessionflag() == kQzrLinkOpen;
    }));
    token = sys::NotificationCenter::shared().addObserver(
        kQzrNotifiOpenDocument, [this](const sys::Notification& n) { opened.push_back(n.object.asText()); });
    view = std::make_shared<qzrCommRequestView>();
  }
  void TearDown() override {
    token = {};
    view.reset();
    stopSimulator();
    window.reset();
    metrics_.reset();
    HomeTest::TearDown();
  }
  std::vector<sim::SimRequest> asked(int action) {
    std::vector<sim::SimRequest> out;
    for (const auto& record : simulator.requests())
      if (record.request.action == action) out.push_back(record.request);
    return out;
  }
  static std::string link(const std::string& pairs, const std::string& type = "pdf") {
    return "qzrfiledata=Grid&&qzrfiletype=" + type + "&&url=" + qzrencodeURLString(pairs);
  }
  static std::string shipped() {
    return sys::readFile(std::filesystem::path(sim::defaultDocumentFolder()) / "report.pdf").value_or("");
  }

  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<qzrCommRequestView> view;
  std::vector<std::string> opened;
  sys::ObserverToken token;
};

TEST_F(CommRequestSimTest, DocumentsArriveOnTheLinkTheirTypeNames) {
  struct Case {
    const char* pairs;
    sim::Role role;
    const char* spare;  // the request number's spare value
  };
  const Case cases[] = {
      {"funcId=7&Action=20106&FILENAME=report.pdf", sim::Role::Trade, "7"},
      {"funcId=12&Action=20106&ReqLinkType=2&FILENAME=report.pdf", sim::Role::Info, "12"},
      {"Action=20106&ReqLinkType=1&FILENAME=report.pdf", sim::Role::Trade, "0"},
      // A web address with a funcId is no document on the web: its pairs are the request.
      {"https://docs.example.com/a?b=1&funcId=9&Action=20106&FILENAME=report.pdf", sim::Role::Trade, "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    opened.clear();
    const std::size_t before = asked(20106).size();
    view->DownloadFile(link(c.pairs));
    EXPECT_EQ(view->nsReqAction(), "20106");
    ASSERT_TRUE(pumpUntil([&] { return !opened.empty(); }));
    const auto requests = asked(20106);
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().role, c.role);
    EXPECT_EQ(requests.back().field("FILENAME"), "report.pdf");
    EXPECT_EQ(std::to_string(qzrNewReqno(requests.back().reqno).getReqdefOne()), c.spare) << requests.back().reqno;
    EXPECT_EQ(opened, (std::vector<std::string>{(qzrDocumentFolder() / "查看资讯report.pdf").string()}))
        << "named as the answer names it";
    EXPECT_EQ(qzrDocumentDisplayName(opened[0]), "report.pdf");
    EXPECT_EQ(sys::readFile(opened[0]).value_or(""), shipped());
  }
  EXPECT_TRUE(qzrMoblieStockComm::getShareInstance()->hasListener(view.get()));
  EXPECT_TRUE(qzrMoblieStockComm::getSharezxInstance()->hasListener(view.get()));
}

// An answer without a name of its own is stored by its kind: what its bytes show, else the
// type the page named, which never leaves the folder.
TEST_F(CommRequestSimTest, FileTypesStayInTheFolder) {
  struct Case {
    const char* type;
    std::string bytes;
    const char* taken;   // the type the view keeps
    const char* stored;  // the file's extension
  };
  const std::string plain = "no document signature";
  const Case cases[] = {{"undefined", plain, "pdf", "pdf"}, {"UNDEFINED", plain, "pdf", "pdf"},
                        {"../x", plain, "pdf", "pdf"},      {"", plain, "pdf", "pdf"},
                        {"a/b", plain, "pdf", "pdf"},       {"toolongtype", plain, "pdf", "pdf"},
                        {"doc", plain, "doc", "doc"},       {"doc", shipped(), "doc", "pdf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + std::string(c.bytes == plain ? " plain" : " a PDF"));
    const std::string grid = sys::base64Encode(c.bytes);
    simulator.addHandler({20106, "document without a name", [grid](const sim::SimRequest&) {
                            return sim::SimAnswer().set("ErrorNo", "0").set("Grid", grid);
                          }});
    opened.clear();
    view->DownloadFile(link("funcId=1&Action=20106&FILENAME=report.pdf", c.type));
    EXPECT_EQ(view->nsQzrFileType(), c.taken);
    ASSERT_TRUE(pumpUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(std::filesystem::path(opened[0]).filename().string(), std::string("查看资讯.") + c.stored);
    EXPECT_EQ(std::filesystem::path(opened[0]).parent_path(), qzrDocumentFolder());
  }
}

// Every document answered is shown under its own name; one that is empty or does not decode
// gets the preview's reason, as a document from a page does, never an older document.
TEST_F(CommRequestSimTest, EmptyAndDamagedDocumentsAreShownWithTheReason) {
  struct Case {
    const char* name;
    const char* grid;  // the answer's Base64 field
    const char* type;
    const char* file;  // the document file's name
    gfx::DocumentFile::Problem problem;
  };
  const Case cases[] = {
      {"年报.pdf", "", "pdf", "查看资讯年报.pdf", gfx::DocumentFile::Problem::Empty},
      {"年报.pdf", "not*base64", "pdf", "查看资讯年报.pdf", gfx::DocumentFile::Problem::Damaged},
      {"公告", "", "txt", "查看资讯公告.txt", gfx::DocumentFile::Problem::Empty},
      {"../../x.pdf", "", "pdf", "查看资讯x.pdf", gfx::DocumentFile::Problem::Empty},
      {"..", "", "pdf", "查看资讯.pdf", gfx::DocumentFile::Problem::Empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.grid);
    const std::string name = c.name, grid = c.grid;
    simulator.addHandler({20106, "document as given", [name, grid](const sim::SimRequest&) {
                            return sim::SimAnswer().set("ErrorNo", "0").set("FILENAME", name).set("Grid", grid);
                          }});
    // An older document in the file is not what shows.
    sys::writeFileAtomic(qzrDocumentFolder() / c.file, shipped());
    opened.clear();
    view->DownloadFile(link("funcId=7&Action=20106&FILENAME=x", c.type));
    ASSERT_TRUE(pumpUntil([&] { return !opened.empty(); })) << "announced";
    EXPECT_EQ(std::filesystem::path(opened[0]).filename().string(), c.file);
    EXPECT_EQ(gfx::DocumentFile::open(opened[0]).problem, c.problem);
    EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty());
  }
}

TEST_F(CommRequestSimTest, NothingIsSentWithoutAUrlOrAnAction) {
  const std::size_t before = asked(20106).size();
  for (const std::string& text : {std::string(), std::string("qzrfiledata=Grid&&qzrfiletype=pdf"),
                                  link("funcId=7&FILENAME=report.pdf"), link("funcId=7&Action=&FILENAME=x")}) {
    SCOPED_TRACE(text);
    view->DownloadFile(text);
  }
  qzrtest::settle();
  EXPECT_EQ(asked(20106).size(), before);
  EXPECT_EQ(view->nsReqAction(), "");
  EXPECT_TRUE(opened.empty());
}

TEST_F(CommRequestSimTest, ARefusedDocumentShowsItsMessageAndACancelledOneNothing) {
  view->DownloadFile(link("funcId=7&Action=20106&FILENAME=missing.pdf"));
  ASSERT_TRUE(pumpUntil([] { return !QZRUIMessageBox::openBoxes().empty(); }));
  EXPECT_EQ(QZRUIMessageBox::openBoxes().back()->m_nsContent(), "文件不存在:missing.pdf");
  EXPECT_TRUE(opened.empty());
  QZRUIMessageBox::openBoxes().back()->hide();

  // Cancelled while on its way: the answer that comes later shows nothing.
  const std::size_t before = asked(20106).size();
  view->DownloadFile(link("funcId=7&Action=20106&FILENAME=report.pdf"));
  // (The tap on the indicator, at once: the answer cannot have come yet.)
  qzrUIProgressView tapped{gfx::Rect()};
  view->qzrUIProgressViewCancel(tapped);
  ASSERT_TRUE(pumpUntil([&] { return asked(20106).size() == before + 1; }));
  qzrtest::settle();
  EXPECT_TRUE(view->bCancel());
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty());
}

TEST_F(CommRequestSimTest, TwoDocumentsOfOneTypeShareTheFile) {
  view->DownloadFile(link("funcId=7&Action=20106&FILENAME=report.pdf", "txt"));
  ASSERT_TRUE(pumpUntil([&] { return opened.size() == 1; }));
  sys::writeFileAtomic(opened[0], "changed since");
  view->DownloadFile(link("funcId=8&Action=20106&FILENAME=report.pdf", "txt"));
  ASSERT_TRUE(pumpUntil([&] { return opened.size() == 2; }));
  EXPECT_EQ(opened[0], opened[1]);
  EXPECT_EQ(sys::readFile(opened[1]).value_or(""), shipped());
}

// A name too long for the file system is shortened with its extension kept, and the document
// is saved and shown as what it is; a document that cannot be saved is told so, and no
// preview opens for a file that is not there.
TEST_F(CommRequestSimTest, ALongNameIsShortenedToFitAndAFailedSaveIsTold) {
  const std::string text = "seventeen bytes.\n";
  simulator.addHandler({20106, "a long name", [text](const sim::SimRequest&) {
                          return sim::SimAnswer()
                              .set("ErrorNo", "0")
                              .set("FILENAME", std::string(300, 'A') + ".txt")
                              .set("Grid", sys::base64Encode(text));
                        }});
  view->DownloadFile(link("funcId=7&Action=20106&FILENAME=x"));
  ASSERT_TRUE(pumpUntil([&] { return !opened.empty() || !QZRUIMessageBox::openBoxes().empty(); }));
  ASSERT_FALSE(opened.empty()) << "not announced; told: " << QZRUIMessageBox::openBoxes().back()->m_nsContent();
  const std::filesystem::path file = opened[0];
  EXPECT_EQ(file.parent_path(), qzrDocumentFolder());
  EXPECT_EQ(file.extension(), ".txt");
  EXPECT_LE(file.filename().string().size() + std::string(".tmp-XXXXXX").size(), 255u);
  EXPECT_EQ(qzrDocumentDisplayName(file), std::string(file.filename().string()).substr(std::string("查看资讯").size()));
  const auto shown = gfx::DocumentFile::open(file);
  EXPECT_EQ(shown.kind, gfx::DocumentFile::Kind::Text) << shown.why;
  EXPECT_EQ(shown.size, text.size());
  EXPECT_TRUE(QZRUIMessageBox::openBoxes().empty());

  // A file stands where the folder goes.
  sys::removePath(qzrDocumentFolder());
  ASSERT_TRUE(sys::writeFileAtomic(sys::Home::root() / "tmp", "in the way"));
  opened.clear();
  const std::size_t before = asked(20106).size();
  view->DownloadFile(link("funcId=8&Action=20106&FILENAME=x"));
  ASSERT_TRUE(pumpUntil([&] { return !QZRUIMessageBox::openBoxes().empty() || !opened.empty(); }))
      << "neither told nor announced";
  EXPECT_TRUE(opened.empty()) << "a preview of a file that is not there: " << opened[0];
  ASSERT_FALSE(QZRUIMessageBox::openBoxes().empty()) << "the failure not told";
  EXPECT_EQ(QZRUIMessageBox::openBoxes().back()->m_nsContent(), "文件保存失败");
  EXPECT_EQ(asked(20106).size(), before + 1);
  QZRUIMessageBox::openBoxes().back()->hide();
  sys::removePath(sys::Home::root() / "tmp");
}

}  // namespace
