// The article view: the block and page it builds for an article (skin, placeholders,
// paragraphs, the template and its marks), the article request, links in an article that
// never reach the hub, and previous / next over the list the article came from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/qzr_message_box.h"
#include "core/qzr_skin.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "hub_harness.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/headless_web_engine.h"
#include "support/comm/quote_link_double.h"
#include "web/qzr_info_content_view.h"
#include "web/qzr_info_table_view.h"
#include "web/qzr_web_registration.h"

namespace {

// Builds an item that already carries its body, so a test can render an article without a request.
// nIsIndex is -1 here, while the rows in makeListAndView use 0 and keep their title text in
// InfoContent.
std::shared_ptr<qzrInfoItem> infoArticle(std::string title, std::string time, std::string body) {
  auto item = std::make_shared<qzrInfoItem>();
  item->nIsIndex = -1;
  item->InfoTitle = std::move(title);
  item->InfoTime = std::move(time);
  item->InfoContent = std::move(body);
  return item;
}

// Only the pair \r\n turns into <p/>; a lone \n or \r stays as it is, so "a\nb\rc\r\n" gives
// "a\nb\rc<p/>". An empty body simply removes its placeholder, and an unclosed one such as
// "[-head" is left as plain text.
TEST(InfoArticleBlock, FillsThePlaceholdersInAnyCaseAndMakesParagraphs) {
  struct Case {
    const char* block;
    const char* body;
    const char* want;
  } cases[] = {
      {"<h3>[-headInfo-]</h3><p>[-timeInfo-]</p>[-bodyInfo-]", "第一段\r\n第二段", "<h3>H</h3><p>T</p>第一段<p/>第二段"},
      {"[-HEADINFO-]|[-TimeInfo-]|[-bodyinfo-]", "a\nb\rc\r\n", "H|T|a\nb\rc<p/>"},
      // A placeholder inside a value is not filled again.
      {"[-bodyInfo-][-headInfo-]", "[-headInfo-]", "[-headInfo-]H"},
      {"[-bodyInfo-]", "", ""},
      {"[-head", "x", "[-head"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(qzrFillInfoArticleBlock(c.block, "H", "T", c.body), c.want);
  }
}

class InfoArticlePageTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    // Set after the base set-up, so the tests run under this bundle name whatever the base does
    // with it.
    qzrSetBundleName("WKVN_iphone");
  }
};

TEST_F(InfoArticlePageTest, SkinChoosesBlockAndTemplate) {
  auto item = infoArticle("央行开展逆回购操作", "2026-12-15 09:30", "今日央行开展逆回购操作。\r\n市场流动性合理充裕。");
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skin);
    // The skin has to be chosen before the page is built: qzrInfoArticlePage takes just the item
    // and reads the skin from shared state.
    qzrSetSkinIndex(skin);
    const std::string page = qzrInfoArticlePage(*item);
    EXPECT_NE(page.find(skin == 0 ? "background: #121418" : "background: #FFFFFF"), std::string::npos);
    // The template has two marks. The first, in the title, is filled with nothing, and the second
    // takes the article block.
    EXPECT_NE(page.find("<title></title>"), std::string::npos) << "the first mark gets an empty text";
    const std::string headline = std::string("<font color=") + (skin == 0 ? "#C7C7C7" : "#262626") +
                                 " size=4>央行开展逆回购操作</font>";
    EXPECT_NE(page.find(headline), std::string::npos) << page;
    // The body follows the time's closing tags directly, and its \r\n has become <p/> with no line
    // break left over.
    EXPECT_NE(page.find("2026-12-15 09:30</font></p>今日央行开展逆回购操作。<p/>市场流动性合理充裕。"), std::string::npos);
    // The time reads at 4.5:1 on either skin's page.
    EXPECT_NE(page.find(std::string("<font color=") + (skin == 0 ? "#8E8E8E" : "#696969") + " size=1>2026-12-15 09:30"),
              std::string::npos);
    EXPECT_NE(page.find("max-width: 100%"), std::string::npos) << "a percent sign in a style rule stays";
  }
}

