// Each page row of the hub's ID tables, through OnMsg, on phone and tablet: the right page
// class with the message ID, show kind and type, and the presentation per device.
#include <gtest/gtest.h>

#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/ui/view.h"
#include "platform/sys/class_registry.h"

using namespace hubtest;

namespace {

struct RowCase {
  int64_t id;
  const char* cls;
  int32_t kind;
  const char* type;
  Shown phone;
  Shown pad;
  gfx::Size padSize;  // pop-over size on the tablet (0 x 0: not a pop-over)
};

const std::vector<std::string> kPageClasses = {
    "qzrMenuViewController_iphone", "qzrUIFenShiViewController_iphone", "qzrUIHQHoriViewController_iphone",
    "qzrUIHisTrendViewController", "qzrWebViewController", "qzrUISearchStockViewController",
    "qzrUISearchStockViewController_iPad", "qzrUIReportViewController_iphone", "qzrUIStockBuySellViewController",
    "qzrUITradeWithDrawViewController", "qzrUITradeSearchViewController", "QZRUIDateViewController",
    "qzrUIChangePWViewController", "qzrUIBankDealerViewController", "qzrUIAddAccountViewController",
    "qzrUIFoundSGOrRG", "qzrUIFundCNTradeVC", "qzrUIFountSearchWTVC", "qzrUIFoundHKVC", "qzrUIFundFHVC",
    "qzrUIFundZHVC", "qzrUIFundCFVC", "QZRUIFundDTKHVC", "QZRUIFundZHSGViewController",
    "qzrUIFundZHSHViewController", "qzrUIFundZHSGSearchViewController", "qzrUIFundZHInfoViewController",
    "qzrUIRZRQBuySellViewController", "qzrUIRZRQFundReturnViewController", "qzrUIRZRQCrashRetuenViewController",
    "qzrUIRZRQStockHzViewController", "qzrUIRZRQNeedPTLoginViewController", "qzrUIRZRQWithDrawViewController",
    "qzrUIRZRQSearchViewController", "qzrUIRZRQBankDealerViewController", "qzrUIRZRQVotingViewController",
    "qzrUIRZRQChangePWViewController", "qzrUISBTradeBuySellViewController", "qzrUISBTradeWithDrawViewController",
    "qzrUISBTradeHQSelectViewController", "qzrUserStockEditViewController", "qzrBaseSetViewController",
    "qzrCommRequstViewController", "qzrUIAddOrDelectServerViewController", "qzrUISysLoginViewController",
    "qzrUITradeLogindViewController", "qzrUIListDetailViewController",
};

constexpr gfx::Size kNone{0, 0};

class HubRoutingTest : public HubTest {
protected:
  void prepare(bool pad) {
    useDevice(pad);
    registerPages(kPageClasses);
    // Every login present, so the gates let the rows through.
    auto user = qzrUserData::getShareClass();
    user->setNsMobileCode("13800000000");
    setLogin(0x1 | 0x4 | 0x8 | 0x10 | 0x10000 | 0x80000);
  }

  void check(const std::vector<RowCase>& cases) {
    for (bool pad : {false, true}) {
      for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ID " << c.id << (pad ? " tablet" : " phone"));
        prepare(pad);
        QZRUIBaseVCMsg::OnMsg(c.id);
        auto page = pageOf(c.cls);
        ASSERT_TRUE(page) << c.cls << " not shown";
        EXPECT_EQ(page->intOf("setNMsgType:"), c.id);
        Shown expected = pad ? c.pad : c.phone;
        EXPECT_STREQ(shownName(shownOf(*page)), shownName(expected));
        if (expected != Shown::Popover) {
          EXPECT_EQ(getVcShowKind(*page), c.kind);
          EXPECT_EQ(getVcShowType(*page).value_or("<none>"), c.type);
        } else {
          gfx::Size want = c.padSize;
          gfx::Rect top = tab(kQzrTabHome)->topViewController()->view()->frame();
          if (want.width <= 0) want.width += top.size.width;
          if (want.height <= 0) want.height += top.size.height;
          EXPECT_EQ(popoverSize(*page).width, want.width);
          EXPECT_EQ(popoverSize(*page).height, want.height);
        }
      }
    }
  }
};

const int32_t Q = kQzrTabQuotes, T = kQzrTabTrade, H = kQzrTabHome, S = kQzrTabService, P = kQzrTabPresented;
const Shown Push = Shown::Pushed, Pop = Shown::Popover, Modal = Shown::Presented;

