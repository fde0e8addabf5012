// The hub's order of handlers, the web-link action texts, the login gates with their held
// and replayed messages, and the log-outs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/qzr_keychain.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "core/qzr_utility.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "framework/qzr_ui_base_vc_other_msg.h"
#include "hub_harness.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/popover_controller.h"

using namespace hubtest;
using sys::Param;

namespace {

TEST(HubActionText, ParsesIdAndParameters) {
  struct Case {
    const char* text;
    int64_t id;
    const char* params;
  } cases[] = {
      {"3303/?a=1", 3303, "a=1"},
      {"3303", 3303, ""},
      {"3303/?", 3303, ""},
      {"3303?a=1", 330, "a=1"},  // the character before "?" is dropped whatever it is
      {"?a=1", 0, "a=1"},        // nothing before the "?": no ID
      {"", 0, ""},
      {"abc/?x", 0, "x"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto a = qzrParseActionText(c.text);
    EXPECT_EQ(a.nId, c.id);
    EXPECT_EQ(a.params, c.params);
  }
}

TEST(HubParamText, WebActionParametersSplitOnDoubleOrSingleAmpersand) {
  struct Case {
    const char* text;
    sys::Value want;
  } cases[] = {
      {"a=1&&b=2", {{"a", "1"}, {"b", "2"}}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"a=1&&b=x&y", {{"a", "1"}, {"b", "x&y"}}},
      {"url=http://h/p?q=1&&c=x%20y", {{"url", "http://h/p?q=1"}, {"c", "x%20y"}}},  // not decoded
      {"a=&&b", sys::Value::object()},
      {"", sys::Value::object()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qzrActionParamDict(c.text), c.want);
  }
}

TEST(HubPlaceholders, FillsInOrderAndKeepsMismatchedTextUnchanged) {
  EXPECT_EQ(qzrFillPlaceholders("http://h:%d/a/%@/%@", {"8080", "x", "y"}), "http://h:8080/a/x/y");
  EXPECT_EQ(qzrFillPlaceholders("f10/%@.htm", {"600000"}), "f10/600000.htm");
  EXPECT_EQ(qzrFillPlaceholders("100%% %@", {"a"}), "100% a");
  // More or fewer places than values, or a stray conversion, never reaches a formatter.
  EXPECT_EQ(qzrFillPlaceholders("%@/%@/%@", {"a"}), "%@/%@/%@");
  EXPECT_EQ(qzrFillPlaceholders("plain", {"a"}), "plain");
  EXPECT_EQ(qzrFillPlaceholders("%n%@%s%x", {"a", "b"}), "%nab%x");
}

TEST(HubTemplateMarks, FillsTwoMarksAndLeavesEveryOtherPercentAlone) {
  struct Case {
    const char* text;
    std::optional<std::string> want;
  } cases[] = {
      {"<title>%@</title><body>%@</body>", "<title>T</title><body>B</body>"},
      {"<style>p{width:100%}</style>%% %d %@|%@ 5%", "<style>p{width:100%}</style>%% %d T|B 5%"},
      // A mark inside a value is not filled again.
      {"%@%@", "TB"},
      {"only %@ here", std::nullopt},
      {"%@ %@ %@", std::nullopt},
      {"no marks", std::nullopt},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qzrFillTemplateMarks(c.text, {"T", "B"}), c.want);
  }
  EXPECT_EQ(qzrFillTemplateMarks("%@-%@", {"%@", "x%@"}), "%@-x%@");
}

// Records the messages that reach the hub's last steps through pages registered for them.
class HubDispatchTest : public HubTest {
protected:
  void SetUp() override {
    HubTest::SetUp();
    registerPages({"qzrWebViewController", "qzrUIStockBuySellViewController", "qzrUISysLoginViewController",
                   "qzrUITradeLogindViewController", "qzrUserStockEditViewController", "QzrViewController",
                   "qzrUIFundZHSGViewController", "QZRUIFundZHSGViewController", "qzrUIFundZHInfoViewController",
                   "qzrUIRZRQBuySellViewController", "qzrUIFoundSGOrRG", "qzrUIFundCNTradeVC"});
    opener_ = std::make_shared<ui::RecordingURLOpener>();
    ui::Application::shared().setURLOpener(opener_);
  }
  void loginAll() {
    qzrUserData::getShareClass()->setNsMobileCode("13800000000");
    setLogin(0x1 | 0x8 | 0x10000);
  }
  std::shared_ptr<ui::RecordingURLOpener> opener_;
};

TEST_F(HubDispatchTest, WebActionTextIsDispatchedAsItsMessage) {
  loginAll();
  QZRUIBaseVCMsg::OnMsg(3100, Param("3303/?a=1"));
  auto editor = pageOf("qzrUserStockEditViewController");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->intOf("setNMsgType:"), 3303);
}

TEST_F(HubDispatchTest, MenuActionRangeStopsTheHub) {
  QZRUIBaseVCMsg::OnMsg(3150);
  EXPECT_EQ(current()->viewControllers().size(), 1u);
  QZRUIBaseVCMsg::OnMsg(3101);
  ASSERT_TRUE(pageOf("QzrViewController"));
  EXPECT_EQ(shownOf(*pageOf("QzrViewController")), Shown::Pushed);
}