TEST_F(InfoArticlePageTest, TemplateMissingOrWithOtherThanTwoMarksLeavesTheBareBlock) {
  const auto& root = useTemporaryResources();
  auto item = infoArticle("标题", "09:30", "正文");
  // The expected block is made with the fill function itself, so this test pins only the handling
  // of the template; the filling rules are pinned by the first test.
  const std::string bare = qzrFillInfoArticleBlock(qzrInfoArticleBlock(false), "标题", "09:30", "正文");
  struct Case {
    const char* name;
    const char* templateText;  // nullptr: no file
    std::string want;
  } cases[] = {
      {"missing", nullptr, bare},
      {"empty", "", bare},
      {"one mark", "<html><body>%@</body></html>", bare},
      {"three marks", "%@%@%@", bare},
      {"two marks with percents", "<title>%@</title><style>div{width:100%}</style>%% %d<body>%@</body>",
       "<title></title><style>div{width:100%}</style>%% %d<body>" + bare + "</body>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the whole bundle folder keeps one case's template from being found by the next.
    // remove_all does not fail when the folder is not there yet.
    std::filesystem::remove_all(root / "qzr.bundle");
    // A null pointer writes no file, while "" writes an empty one, so "missing" and "empty" are
    // separate cases. In the two-mark case "%%" and "%d" come through unchanged, which shows that
    // the template is not run through a printf-style formatter.
    if (c.templateText) writeFile(root, "qzr.bundle/plist/qzrhtmlblack.html", c.templateText);
    EXPECT_EQ(qzrInfoArticlePage(*item), c.want);
  }
}

// The article view inside the hub's window (message boxes need one).
class InfoArticleViewTest : public hubtest::HubTest {
protected:
  // The link double is made last, once the hub is up, and TearDown drops it before the hub is
  // taken down. Keep the two in mirrored order.
  void SetUp() override {
    qzrRegisterWebClasses();
    HubTest::SetUp();
    qzrSetBundleName("WKVN_iphone");
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>();
  }
  void TearDown() override {
    link_.reset();
    HubTest::TearDown();
  }

  // A list of three articles and an article view walking it.
  void makeListAndView() {
    // The ids differ in their last digit, so the hSString of a request tells which row the view
    // moved to.
    list_ = qzrInfoTableView::createWithFrame({0, 0, 320, 440});
    qzrInfoItems rows;
    for (const char* id : {"1101001", "1101002", "1101003"}) {
      auto row = std::make_shared<qzrInfoItem>();
      row->IndexID = id;
      row->InfoContent = std::string("标题") + id;
      row->nIsIndex = 0;
      rows.push_back(row);
    }
    list_->SetInfoData(rows);
    view_ = qzrInfoContentView::createWithFrame({0, 64, 320, 504});
    // The view keeps a weak reference, so list_ must stay alive for as long as a test walks the
    // list.
    view_->setPListView(list_);
  }
  // Needs view_ to be set. The cast throws std::bad_cast if the web view runs on another engine,
  // so this cannot be used with HeldLoadsEngine below.
  ui::HeadlessWebEngine& engine() { return dynamic_cast<ui::HeadlessWebEngine&>(*view_->infoWebView()->engine()); }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
  std::shared_ptr<qzrInfoTableView> list_;
  std::shared_ptr<qzrInfoContentView> view_;
};

TEST_F(InfoArticleViewTest, RequestsTheArticleAndShowsTheAnswer) {
  view_ = qzrInfoContentView::createWithFrame({0, 0, 320, 480});
  ASSERT_TRUE(view_->infoWebView());
  EXPECT_EQ(view_->infoWebView()->frame(), gfx::Rect(0, 0, 320, 480));
  EXPECT_TRUE(view_->infoWebView()->scalesPageToFit());
  // Date and id are set before the request is sent, because its sDate and hSString fields are
  // filled from them.
  view_->setDate(std::string("2026-12-15 09:30"));
  view_->setMenu(std::string("国内财经"), std::string("央行开展逆回购操作"));
  view_->setStockInfo_HsString(nullptr, std::string("1101001"));
  view_->setStockInfo_Request();
  auto request = link_->last("80");
  // A fatal check, since the lines below dereference the request.
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("hSString"), "1101001");
  EXPECT_EQ(request->field("Title"), "0");
  EXPECT_EQ(request->field("MaxCount"), "1");
  EXPECT_EQ(request->field("sDate"), "2026-12-15 09:30");

  // In the answer Grid holds the body and Title the headline, whereas the Title of the request is
  // just "0". The body goes through the same paragraph rule as a local article.
  link_->answerNow(*request, {{"Grid", "第一段\r\n第二段"}, {"Title", "央行开展逆回购操作"}, {"Date", "09:30"}});
  sys::MainLoop::shared().drain();
  EXPECT_NE(engine().document().find("第一段<p/>第二段"), std::string::npos) << engine().document();
  // A new id clears the page.
  view_->setStockInfo_HsString(nullptr, std::string("1101002"));
  // Setting another id is enough to empty the page, with no new request, so the old article does
  // not stay on show under the new id.
  sys::MainLoop::shared().drain();
  EXPECT_EQ(engine().document(), "");
  view_->removeFromSuperview();
}