TEST_F(HubRoutingTest, QuoteRowsOpenTheirPages) {
  check({
      {3212, "qzrMenuViewController_iphone", Q, "12002", Push, Push, kNone},
      {12050, "qzrMenuViewController_iphone", Q, "12002", Push, Push, kNone},
      {3311, "qzrUIHQHoriViewController_iphone", P, "0", Push, Push, kNone},
      {3312, "qzrUIHQHoriViewController_iphone", P, "0", Push, Push, kNone},
      {12052, "qzrUIHQHoriViewController_iphone", P, "0", Push, Push, kNone},
      {12055, "qzrUIHQHoriViewController_iphone", P, "0", Push, Push, kNone},
      {3208, "qzrWebViewController", H, "3208", Push, Pop, {-200, 0}},
      {3209, "qzrWebViewController", P, "3209", Push, Pop, {600, 650}},
      {10414, "qzrWebViewController", P, "10414", Push, Pop, {600, 650}},
      {3210, "qzrWebViewController", P, "3210", Push, Pop, {-400, 0}},
      {10415, "qzrWebViewController", P, "10415", Push, Pop, {-400, 0}},
      {3211, "qzrWebViewController", P, "3211", Push, Pop, {-400, 0}},
      {10416, "qzrWebViewController", P, "10416", Push, Pop, {-400, 0}},
      {3307, "qzrWebViewController", S, "1", Push, Pop, {-200, 0}},
      {3309, "qzrWebViewController", S, "1", Push, Pop, {-200, 0}},
      {3207, "qzrWebViewController", S, "1", Push, Pop, {-200, 0}},
      {3314, "qzrWebViewController", S, "1", Push, Pop, {-200, 0}},
  });
}

TEST_F(HubRoutingTest, TradeRowsOpenTheirPages) {
  check({
      {3803, "qzrUIStockBuySellViewController", T, "-2", Push, Pop, {490, 640}},
      {3804, "qzrUIStockBuySellViewController", T, "-2", Push, Pop, {490, 640}},
      {12310, "qzrUIStockBuySellViewController", T, "-2", Push, Pop, {490, 640}},
      {12311, "qzrUIStockBuySellViewController", T, "-2", Push, Pop, {490, 640}},
      {12319, "qzrUIStockBuySellViewController", T, "-2", Push, Pop, {490, 640}},
      {3805, "qzrUITradeWithDrawViewController", T, "-2", Push, Push, kNone},
      {12341, "qzrUITradeWithDrawViewController", T, "-2", Push, Push, kNone},
      {3810, "qzrUITradeSearchViewController", T, "-2", Push, Push, kNone},
      {12362, "qzrUITradeSearchViewController", T, "-2", Push, Push, kNone},
      {12367, "qzrUITradeSearchViewController", T, "-2", Push, Push, kNone},
      {3826, "QZRUIDateViewController", T, "-2", Push, Push, kNone},
      {13848, "QZRUIDateViewController", T, "-2", Push, Push, kNone},
      {3807, "qzrUIChangePWViewController", T, "-2", Push, Push, kNone},
      {12312, "qzrUIChangePWViewController", T, "-2", Push, Push, kNone},
      {3808, "qzrUIBankDealerViewController", T, "-2", Push, Push, kNone},
      {12332, "qzrUIBankDealerViewController", T, "-2", Push, Push, kNone},
      {3842, "qzrUIAddAccountViewController", T, "10403", Push, Push, kNone},
      {10403, "qzrUIAddAccountViewController", T, "10403", Push, Push, kNone},
  });
}

TEST_F(HubRoutingTest, FundRowsOpenTheirPages) {
  const gfx::Size fund{500, 400};
  check({
      {4001, "qzrUIFoundSGOrRG", T, "-2", Push, Pop, fund},
      {12712, "qzrUIFoundSGOrRG", T, "-2", Push, Pop, fund},
      {4004, "qzrUIFundCNTradeVC", T, "-2", Push, Pop, fund},
      {12722, "qzrUIFundCNTradeVC", T, "-2", Push, Pop, fund},
      {4007, "qzrUIFountSearchWTVC", T, "-2", Push, Push, kNone},
      {4057, "qzrUIFountSearchWTVC", T, "-2", Push, Push, kNone},
      {12828, "qzrUIFountSearchWTVC", T, "-2", Push, Push, kNone},
      {4010, "QZRUIDateViewController", T, "-2", Push, Push, kNone},
      {12841, "QZRUIDateViewController", T, "-2", Push, Push, kNone},
      {4014, "qzrUIFoundHKVC", T, "-2", Push, Push, kNone},
      {12715, "qzrUIFoundHKVC", T, "-2", Push, Push, kNone},
      {4015, "qzrUIFundFHVC", T, "-2", Push, Push, kNone},
      {4035, "qzrUIFundFHVC", T, "-2", Push, Push, kNone},
      {4021, "qzrUIFundZHVC", T, "-2", Push, Pop, fund},
      {4022, "qzrUIFundCFVC", T, "-2", Push, Pop, fund},
      {4024, "QZRUIFundDTKHVC", T, "-2", Push, Pop, fund},
      {4039, "QZRUIFundDTKHVC", T, "-2", Push, Pop, fund},
      {4036, "QZRUIFundZHSGViewController", T, "4036", Push, Pop, fund},
      {4037, "qzrUIFundZHSHViewController", T, "4037", Push, Pop, fund},
      {4041, "qzrUIFundZHSGSearchViewController", T, "-2", Push, Pop, fund},
      {4042, "qzrUIFundZHInfoViewController", T, "4042", Push, Pop, fund},
  });
}