TEST_F(HubDispatchTest, EtfRangeIsSwallowedAndHkRangeDeclined) {
  loginAll();
  EXPECT_TRUE(QZRUIBaseVCMsg::OnTradeMsg(4300, {}, {}));
  EXPECT_TRUE(QZRUIBaseVCMsg::OnTradeMsg(14050, {}, {}));
  EXPECT_FALSE(QZRUIBaseVCMsg::OnTradeMsg(4500, {}, {}));
  EXPECT_FALSE(QZRUIBaseVCMsg::OnTradeMsg(16001, {}, {}));
  EXPECT_FALSE(QZRUIBaseVCMsg::OnTradeMsg(4016, {}, {}));
  EXPECT_FALSE(QZRUIBaseVCMsg::OnTradeMsg(15304, {}, {}));
  EXPECT_FALSE(QZRUIBaseVCMsg::OnTradeMsg(15217, {}, {}));
}

// The whole system-login set, compared with the table over every ID up to 60000.
TEST(HubSystemLoginSet, CoversTheGatedIds) {
  const std::vector<qzrmsg::IdRange> gated = {
      {3800, 3801}, {3803, 3998}, {4000, 4800}, {12301, 15498}, {15500, 20099}, {10103, 10105}, {3304, 3306}, 3308, 5807, 5808, 5817, 3701, 3606,
      {3209, 3211}, 3224, 3225, 3228};
  int wrong = 0;
  for (int64_t id = -1; id <= 60000; ++id) {
    const bool want = qzrmsg::inRanges(gated, id);
    if (QZRUIBaseVCMsg::IsSystermLoginMsg(id) != want && ++wrong <= 10) {
      ADD_FAILURE() << id << (want ? " is not gated" : " is gated");
    }
  }
  EXPECT_EQ(wrong, 0);
}

// ---- web actions ---------------------------------------------------------------------------

// Every row of the web-action forwarding table: the action sends its hub message with no
// words and answers YES, whatever parameters and lParam the link carried.
TEST_F(HubDispatchTest, EachForwardingActionSendsItsHubMessage) {
  const std::pair<int64_t, int64_t> table[] = {
      {1000, 3200},  {1009, 3204},  {1013, 5809},  {1018, 5806},  {1026, 5810},  {1034, 5807},  {1062, 8805},
      {1063, 8812},  {1064, 8808},  {1065, 8809},  {1066, 8810},  {1067, 8811},  {1068, 8804},  {1071, 8802},
      {1072, 8813},  {1140, 5817},  {1200, 5801},  {1206, 3201},  {1284, 5808},  {1515, 5811},  {1516, 3202},
      {1527, 3701},  {1536, 5813},  {1609, 3215},  {1612, 3601},  {1614, 5814},  {1968, 5818},  {2101, 3818},
      {2500, 4000},  {3413, 3599},  {4000, 3921},  {12301, 3818}, {12302, 12302}, {12701, 4000},
  };
  for (auto [action, message] : table) {
    SCOPED_TRACE(action);
    useDevice(false);
    loginAll();
    recordSentMessages();
    EXPECT_TRUE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param(std::to_string(action) + "/?a=1"), Param(77)));
    ASSERT_FALSE(sent_.empty());
    EXPECT_EQ(sent_.front().id, message);
    EXPECT_EQ(sent_.front().w, "-");
    EXPECT_EQ(sent_.front().l, "-");
  }
}

// Every row of the table of actions with their own handling that sends a hub message: the
// message, its words and the answer (NO lets the hub re-dispatch the action text).
TEST_F(HubDispatchTest, EachActionWithItsOwnHandlingSendsItsMessage) {
  struct Case {
    const char* text;
    int64_t id;
    const char* w;
    const char* l;  // "int:77" where the action passes the lParam on
    bool answer;
  };
  const Case cases[] = {
      {"1074/?a=1", 8814, "-", "int:77", false},
      {"1617/?x=1", 3609, "-", "-", false},
      {"1533", 3207, "-", "-", true},
      {"1964/?url=news%2Fa.htm", 3230, "text:news/a.htm", "int:77", true},
      {"1965/?a=1&&b=2", 3226, "text:a=1&&b=2", "-", true},
      {"2001/?x=1", 3308, "text:2001/?x=1", "-", true},
      {"2050", 3801, "-", "-", true},
      {"2103/?stockcode=600036", 3803, "stock:600036", "-", true},
      {"2608/?selectindex=3", 4036, "int:3", "int:1", true},
      {"2615/?selectindex=2", 4042, "int:2", "int:0", true},
      {"10061/?url=a.htm", 10061, "text:url=a.htm", "int:77", true},
      {"10063/?x=1", 10063, "text:10063/?x=1", "int:77", true},
      {"10090/?url=a.htm", 10090, "text:10090/?url=a.htm", "int:77", true},
      {"10320/?a=1&&b=2", 10320, R"(dict:{"a":"1","b":"2"})", "-", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    useDevice(false);
    loginAll();
    recordSentMessages();
    EXPECT_EQ(QZRUIBaseVCMsg::OnAjaxAction(3100, Param(c.text), Param(77)), c.answer);
    ASSERT_FALSE(sent_.empty());
    EXPECT_EQ(sent_.front().id, c.id);
    EXPECT_EQ(sent_.front().w, c.w);
    EXPECT_EQ(sent_.front().l, c.l);
  }
  // The stock and fund ranges send their own number with a stock from the parameters.
  const std::vector<qzrmsg::IdRange> stockActions = {
      {4049, 4051}, 12310, 12311, 12318, {13610, 13613}, 15030, {18010, 18012}};
  const std::vector<qzrmsg::IdRange> fundActions = {{4058, 4060}, {12710, 12712}, {12740, 12742}};
  for (bool fund : {false, true}) {
    for (const auto& range : fund ? fundActions : stockActions) {
      for (int64_t action = range.from; action <= range.to; ++action) {
        SCOPED_TRACE(action);
        useDevice(false);
        loginAll();
        recordSentMessages();
        const std::string key = fund ? "fundcode" : "stockcode";
        EXPECT_TRUE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param(std::to_string(action) + "/?" + key + "=600000"),
                                                 Param(77)));
        ASSERT_FALSE(sent_.empty());
        EXPECT_EQ(sent_.front().id, action);
        EXPECT_EQ(sent_.front().w, "stock:600000");
        EXPECT_EQ(sent_.front().l, fund ? "int:77" : "-");
      }
    }
  }
  // Actions that send nothing, and one the table does not know.
  for (const char* text : {"10071", "10330/?a=b", "10054/?f=x", "10002"}) {
    SCOPED_TRACE(text);
    useDevice(false);
    recordSentMessages();
    EXPECT_TRUE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param(text), Param(77)));
    EXPECT_TRUE(sent_.empty());
  }
  useDevice(false);
  recordSentMessages();
  EXPECT_FALSE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param("3303/?x=1"), Param(77)));
  EXPECT_TRUE(sent_.empty());
}

