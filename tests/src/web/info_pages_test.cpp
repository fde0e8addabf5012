// The information pages: the article page as the hub's 3602 opens it (phone push, tablet
// pop-over, what it gets from the list), and, against qzr-sim's news service on the real
// quote link, the tablet centre's panes, its selection chain and reload, and the article
// page's special ids; the quote link's listeners are back where they were once the pages go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_utility.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/clock.h"
#include "platform/sys/main_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/headless_web_engine.h"
#include "platform/ui/window.h"
#include "sim/engine/simulator.h"
#include "support/comm/quote_link_double.h"
#include "support/comm/sim_quote_link.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "web/qzr_info_content_view.h"
#include "web/qzr_info_table_view.h"
#include "web/qzr_web_registration.h"
#include "web/qzr_zx_center_view_controller.h"
#include "web/qzr_zx_content_view_controller.h"

namespace {

using qzrtest::pumpUntil;
using qzrtest::settle;

std::shared_ptr<qzrInfoItem> infoRow(std::string id, std::string content, int kind, std::string title = "") {
  auto item = std::make_shared<qzrInfoItem>();
  item->IndexID = std::move(id);
  item->InfoContent = std::move(content);
  item->InfoTitle = std::move(title);
  item->nIsIndex = kind;
  item->InfoTime = "12-15 09:30";
  return item;
}

std::string engineDocument(qzrInfoContentView& view) {
  auto* engine = dynamic_cast<ui::HeadlessWebEngine*>(view.infoWebView()->engine());
  return engine ? engine->document() : std::string();
}

// ---- the article page through the hub, on a recording quote link

class InfoPageHubTest : public hubtest::HubTest {
protected:
  void SetUp() override {
    qzrRegisterWebClasses();
    HubTest::SetUp();
    link_ = std::make_unique<qzrtest::QuoteLinkDouble>();
  }
  void TearDown() override {
    link_.reset();
    HubTest::TearDown();
  }
  std::shared_ptr<qzrZXContentViewController> articlePage() const {
    auto pages = shownPagesOf<qzrZXContentViewController>();
    return pages.empty() ? nullptr : pages.back();
  }
  std::unique_ptr<qzrtest::QuoteLinkDouble> link_;
};

TEST_F(InfoPageHubTest, ArticleOfAListOpensWithItsListStockAndRows) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    link_->clear();
    auto list = qzrInfoTableView::createWithFrame({0, 0, 320, 440});
    auto stock = qzrStockInfo::create();
    stock->setStockCode(std::string("600000"));
    list->setStockInfo_HsString(stock, std::string("S600000N"));
    auto chosen = infoRow("S600000N001", "浦发银行公告", 0);
    list->SetInfoData({chosen, infoRow("S600000N002", "第二条", 0)});

    QZRUIBaseVCMsg::OnMsg(3602, sys::Param(chosen), sys::Param(list));
    auto page = articlePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nMsgType(), 3602);
    EXPECT_EQ(page->pInfoItem(), chosen);
    EXPECT_EQ(page->pListView(), list);
    EXPECT_EQ(page->pStockInfo(), stock);
    ASSERT_TRUE(page->pAyInfo());
    EXPECT_EQ(page->pAyInfo()->items, list->ayInfoData());
    if (pad) {
      EXPECT_EQ(shownOf(*page), hubtest::Shown::Popover);
      EXPECT_EQ(popoverSize(*page), gfx::Size(500, 580));
    } else {
      EXPECT_EQ(shownOf(*page), hubtest::Shown::Pushed);
      EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    }
    // The page laid itself out and asked for the stock's article.
    ASSERT_TRUE(page->qzrInfoContent());
    EXPECT_EQ(page->qzrInfoContent()->pListView(), list);
    auto request = link_->last("82");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("StockCode"), "600000");
    EXPECT_EQ(request->field("hSString").rfind("S600000N001", 0), 0u);
    EXPECT_EQ(request->field("Title"), "0");
    EXPECT_EQ(request->field("sDate"), "12-15 09:30");
    // The rows outlive the list's own change of rows: the page keeps them.
    list->SetInfoData({});
    EXPECT_EQ(page->pAyInfo()->items.size(), 2u);
    page->qzrInfoContent()->removeFromSuperview();
  }
}

TEST_F(InfoPageHubTest, FromAnotherSenderThePageGetsTheItemOnly) {
  auto sender = std::make_shared<ui::View>();
  auto item = infoRow("1101001", "央行开展逆回购操作", 0);
  QZRUIBaseVCMsg::OnMsg(3602, sys::Param(item), sys::Param(sender));
  auto page = articlePage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pInfoItem(), item);
  EXPECT_FALSE(page->pListView());
  EXPECT_FALSE(page->pAyInfo());
  EXPECT_FALSE(page->pStockInfo());
  ASSERT_TRUE(link_->last("80"));
  EXPECT_EQ(link_->last("80")->field("hSString"), "1101001");
  // Previous and next without a list do nothing.
  page->OnBtnNextStock(nullptr);
  page->OnBtnPreStock(nullptr);
  EXPECT_EQ(link_->count("80"), 1u);
  EXPECT_EQ(shownMessage(), "");
  page->qzrInfoContent()->removeFromSuperview();
}