TEST_F(HubRoutingTest, MarginAndThirdBoardRowsOpenTheirPages) {
  check({
      {3922, "qzrUIRZRQBuySellViewController", T, "-2", Push, Push, kNone},
      {15015, "qzrUIRZRQBuySellViewController", T, "-2", Push, Push, kNone},
      {3928, "qzrUIRZRQFundReturnViewController", T, "3928", Push, Push, kNone},
      {15016, "qzrUIRZRQCrashRetuenViewController", T, "15016", Push, Push, kNone},
      {3931, "qzrUIRZRQWithDrawViewController", T, "-2", Push, Push, kNone},
      {15125, "qzrUIRZRQWithDrawViewController", T, "-2", Push, Push, kNone},
      {3932, "qzrUIRZRQSearchViewController", T, "-2", Push, Push, kNone},
      {15263, "qzrUIRZRQSearchViewController", T, "-2", Push, Push, kNone},
      {3939, "QZRUIDateViewController", T, "-2", Push, Push, kNone},
      {15310, "QZRUIDateViewController", T, "-2", Push, Push, kNone},
      {3950, "qzrUIRZRQBankDealerViewController", T, "-2", Push, Push, kNone},
      {3956, "qzrUIRZRQVotingViewController", T, "-2", Push, Push, kNone},
      {15018, "qzrUIRZRQChangePWViewController", T, "15018", Push, Push, kNone},
      {3901, "qzrUISBTradeBuySellViewController", T, "-2", Push, Push, kNone},
      {13017, "qzrUISBTradeBuySellViewController", T, "-2", Push, Push, kNone},
      {3907, "qzrUISBTradeWithDrawViewController", T, "-2", Push, Push, kNone},
      {13042, "qzrUISBTradeWithDrawViewController", T, "-2", Push, Push, kNone},
      {3909, "qzrUISBTradeHQSelectViewController", T, "3909", Push, Push, kNone},
      {13020, "qzrUISBTradeHQSelectViewController", T, "13020", Push, Push, kNone},
  });
}

TEST_F(HubRoutingTest, HubOwnRowsOpenTheirPages) {
  check({
      {3303, "qzrUserStockEditViewController", Q, "3303", Push, Push, kNone},
      {10100, "qzrUserStockEditViewController", Q, "10100", Push, Push, kNone},
      {3606, "qzrWebViewController", H, "3606", Push, Push, kNone},
      {10322, "qzrWebViewController", H, "10322", Push, Push, kNone},
      {3701, "qzrWebViewController", Q, "3701", Push, Pop, {400, 600}},
      {10419, "qzrWebViewController", Q, "10419", Push, Pop, {400, 600}},
      {5802, "qzrBaseSetViewController", S, "5802", Push, Push, kNone},
      {10313, "qzrBaseSetViewController", S, "10313", Push, Push, kNone},
      {5806, "qzrWebViewController", S, "5806", Push, Push, kNone},
      {10317, "qzrWebViewController", S, "10317", Push, Push, kNone},
      {5808, "qzrCommRequstViewController", S, "5808", Push, Push, kNone},
      {5812, "qzrUIAddOrDelectServerViewController", S, "5812", Push, Push, kNone},
  });
}

// A row whose page class is not built yet answers NO and the hub goes on quietly.
TEST_F(HubRoutingTest, RowWithoutItsPageClassShowsNothing) {
  prepare(false);
  sys::ClassRegistry::shared().remove("qzrUIStockBuySellViewController");
  QZRUIBaseVCMsg::OnMsg(3803);
  EXPECT_EQ(current()->viewControllers().size(), 1u);
  EXPECT_FALSE(QZRUIBaseVCMsg::OnTradeMsg(3803, {}, {}));
}

}  // namespace
