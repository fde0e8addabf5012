// The phone information page with stand-ins registered under the web library's class names
// (the list and the web view it makes by name): its tabs by configuration, the content views
// each tab shows and what each asks for, the chart F10 address and the notice page, and
// the refresh registration. The real list and web view are tested with it in test_web.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/qzr_moblie_stock_comm.h"
#include "core/image_ext.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/resources.h"
#include "platform/ui/application.h"
#include "quotes/qzr_finance_view.h"
#include "quotes/qzr_info_panels.h"
#include "quotes/qzr_ui_stock_info_view.h"
#include "support/comm/quote_link_double.h"
#include "support/home_fixture.h"
#include "support/pump.h"

namespace {

using InfoPage = qzrUIStockInfoView;

// The information list as the page sees it, recording what it is asked.
class StandInInfoList : public qzrHqBaseView, public qzrInfoListPanel {
public:
  // Reports the same constant the fixture registers the factory under, so the object answers to
  // the name it was made by.
  std::string className() const override { return kQzrInfoListClass; }
  void setHsString(std::string id) override { hsString_ = std::move(id); }
  const std::string& hsString() const override { return hsString_; }
  void setNCellRow(int64_t rows) override { cellRow = rows; }
  void setNsBackImage(std::string image) override { backImage = std::move(image); }
  // The stock is kept with or without the flag, but a call without it leaves no entry. An entry
  // joins the list ID held at that moment with the code, so a page that set the ID after asking
  // would show up here: "000|600000" for the list "000", "|600000" for an empty ID.
  void setStockInfo_Request(const std::shared_ptr<qzrStockInfo>& stock, bool request) override {
    setPStockInfo(stock);
    if (request) requests.push_back(hsString_ + "|" + (stock ? stock->stockCode().value_or("") : ""));
  }
  void setInfoListOwner(std::weak_ptr<qzrInfoListOwner> o) override { owner = std::move(o); }
  void scrollToFirstRow() override { ++scrolls; }

  std::string hsString_;
  int64_t cellRow = 0;
  std::string backImage;
  std::vector<std::string> requests;  // "listId|code"
  std::weak_ptr<qzrInfoListOwner> owner;
  int scrolls = 0;
};

// Addresses and HTML pages go into separate vectors, so a test can tell which of the two ways the
// page used and that it left the other alone.
class StandInWebView : public ui::View, public qzrWebPanel {
public:
  std::string className() const override { return kQzrWebPanelClass; }
  // A missing address is recorded as an empty string, so the call still leaves an entry and cannot
  // be mistaken for no call.
  void setWebURL(std::optional<std::string_view> url) override { urls.emplace_back(url.value_or("")); }
  void LoadHtmlData(std::string_view html) override { pages.emplace_back(html); }
  std::vector<std::string> urls, pages;
};

std::shared_ptr<qzrStockInfo> infoStock(int type, const char* code = "600000") {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(code);
  stock->setStockType(type);
  return stock;
}

class StockInfoViewTest : public qzrtest::HomeTest {
protected:
  // Metrics, link double and class names all have to be in place before open(): the page makes its
  // list and web view by name, and its requests are counted from the first one.
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    metrics_ = std::make_unique<gfx::ScopedFontMetrics>(std::make_shared<gfx::FixedMetrics>());
    link = std::make_unique<qzrtest::QuoteLinkDouble>();
    sys::ClassRegistry::shared().add(kQzrInfoListClass, [] {
      return std::static_pointer_cast<sys::Object>(std::make_shared<StandInInfoList>());
    }, "qzrHqBaseView");
    sys::ClassRegistry::shared().add(kQzrWebPanelClass, [] {
      return std::static_pointer_cast<sys::Object>(std::make_shared<StandInWebView>());
    }, "UIView");
  }
  void TearDown() override {
    if (page) page->removeFromSuperview();
    page.reset();
    link.reset();
    qzrtest::settle();
    qzrMoblieStockComm::freeAllCommInstance();
    sys::ClassRegistry::shared().remove(kQzrInfoListClass);
    sys::ClassRegistry::shared().remove(kQzrWebPanelClass);
    QZRCSystermConfig::freeShareClass();
    ui::resetPlatformState();
    metrics_.reset();
    HomeTest::TearDown();
  }