TEST_F(HubDispatchTest, StockActionsMakeAStockFromTheParameters) {
  loginAll();
  struct Case {
    const char* text;
    int64_t id;
    const char* cls;
    const char* code;
  } cases[] = {
      {"12310/?stockcode=600000", 12310, "qzrUIStockBuySellViewController", "600000"},
      {"12311/?stockcode=000001&&x=1", 12311, "qzrUIStockBuySellViewController", "000001"},
      {"12311", 12311, "qzrUIStockBuySellViewController", ""},
      {"2103/?stockcode=600036", 3803, "qzrUIStockBuySellViewController", "600036"},
      {"2103", 3803, "qzrUIStockBuySellViewController", ""},  // not the action text "2103"
      {"12710/?fundcode=110011", 12710, "qzrUIFoundSGOrRG", "110011"},
      {"12710/?fundcode=", 12710, "qzrUIFoundSGOrRG", "<none>"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    useDevice(false);
    EXPECT_TRUE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param(c.text), {}));
    auto page = pageOf(c.cls);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->intOf("setNMsgType:"), c.id);
    EXPECT_EQ(page->textOf("setCurStockCode:"), c.code);
  }
}

TEST_F(HubDispatchTest, SelectIndexActionsPassIndexAndFlag) {
  loginAll();
  struct Case {
    const char* text;
    const char* cls;
    int64_t index;
    bool showAll;
  } cases[] = {
      {"2608/?selectindex=3", "QZRUIFundZHSGViewController", 3, false},
      {"2608/?selectindex=", "QZRUIFundZHSGViewController", -1, false},
      {"2608", "QZRUIFundZHSGViewController", -1, false},
      {"2615/?selectindex=2", "qzrUIFundZHInfoViewController", 2, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    useDevice(false);
    QZRUIBaseVCMsg::OnMsg(3100, Param(c.text));
    auto page = pageOf(c.cls);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->intOf("setNCurrentIndex:"), c.index);
    EXPECT_EQ(page->intOf("setBShowAll:"), c.showAll ? 1 : 0);
  }
}

TEST_F(HubDispatchTest, OutsideAddressesOpenOnlyForAllowedSchemes) {
  struct Case {
    const char* text;
    std::vector<std::string> opened;
  } cases[] = {
      {"10330/?url=https://example.com/a", {"https://example.com/a"}},
      {"10330/?url=tel:95555", {"tel:95555"}},
      {"10330/?a=b", {}},
      {"10330/?url=", {}},
      {"10330/?url=file:///etc/passwd", {}},
      {"10330/?url=javascript:alert(1)", {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    opener_->opened.clear();
    EXPECT_TRUE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param(c.text), {}));
    EXPECT_EQ(opener_->opened, c.opened);
  }
  // A configured application scheme is allowed.
  setConfig({{"qzrAppSchemes", "weixin|alipays"}});
  opener_->opened.clear();
  QZRUIBaseVCMsg::OnMsg(10073, Param("appurl=weixin%3A%2F%2Fpay&&downloadurl=https%3A%2F%2Fd"));
  EXPECT_EQ(opener_->opened, std::vector<std::string>{"weixin://pay"});
  opener_->opened.clear();
  opener_->answer = false;
  QZRUIBaseVCMsg::OnMsg(10073, Param("appurl=unknown%3A%2F%2Fx&&downloadurl=https%3A%2F%2Fd"));
  EXPECT_EQ(opener_->opened, std::vector<std::string>{"https://d"});
}

