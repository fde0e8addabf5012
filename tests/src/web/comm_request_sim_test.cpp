// The document request of web action 10054 (qzrCommRequestView) against qzr-sim in-process:
// the request on the trading link with the funcId as the request number's spare value, or
// on the information link for ReqLinkType 2; the Base64 file of the answer written to the
// document file and announced; file types that would leave the folder stored as ".pdf";
// nothing sent without a url or an Action; a refused document's message; a cancelled
// request's late answer dropped; two documents of one type in one file.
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
#include "platform/gfx/document_file.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/file.h"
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
    EXPECT_EQ(opened, (std::vector<std::string>{qzrHttpfilepath("/查看资讯report.pdf")})) << "named as the answer names it";
    EXPECT_EQ(qzrDocumentDisplayName(opened[0]), "report.pdf");
    EXPECT_EQ(sys::readFile(opened[0]).value_or(""), shipped());
  }
  EXPECT_TRUE(qzrMoblieStockComm::getShareInstance()->hasListener(view.get()));
  EXPECT_TRUE(qzrMoblieStockComm::getSharezxInstance()->hasListener(view.get()));
}

TEST_F(CommRequestSimTest, FileTypesStayInTheFolder) {
  // An answer without a name of its own is stored by the type the page named.
  const sim::SimHandler named = simulator.handlerOf(20106);
  simulator.addHandler({20106, "document without a name", [named](const sim::SimRequest& request) {
                          sim::SimAnswer answer = named(request);
                          std::erase_if(answer.fields, [](const auto& f) { return f.first == "FILENAME"; });
                          return answer;
                        }});
  struct Case {
    const char* type;
    const char* stored;
  };
  const Case cases[] = {{"undefined", "pdf"}, {"UNDEFINED", "pdf"}, {"../x", "pdf"}, {"", "pdf"},
                        {"a/b", "pdf"},       {"toolongtype", "pdf"}, {"doc", "doc"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    opened.clear();
    view->DownloadFile(link("funcId=1&Action=20106&FILENAME=report.pdf", c.type));
    EXPECT_EQ(view->nsQzrFileType(), c.stored);
    ASSERT_TRUE(pumpUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(std::filesystem::path(opened[0]).filename().string(), std::string("查看资讯.") + c.stored);
    EXPECT_EQ(std::filesystem::path(opened[0]).parent_path(), std::filesystem::path(qzrHttpfilepath("/x")).parent_path());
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
    sys::writeFileAtomic(qzrHttpfilepath(std::string("/") + c.file), shipped());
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

}  // namespace
