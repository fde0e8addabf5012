// Each page row of the hub's ID tables, through OnMsg, on phone and tablet: the right page
// class with the message ID, show kind and type, and the presentation per device.
#include <gtest/gtest.h>

#include "core/qzr_user_data.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_function_list.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_msg_tables.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "hub_harness.h"
#include "platform/ui/view.h"
#include "platform/sys/class_registry.h"

using namespace hubtest;

namespace {

// One row of a page table: its IDs, the page class with its show kind and type, how it is
// shown on each device (None: not shown there), the tablet pop-over size (0 x 0 when it is
// no pop-over; a size of 0 or less is the top page's size plus it), the wParam the row needs
// and the message ID the page gets when it is not the row's own.
struct RowCase {
  // A bare number is one ID and an inner pair is a range with both ends included. So {3212, 12050}
  // sends two messages, while {{4001, 4003}, {12710, 12712}} sends six.
  std::vector<qzrmsg::IdRange> ids;
  const char* cls;
  int32_t kind;
  const char* type;  // nullptr: the message ID in decimal; "<none>": no type is set
  Shown phone;
  Shown pad;
  gfx::Size padSize;
  // Handed to OnMsg unchanged for every ID of the row; left empty unless the row depends on it.
  sys::Param w = {};
  // 0 means the page must receive the very ID that was sent. The 5804 row sets 10301, so sending
  // 5804 or 10301 must both end with 10301 in the page.
  int64_t msgType = 0;
};

// These names are registered before every single message. A class named in a row must also be
// listed here, or its page cannot be created and the row fails as not shown.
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

// On a row with no pop-over this is never compared. On a pop-over row it means the full size of
// the top page, as for 3607 and its neighbours.
constexpr gfx::Size kNone{0, 0};

// Runs the tables below: each ID gets its own setup, is sent through OnMsg, and the resulting page
// is looked up by class name and compared with its row.
class HubRoutingTest : public HubTest {
protected:
  // Called before each message and not once per test. Neighbouring IDs often share a page class,
  // so a page left over from the previous ID could be mistaken for the result of the next.
  void prepare(bool pad) {
    useDevice(pad);
    registerPages(kPageClasses);
    // Every login present, so the gates let the rows through.
    auto user = qzrUserData::getShareClass();
    user->setNsMobileCode("13800000000");
    // The six bits combine to 0x9001D. Were one missing, a gate could stop a row that needs it,
    // and the failure would look like a routing error.
    setLogin(0x1 | 0x4 | 0x8 | 0x10 | 0x10000 | 0x80000);
  }

  // Sends every ID of every row on phone and tablet, each on fresh tab stacks.
  void check(const std::vector<RowCase>& rows) {
    // A fatal assertion in checkOne leaves only that call, so one broken ID does not hide the
    // results of the IDs after it.
    for (bool pad : {false, true}) {
      for (const auto& row : rows) {
        for (const auto& range : row.ids) {
          for (int64_t id = range.from; id <= range.to; ++id) checkOne(row, id, pad);
        }
      }
    }
  }