TEST_F(HubDispatchTest, ShortOrMalformedAddressActionsOpenNothing) {
  // "1964" with fewer than eleven characters has no address: nothing opens.
  for (const char* text : {"1964", "1964/?url", "1964/?url="}) {
    SCOPED_TRACE(text);
    useDevice(false);
    EXPECT_TRUE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param(text), {}));
    EXPECT_EQ(current()->viewControllers().size(), 1u);
  }
  // A full address is decoded and opens a web page on the local server.
  qzrmsg::setLocalServerPort(8123);
  QZRUIBaseVCMsg::OnAjaxAction(3100, Param("1964/?url=news%2Fa.htm"), {});
  auto web = pageOf("qzrWebViewController");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->textOf("setWebURL:"), "http://127.0.0.1:8123/news/a.htm");
  // "?" first: no ID, nothing taken.
  QZRUIBaseVCMsg::OnMsg(3100, Param("?a=1"));
}

TEST_F(HubDispatchTest, ActionsWithOwnEffects) {
  // 1617 sends 3609 and answers NO, so the hub re-dispatches 1617 (taken by nothing).
  EXPECT_FALSE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param("1617/?x=1"), {}));
  EXPECT_FALSE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param("3303/?x=1"), {}));
  // 10071 clears the badge and posts the push notification.
  int posted = 0;
  auto token = sys::NotificationCenter::shared().addObserver(kQzrGetPushMessage, [&](const auto&) { ++posted; });
  ui::Application::shared().setApplicationIconBadgeNumber(5);
  EXPECT_TRUE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param("10071"), {}));
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(posted, 1);
  // 1000 goes home: the home tab is selected.
  qzrmsg::didSelectNavController(kQzrTabTrade);
  EXPECT_TRUE(QZRUIBaseVCMsg::OnAjaxAction(3100, Param("1000"), {}));
  EXPECT_EQ(current(), tab(kQzrTabHome));
}

TEST_F(HubDispatchTest, TheWebLoadIndicatorShowsOverItsContainerUntilShowTwo) {
  auto container = std::make_shared<ui::View>(gfx::Rect(0, 0, 320, 400));
  auto spinners = [&] {
    std::vector<ui::ActivityIndicatorView*> found;
    for (const auto& child : container->subviews()) {
      if (auto* s = dynamic_cast<ui::ActivityIndicatorView*>(child.get())) found.push_back(s);
    }
    return found;
  };
  QZRUIBaseVCMsg::OnMsg(3100, Param("10049?show=1"), Param(std::static_pointer_cast<sys::Object>(container)));
  ASSERT_EQ(spinners().size(), 1u);
  EXPECT_TRUE(spinners()[0]->isAnimating());
  EXPECT_EQ(spinners()[0]->frame().midX(), 160);
  EXPECT_EQ(spinners()[0]->frame().midY(), 200);
  // A second start keeps the one spinner; the end takes it away.
  QZRUIBaseVCMsg::OnMsg(3100, Param("10049?show=1"), Param(std::static_pointer_cast<sys::Object>(container)));
  EXPECT_EQ(spinners().size(), 1u);
  QZRUIBaseVCMsg::OnMsg(3100, Param("10049?show=2"), Param(std::static_pointer_cast<sys::Object>(container)));
  EXPECT_TRUE(spinners().empty());
  // Without a container nothing is shown anywhere.
  QZRUIBaseVCMsg::OnMsg(3100, Param("10049?show=1"), Param());
}

TEST_F(HubDispatchTest, WebBackGivesParametersToTheWebPageOnTop) {
  QZRUIBaseVCMsg::OnMsg(3230, Param("a/b.htm"));
  auto web = pageOf("qzrWebViewController");
  ASSERT_TRUE(web);
  QZRUIBaseVCMsg::OnMsg(3100, Param("10002/?k=v&&n=1"));
  ASSERT_TRUE(web->called("setDictWebParams:"));
  EXPECT_EQ(*(*web->last("setDictWebParams:"))[0].asValue(), (sys::Value{{"k", "v"}, {"n", "1"}}));
  EXPECT_TRUE(web->called("OnReturnBack"));
}

// ---- login gates ---------------------------------------------------------------------------

TEST_F(HubDispatchTest, TradeGateHoldsTheMessageAndTheReplayOpensThePage) {
  qzrUserData::getShareClass()->setNsMobileCode("13800000000");
  setLogin(0x10000);
  auto stock = qzrStockInfo::create();
  stock->setStockCode("600000");
  QZRUIBaseVCMsg::OnMsg(3803, Param(stock));
  EXPECT_FALSE(pageOf("qzrUIStockBuySellViewController"));
  auto login = pageOf("qzrUITradeLogindViewController");
  ASSERT_TRUE(login);
  EXPECT_EQ(shownOf(*login), Shown::Presented);
  EXPECT_EQ(login->intOf("setNLoginType:"), 0);
  auto* held = login->last("setMsgID:MsgInfo:LPARAM:");
  ASSERT_TRUE(held);
  EXPECT_EQ((*held)[0].asInt(), 3803);

  // The login succeeds; the login page replays what it kept.
  setLogin(0x10000 | 0x1);
  QZRUIBaseVCMsg::OnMsg((*held)[0].asInt(), (*held).size() > 1 ? (*held)[1] : Param(), Param());
  auto order = pageOf("qzrUIStockBuySellViewController");
  ASSERT_TRUE(order);
  EXPECT_EQ(order->textOf("setCurStockCode:"), "600000");
}