  // The configuration switches; none: no configuration object.
  void configure(std::optional<bool> noInfoMine, bool chartF10 = false, const char* f10 = nullptr) {
    // Dropping the shared object first keeps switches of an earlier case from leaking into this
    // one. With no value the function returns before getShareClass() is called, which leaves the
    // page to meet a configuration that has not been loaded.
    QZRCSystermConfig::freeShareClass();
    if (!noInfoMine) return;
    auto config = QZRCSystermConfig::getShareClass();
    config->setBNSupportInfoMine(*noInfoMine);
    config->setBSupportTBF10(chartF10);
    // The dictionary is set even when there is no address, so the "no configured address" case
    // meets a dictionary without the key, not a missing dictionary.
    sys::Value dict = sys::Value::object();
    if (f10) dict["qzrWebF10"] = f10;
    config->setPDict(dict);
  }
  // 4353 is 0x1101, a type that gets a chart F10 address. The last argument is the request flag:
  // with 1 the visible view asks at once, so tests that count later requests clear the recorders
  // after this call.
  void open(double width = 320) {
    page = InfoPage::create(gfx::Rect(0, 0, width, 400));
    page->setStockInfo(infoStock(4353), 1);
  }
  // The cast result is dereferenced unchecked, so this may be called only with a page open and the
  // list class registered. The reference lives as long as the page keeps the view; take it again
  // after another open().
  StandInInfoList& list() const { return *std::dynamic_pointer_cast<StandInInfoList>(page->pInfoTableView()); }
  StandInWebView& web() const { return *std::dynamic_pointer_cast<StandInWebView>(page->pF10View()); }

  std::unique_ptr<qzrtest::QuoteLinkDouble> link;
  std::shared_ptr<InfoPage> page;

private:
  std::unique_ptr<gfx::ScopedFontMetrics> metrics_;
};

TEST_F(StockInfoViewTest, TabsFollowTheConfiguration) {
  struct Case {
    const char* what;
    std::optional<bool> noInfoMine;
    bool chartF10;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      // Before the configuration loads: no information-mine tab, yet the list asks for the
      // information-mine list ("000").
      {"no configuration", std::nullopt, false, {"F10", "财务"}},
      {"information mine", false, false, {"信息地雷", "F10", "财务"}},
      {"no information mine", true, false, {"F10", "财务"}},
      {"chart F10 and information mine", false, true, {"信息地雷", "F10", "图表F10", "财务"}},
      {"both switches", true, true, {"F10", "图表F10", "财务"}},
  };
  const auto selected = imageQzrNamed("QZRTabButtonSelBg.png");
  const auto normal = imageQzrNamed("QZRTabButtonBg.png");
  // Pictures are compared by their encoded bytes, not by pointer. A picture that failed to load
  // equals nothing, so two missing ones cannot pass as a match.
  auto same = [](const gfx::ImagePtr& a, const gfx::ImagePtr& b) { return a && b && a->pngBytes() == b->pngBytes(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    configure(c.noInfoMine, c.chartF10);
    // The two widths give different remainders. With three tabs, 320 gives (320 - 24) / 3 = 98.67,
    // cut to 98, and 317 gives 97.67, cut to 97.
    for (double w : {320.0, 317.0}) {
      open(w);
      const auto& buttons = page->pAyButton();
      ASSERT_EQ(buttons.size(), c.titles.size());
      const double n = static_cast<double>(c.titles.size());
      // n buttons have n + 1 gaps of 6 points, counting both edges, hence 6n + 6. The width is cut
      // to a whole number so that the buttons fall on whole points.
      const double bw = std::trunc((w - (6 * n + 6)) / n);
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->titleForState(0).value_or(""), c.titles[i]);
        const gfx::Rect f = buttons[i]->frame();
        EXPECT_EQ(f.origin.x, 6 + static_cast<double>(i) * (bw + 6));
        EXPECT_EQ(f.origin.y, 2);
        EXPECT_EQ(f.size.width, bw);
        EXPECT_EQ(f.size.height, 28);
        // The first tab looks selected, the others not; pressed, each looks the other way.
        EXPECT_TRUE(same(buttons[i]->backgroundImageForState(ui::ControlStateNormal), i == 0 ? selected : normal));
        EXPECT_TRUE(same(buttons[i]->backgroundImageForState(ui::ControlStateHighlighted), i == 0 ? normal : selected));
      }
      // The row ends 6 points before the right edge, less what the whole widths leave.
      const double rest = w - 6 - buttons.back()->frame().maxX();
      // Cutting takes less than one point from each of the n widths, so the loss stays below n.
      // Four tabs in 317 points: 287 / 4 = 71.75 becomes 71, the last button ends at 308, and 317
      // - 6 - 308 leaves 3.
      EXPECT_GE(rest, 0);
      EXPECT_LT(rest, n);
      // The list shows first, with the ID of the first tab.
      EXPECT_FALSE(page->pInfoTableView()->isHidden());
      EXPECT_TRUE(page->pFinanceView()->isHidden());
      EXPECT_TRUE(page->pF10View()->isHidden());
      // A missing configuration counts as the switch being off, so it expects "000" like the
      // information-mine cases, although its first tab is "F10".
      EXPECT_EQ(list().hsString(), c.noInfoMine.value_or(false) ? "" : "000");
      EXPECT_EQ(list().cellRow, 2);
      EXPECT_EQ(list().backImage, "QZRReportContentBG.png");
      // The row ends at 2 + 28 = 30 and the content starts 3 points below it, taking the rest of
      // the height: 400 - 33 = 367. The hidden views get the same frame, so switching tabs needs
      // no new layout.
      EXPECT_EQ(page->pInfoTableView()->frame(), gfx::Rect(0, 33, w, 367));
      EXPECT_EQ(page->pFinanceView()->frame(), gfx::Rect(0, 33, w, 367));
      EXPECT_EQ(page->pF10View()->frame(), gfx::Rect(0, 33, w, 367));
      // One entry in all: making and laying out the page asks nothing, and giving the stock asks
      // once with the ID already set.
      EXPECT_EQ(list().requests, (std::vector<std::string>{list().hsString() + "|600000"}));
      page->removeFromSuperview();
    }
  }
}