  // Compares one ID on one device. A row that expects nothing only requires that its own class is
  // absent; another row may claim the same ID with a different class. 3302 does this: the phone
  // class must be missing on the tablet and the _iPad class missing on the phone.
  void checkOne(const RowCase& c, int64_t id, bool pad) {
    SCOPED_TRACE(testing::Message() << "ID " << id << " " << c.cls << (pad ? " tablet" : " phone"));
    prepare(pad);
    QZRUIBaseVCMsg::OnMsg(id, c.w);
    const Shown expected = pad ? c.pad : c.phone;
    auto page = pageOf(c.cls);
    if (expected == Shown::None) {
      // The streamed text is evaluated only when the expectation fails, which is when page is set,
      // so the dereference never meets a null page.
      EXPECT_FALSE(page) << "shown " << shownName(shownOf(*page));
      return;
    }
    // Fatal because everything below dereferences page.
    ASSERT_TRUE(page) << c.cls << " not shown";
    // Many IDs share one class and one type, such as 3803 and 12310, so this number is what tells
    // their pages apart.
    EXPECT_EQ(page->intOf("setNMsgType:"), c.msgType ? c.msgType : id);
    // Compared as names so that a failure prints words and not enum values.
    EXPECT_STREQ(shownName(shownOf(*page)), shownName(expected));
    // Show kind and type are checked only for pages that are not pop-overs. For a row that is
    // pushed on the phone and popped over on the tablet, those two columns are therefore verified
    // by the phone pass alone.
    if (expected != Shown::Popover) {
      EXPECT_EQ(getVcShowKind(*page), c.kind);
      EXPECT_EQ(getVcShowType(*page).value_or("<none>"), c.type ? c.type : std::to_string(id));
      return;
    }
    // Each side is resolved separately against the home tab's top page, whichever tab the row
    // names. With a top page of 768 x 1024, {-200, 0} becomes 568 x 1024, while {600, 650} is
    // taken as it stands.
    gfx::Size want = c.padSize;
    gfx::Rect top = tab(kQzrTabHome)->topViewController()->view()->frame();
    if (want.width <= 0) want.width += top.size.width;
    if (want.height <= 0) want.height += top.size.height;
    EXPECT_EQ(popoverSize(*page).width, want.width);
    EXPECT_EQ(popoverSize(*page).height, want.height);
  }
};

// Short names for the show kind column, to keep each row readable. T also picks the trading tab in
// the function list test.
const int32_t Q = kQzrTabQuotes, T = kQzrTabTrade, H = kQzrTabHome, S = kQzrTabService, P = kQzrTabPresented,
              C = kQzrTabCurrent;
// Short names for the two device columns; the phone comes first, then the tablet.
const Shown Push = Shown::Pushed, Pop = Shown::Popover, Modal = Shown::Presented, No = Shown::None;

std::shared_ptr<qzrStockInfo> stockOfType(int32_t type) {
  auto s = qzrStockInfo::create();
  s->setStockCode("600000");
  s->setStockType(type);
  return s;
}

// The type is not always tied to the ID: 3212 and 12050 must both give "12002", whereas 3208 must
// give "3208".
TEST_F(HubRoutingTest, QuoteRowsOpenTheirPages) {
  // Only the 3400 and 12053 row carries this dictionary; the other rows send an empty wParam.
  const sys::Param day = sys::Param::dictionary({{"qzrHisDate", "20260105"}});
  check({
      {{3212, 12050}, "qzrMenuViewController_iphone", Q, "12002", Push, Push, kNone},
      {{3300, 12051}, "qzrUIFenShiViewController_iphone", Q, "-2", Push, No, kNone},
      {{3302, 12057}, "qzrUISearchStockViewController", P, "0", Modal, No, kNone},
      {{3302, 12057}, "qzrUISearchStockViewController_iPad", P, "<none>", No, Pop, {600, 300}},
      {{3311, 3312, 12052, 12055}, "qzrUIHQHoriViewController_iphone", P, "0", Push, Push, kNone},
      {{3400, 12053}, "qzrUIHisTrendViewController", Q, "0", Push, Pop, {500, 600}, day},
      {{3208}, "qzrWebViewController", H, nullptr, Push, Pop, {-200, 0}},
      {{3209, 10414}, "qzrWebViewController", P, nullptr, Push, Pop, {600, 650}},
      {{3210, 10415}, "qzrWebViewController", P, nullptr, Push, Pop, {-400, 0}},
      {{3211, 10416}, "qzrWebViewController", P, nullptr, Push, Pop, {-400, 0}},
      {{3207, 3307, 3308, 3309, 3314}, "qzrWebViewController", S, "1", Push, Pop, {-200, 0}},
  });
}

// Rows typed "-2" expect that same text for every ID they list. 3842 and 10403 likewise share the
// type "10403", although each page still keeps its own message ID.
TEST_F(HubRoutingTest, TradeRowsOpenTheirPages) {
  check({
      {{3803, 3804, 12310, 12311, 12319}, "qzrUIStockBuySellViewController", T, "-2", Push, Pop, {490, 640}},
      {{3805, 3823, 12340, 12341}, "qzrUITradeWithDrawViewController", T, "-2", Push, Push, kNone},
      {{3810, 3821, 3822, 3824, 3825, 3881, 12336, 12342, {12360, 12363}, 12366, 12367},
       "qzrUITradeSearchViewController", T, "-2", Push, Push, kNone},
      {{{3826, 3829}, 3880, {12380, 12385}, 13848}, "QZRUIDateViewController", T, "-2", Push, Push, kNone},
      {{3807, 12312}, "qzrUIChangePWViewController", T, "-2", Push, Push, kNone},
      {{3808, 3809, 3811, 3845, 3847, 3848, 3850, {12330, 12332}}, "qzrUIBankDealerViewController", T, "-2", Push, Push,
       kNone},
      {{3842, 10403}, "qzrUIAddAccountViewController", T, "10403", Push, Push, kNone},
  });
}

// Ranges are split wherever one ID in the run opens another page. 4010 sits between 4007-4009 and
// 4011-4013 but belongs to the date page, so joining them into 4007-4013 would expect the wrong
// class for it.
TEST_F(HubRoutingTest, FundRowsOpenTheirPages) {
  // The usual fund pop-over size; 4024 and 4039 are taller at 500 x 480 and spell theirs out.
  const gfx::Size fund{500, 400};
  check({
      {{{4001, 4003}, {12710, 12712}}, "qzrUIFoundSGOrRG", T, "-2", Push, Pop, fund},
      {{{4004, 4006}, {12720, 12722}}, "qzrUIFundCNTradeVC", T, "-2", Push, Pop, fund},
      {{{4007, 4009}, {4011, 4013}, 4023, 4025, 4027, 4030, 4038, 4043, 4044, 4046, 4048, {4052, 4057}, 4063, 4065,
        {12800, 12802}, {12823, 12825}, 12828},
       "qzrUIFountSearchWTVC", T, "-2", Push, Push, kNone},
      {{4010, 4020, 4045, 4064, 12840, 12841}, "QZRUIDateViewController", T, "-2", Push, Push, kNone},
      {{4014, 12715}, "qzrUIFoundHKVC", T, "-2", Push, Push, kNone},
      {{4015, 12713, 4035}, "qzrUIFundFHVC", T, "-2", Push, Push, kNone},
      {{4021, 12714}, "qzrUIFundZHVC", T, "-2", Push, Pop, fund},
      {{4022}, "qzrUIFundCFVC", T, "-2", Push, Pop, fund},
      {{4024, 4039}, "QZRUIFundDTKHVC", T, "-2", Push, Pop, {500, 480}},
      {{4036}, "QZRUIFundZHSGViewController", T, "4036", Push, Pop, fund},
      {{4037}, "qzrUIFundZHSHViewController", T, "4037", Push, Pop, fund},
      {{4040, 4041}, "qzrUIFundZHSGSearchViewController", T, "-2", Push, Pop, fund},
      {{4042}, "qzrUIFundZHInfoViewController", T, "4042", Push, Pop, fund},
  });
}

// Every row here is pushed on both devices, so kind and type are verified on phone and tablet
// alike. Rows with a null type expect the sent ID as text: "3928" for 3928 and "15017" for 15017.
TEST_F(HubRoutingTest, MarginAndThirdBoardRowsOpenTheirPages) {
  check({
      {{{3922, 3927}, {15010, 15015}}, "qzrUIRZRQBuySellViewController", T, "-2", Push, Push, kNone},
      {{3928, 15017}, "qzrUIRZRQFundReturnViewController", T, nullptr, Push, Push, kNone},
      {{3929, 15016}, "qzrUIRZRQCrashRetuenViewController", T, nullptr, Push, Push, kNone},
      {{3930, 15020}, "qzrUIRZRQStockHzViewController", T, "-2", Push, Push, kNone},
      {{3931, 3934, 3941, 3948, 3972, 3975, 15120, 15121, {15123, 15125}}, "qzrUIRZRQWithDrawViewController", T, "-2",
       Push, Push, kNone},
      {{3932, 3933, {3935, 3938}, {3942, 3946}, 3952, {3957, 3961}, {3966, 3969}, 3971, 3973, 15122, {15200, 15203},
        15205, 15206, {15208, 15212}, 15215, 15216, 15218, 15220, {15260, 15263}},
       "qzrUIRZRQSearchViewController", T, "-2", Push, Push, kNone},
      {{3939, 3940, 3947, 3962, 3963, 3965, 3970, 15219, 15221, {15300, 15303}, {15305, 15310}},
       "QZRUIDateViewController", T, "-2", Push, Push, kNone},
      {{3950, 3951, 3953, {15100, 15102}}, "qzrUIRZRQBankDealerViewController", T, "-2", Push, Push, kNone},
      {{3956, 15019}, "qzrUIRZRQVotingViewController", T, "-2", Push, Push, kNone},
      {{3964, 15018}, "qzrUIRZRQChangePWViewController", T, nullptr, Push, Push, kNone},
      {{{3901, 3906}, {13010, 13017}}, "qzrUISBTradeBuySellViewController", T, "-2", Push, Push, kNone},
      {{3907, 3908, 3910, {13040, 13042}}, "qzrUISBTradeWithDrawViewController", T, "-2", Push, Push, kNone},
      {{3909, 13020}, "qzrUISBTradeHQSelectViewController", T, nullptr, Push, Push, kNone},
  });
}

TEST_F(HubRoutingTest, HubOwnRowsOpenTheirPages) {
  auto kept = stockOfType(1);  // a message word holds its stock weakly
  // Built from the named variable and not from a temporary, which could expire before check sends
  // the rows that use it.
  const sys::Param stock(kept);
  check({
      {{3303, 10100}, "qzrUserStockEditViewController", Q, nullptr, Push, Push, kNone},
      {{3605, 12059}, "qzrWebViewController", Q, nullptr, Push, Push, kNone, stock},
      {{3606, 10322}, "qzrWebViewController", H, nullptr, Push, Push, kNone},
      // A pop-over on both devices; a phone's top page that is no base page cannot show one.
      {{3607, 12068, 3608, 12060}, "qzrWebViewController", Q, nullptr, No, Pop, kNone, stock},
      {{3701, 10419}, "qzrWebViewController", Q, nullptr, Push, Pop, {400, 600}},
      // On a phone the page is presented by the page in wParam; without one nothing is shown.
      {{3702}, "qzrWebViewController", T, nullptr, No, Pop, {400, 600}},
      {{5802, 5803, 5807, 5810, 5815, 5818, {10311, 10313}}, "qzrBaseSetViewController", S, nullptr, Push, Push,
       kNone},
      {{5804, 10301}, "qzrUISysLoginViewController", P, "<none>", Modal, Pop, {500, 500}, {}, 10301},
      {{5805, 10315}, "qzrWebViewController", C, nullptr, Push, Push, kNone},
      {{5806, 10317}, "qzrWebViewController", S, nullptr, Push, Push, kNone},
      {{5808}, "qzrCommRequstViewController", S, nullptr, Push, Push, kNone},
      {{5812}, "qzrUIAddOrDelectServerViewController", S, nullptr, Push, Push, kNone},
  });
}

// The function lists of the per-build dispatcher and the two fund menus: the trading tab's
// list page, typed by its ID, with its menu profile.
TEST_F(HubRoutingTest, FunctionListIdsOpenTheirProfiles) {
  // Several IDs may lead to one profile, as 3921 and 15001 do, and the type must still be the ID
  // that was sent. 4000 and 4199 look alike but use different profiles.
  const std::pair<int64_t, const char*> table[] = {
      {3921, "qzrUITradeRZRQListSetting"}, {15001, "qzrUITradeRZRQListSetting"},
      {12301, "qzrUIStockTradeListSetting"}, {12302, "QZRBankDealerSetting"},
      {12701, "qzrUITradeFundListSetting"}, {13001, "qzrUITradeSBListSetting"},
      {50204, "qzrUITradeOtherListSetting"}, {4000, "qzrUITradeFundListSetting"},
      {4199, "qzrUIFundTradeListSetting"},
  };
  // Phone only. These pages are the real list class, which kPageClasses does not register, so the
  // loop inspects the object itself and does not go through checkOne.
  for (auto [id, profile] : table) {
    SCOPED_TRACE(id);
    prepare(false);
    QZRUIBaseVCMsg::OnMsg(id);
    // The message has to bring the trading tab to the front as well as put the page on its stack.
    EXPECT_EQ(current(), tab(T));
    auto* list = dynamic_cast<qzrUIFuctionListViewController*>(tab(T)->topViewController());
    // Fatal in the test body itself, so a wrong page here also skips the remaining table entries.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->nsProfileName(), profile);
    EXPECT_EQ(getVcShowKind(*list), T);
    EXPECT_EQ(getVcShowType(*list), std::to_string(id));
  }
}

// A row whose page class is not built yet answers NO and the hub goes on quietly.
TEST_F(HubRoutingTest, RowWithoutItsPageClassShowsNothing) {
  prepare(false);
  // Must come after prepare, which registers the class; the other way round it would be back
  // before the message is sent.
  sys::ClassRegistry::shared().remove("qzrUIStockBuySellViewController");
  QZRUIBaseVCMsg::OnMsg(3803);
  // A count of 1 means only the tab's root page is there and nothing was pushed.
  EXPECT_EQ(current()->viewControllers().size(), 1u);
  // OnTradeMsg is called directly because its return value is what reports that no page could be
  // shown.
  EXPECT_FALSE(QZRUIBaseVCMsg::OnTradeMsg(3803, {}, {}));
}

}  // namespace