TEST_F(HubDispatchTest, HeldMessageKeepsItsStockWeakly) {
  qzrUserData::getShareClass()->setNsMobileCode("13800000000");
  setLogin(0x10000);
  {
    auto stock = qzrStockInfo::create();
    stock->setStockCode("600000");
    QZRUIBaseVCMsg::OnMsg(3803, Param(stock));
  }
  auto login = pageOf("qzrUITradeLogindViewController");
  ASSERT_TRUE(login);
  auto* held = login->last("setMsgID:MsgInfo:LPARAM:");
  ASSERT_TRUE(held && held->size() > 1);
  EXPECT_TRUE((*held)[1].isExpiredObject());
}

TEST_F(HubDispatchTest, MarginIdsUseTheCreditLogin) {
  qzrUserData::getShareClass()->setNsMobileCode("13800000000");
  setLogin(0x10000 | 0x1);
  QZRUIBaseVCMsg::OnMsg(3922);
  auto login = pageOf("qzrUITradeLogindViewController");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->intOf("setNLoginType:"), 1);
  EXPECT_FALSE(pageOf("qzrUIRZRQBuySellViewController"));
}

TEST_F(HubDispatchTest, TradeGateByLoginType) {
  struct Case {
    uint64_t mask;
    uint64_t type;
    bool pass;
  } cases[] = {
      {0x1, 0, true},          {0x1, 1, false}, {0x8, 1, true},       {0x4, 2, true},
      {0x10, 3, true},         {0x80000, 10, true}, {~uint64_t(0), 5, false}, {0, 0, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    useDevice(false);
    setLogin(c.mask);
    EXPECT_EQ(QZRUIBaseVCMsg::qzrTradeLogin(3803, {}, {}, c.type), c.pass);
    EXPECT_EQ(pageOf("qzrUITradeLogindViewController") != nullptr, !c.pass);
  }
}

TEST_F(HubDispatchTest, SystemGateFollowsRegistrationAndVerifiedMobile) {
  // The per-build hook puts the trading login first, then asks for a verified mobile number.
  setLogin(0x1);
  EXPECT_TRUE(QZRUIBaseVCMsg::SystermLogin(3803, {}, {}));
  auto login = pageOf("qzrUISysLoginViewController");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->intOf("setNMsgType:"), 10301);
  EXPECT_EQ((*login->last("setMsgID:MsgInfo:LPARAM:"))[0].asInt(), 3803);

  useDevice(false);
  qzrUserData::getShareClass()->setNsMobileCode("13800000000");
  setLogin(0x1 | 0x10000);
  EXPECT_FALSE(QZRUIBaseVCMsg::SystermLogin(3803, {}, {}));
  EXPECT_FALSE(pageOf("qzrUISysLoginViewController"));
}

// A gate given a delegate hands it, with the server flag, to the mobile-number login page the
// per-build hook shows, so the page can tell the delegate of the login; the trading login
// asked for first gets neither (its held message 0 replays to nothing).
TEST_F(HubDispatchTest, SystemGateHandsItsDelegateToTheLoginPageTheHookShows) {
  struct Delegate : sys::Object {
    std::string className() const override { return "hubtestLoginDelegate"; }
  };
  auto delegate = std::make_shared<Delegate>();
  struct Case {
    uint64_t mask;
    bool withDelegate;
    bool isServer;
    bool sysPage;
  } cases[] = {
      {0x1, true, false, true},
      {0x1, true, true, true},
      {0x1, false, false, true},
      {0x0, true, false, false},  // the trading login first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " delegate " << c.withDelegate << " server " << c.isServer);
    useDevice(false);
    setLogin(c.mask);
    EXPECT_TRUE(QZRUIBaseVCMsg::SystermLogin(0, Param("w"), {}, c.withDelegate ? delegate : nullptr, c.isServer));
    auto login = pageOf("qzrUISysLoginViewController");
    ASSERT_EQ(login != nullptr, c.sysPage);
    if (login) {
      EXPECT_EQ((*login->last("setMsgID:MsgInfo:LPARAM:"))[0].asInt(), 0);
      if (c.withDelegate) {
        ASSERT_TRUE(login->called("setDelegate:"));
        EXPECT_EQ((*login->last("setDelegate:"))[0].asObject().get(), delegate.get());
        EXPECT_EQ(login->intOf("setBIsServer:"), c.isServer ? 1 : 0);
      } else {
        EXPECT_FALSE(login->called("setDelegate:"));
      }
    } else {
      auto trade = pageOf("qzrUITradeLogindViewController");
      ASSERT_TRUE(trade);
      EXPECT_EQ((*trade->last("setMsgID:MsgInfo:LPARAM:"))[0].asInt(), 0);
      const auto* given = trade->last("setQzrDelegate:");
      EXPECT_TRUE(!given || given->empty() || !(*given)[0].isObject());
    }
  }
}