// An engine that holds every load until the test lets it finish (or fail), as a web engine
// still starting holds the first page for seconds.
class HeldLoadsEngine : public ui::WebEngine {
public:
  void load(const ui::URLRequest&) override { ++held; }
  void loadHTML(const std::string&, const std::string&) override { ++held; }
  void stop() override {}
  std::string evaluateScript(const std::string&) override { return {}; }
  // Reports one finish or failure for each held load. The count drops after the report, so a load
  // started from within the callback is released by the same loop.
  void finishAll(bool fail = false) {
    for (; held > 0; --held) {
      if (fail) host_->engineDidFail({-1, "test", "failed", ""});
      else host_->engineDidFinish("about:blank");
    }
  }
  int held = 0;
};

// The article pane shows a loading sign in its middle from the article's request until its
// page has loaded (or failed to), where it stayed empty for seconds with no sign.
TEST_F(InfoArticleViewTest, ALoadingSignShowsFromTheRequestUntilThePageHasLoaded) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the page fails" : "the page loads");
    HeldLoadsEngine* engine = nullptr;
    // The factory must be in place before the view is created. It writes to a local variable of
    // this pass, so it is removed at the end of the pass. The web view owns the engine, and the
    // raw pointer is good only while that view lives.
    ui::WebView::setDefaultEngineFactory([&engine] {
      auto made = std::make_unique<HeldLoadsEngine>();
      engine = made.get();
      return std::unique_ptr<ui::WebEngine>(std::move(made));
    });
    view_ = qzrInfoContentView::createWithFrame({0, 64, 472, 655});
    window_->addSubview(view_);
    ASSERT_NE(engine, nullptr);
    // Releases whatever was loaded while the view was being built, so the checks start with
    // nothing held.
    engine->finishAll();
    auto shown = [&] {
      auto* sign = view_->loadingSign();
      return sign && sign->isAnimating() && !sign->isHidden() && sign->superview() == view_.get();
    };
    EXPECT_FALSE(shown()) << "nothing asked yet";

    view_->setStockInfo_HsString(nullptr, std::string("1101001"));
    view_->setStockInfo_Request();
    ASSERT_TRUE(shown()) << "asked";
    const gfx::Rect sign = view_->loadingSign()->frame();
    // The middle is measured in the view's own coordinates: 472 / 2 = 236 and 655 / 2 = 327.5,
    // without the 64 of the view's top edge.
    EXPECT_NEAR(sign.midX(), 236, 0.5);
    EXPECT_NEAR(sign.midY(), 327.5, 0.5);
    link_->answerNow(*link_->last("80"), {{"Grid", "正文"}, {"Title", "标题"}, {"Date", "09:30"}});
    sys::MainLoop::shared().drain();
    // The answer alone must not hide the sign; that waits for the engine to report the end of the
    // load.
    EXPECT_TRUE(shown()) << "answered, its page still loading";
    engine->finishAll(fails);
    EXPECT_FALSE(shown()) << "loaded";

    // The next article brings it back until its page is in.
    view_->setStockInfo_HsString(nullptr, std::string("1101002"));
    view_->setStockInfo_Request();
    EXPECT_TRUE(shown());
    view_->removeFromSuperview();
    ui::WebView::setDefaultEngineFactory(nullptr);
  }
}

