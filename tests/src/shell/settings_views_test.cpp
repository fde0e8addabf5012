// The system, quote and K-line settings views: what they show of the chart settings and of
// "KMKM", and what they store (only changed, valid values; invalid fields named; a failed
// save reported), on the phone and the tablet.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/qzr_tech_setting.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_skin.h"
#include "platform/sys/notification_center.h"
#include "settings_fixture.h"
#include "shell/qzr_hq_set_view.h"
#include "shell/qzr_system_setting_view.h"

namespace {

// The choices offered when the stored interval is one of them. The position matters to the tests:
// 15 is at index 3 and 30 at index 6, and "关闭" at index 0 stands for a stored 0.
const std::vector<std::string> kIntervals = {"关闭", "5", "10", "15", "20", "25", "30"};

// Helpers to read and edit a settings form by its field tags. In the system form, 2000 and 2001
// are the custom day and minute values, 2002 the number of averages, 2005 the query interval, 3000
// the refresh list, 3001 the quick-trade kind and 7000 the check box.
class SettingsViewsTest : public shelltest::SettingsTest {
protected:
  // Fetched anew on each call instead of being kept, so tests that call resetForTests() between
  // cases do not work on an older reference.
  qzrTechSetting& chart() { return qzrTechSetting::getInstance(); }
  // Gives an empty list when the tag is missing, is not a drop list or has no items, so a wrong
  // tag shows up as a failed comparison and not as a crash.
  static std::vector<std::string> listItems(qzrUIVCBaseView& form, int64_t tag) {
    auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.getViewWithTag(tag));
    return list && list->ayValue ? *list->ayValue : std::vector<std::string>{};
  }
  // Chooses by text and looks up the index itself, since an extra interval shifts the positions:
  // with a stored 7 the "10" moves from index 2 to 3. A text that is not in the list changes
  // nothing.
  static void choose(qzrUIVCBaseView& form, int64_t tag, const std::string& item) {
    auto items = listItems(form, tag);
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == item) form.setComBoxData(items, items, static_cast<int64_t>(i), tag);
  }
  static std::optional<std::string> field(qzrUIVCBaseView& form, int64_t tag) { return form.GetEidtorText(tag); }
  // The saved chart settings file's text, "" when there is none.
  static std::string savedChartSettings() {
    // Returns a mark made of the file's size and its last write time, joined by "@". An empty
    // result means there is no such file, and the tests compare only with that.
    auto path = qzrDocumentPlistPath("qzrCustomSetting", false);
    if (!path || !std::filesystem::is_regular_file(*path)) return "";
    return std::to_string(std::filesystem::file_size(*path)) + "@" +
           std::to_string(std::filesystem::last_write_time(*path).time_since_epoch().count());
  }
  // Calls the view's click handler directly, without a touch. The ASSERT leaves only this helper
  // when the button is missing; the calling test goes on with a failure recorded.
  void tap(qzrUIBaseSetView& view, int64_t tag) {
    auto button = std::dynamic_pointer_cast<qzrUIButton>(view.qzrTableView()->getViewWithTag(tag));
    ASSERT_TRUE(button) << tag;
    view.OnButtonClick(*button);
  }
};