// The gate's own test, after the per-build hook has let the message through (trade and
// system logins present): with registration needed, a logged mobile number of at least 11
// characters in the keychain lets the message go on; a shorter or missing one shows the
// mobile-number login page with the message.
TEST_F(HubDispatchTest, SystemGateNeedsAnElevenCharacterLoggedMobileWhenRegistrationIsNeeded) {
  struct Case {
    bool needRegist;
    std::optional<std::string> logged;  // keychain item; none: absent
    bool kept;
  };
  const Case cases[] = {
      // The keychain item is written by the cases that give one, so the absent ones go first.
      {true, std::nullopt, true},   {false, std::nullopt, false}, {true, "13800000000", false},
      {true, "1380000000", true},   {true, "138000000001", false}, {false, "1380000000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "registration " << c.needRegist << ", logged " << c.logged.value_or("<none>"));
    useDevice(false);
    loginAll();
    setConfig(sys::Value::object(), c.needRegist);
    if (c.logged) {
      ASSERT_TRUE(qzrKeyChain::save(kQzrKeyChainMobileCode, sys::Value(*c.logged)));
    }
    EXPECT_EQ(QZRUIBaseVCMsg::SystermLogin(3606, Param("w"), {}), c.kept);
    auto login = pageOf("qzrUISysLoginViewController");
    ASSERT_EQ(login != nullptr, c.kept);
    if (login) {
      EXPECT_EQ(login->intOf("setNMsgType:"), 10301);
      EXPECT_EQ((*login->last("setMsgID:MsgInfo:LPARAM:"))[0].asInt(), 3606);
    }
  }
}

TEST_F(HubDispatchTest, SystemLoginPageIsAPopoverOnTheTablet) {
  useDevice(true);
  registerPages({"qzrUISysLoginViewController", "qzrUITradeLogindViewController"});
  setLogin(0x1);
  EXPECT_TRUE(QZRUIBaseVCMsg::SystermLogin(3606, {}, {}));
  auto login = pageOf("qzrUISysLoginViewController");
  ASSERT_TRUE(login);
  EXPECT_EQ(shownOf(*login), Shown::Popover);
  EXPECT_EQ(popoverSize(*login).width, 500);
  EXPECT_EQ(popoverSize(*login).height, 500);
  // Anchored at the top page's centre, so the panel sits centred on that page.
  auto top = qzrmsg::topPage();
  ASSERT_TRUE(top && login->popoverController());
  const gfx::Rect page = top->view()->convertRectTo(top->view()->bounds(), nullptr);
  const gfx::Rect panel = login->popoverController()->panelFrame();
  EXPECT_NEAR(panel.midX(), page.midX(), 0.5);
  EXPECT_NEAR(panel.midY(), page.midY(), 0.5);
}

TEST_F(HubDispatchTest, OldMobileCodeFileNeverSetsTheSystemLogin) {
  setLogin(0x1);
  ASSERT_TRUE(qzrWriteDocumentFile(sys::Value{{"qzrMobileCode", "13912345678"}}, "qzrMobileCodeFile"));
  EXPECT_TRUE(QZRUIBaseVCMsg::SystermLogin(3803, {}, {}));
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "13912345678");  // kept, unverified
  EXPECT_TRUE(pageOf("qzrUISysLoginViewController"));
  auto file = qzrReadDocumentDictionary("qzrMobileCodeFile");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->empty());

  // An invalid number is not kept.
  qzrUserData::getShareClass()->setNsMobileCode("");
  ASSERT_TRUE(qzrWriteDocumentFile(sys::Value{{"qzrMobileCode", "12;rm -rf"}}, "qzrMobileCodeFile"));
  qzrUIBaseVCOtherMsg::MigrateMobileCodeFile();
  EXPECT_EQ(qzrUserData::getShareClass()->nsMobileCode(), "");
}

TEST_F(HubDispatchTest, ReactivationResetsOnceAndShowsOnlyTheMobileLogin) {
  setLogin(0x1 | 0x10000);
  qzrUserData::getShareClass()->setNsMobileCode("13800000000");
  QZRUIBaseVCMsg::OnMsg(5811);
  EXPECT_FALSE(pageOf("qzrUITradeLogindViewController"));
  auto logins = pagesOf("qzrUISysLoginViewController");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(shownOf(*logins[0]), Shown::Presented);
  EXPECT_EQ(logins[0]->intOf("setNMsgType:"), 10301);
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(kQzrLoginSystem));
}

TEST_F(HubDispatchTest, DispatcherTakesFunctionListsBeforeTheGates) {
  setLogin(0);
  QZRUIBaseVCMsg::OnMsg(3921);
  EXPECT_FALSE(pageOf("qzrUITradeLogindViewController"));
  EXPECT_FALSE(pageOf("qzrUISysLoginViewController"));
  auto* top = tab(kQzrTabTrade)->topViewController();
  ASSERT_TRUE(top);
  EXPECT_EQ(top->className(), "qzrUIFuctionListViewController");
  EXPECT_EQ(current(), tab(kQzrTabTrade));
}

// ---- log-outs ------------------------------------------------------------------------------