TEST_F(InfoArticleViewTest, LinksAndScriptsInAnArticleNeverReachTheHub) {
  std::vector<int64_t> messages;
  qzrPageHub::setOnMsg([&](int64_t msg, const sys::Param&, const sys::Param&) {
    messages.push_back(msg);
    return true;
  });
  recordSentMessages();
  view_ = qzrInfoContentView::createWithFrame({0, 0, 320, 480});
  // Handing over an item with its body shows the article directly, with no request to answer.
  view_->SetInfoData({infoArticle("标题", "09:30",
                                  "<a href=\"http://action:3300?code=600000\">行情</a>\r\n"
                                  "<script>location.href='http://action:3217?tel=1'</script>")});
  sys::MainLoop::shared().drain();
  // Proves that the link really is in the page; otherwise the empty checks below would pass
  // without testing anything.
  ASSERT_NE(engine().document().find("http://action:3300"), std::string::npos);
  engine().tapLink("http://action:3300?code=600000");
  // Type Other stands for a navigation that no tap started, as when the script sets location.href.
  engine().tapLink("http://action:3217?tel=1", ui::WebViewNavigationType::Other);
  // Lets queued work run first, so a message sent late would still be caught.
  sys::MainLoop::shared().drain();
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(sent_.empty());
  // The handler captures the local messages vector, so it must be gone before the test returns.
  qzrPageHub::setOnMsg(nullptr);
}

TEST_F(InfoArticleViewTest, PreviousAndNextWalkTheListAndStopAtItsEnds) {
  makeListAndView();
  // The selected row is kept in the list, and the view moves it. The walk here is row 0, refused,
  // 1, 2, refused, 1.
  list_->setNSelectRow(0);
  view_->onPreInfo();
  EXPECT_EQ(shownMessage(), "当前已经是第一条资讯!");
  EXPECT_EQ(list_->nSelectRow(), 0);
  // At an end of the list the view shows a message, keeps the row and sends no request.
  EXPECT_EQ(link_->count("80"), 0u);
  // Closes the message box before the walk goes on.
  answerMessage(0);

  view_->onNextInfo();
  EXPECT_EQ(list_->nSelectRow(), 1);
  ASSERT_EQ(link_->count("80"), 1u);
  EXPECT_EQ(link_->last("80")->field("hSString"), "1101002");
  EXPECT_EQ(view_->hsString(), "1101002");

  // Swipes: left is next, right is previous.
  view_->OnMoveLeftOrRight(*view_->swipeLeft());
  EXPECT_EQ(list_->nSelectRow(), 2);
  EXPECT_EQ(link_->last("80")->field("hSString"), "1101003");
  view_->onNextInfo();
  EXPECT_EQ(shownMessage(), "当前已经是最后一条资讯!");
  EXPECT_EQ(list_->nSelectRow(), 2);
  // Still the two requests from the moves to rows 1 and 2; the refused step added none.
  EXPECT_EQ(link_->count("80"), 2u);
  answerMessage(0);
  view_->OnMoveLeftOrRight(*view_->swipeRight());
  EXPECT_EQ(list_->nSelectRow(), 1);
  EXPECT_EQ(link_->last("80")->field("hSString"), "1101002");
  view_->removeFromSuperview();
}

TEST_F(InfoArticleViewTest, WithoutAListOrWithOneRowPreviousAndNextDoNothing) {
  makeListAndView();
  view_->setPListView({});
  view_->onNextInfo();
  view_->onPreInfo();
  // With a single row there is nowhere to go, and unlike at the ends of a longer list no message
  // appears.
  list_->SetInfoData({list_->ayInfoData()[0]});
  view_->setPListView(list_);
  view_->onNextInfo();
  view_->onPreInfo();
  EXPECT_EQ(shownMessage(), "");
  EXPECT_EQ(link_->count("80"), 0u);
  // The list goes away: the view holds it only weakly.
  list_.reset();
  // list_ was the last strong reference held here, so the view's weak one now reads as empty.
  EXPECT_FALSE(view_->pListView());
}

}  // namespace