// Stores values, opens the page and compares each field with what was stored. The cases vary the
// refresh interval and the saved quick-trade kind; the other fields keep one set of values
// throughout.
TEST_F(SettingsViewsTest, SystemSettingsShowTheStoredValues) {
  struct Case {
    std::string name;
    int32_t interval;
    // No value means the file is removed, which must show the same kind as a stored "0".
    std::optional<std::string> kmkm;  // "KMKMNormal" in Documents/KMKM.plist
    // A stored interval outside the usual choices is inserted in numeric order, so it can be shown
    // without being changed: 7 goes between 5 and 10, 45 to the end.
    std::vector<std::string> items;
    std::string shown;
    // Index into the two kinds: 0 is "普通", 1 is "信用". Both "1" and "YES" must read as 1.
    int64_t kind;
  };
  const std::vector<Case> cases = {
      {"15 seconds, credit", 15, "1", kIntervals, "15", 1},
      {"off, ordinary", 0, "0", kIntervals, "关闭", 0},
      {"7 is an extra choice", 7, std::nullopt, {"关闭", "5", "7", "10", "15", "20", "25", "30"}, "7", 0},
      {"45 after the others", 45, "YES", {"关闭", "5", "10", "15", "20", "25", "30", "45"}, "45", 1},
  };
  // Set once before the loop because no case changes them. Leaving the page untouched must not
  // alter them either, or a later case would fail.
  chart().setNKLineChuQuan(1);
  chart().setNTechCustomDay(12);
  chart().setNTechCustomMin(45);
  chart().setTechParamSettingMAnum(4);
  chart().setNDateMargin(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chart().setNRequestTimer(c.interval);
    // The file from the previous case has to go when a case has none: the 7-second case would
    // otherwise read the "0" written by the one before it.
    if (c.kmkm) ASSERT_TRUE(qzrSaveDictionaryPlist(sys::Value{{"KMKMNormal", *c.kmkm}}, "KMKM"));
    else std::filesystem::remove(qzrDocumentPlistPath("KMKM", true).value_or(""));
    // Opened after the values are stored, since the form is filled when the page appears.
    auto page = openSettings(5818);
    auto view = viewOf<qzrSystemSettingView>(page);
    ASSERT_TRUE(view);
    auto& form = *view->qzrTableView();
    EXPECT_TRUE(form.getCheckBoxValue(7000));
    EXPECT_EQ(field(form, 2000), "12");
    EXPECT_EQ(field(form, 2001), "45");
    EXPECT_EQ(field(form, 2002), "4");
    EXPECT_EQ(field(form, 2005), "20");
    EXPECT_EQ(listItems(form, 3000), c.items);
    EXPECT_EQ(form.getComBoxText(3000), c.shown);
    EXPECT_EQ(listItems(form, 3001), (std::vector<std::string>{"普通", "信用"}));
    EXPECT_EQ(form.getComBoxSelctedIndex(3001), c.kind);
    leave(page);
  }
}