// Every log-out row (trading log-out with and without a login, silent log-out, credit log-out
// (3999, 15499, 10407) with and without a credit login, and with the credit login alone), on
// phone and tablet, from a page pushed on the trading stack: the login bits, the message, the
// credit token, the stack, the trading sessions and the tablet's tab.
TEST_F(HubDispatchTest, LogoutMessagesClearTheirLoginBits) {
  struct Case {
    int64_t id;
    uint64_t before;
    uint64_t after;
    const char* message;
    bool toRoot;        // the current stack goes back to its root
    bool endsSessions;  // every trading login ends
    bool clearsToken;   // the credit account's token
    bool tabletHome;    // a tablet's tool bar goes to its first tab
  } cases[] = {
      // Every trading login ends with it (SetLoginAllOut, recorded here): the customer is told.
      {3802, 0x1 | 0x8 | 0x10000, 0x8 | 0x10000, kQzrBothTradeLoginsEndedText, true, true, false, true},
      {10402, 0x1, 0, "交易登录已经退出！", true, true, false, true},
      {3802, 0x8, 0x8, "当前没有账号登录!", false, false, false, false},
      {10402, 0, 0, "当前没有账号登录!", false, false, false, false},
      {10405, 0x1 | 0x10000, 0x10000, "", false, true, false, false},
      {3999, 0x1 | 0x8 | 0x10000, 0x1 | 0x10000, "融资融券登录已经退出！", false, false, true, true},
      // Logged in to the credit account only: no ordinary trading login is asked for first.
      {3999, 0x8 | 0x10000, 0x10000, "融资融券登录已经退出！", false, false, true, true},
      {15499, 0x8 | 0x10000, 0x10000, "融资融券登录已经退出！", false, false, true, true},
      {15499, 0x1 | 0x8 | 0x10000, 0x1 | 0x10000, "融资融券登录已经退出！", false, false, true, true},
      {15499, 0x1 | 0x10000, 0x1 | 0x10000, "当前没有融资融券账号登录!", false, false, true, true},
      {10407, 0x1 | 0x8 | 0x10000, 0x1 | 0x10000, "融资融券登录已经退出！", false, false, true, true},
      {10407, 0x1 | 0x10000, 0x1 | 0x10000, "当前没有融资融券账号登录!", false, false, true, true},
      // No login at all, the phone not verified: the log-outs say so, no login page first.
      {3999, 0, 0, "当前没有融资融券账号登录!", false, false, true, true},
      {15499, 0, 0, "当前没有融资融券账号登录!", false, false, true, true},
      {10407, 0, 0, "当前没有融资融券账号登录!", false, false, true, true},
      {3802, 0, 0, "当前没有账号登录!", false, false, false, false},
  };
  int sessionsEnded = 0;
  sys::Hooks::add("qzrJYLoginInfo", "SetLoginAllOut", [&sessionsEnded](sys::Object&) { ++sessionsEnded; });
  for (bool pad : {false, true}) {
    for (auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.id << (pad ? " tablet" : " phone"));
      useDevice(pad);
      registerPages({"qzrWebViewController"});
      qzrUserData::getShareClass()->setNsMobileCode("13800000000");
      qzrUserData::getShareClass()->setNsDBPLoginToken("tok");
      setLogin(c.before);
      qzrmsg::didSelectNavController(kQzrTabTrade);
      qzrmsg::pushPage(current(), std::make_shared<RecordingPage>("qzrWebViewController"), false);
      sessionsEnded = 0;
      QZRUIBaseVCMsg::OnMsg(c.id);
      EXPECT_EQ(QZRUserInfoDeal::tradeLoginMask() & 0x9000F, c.after);
      EXPECT_EQ(shownMessage(), c.message);
      EXPECT_EQ(sessionsEnded, c.endsSessions ? 1 : 0);
      EXPECT_EQ(tab(kQzrTabTrade)->viewControllers().size(), c.toRoot ? 1u : 2u);
      EXPECT_EQ(qzrUserData::getShareClass()->nsDBPLoginToken(), c.clearsToken ? "" : "tok");
      EXPECT_EQ(current(), tab(pad && c.tabletHome ? kQzrTabHome : kQzrTabTrade));
    }
  }
}

TEST_F(HubDispatchTest, LogoutWithContextWaitsForOkThenFollowsTheActionLink) {
  qzrUserData::getShareClass()->setNsMobileCode("13800000000");
  setLogin(0x1 | 0x10000);
  QZRUIBaseVCMsg::OnMsg(3802, Param("context=确定退出吗？&&url=http%3A%2F%2Faction%3A3303"));
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(0x1));
  EXPECT_EQ(shownMessage(), "确定退出吗？");
  ASSERT_TRUE(answerMessage(1));  // cancel
  EXPECT_TRUE(QZRUserInfoDeal::IsHaveTradeLogin(0x1));

  QZRUIBaseVCMsg::OnMsg(3802, Param("context=确定退出吗？&&url=http%3A%2F%2Faction%3A3303"));
  ASSERT_TRUE(answerMessage(0));  // OK
  EXPECT_FALSE(QZRUserInfoDeal::IsHaveTradeLogin(0x1));
  EXPECT_TRUE(pageOf("qzrUserStockEditViewController"));
}

}  // namespace

// ---- base pages and their tool bars --------------------------------------------------------