TEST_F(StockInfoViewTest, ListTabsSwitchTheListIdAndAsk) {
  configure(false);
  open();
  // The taps are sent as control events, which also checks that the buttons are wired to the page.
  page->pBtnFinance()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_TRUE(page->pInfoTableView()->isHidden());
  EXPECT_FALSE(page->pFinanceView()->isHidden());
  // The link has not been cleared since open(), so giving the stock while the finance panel was
  // hidden and then showing it makes a single request between them.
  EXPECT_EQ(link->count("37"), 1u);

  // Drops the request made by open(), leaving just those of the two taps below.
  list().requests.clear();
  page->pBtnXXDL()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  page->pBtnF10()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(page->pInfoTableView()->isHidden());
  EXPECT_TRUE(page->pFinanceView()->isHidden());
  EXPECT_EQ(list().requests, (std::vector<std::string>{"000|600000", "|600000"}));
  EXPECT_EQ(list().hsString(), "");
  EXPECT_EQ(list().scrolls, 1);  // only "F10" scrolls to the top
  EXPECT_TRUE(page->pBtnF10()->backgroundImageForState(0)->pngBytes() ==
              imageQzrNamed("QZRTabButtonSelBg.png")->pngBytes());
  EXPECT_TRUE(page->pBtnXXDL()->backgroundImageForState(0)->pngBytes() ==
              imageQzrNamed("QZRTabButtonBg.png")->pngBytes());
  EXPECT_EQ(page->GetCurrentStock()->stockCode().value_or(""), "600000");
}

TEST_F(StockInfoViewTest, ANewStockAsksOnlyTheVisibleView) {
  // An address is configured so that a hidden web view asked by mistake would leave an entry in
  // its recorder.
  configure(false, true, "http://f10.example/%@.htm");
  open();
  page->pBtnFinance()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  list().requests.clear();
  link->clear();
  page->setStockInfo(infoStock(4353, "600036"), 1);
  EXPECT_EQ(link->count("37"), 1u);
  EXPECT_EQ(link->last("37")->field("StockCode"), "600036");
  EXPECT_TRUE(list().requests.empty());
  EXPECT_TRUE(web().urls.empty() && web().pages.empty());
  EXPECT_EQ(list().pStockInfo()->stockCode().value_or(""), "600000");  // keeps its old content
  // Without the flag nothing asks.
  link->clear();
  page->setStockInfo(infoStock(4353, "600016"), 0);
  EXPECT_EQ(link->count("37"), 0u);
  EXPECT_EQ(page->pStockInfo()->stockCode().value_or(""), "600016");
}