// Each case starts from cleared settings, edits the open form, leaves the page and then checks
// three things: the value now in the settings, the message shown, and whether the file was written
// at all. Refused fields and accepted ones are judged one by one within the same save.
TEST_F(SettingsViewsTest, SystemSettingsStoreOnlyChangedValidValues) {
  struct Case {
    std::string name;
    // The interval stored before the page opens. A case that leaves the form alone must find it
    // unchanged, including 7, which is not one of the usual choices.
    int32_t interval;
    std::function<void(qzrUIVCBaseView&)> edit;
    std::function<void()> check;
    // An empty text means no message is expected. A refused field is named by its label after the
    // common opening.
    std::string message;  // shown on leaving
    bool saved;           // the chart settings file was written
  };
  const std::vector<Case> cases = {
      {"an unchanged interval is not set", 5, [](qzrUIVCBaseView&) {},
       [this] { EXPECT_EQ(chart().nRequestTimer(), 5); }, "", false},
      {"a stored 7 is kept after a visit", 7, [](qzrUIVCBaseView&) {},
       [this] { EXPECT_EQ(chart().nRequestTimer(), 7); }, "", false},
      {"关闭 stores 0", 15, [](qzrUIVCBaseView& f) { choose(f, 3000, "关闭"); },
       [this] { EXPECT_EQ(chart().nRequestTimer(), 0); }, "", true},
      {"another choice is stored", 5, [](qzrUIVCBaseView& f) { choose(f, 3000, "30"); },
       [this] { EXPECT_EQ(chart().nRequestTimer(), 30); }, "", true},
      {"an empty field keeps its value", 5, [](qzrUIVCBaseView& f) { f.setEditorText("", std::nullopt, 2000); },
       [this] { EXPECT_EQ(chart().nTechCustomDay(), 2u); }, "以下输入无效，已保留原值：自定义日线", false},
      {"letters keep the value", 5, [](qzrUIVCBaseView& f) { f.setEditorText("abc", std::nullopt, 2005); },
       [this] { EXPECT_EQ(chart().nDateMargin(), 6); }, "以下输入无效，已保留原值：查询间隔", false},
      {"7 moving averages are not stored, the rest is", 5,
       [](qzrUIVCBaseView& f) {
         // A mixed form: the 7 is refused and the count stays at 3, while the 9 and the check box
         // are stored and the file is written. The message names only the refused field.
         f.setEditorText("7", std::nullopt, 2002);
         f.setEditorText("9", std::nullopt, 2001);
         f.setCheckBoxValue(true, 7000);
       },
       [this] {
         EXPECT_EQ(chart().getTechParamSettingMAnum(), 3);
         EXPECT_EQ(chart().nTechCustomMin(), 9u);
         EXPECT_EQ(chart().nKLineChuQuan(), 1u);
       },
       "以下输入无效，已保留原值：均线个数", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the values in memory and the file are dropped before chart() is used again, so one case
    // cannot see what another stored.
    qzrTechSetting::resetForTests();
    std::filesystem::remove(qzrDocumentPlistPath("qzrCustomSetting", true).value_or(""));
    // Setting the value here writes no file; the cases that expect no saved file rely on that.
    chart().setNRequestTimer(c.interval);
    auto page = openSettings(5818);
    auto view = viewOf<qzrSystemSettingView>(page);
    ASSERT_TRUE(view);
    c.edit(*view->qzrTableView());
    // Leaving is what makes the form write. The checks below must come after it.
    leave(page);
    c.check();
    EXPECT_EQ(shownMessage(), c.message);
    EXPECT_EQ(!savedChartSettings().empty(), c.saved);
    // Answers messages until none is left, so the text read in the next case belongs to that case.
    while (answerMessage(0)) {
    }
  }
}

// Saving the kind must change one key of the dictionary and write the rest back. A save that built
// a new dictionary would lose "Other".
TEST_F(SettingsViewsTest, TheQuickTradeKindIsWrittenBesideTheOtherKeys) {
  ASSERT_TRUE(qzrSaveDictionaryPlist(sys::Value{{"KMKMNormal", "0"}, {"Other", "kept"}}, "KMKM"));
  auto page = openSettings(5818);
  auto view = viewOf<qzrSystemSettingView>(page);
  ASSERT_TRUE(view);
  auto& form = *view->qzrTableView();
  // Index 1 is "信用", which the file then holds as the text "1".
  form.setComBoxData(std::vector<std::string>{"普通", "信用"}, std::vector<std::string>{"普通", "信用"}, 1, 3001);
  tap(*view, 5000);
  EXPECT_EQ(shownMessage(), "保存成功!");
  // Read again from disk, so the check does not depend on what the view holds.
  auto dict = qzrLoadDictionaryPlist("KMKM");
  ASSERT_TRUE(dict);
  EXPECT_EQ((*dict)["KMKMNormal"], "1");
  EXPECT_EQ((*dict)["Other"], "kept");
  // The message is answered before leaving, so it is no longer on screen while the page goes.
  answerMessage(0);
  leave(page);
}

// Covers the two files the page saves to, one after the other. Each time a value belonging to that
// file is changed first, because an unchanged value gives nothing to save.
TEST_F(SettingsViewsTest, AFailedSaveIsReported) {
  auto page = openSettings(5818);
  auto view = viewOf<qzrSystemSettingView>(page);
  ASSERT_TRUE(view);
  // Blocked only once the page is open, so the form was filled normally and only the save can
  // fail.
  blockDocumentsFile("qzrCustomSetting");
  choose(*view->qzrTableView(), 3000, "20");
  tap(*view, 5000);
  EXPECT_EQ(shownMessage(), "保存失败");
  answerMessage(0);
  blockDocumentsFile("KMKM");
  // Moves the quick-trade kind to index 1, so that the second save has something to write to
  // "KMKM".
  view->qzrTableView()->setComBoxData(std::vector<std::string>{"普通", "信用"},
                                      std::vector<std::string>{"普通", "信用"}, 1, 3001);
  tap(*view, 5000);
  EXPECT_EQ(shownMessage(), "保存失败");
  answerMessage(0);
  leave(page);
}

// Runs each test twice, with false for the phone and true for the tablet. The views save at
// different moments on the two devices, so many expectations depend on pad().
class QuoteSettingsTest : public SettingsViewsTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    SettingsViewsTest::SetUp();
    // The base set-up comes first and the device is switched after it, before the test opens a
    // page, so the form is laid out for the tablet from the start.
    if (GetParam()) useDevice(true);
  }
  bool pad() const { return GetParam(); }
};