namespace {
// A real base page under the name of a page the hub opens.
class NamedBasePage : public QZRUIBaseViewController {
public:
  explicit NamedBasePage(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

private:
  std::string name_;
};

void registerBasePage(const std::string& name) {
  sys::ClassRegistry::shared().add(
      name, [name] { return std::static_pointer_cast<sys::Object>(std::make_shared<NamedBasePage>(name)); },
      "QZRUIBaseViewController");
}
}  // namespace

TEST_F(HubDispatchTest, ToolbarTapOfABasePageReachesTheHubWithThePageStock) {
  useDevice(false);
  loginAll();
  qzrPageHub::setOnMsg(nullptr);  // the hub itself, not a watcher left by another test
  registerBasePage("qzrUIFenShiViewController_iphone");
  auto page = std::make_shared<QZRUIBaseViewController>();
  auto stock = std::make_shared<qzrStockInfo>();
  stock->setStockCode("600000");
  page->setPStockInfo(stock);
  qzrmsg::pushPage(current(), page, false);

  struct Case {
    long tag;
    bool reachesHub;
  } cases[] = {{3599, false}, {3310, false}, {6807, false}, {3300, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.tag);
    auto button = std::make_shared<ui::View>(gfx::Rect{0, 0, 40, 40});
    button->setTag(c.tag);
    EXPECT_TRUE(page->OnToolbarMenuClick(button.get()));
    auto* top = dynamic_cast<NamedBasePage*>(tab(kQzrTabQuotes)->topViewController());
    if (!c.reachesHub) {
      EXPECT_FALSE(top);
      continue;
    }
    // The hub opened the detail page, a base page, and set its message ID and stock on it.
    ASSERT_TRUE(top);
    EXPECT_EQ(top->nMsgType(), 3300);
    EXPECT_EQ(top->pStockInfo(), stock);
  }
}

// The telephone message without a number and a base page asked without one offer the same
// configured service number.
TEST_F(HubDispatchTest, OneServiceNumberServesTheTelephoneMessageAndTheBasePage) {
  useDevice(false);
  setConfig({{"qzrServiceTel", "95 777"}});
  auto opener = std::make_shared<ui::RecordingURLOpener>();
  ui::Application::shared().setURLOpener(opener);
  auto page = std::make_shared<QZRUIBaseViewController>();
  qzrmsg::pushPage(current(), page, false);
  page->view();

  QZRUIBaseVCMsg::OnMsg(3217, Param(""));
  auto fromHub = ui::Alerts::topSheet();
  ASSERT_TRUE(fromHub);
  EXPECT_EQ(fromHub->buttonTitleAtIndex(0), "95 777");
  ASSERT_TRUE(ui::Alerts::pressButton(fromHub->cancelButtonIndex()));

  page->OnShowPhoneList(std::nullopt);
  auto fromPage = ui::Alerts::topSheet();
  ASSERT_TRUE(fromPage);
  EXPECT_NE(fromPage, fromHub);
  EXPECT_EQ(fromPage->buttonTitleAtIndex(0), "95 777");
  ASSERT_TRUE(ui::Alerts::pressButton(fromPage->cancelButtonIndex()));

  // With no base page on top the hub dials the same number itself.
  qzrmsg::pushPage(current(), std::make_shared<ui::ViewController>(), false);
  QZRUIBaseVCMsg::OnMsg(3217, Param(""));
  EXPECT_EQ(opener->opened, std::vector<std::string>{"tel:95%20777"});
}

TEST_F(HubDispatchTest, PhoneListOfABasePageOnTopIsTheBasePageSheet) {
  useDevice(false);
  auto page = std::make_shared<QZRUIBaseViewController>();
  qzrmsg::pushPage(current(), page, false);
  page->view();
  EXPECT_TRUE(qzrmsg::call(*page, "OnShowPhoneList:", Param("95555")));
  auto sheet = ui::Alerts::topSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "拨打电话");
}

namespace {

// The version page (5805) shows the configured copyright inside the skin's page template,
// filled by its two marks; a style rule with a percent sign survives. Its title is the name
// of the entry tapped, "关于我们", which a page that cannot be shown keeps.
TEST_F(HubDispatchTest, VersionPageFillsTheSkinTemplateByItsMarks) {
  qzrSetBundleName("WKVN_iphone");
  const std::string copyright = QZRCSystermConfig::getShareClass()->strAboutCopyright();
  ASSERT_FALSE(copyright.empty());
  setConfig({{"qzrAboutURL", ""}});  // the sample configuration names a page instead
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skin);
    qzrSetSkinIndex(skin);
    QZRUIBaseVCMsg::OnMsg(5805);
    auto page = pageOf("qzrWebViewController");
    ASSERT_TRUE(page);
    const std::string html = page->textOf("LoadHtmlData:");
    EXPECT_NE(html.find("<title>关于我们</title>"), std::string::npos) << html;
    EXPECT_EQ(page->textOf("setTitle:"), "关于我们");
    EXPECT_NE(html.find(copyright), std::string::npos);
    EXPECT_NE(html.find("max-width: 100%;"), std::string::npos);
    EXPECT_NE(html.find(skin == 0 ? "#121418" : "#FFFFFF"), std::string::npos);
    EXPECT_EQ(html.find("%@"), std::string::npos);
  }
}

}  // namespace