TEST_F(StockInfoViewTest, ChartF10LoadsTheConfiguredAddressOrTheNotice) {
  qzrSetBundleName("WKVN_iphone");
  struct Case {
    const char* what;
    const char* f10;
    int type;
    const char* code;
    std::string url;  // empty: the notice page
  };
  // The mark is replaced by the percent-escaped code: in "60 0&1" the space becomes %20 and the &
  // becomes %26, giving 60%200%261. An address with two marks is used unchanged. Types 4353
  // (0x1101) and 0x1100 differ just in the last digit, yet the second gets the notice.
  const std::vector<Case> cases = {
      {"a stock", "http://127.0.0.1:17778/f10/%@.htm", 4353, "600000", "http://127.0.0.1:17778/f10/600000.htm"},
      {"a code escaped", "http://f10.example/?code=%@", 1, "60 0&1", "http://f10.example/?code=60%200%261"},
      {"no scheme is the web view's", "f10.example/%@", 210, "A1", "f10.example/A1"},
      {"an index of type 16", "http://f10.example/%@", 16, "1A0001", ""},
      {"an index of the 0x1000 group", "http://f10.example/%@", 0x1100, "399001", ""},
      {"not a stock type", "http://f10.example/%@", 80, "EURUSD", ""},
      {"no configured address", nullptr, 4353, "600000", ""},
      {"two marks for one code", "http://f10.example/%@/%@", 4353, "600000", "http://f10.example/%@/%@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    configure(true, true, c.f10);
    page = InfoPage::create(gfx::Rect(0, 0, 320, 400));
    // The list is showing when the stock arrives, so the web view is still idle here. The single
    // entry checked below comes from the tap.
    page->setStockInfo(infoStock(c.type, c.code), 1);
    page->pBtnTBF10()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(page->pF10View()->isHidden());
    EXPECT_TRUE(page->pInfoTableView()->isHidden());
    if (c.url.empty()) {
      ASSERT_EQ(web().pages.size(), 1u);
      EXPECT_TRUE(web().urls.empty());
      EXPECT_NE(web().pages[0].find("<title>提示信息</title>"), std::string::npos);
      EXPECT_NE(web().pages[0].find("暂无资讯内容"), std::string::npos);
      // Both marks of the template must have been filled.
      EXPECT_EQ(web().pages[0].find("%@"), std::string::npos);
    } else {
      EXPECT_EQ(web().urls, (std::vector<std::string>{c.url}));
      EXPECT_TRUE(web().pages.empty());
    }
    page->removeFromSuperview();
  }
}

TEST_F(StockInfoViewTest, TheNoticeTemplateIsNeverAFormat) {
  // The template is read again on each NoticePage() call: the file is rewritten between the calls
  // below and the result follows it.
  const auto& root = useTemporaryResources();
  // No template at all: the bare text.
  EXPECT_EQ(InfoPage::NoticePage(), "暂无资讯内容");
  // A template whose marks do not match is shown as it is.
  writeFile(root, "qzr.bundle/plist/qzrhtmlblack.html", "%s%@%@%@");
  EXPECT_EQ(InfoPage::NoticePage(), "%s%@%@%@");
  writeFile(root, "qzr.bundle/plist/qzrhtmlblack.html", "<b>%@</b> 100% <i>%@</i>");
  // Exactly two marks are filled in order, the title and then the text. The lone percent sign
  // after 100 comes through untouched, which a printf-style call would not promise.
  EXPECT_EQ(InfoPage::NoticePage(), "<b>提示信息</b> 100% <i>暂无资讯内容</i>");
  writeFile(root, "qzr.bundle/plist/qzrhtmlblack.html", "");
  // An empty template counts as a missing one, so the user still sees the text and not a blank
  // page.
  EXPECT_EQ(InfoPage::NoticePage(), "暂无资讯内容");
}

TEST_F(StockInfoViewTest, OnlyTheFinancePanelFollowsTheRefresh) {
  configure(false);
  open();
  auto* comm = qzrMoblieStockComm::getSharehqInstance().get();
  page->onSetViewRequest(true);
  // The list is the visible view here, so the finance panel's registration follows the call and
  // not the tab. The cast picks the listener base that hasListener() takes.
  EXPECT_TRUE(comm->hasListener(static_cast<const qzrSocketDataDelegate*>(page->pFinanceView().get())));
  page->onSetViewRequest(false);
  EXPECT_FALSE(comm->hasListener(static_cast<const qzrSocketDataDelegate*>(page->pFinanceView().get())));
}

TEST_F(StockInfoViewTest, WithoutTheWebLibraryThereIsNoListOrWebView) {
  // The names must go before open(), because the page looks the classes up while it is being made.
  sys::ClassRegistry::shared().remove(kQzrInfoListClass);
  sys::ClassRegistry::shared().remove(kQzrWebPanelClass);
  configure(false, true);
  open();
  EXPECT_EQ(page->pInfoTableView(), nullptr);
  EXPECT_EQ(page->pF10View(), nullptr);
  // The first two taps select tabs whose views do not exist and must pass without touching them.
  // The last lands on the finance panel, which the page makes without the registry.
  page->pBtnTBF10()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  page->pBtnF10()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  page->pBtnFinance()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(page->pFinanceView()->isHidden());
}

}  // namespace