// A stored 15 must appear as the text "15" at index 3 of the usual choices. On the tablet the form
// takes half of what the insets leave: a view 768 wide would give (768 - 20) / 2 = 374. Leaving
// unchanged must not create the settings file.
TEST_P(QuoteSettingsTest, TheQuoteViewShowsTheIntervalAndSavesOnlyAChange) {
  chart().setNRequestTimer(15);
  auto page = openSettings(5802);
  auto view = viewOf<qzrHQSetView>(page);
  ASSERT_TRUE(view);
  auto& form = *view->qzrTableView();
  EXPECT_EQ(listItems(form, 3000), kIntervals);
  EXPECT_EQ(form.getComBoxText(3000), "15");
  EXPECT_EQ(form.getComBoxSelctedIndex(3000), 3);
  // Half the inset width on a tablet (the dark skin insets the form by 10 on each side).
  if (pad()) EXPECT_EQ(form.frame().size.width, (view->bounds().size.width - 20) / 2);
  leave(page);
  EXPECT_EQ(savedChartSettings(), "") << "leaving without a change saves nothing";
}

// A skin change while the quote settings are shown (the dark skin insets the form, the light
// one does not) keeps the form's drop list inside the form both ways; to the dark skin it lies
// where the page opened afresh in that skin has it (the reference, the control). A control
// keeps a width it was given narrower, so to the light skin the list may stay that narrower.
TEST_P(QuoteSettingsTest, ASkinChangeLaysTheFormOutAsAFreshPageInThatSkin) {
  // Converts the list's bounds to the coordinates of the settings view. The form moves and changes
  // width with the skin, so a frame relative to the form would hide the very shift being measured.
  // A missing list gives an empty rectangle.
  auto listFrame = [](qzrHQSetView& view) {
    auto list = view.qzrTableView()->getViewWithTag(3000);
    return list ? list->convertRectTo(list->bounds(), &view) : gfx::Rect();
  };
  // Setting the index is followed by the theme notice, a layout pass and a drain of the main loop,
  // so frames read afterwards are those of the new skin.
  auto changeSkin = [&](int skin) {
    qzrSetSkinIndex(skin);
    sys::NotificationCenter::shared().post(kQzrNotifiChangeTheme);
    window_->layoutNow();
    sys::MainLoop::shared().drain();
  };
  // Each pass measures a page opened in the target skin first, then opens another in the opposite
  // skin and switches it over. Both directions are needed because only one of them makes the form
  // wider.
  for (const int to : {0, 1}) {
    SCOPED_TRACE("to skin " + std::to_string(to));
    changeSkin(to);
    auto fresh = openSettings(5802);
    auto wanted = viewOf<qzrHQSetView>(fresh);
    ASSERT_TRUE(wanted);
    // Copied as a plain rectangle, so it stays usable after the reference page has left.
    const gfx::Rect reference = listFrame(*wanted);
    leave(fresh);

    // The opposite skin: for target 0 the page opens in skin 1, for target 1 in skin 0.
    changeSkin(1 - to);
    auto page = openSettings(5802);
    auto view = viewOf<qzrHQSetView>(page);
    ASSERT_TRUE(view);
    changeSkin(to);
    // The exact frame is required only toward skin 0. Toward skin 1 the two checks below ask for
    // the same left edge and a right edge inside the form.
    if (to == 0) EXPECT_EQ(listFrame(*view), reference);
    const gfx::Rect form = view->qzrTableView()->frame();
    EXPECT_LE(listFrame(*view).maxX(), form.maxX());
    EXPECT_EQ(listFrame(*view).minX(), reference.minX());
    leave(page);
  }
  // The last pass ends in skin 1, and the skin index is shared by the whole process, so it is set
  // back to 0.
  changeSkin(0);
}