TEST_F(InfoPageHubTest, SpecialColumnsAreAskedByTheirFixedIds) {
  struct Case {
    const char* title;
    const char* id;
  } cases[] = {{"今日关注", "805632192"}, {"特别提示", "2002"}, {"股评天地", "2081"}, {"国内财经", "1101001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(qzrZXContentViewController::articleIdOf(*infoRow("1101001", "x", 0, c.title)), c.id);
  }
}

// ---- against qzr-sim

// The in-process simulator behind the real quote link, and the information requests it got.
class InfoSimLink : protected qzrtest::SimQuoteLink {
protected:
  // The information requests the simulator got (action 80), oldest first.
  std::vector<sim::SimRequest> infoRequests() const {
    std::vector<sim::SimRequest> out;
    for (const auto& record : simulator.requests())
      if (record.request.role == sim::Role::Quotes && record.request.action == 80) out.push_back(record.request);
    return out;
  }
};

class InfoCentreSimTest : public qzrtest::HomeTest, protected InfoSimLink {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    qzrRegisterWebClasses();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    ui::Device::current().setIdiom(ui::Idiom::Pad);
    ASSERT_TRUE(startSimulatorWithQuoteLink());
    listeners_ = comm->listenerCount();
  }
  void TearDown() override {
    window_.reset();
    nav_.reset();
    centre_.reset();
    ui::resetPlatformState();
    if (comm) { EXPECT_EQ(comm->listenerCount(), listeners_) << "the centre's views left the quote link"; }
    stopSimulator();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // The centre as the root of a tab stack in a key window of the device's screen.
  void showCentre() {
    centre_ = std::make_shared<qzrZXCenterViewController>();
    nav_ = qzrUINavigationController::create(centre_);
    nav_->setNavigationBarHidden(true);
    window_ = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    window_->layoutNow();
  }
  // Waits until the article pane shows an article.
  bool articleShown(const std::string& text) {
    return pumpUntil([&] {
      auto view = centre_->qzrContentInfoView();
      return view && engineDocument(*view).find(text) != std::string::npos;
    });
  }
  static std::vector<std::string> titles(const qzrInfoTableView& list) {
    std::vector<std::string> out;
    for (const auto& row : list.ayInfoData()) out.push_back(row->InfoContent);
    return out;
  }

  std::size_t listeners_ = 0;
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
  std::shared_ptr<qzrZXCenterViewController> centre_;
  std::shared_ptr<qzrUINavigationController> nav_;
  std::shared_ptr<ui::Window> window_;
};

TEST_F(InfoCentreSimTest, OpensWithTheFirstColumnItsFirstSubColumnAndItsFirstArticle) {
  showCentre();
  ASSERT_TRUE(centre_->qzrFirstInfoView());
  auto& tree = *centre_->qzrFirstInfoView();
  auto& list = *centre_->qzrSecondInfoView();
  auto& article = *centre_->qzrContentInfoView();
  const double top = centre_->titleBarBottom();
  const double h = centre_->qzrBounds().size.height - top;
  ASSERT_EQ(centre_->qzrBounds().size.width, 1024);
  EXPECT_EQ(tree.frame(), gfx::Rect(0, top, 222, h));
  EXPECT_EQ(list.frame(), gfx::Rect(222, top, 330, h));
  EXPECT_EQ(article.frame(), gfx::Rect(552, top, 472, h));
  EXPECT_EQ(tree.nMinShowRow(), 21);
  EXPECT_EQ(tree.nMaxCount(), 100);
  EXPECT_EQ(tree.nsBackImage(), "QZRZXListbg.png");
  EXPECT_EQ(list.nMinShowRow(), 15);
  EXPECT_EQ(list.nsBackImage(), "QZRZXsecendBG.png");

  // Root menu -> first column (a menu) -> its first sub-column, expanded in the tree -> its
  // first article.
  ASSERT_TRUE(articleShown("央行开展逆回购操作 市场流动性保持合理充裕"));
  auto treeTitles = titles(tree);
  ASSERT_GE(treeTitles.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(treeTitles.begin(), treeTitles.begin() + 4),
            (std::vector<std::string>{"要闻精选", "国内财经", "国际财经", "滚动新闻"}));
  EXPECT_EQ(tree.ayInfoData()[1]->nLevel, 1);
  EXPECT_EQ(tree.nSelectRow(), 1);
  ASSERT_EQ(tree.aySubMenuData().size(), 1u);
  EXPECT_EQ(tree.aySubMenuData()[0].parent->IndexID, "1001");
  EXPECT_EQ(list.hsString(), "1101");
  EXPECT_EQ(list.ayInfoData().size(), 12u);
  EXPECT_EQ(list.nSelectRow(), 0);
  EXPECT_EQ(list.nCellRow(), 2);

  // An article of the list goes to the article pane.
  list.tableView()->tapRow({0, 2});
  ASSERT_TRUE(articleShown("前十一月社会消费品零售总额同比增长"));

  // Tapping the expanded column folds it; the list stays.
  tree.tableView()->tapRow({0, 0});
  EXPECT_EQ(titles(tree)[1], "滚动新闻");
  EXPECT_TRUE(tree.aySubMenuData().empty());
  EXPECT_EQ(list.hsString(), "1101");
}

TEST_F(InfoCentreSimTest, EachAppearanceAsksForTheRootMenuAgainAndForgetsExpandedColumns) {
  showCentre();
  ASSERT_TRUE(articleShown("央行开展逆回购操作"));
  auto& tree = *centre_->qzrFirstInfoView();
  ASSERT_EQ(tree.aySubMenuData().size(), 1u);
  const std::size_t rootAsked = [&] {
    std::size_t n = 0;
    for (const auto& r : infoRequests())
      if (r.field("menu_id").empty()) ++n;
    return n;
  }();
  EXPECT_EQ(rootAsked, 1u);
  const auto kept = tree.ayInfoData().size();

  centre_->viewDidAppear(false);
  EXPECT_TRUE(tree.aySubMenuData().empty());
  EXPECT_EQ(tree.ayInfoData().size(), kept) << "the rows stay until the cached page or the answer";
  ASSERT_TRUE(pumpUntil([&] {
    std::size_t n = 0;
    for (const auto& r : infoRequests())
      if (r.field("menu_id").empty()) ++n;
    return n == 2;
  }));
  // The root menu replaces the rows, and the first column is expanded once again, not twice.
  ASSERT_TRUE(pumpUntil([&] { return tree.aySubMenuData().size() == 1; }));
  EXPECT_EQ(titles(tree).size(), kept);
  EXPECT_EQ(titles(tree)[1], "国内财经");
}

// A web engine as a loaded machine makes the real one: each page it is given ends only when the
// test says, its picture comes later still, and a page stopped after it ended still reports its
// end, as a finish already on its way does.
class SlowWebEngine : public ui::WebEngine {
public:
  void load(const ui::URLRequest& request) override { given.push_back(request.url); }
  void loadHTML(const std::string& html, const std::string&) override { given.push_back(html); }
  void stop() override {}
  std::string evaluateScript(const std::string&) override { return {}; }
  bool drawingPending() const override { return picturePending; }
  // The oldest page given ends; its picture is on its way. Answers the page.
  std::string endOldest() {
    const std::string page = given.front();
    given.erase(given.begin());
    picturePending = true;
    host_->engineNeedsDisplay();
    host_->engineDidFinish("about:blank");
    return page;
  }
  void bringPicture() {
    picturePending = false;
    host_->engineNeedsDisplay();
  }
  std::vector<std::string> given;  // pages given and not yet ended, oldest first
  bool picturePending = false;
};

// 资讯, then 滚动新闻, on a loaded machine: the server holds each article back and the web engine
// ends pages late, the empty page that clears the pane after the article has come. Until the
// article's page has ended and its picture has come, the pane shows its own background with
// the loading sign in its middle (the engine's empty page is white, the dark skin's sign too);
// then the article, without the sign.
TEST_F(InfoCentreSimTest, TheArticlePaneShowsItsLoadingSignUntilItsArticleIsDrawn) {
  constexpr double kHeld = 10;
  const sim::SimHandler news = simulator.handlerOf(80);
  simulator.addHandler({80, "articles held back", [news](const sim::SimRequest& request) {
                          sim::SimAnswer answer = news(request);
                          if (request.field("Title") == "0") answer.delaySeconds = kHeld;
                          return answer;
                        }});
  SlowWebEngine* engine = nullptr;
  ui::WebView::setDefaultEngineFactory([&engine] {
    auto made = std::make_unique<SlowWebEngine>();
    engine = made.get();
    return std::unique_ptr<ui::WebEngine>(std::move(made));
  });
  showCentre();
  ASSERT_NE(engine, nullptr);
  auto& pane = *centre_->qzrContentInfoView();
  // What the customer sees over the pane: its background over the page, and the sign turning.
  auto signShown = [&] {
    const auto* sign = pane.loadingSign();
    return sign && sign->isAnimating() && !sign->isHidden() && pane.cover() && !pane.cover()->isHidden() &&
           pane.cover()->frame() == pane.infoWebView()->frame();
  };
  for (const char* column : {"(the tab opened)", "滚动新闻"}) {
    SCOPED_TRACE(column);
    if (std::string(column) == "滚动新闻") {
      auto& tree = *centre_->qzrFirstInfoView();
      std::size_t row = 0;
      while (row < tree.ayInfoData().size() && tree.ayInfoData()[row]->InfoContent != column) ++row;
      ASSERT_LT(row, tree.ayInfoData().size());
      tree.tableView()->tapRow({0, static_cast<long>(row)});
    }
    ASSERT_TRUE(pumpUntil([&] { return pane.isLoadingArticle(); })) << "no article asked";
    settle();
    EXPECT_TRUE(signShown()) << "the article asked";
    sys::Clock::advance(kHeld - 1);
    settle();
    EXPECT_TRUE(signShown()) << "the article held back";
    sys::Clock::advance(1);
    settle();
    ASSERT_TRUE(pane.isLoadingArticle());
    EXPECT_TRUE(signShown()) << "the article answered, no page of the pane's ended yet";
    // The engine ends the pages it was given one by one, late, each picture coming later still:
    // the empty page's first.
    for (;;) {
      ASSERT_FALSE(engine->given.empty()) << "the article's page never reached the engine";
      const bool article = engine->endOldest().find("<h3") != std::string::npos;
      settle();
      EXPECT_TRUE(signShown()) << (article ? "the article's page ended, its picture on its way" : "an empty page ended");
      if (article) break;
      engine->bringPicture();
      settle();
      EXPECT_TRUE(signShown()) << "the empty page drawn";
    }
    engine->bringPicture();
    settle();
    EXPECT_FALSE(pane.isLoadingArticle());
    EXPECT_FALSE(pane.loadingSign()->isAnimating()) << "the article drawn";
    EXPECT_TRUE(pane.cover()->isHidden()) << "the article drawn";
  }
  ui::WebView::setDefaultEngineFactory(nullptr);
}

TEST_F(InfoCentreSimTest, PortraitPutsTheArticleUnderTheList) {
  ui::Device::current().setOrientation(ui::InterfaceOrientation::Portrait);
  showCentre();
  ASSERT_TRUE(centre_->qzrSecondInfoView());
  const double top = centre_->titleBarBottom();
  ASSERT_EQ(centre_->qzrBounds().size.width, 768);
  const double h = centre_->qzrBounds().size.height - top;
  EXPECT_EQ(centre_->qzrFirstInfoView()->frame(), gfx::Rect(0, top, 222, h));
  EXPECT_EQ(centre_->qzrSecondInfoView()->frame(), gfx::Rect(222, top, 546, h / 2));
  EXPECT_EQ(centre_->qzrContentInfoView()->frame(), gfx::Rect(222, top + h / 2, 546, h / 2));
  ASSERT_TRUE(articleShown("央行开展逆回购操作"));
}

class InfoPageSimTest : public hubtest::HubTest, protected InfoSimLink {
protected:
  void SetUp() override {
    qzrRegisterWebClasses();
    HubTest::SetUp();
    ASSERT_TRUE(startSimulatorWithQuoteLink());
  }
  void TearDown() override {
    stopSimulator();
    HubTest::TearDown();
  }
};

TEST_F(InfoPageSimTest, ArticlePageAsksForTodaysFocusByItsIdAndLeavesTheLinkWhenClosed) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    useDevice(pad);
    const std::size_t listeners = comm->listenerCount();
    const std::size_t asked = infoRequests().size();
    {
      auto item = infoRow("000123", "今日关注", 0, "今日关注");
      QZRUIBaseVCMsg::OnMsg(3602, sys::Param(item), sys::Param());
      auto pages = shownPagesOf<qzrZXContentViewController>();
      ASSERT_EQ(pages.size(), 1u);
      auto page = pages[0];
      ASSERT_TRUE(page->qzrInfoContent());
      ASSERT_TRUE(pumpUntil([&] { return infoRequests().size() > asked; }));
      const auto request = infoRequests().back();
      EXPECT_EQ(request.field("hSString"), "805632192");
      EXPECT_EQ(request.field("Title"), "0");
      // The answer (no such article) shows as the body.
      ASSERT_TRUE(pumpUntil([&] { return !engineDocument(*page->qzrInfoContent()).empty(); }));
      EXPECT_EQ(comm->listenerCount(), listeners + 1);

      // Closed: the pop-over goes on a tablet, the stack pops on a phone.
      if (pad) {
        page->OnReturnBack();
        QZRUIBaseViewController::closeTopPageFromTitleBar();
      } else {
        current()->popViewControllerAnimated(false);
      }
      settle();
    }
    EXPECT_TRUE(shownPagesOf<qzrZXContentViewController>().empty());
    EXPECT_EQ(comm->listenerCount(), listeners);
  }
}

}  // namespace