// On the tablet a choice is stored and written as soon as it is made. On the phone the interval
// stays at 5 with no file until the page leaves. After leaving, both devices must hold 30 and have
// a saved file.
TEST_P(QuoteSettingsTest, ATabletChoiceInTheQuoteViewSavesAtOnce) {
  auto page = openSettings(5802);
  auto view = viewOf<qzrHQSetView>(page);
  ASSERT_TRUE(view);
  auto& form = *view->qzrTableView();
  choose(form, 3000, "30");
  auto list = std::dynamic_pointer_cast<qzrUIDroplistView>(form.getViewWithTag(3000));
  ASSERT_TRUE(list);
  // Reports the choice by hand, as choose() only changes what the list shows. Index 6 is "30" in
  // the usual choices, matching the text set above.
  view->qzrDroplistView_didSelectIndex(*list, 6);
  EXPECT_EQ(chart().nRequestTimer(), pad() ? 30 : 5);
  EXPECT_EQ(!savedChartSettings().empty(), pad());
  leave(page);
  EXPECT_EQ(chart().nRequestTimer(), 30);
  EXPECT_FALSE(savedChartSettings().empty());
}

// Two visits to the same page. The first edits and leaves without the button, which stores the
// values on the phone and drops them on the tablet. The second uses the save button, which must
// store at once on both.
TEST_P(QuoteSettingsTest, TheKLineViewSavesOnLeavingOnThePhoneAndByItsButtonOnTheTablet) {
  auto page = openSettings(5803);
  auto view = viewOf<qzrKLineSetView>(page);
  ASSERT_TRUE(view);
  auto& form = *view->qzrTableView();
  // The tablet's charts show five averages by default, the phone's three.
  const int32_t averages = chart().getTechParamSettingMAnum();
  EXPECT_EQ(field(form, 2002), std::to_string(averages));
  // 4 and 10 differ from the defaults of both devices (three or five averages, 5 seconds), so a
  // stored edit can be told from a dropped one.
  form.setEditorText("4", std::nullopt, 2002);
  choose(form, 3000, "10");
  leave(page);
  EXPECT_EQ(chart().getTechParamSettingMAnum(), pad() ? averages : 4);
  EXPECT_EQ(chart().nRequestTimer(), pad() ? 5 : 10);
  // On the tablet no file may exist at this point, so the file checked after the button press
  // there comes from the button.
  EXPECT_EQ(!savedChartSettings().empty(), !pad());

  page = openSettings(5803);
  view = viewOf<qzrKLineSetView>(page);
  ASSERT_TRUE(view);
  // 2 is neither the phone's 4 from the first visit nor the tablet's five, so the button has a
  // change to store on either device.
  view->qzrTableView()->setEditorText("2", std::nullopt, 2002);
  tap(*view, qzrKLineSetView::kSaveTag);
  EXPECT_EQ(chart().getTechParamSettingMAnum(), 2);
  EXPECT_FALSE(savedChartSettings().empty());
  EXPECT_EQ(shownMessage(), "行情设置成功！");
  answerMessage(0);
  leave(page);
}

// The generator names each run by its device, so a failure reads as .../Phone or .../Tablet and
// not as an index.
INSTANTIATE_TEST_SUITE_P(Devices, QuoteSettingsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace

namespace {

// Draws the settings pages to pictures on both devices. Apart from checking that the expected
// views are shown, it compares nothing itself.
class SettingsRenderTest : public SettingsViewsTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    SettingsViewsTest::SetUp();
    // Switched on before any page is opened, so that text is measured with real fonts when the
    // form is laid out.
    useRealFontMetrics();
    if (GetParam()) useDevice(true);
  }
  // Becomes part of the picture's name, as in "settings_system_phone.png", so the two runs do not
  // overwrite each other.
  std::string device() const { return GetParam() ? "tablet" : "phone"; }
};

TEST_P(SettingsRenderTest, SystemQuoteAndKLineSettings) {
  // Set while no page is open, so both pages below show 15 as their interval.
  chart().setNRequestTimer(15);
  auto page = openSettings(5818);
  ASSERT_TRUE(viewOf<qzrSystemSettingView>(page));
  render("settings_system_" + device() + ".png");
  leave(page);
  page = openSettings(5803);
  ASSERT_TRUE(viewOf<qzrKLineSetView>(page));
  render("settings_kline_" + device() + ".png");
  leave(page);
}

INSTANTIATE_TEST_SUITE_P(Devices, SettingsRenderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tablet" : "Phone"; });

}  // namespace
