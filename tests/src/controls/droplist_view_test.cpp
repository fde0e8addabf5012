/*
 * Checks the drop list control: how a property string sets its type, layout and limits, how it
 * masks, shows and edits text, and how its list opens, selects and deletes. Tests build a list
 * from a property string, act on it through taps, typing or direct calls, then compare its state
 * with the order of the delegate calls. The control leaves some decisions to its owner, such as
 * where the list goes, what data it holds and whether an entry is really removed, so the recorder
 * can both log calls and supply answers. The masking length lives in a shared configuration
 * object, so tests whose results depend on it set it first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "control_recorder.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls_fixture.h"
#include "core/qzr_systerm_config.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/image.h"
#include "platform/ui/renderer.h"

namespace {

// Records the drop list's delegate calls (and the text events it passes on) in order.
struct DroplistRecorder : sys::Object, qzrUIDroplistViewDelegate, qzrUIBaseViewTextDelegate {
  std::vector<std::string> calls;
  // Starts with no value, so the recorder gives no answer to a delete unless a test sets one.
  std::optional<bool> deleteAnswer;
  // Without a value the list keeps its own place directly below the row. With one, the list's
  // origin moves to that point.
  std::optional<gfx::Point> pointAnswer;
  void qzrDroplistViewBeginShowData(qzrUIDroplistView&) override { calls.push_back("BeginShowData"); }
  void qzrDroplistViewWithDataview(qzrUIDroplistView&) override { calls.push_back("WithDataview"); }
  void qzrDroplistViewGetData(qzrUIDroplistView&) override { calls.push_back("GetData"); }
  std::optional<bool> qzrDroplistView_showlistview(qzrUIDroplistView&, ui::View&) override {
    calls.push_back("showlistview");
    return true;
  }
  std::optional<gfx::Point> qzrDroplistView_point(qzrUIDroplistView&, gfx::Point) override {
    calls.push_back("point");
    return pointAnswer;
  }
  void qzrDroplistViewWithDataviewHide(qzrUIDroplistView&) override { calls.push_back("WithDataviewHide"); }
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView&, std::int64_t i) override {
    calls.push_back("didSelectIndex:" + std::to_string(i));
  }
  std::optional<bool> qzrDroplistView_didDeleteIndex(qzrUIDroplistView&, std::int64_t i) override {
    calls.push_back("didDeleteIndex:" + std::to_string(i));
    return deleteAnswer;
  }
  void qzrUIBaseView_textchange(ui::View&, const std::string& t) override { calls.push_back("textchange:" + t); }
  void qzrUIBaseView_focuseChanged(ui::View&, const std::string& t) override { calls.push_back("focuseChanged:" + t); }
};

class DroplistTest : public qzrtest::ControlsTest {
protected:
  // The delegate is attached after the property has been read, so calls made during construction
  // are not recorded. Only the drop list interface is passed in, yet the text events arrive too,
  // because the recorder implements both.
  std::shared_ptr<qzrUIDroplistView> list(std::string_view property) {
    auto l = qzrUIDroplistView::initWithProperty(property);
    l->setQzrdelegate(std::weak_ptr<qzrUIDroplistViewDelegate>(recorder));
    return l;
  }
  // Calls the row handler directly, so a row can be chosen even while the list is closed, and a
  // row number outside the entries can be tried.
  static void tapRow(qzrUIDroplistView& l, long row) { l.didSelectRowAtIndexPath(*l.listView(), {0, row}); }
  std::shared_ptr<DroplistRecorder> recorder = std::make_shared<DroplistRecorder>();
};

TEST_F(DroplistTest, EmptyPropertyGivesAnEditListAtTheDefaultFrame) {
  auto phone = qzrUIDroplistView::initWithProperty("");
  EXPECT_EQ(phone->droplistViewType, qzrUIDroplistView::kListEdit);
  EXPECT_FALSE(phone->textfield()->isHidden());
  EXPECT_TRUE(phone->textbtn()->isHidden());
  EXPECT_EQ(phone->frame(), gfx::Rect(10, 7, 290, 30));
  usePad(true);
  EXPECT_EQ(qzrUIDroplistView::initWithProperty("")->frame(), gfx::Rect(10, 2, 994, 30));
  // The percentage is taken of the default width and not of the screen: half of 994 is 497.
  EXPECT_EQ(qzrUIDroplistView::initWithProperty("rect=,,50%,")->frame(), gfx::Rect(10, 2, 497, 30));
}

TEST_F(DroplistTest, PropertyKeysSetTypeFlagsAndSwitches) {
  struct Case {
    const char* property;
    std::int32_t type;
    bool drop;
    bool turns;
  };
  // Type names are joined with "&", read without regard to case, and combined into one set of
  // bits; an unknown name such as "other" adds nothing. The mere presence of the password key sets
  // its bit, even with the value 0. A value of -1 leaves transform off and the drop button on, so
  // each keeps its default. A string that names no type gives 0, unlike the empty string, which
  // gives the edit type.
  const Case cases[] = {
      {"type=LISTDATE&listsecure", 0x110, true, false},
      {"tag=1|password=0", 0x10, true, false},
      {"transform=-1|dropbtn=-1", 0, true, false},
      {"transform=1|dropbtn=0", 0, false, true},
      {"type=listedit&listhour&other", 0x1001, true, false},
  };
  for (const auto& c : cases) {
    auto l = list(c.property);
    EXPECT_EQ(l->droplistViewType, c.type) << c.property;
    EXPECT_EQ(l->dropbtnMode, c.drop) << c.property;
    EXPECT_EQ(l->bTransfom, c.turns) << c.property;
  }
  // The limit is 6 when textlen is absent and also when it is not a number.
  EXPECT_EQ(list("type=listedit")->nTextMaxLen, 6);
  EXPECT_EQ(list("type=listedit|textlen=abc")->nTextMaxLen, 6);
  EXPECT_EQ(list("type=listedit|textlen=11")->nTextMaxLen, 11);
}

TEST_F(DroplistTest, LayoutLeavesRoomForTheDropButton) {
  // A 200 x 30 row with the 20-point drop image: the drop button starts at 179 and the text
  // part ends there, never under it. A centred text starts after the drop part B (13) and
  // loses as much at its end, so it centres on the row.
  struct Case {
    const char* property;
    gfx::Rect text;  // the text field in edit type, else the text button
    std::optional<gfx::Rect> drop;  // none: hidden
  };
  // The drop button ends at 199, one point short of the row's end. The text button, unlike the
  // edit field, is inset by 2 at top and bottom, which gives 30 - 4 = 26, and by 5 at the left. It
  // ends 5 before the drop button: 5 + 169 = 174. With the drop button off it runs to 195, 5 short
  // of the row's end.
  const Case cases[] = {
      {"type=listedit|rect=0,0,200,30", {0, 0, 179, 30}, gfx::Rect(179, 0, 20, 30)},
      {"type=listedit|textalignment=center|rect=0,0,200,30", {13, 0, 166, 30}, gfx::Rect(179, 0, 20, 30)},
      {"type=listedit|textalignment=right|rect=0,0,200,30", {0, 0, 179, 30}, gfx::Rect(179, 0, 20, 30)},
      {"rect=0,0,200,30", {5, 2, 169, 26}, gfx::Rect(179, 2, 20, 26)},
      {"textalignment=center|rect=0,0,200,30", {13, 2, 156, 26}, gfx::Rect(179, 2, 20, 26)},
      {"dropbtn=0|rect=0,0,200,30", {5, 2, 190, 26}, std::nullopt},
      {"dropbtn=0|textalignment=center|rect=0,0,200,30", {0, 2, 190, 26}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    auto l = list(c.property);
    EXPECT_EQ(l->szDropImg, (gfx::Size{20, 30}));
    // The type is a set of bits, so the edit type has to be tested with a mask; comparing for
    // equality would fail for a combined type such as 0x1001.
    const bool edit = l->droplistViewType & qzrUIDroplistView::kListEdit;
    const ui::View* text = edit ? static_cast<const ui::View*>(l->textfield()) : l->textbtn();
    EXPECT_EQ(text->frame(), c.text);
    EXPECT_EQ(l->dropbtn()->isHidden(), !c.drop);
    if (c.drop) { EXPECT_EQ(l->dropbtn()->frame(), *c.drop); }
  }
}

// Drawn on a dark page, a closed combo's top and bottom edges are one even line from the
// field's start to the arrow's end: no dark notch where field and drop button meet.
TEST_F(DroplistTest, EdgesRunEvenWhereFieldAndDropButtonMeet) {
  // Puts the fixture's fixed metrics aside until the end of this test, since the result here is a
  // drawn picture.
  gfx::ScopedFontMetrics realFonts(nullptr);
  for (const char* property : {"type=listedit|rect=20,20,200,30", "type=listedit|cornerradius=5|rect=20,20,200,30",
                               "rect=20,20,200,30"}) {
    SCOPED_TRACE(property);
    auto window = makeKeyWindow();
    window->setBackgroundColor(gfx::Color::rgb255(32, 32, 32));
    auto combo = list(property);
    window->addSubview(combo);
    auto shot = ui::Renderer::renderWindow(*window);
    ASSERT_NE(shot, nullptr);
    auto png = shot->pngBytes();
    ASSERT_TRUE(png);
    auto image = gfx::Image::fromPngBytes(*png, 2);
    ASSERT_NE(image, nullptr);
    // Pixels (two per point) of the rows just inside the top and bottom edges, from past the
    // left corner to before the right one.
    for (const int y : {2 * 20, 2 * 20 + 1, 2 * 50 - 2, 2 * 50 - 1}) {
      // Each row is compared with its own pixel at x = 60 points, inside the field. No fixed
      // colour is expected, only that the row stays even. The scan runs from 30 to 212 points,
      // while the combo itself reaches from 20 to 220.
      const gfx::Color reference = image->pixel(2 * 60, y);
      for (int x = 2 * 30; x < 2 * 212; ++x) {
        const gfx::Color c = image->pixel(x, y);
        // The tolerance covers the three channel differences added together. ASSERT ends the test
        // at the first uneven pixel, so one notch does not produce hundreds of failures.
        ASSERT_LT(std::abs(c.r - reference.r) + std::abs(c.g - reference.g) + std::abs(c.b - reference.b), 0.1)
            << "pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(DroplistTest, BackgroundColourReachesTheInnerParts) {
  auto clear = list("backgroundcolor=ClearColor");
  EXPECT_TRUE(clear->backgroundColor().isClear());
  EXPECT_TRUE(clear->textfield()->backgroundColor().isClear());
  EXPECT_TRUE(clear->textbtn()->backgroundColor().isClear());
  EXPECT_TRUE(clear->dropbtn()->backgroundColor().isClear());
  auto red = list("backgroundcolor=255,0,0");
  EXPECT_EQ(red->backgroundColor(), gfx::Color::red());
  EXPECT_EQ(red->textfield()->layer().backgroundColor, gfx::Color::red());
  // The border takes the fill colour as well, so no outline of another colour is left around the
  // field.
  EXPECT_EQ(red->textfield()->layer().borderColor, gfx::Color::red());
}

TEST_F(DroplistTest, MasksTextsBySecLength) {
  struct Case {
    int secLength;
    std::optional<std::string> text;
    std::string masked;
  };
  // With length 0 the third and second characters from the end become stars, and four characters
  // or fewer stay as they are. With length 4 the middle gives way to four stars and (length - 4) /
  // 2 characters stay at each end: 11 characters keep 3 + 3, so the result is one shorter than the
  // text, and 6 keep 1 + 1. Five characters would keep none, so the short form is used. The
  // Chinese case shows that characters are counted, not bytes.
  const Case cases[] = {
      {0, "12345", "12**5"},      {0, "1234", "1234"},       {0, std::nullopt, ""},
      {4, "12345678901", "123****901"}, {4, "123456", "1****6"}, {4, "12345", "12**5"},
      {0, "中文账号一二", "中文账**二"},
  };
  auto l = list("");
  for (const auto& c : cases) {
    // The length is changed after the list was built and still takes effect, because it is read at
    // each masking.
    QZRCSystermConfig::getShareClass()->setNSecLength(c.secLength);
    EXPECT_EQ(l->securetext(c.text), c.masked) << c.text.value_or("nil") << " / " << c.secLength;
  }
}

TEST_F(DroplistTest, TextAndPlaceholderShowByType) {
  QZRCSystermConfig::getShareClass()->setNSecLength(0);
  auto readOnly = list("placeholder=请选择|type=listsecure|rect=0,0,200,30");
  EXPECT_EQ(readOnly->textbtn()->currentTitle(), "请选择");
  // With no text, the read-only type shows the placeholder as the button's title, so the grey
  // colour is what tells it from a real value.
  EXPECT_EQ(readOnly->textbtn()->currentTitleColor(), gfx::Color::placeholderGrey());
  readOnly->setText("6222020012345678");
  // Masking touches only what is shown. The value getter still returns the full number, which is
  // what a form reads.
  EXPECT_EQ(readOnly->getqzrUIBaseViewValue(), "6222020012345678");
  EXPECT_EQ(readOnly->textbtn()->currentTitle(), "6222020012345**8");
  auto edit = list("placeholder=请输入|type=listedit|text=12");
  EXPECT_EQ(edit->textfield()->text(), "12");
  edit->setText("");
  // The edit type leaves the placeholder to the text field, so an empty text stays empty and the
  // hint is not mixed up with input.
  EXPECT_EQ(edit->textfield()->text(), "");
  EXPECT_EQ(edit->textfield()->placeholder(), "请输入");
}

TEST_F(DroplistTest, InputCheckNeedsATextUnlessHidden) {
  auto l = list("checkdata=1|placeholder=请选择账号");
  EXPECT_EQ(l->onCheckdata(), false);
  EXPECT_EQ(l->qzrPlaceholder(), "请选择账号");
  // A hidden control passes the check even without a text, so it cannot block a form the user has
  // no way to complete.
  l->setHidden(true);
  EXPECT_EQ(l->onCheckdata(), true);
  l->setHidden(false);
  l->setText("x");
  EXPECT_EQ(l->onCheckdata(), true);
}

TEST_F(DroplistTest, TypingInEditTypeStopsAtTheLengthLimit) {
  auto& log = watchKeyboard();
  auto l = list("type=listedit");
  ASSERT_TRUE(l->becomeFirstResponder());
  auto* field = l->textfield();
  for (char c : std::string("123456")) field->insertText(std::string(1, c));
  // The sixth character reaches the default limit of 6, and the field gives up the focus by
  // itself.
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(recorder->calls.back(), "textchange:123456");
  EXPECT_EQ(log.front(), "show:qzrUITextField");

  l->setText("");
  // The focus has to be taken again, since reaching the limit dropped it.
  ASSERT_TRUE(l->becomeFirstResponder());
  // Text inserted in one piece is cut to the limit from the front: eight digits leave the first
  // six. The delegate hears the cut text, not what was inserted.
  field->insertText("87654321");
  EXPECT_EQ(field->text(), "876543");
  EXPECT_EQ(l->text(), "876543");
  EXPECT_EQ(recorder->calls.back(), "textchange:876543");
}

TEST_F(DroplistTest, TappingTheDropButtonOpensTheListAndTellsTheDelegateInOrder) {
  auto& log = watchKeyboard();
  auto l = list("listvalue=A,B,C|rect=0,0,200,30");
  recorder->calls.clear();
  l->dropbtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // Opening first runs the closing steps, which explains the "point" and "WithDataviewHide" pair
  // before the list is placed and shown. Owners therefore get a hide call on opening as well and
  // must not take it as the end of a selection.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"BeginShowData", "focuseChanged:", "point", "WithDataviewHide",
                                                        "point", "showlistview"}));
  EXPECT_EQ(log, (std::vector<std::string>{"hide:qzrUITextField", "hide:qzrUIDroplistView"}));
  EXPECT_FALSE(l->listView()->isHidden());
  EXPECT_EQ(l->nShowListRow, 3);
  // The control grows to hold its open list: one row of 30 plus three entries of 30 make 120, and
  // the list takes the 90 below the row.
  EXPECT_EQ(l->frame().size.height, 120);
  EXPECT_EQ(l->listView()->frame(), gfx::Rect(0, 30, 200, 90));
  EXPECT_EQ(l->selectindex(), 0);

  recorder->calls.clear();
  log.clear();
  l->dropbtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // The second tap runs the same closing steps and stops there: no focus change, no
  // "showlistview", and the height goes back to 30.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"BeginShowData", "point", "WithDataviewHide"}));
  EXPECT_EQ(log, std::vector<std::string>{"hide:qzrUIDroplistView"});
  EXPECT_TRUE(l->listView()->isHidden());
  EXPECT_EQ(l->frame().size.height, 30);
}

TEST_F(DroplistTest, OpeningShowsAtMostFourRowsOrAsksForDataOrAPicker) {
  auto nine = list("listvalue=1,2,3,4,5,6,7,8,9|rect=0,0,200,30");
  nine->doShowList(true);
  // The limit of four applies to the visible height only; all nine entries remain rows of the
  // list.
  EXPECT_EQ(nine->nShowListRow, 4);
  EXPECT_EQ(nine->numberOfRowsInSection(*nine->listView(), 0), 9);

  auto empty = list("rect=0,0,200,30");
  EXPECT_EQ(empty->numberOfRowsInSection(*empty->listView(), 0), 3);  // no array at all
  recorder->calls.clear();
  empty->doShowList(true);
  // With nothing to show, the list stays closed and the owner is asked for data. The owner fills
  // ayValue and calls doShowList again, as the next lines do.
  EXPECT_EQ(recorder->calls.back(), "GetData");
  EXPECT_TRUE(empty->listView()->isHidden());
  empty->ayValue = std::vector<std::string>{"x", "y"};
  empty->doShowList(true);
  EXPECT_FALSE(empty->listView()->isHidden());

  // A date list does not open its own list even though it has entries. It hands over to the owner
  // with "WithDataview", so the owner can show a picker.
  auto date = list("type=listdate|listvalue=a,b|rect=0,0,200,30");
  recorder->calls.clear();
  date->doShowList(true);
  EXPECT_EQ(recorder->calls.back(), "WithDataview");
  EXPECT_TRUE(date->listView()->isHidden());
}

TEST_F(DroplistTest, OwnerMayPlaceTheListAndKeepTheControlOneRowHigh) {
  recorder->pointAnswer = gfx::Point{-30, 30};
  auto l = list("listvalue=A,B|rect=0,0,100,30");
  l->listviewwidth = 160;
  l->doShowList(true);
  // The owner's point becomes the list's origin and listviewwidth replaces the control's width, so
  // the list may reach beyond the control on the left. Its height still follows the entries: 2 x
  // 30 = 60.
  EXPECT_EQ(l->listView()->frame(), gfx::Rect(-30, 30, 160, 60));
  l->doHideList();
  l->nShowSuper = false;
  // Sets nShowSuper from inside the callback, which is the moment an owner would move the list
  // into another view. The control must read the flag after the call returns; reading it earlier
  // would make the height 90 instead of 30.
  struct Mover : DroplistRecorder {
    std::optional<bool> qzrDroplistView_showlistview(qzrUIDroplistView& list, ui::View&) override {
      list.nShowSuper = true;
      return true;
    }
  };
  // The control gets only a weak pointer, so this local variable has to live until doShowList has
  // run.
  auto mover = std::make_shared<Mover>();
  l->setQzrdelegate(std::weak_ptr<qzrUIDroplistViewDelegate>(mover));
  l->doShowList(true);
  EXPECT_EQ(l->frame().size.height, 30);
}

TEST_F(DroplistTest, ChoosingARowSetsTextAndHiddenValue) {
  auto shared = list("listvalue=A,B,C|rect=0,0,200,30");
  shared->doShowList(true);
  recorder->calls.clear();
  tapRow(*shared, 1);
  EXPECT_EQ(shared->text(), "B");
  // Without listdata the visible text doubles as the hidden value.
  EXPECT_EQ(shared->nsData, "B");
  EXPECT_EQ(shared->selectindex(), 1);
  EXPECT_EQ(recorder->calls.back(), "didSelectIndex:1");
  EXPECT_TRUE(shared->listView()->isHidden());

  // listdata is shorter than listvalue here, so row 1 has a text but no hidden value. nsData must
  // then be empty and must not fall back to the text.
  auto coded = list("listvalue=A,B|listdata=a|rect=0,0,200,30");
  tapRow(*coded, 1);
  EXPECT_EQ(coded->text(), "B");
  EXPECT_FALSE(coded->nsData.has_value());
  tapRow(*coded, 5);  // outside the entries: index kept, nothing else
  EXPECT_EQ(coded->selectindex(), 5);
  EXPECT_EQ(coded->text(), "B");

  // A disabled list can still be opened to look at its entries, but choosing a row changes neither
  // the text nor the index.
  auto disabled = list("listvalue=A,B|enabled=0|rect=0,0,200,30");
  disabled->doShowList(true);
  EXPECT_FALSE(disabled->listView()->isHidden());
  tapRow(*disabled, 1);
  EXPECT_EQ(disabled->text(), "");
  EXPECT_EQ(disabled->selectindex(), 0);
}

TEST_F(DroplistTest, CheckMarkFollowsTextAndHiddenValue) {
  gfx::ImageStore::shared().add("QZRChoosed.png", gfx::Image::solid(gfx::Color::red(), {20, 20}));
  // The first two entries share a text, so only their hidden values, 1 and 2, can tell which of
  // them is chosen.
  auto l = list("listvalue=招商,招商,工商|listdata=1,2,3|rect=0,0,200,30");
  l->setSelectindex(1);
  l->doShowList(true);
  // Asks for the cell again on each call, so the mark reflects the control's state at that moment.
  auto marked = [&](long row) {
    auto cell = l->cellForRowAtIndexPath(*l->listView(), {0, row});
    return cell->imageView()->image() != nullptr;
  };
  EXPECT_FALSE(marked(0));
  EXPECT_TRUE(marked(1));
  EXPECT_FALSE(marked(2));
  // With no hidden value the text alone decides, and both rows with the same text get the mark.
  l->nsData.reset();
  EXPECT_TRUE(marked(0));
  EXPECT_TRUE(marked(1));
}

TEST_F(DroplistTest, DeleteAsksWithTheMaskedEntryAndReportsOnlyOnOk) {
  auto window = makeKeyWindow();
  // The masked texts below depend on this shared setting, so it is fixed here and not left to
  // whatever value is current.
  QZRCSystermConfig::getShareClass()->setNSecLength(0);
  auto l = list("type=listsecure|dropdelete=1|title=资金账号|listvalue=1234567890,2345678901|rect=0,0,200,30");
  window->addSubview(l);
  l->doShowList(true);
  auto cell = l->cellForRowAtIndexPath(*l->listView(), {0, 0});
  EXPECT_EQ(cell->contentView()->viewWithTagAs<ui::Label>(qzrUIDroplistView::kRowLabelTag)->text(), "1234567**0");
  ASSERT_NE(cell->accessoryView(), nullptr);

  l->doDeleteData(9);  // beyond the entries: the last one
  EXPECT_EQ(l->deleteindex, 1);
  auto box = l->confirmBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->m_nsTitle(), "删除资金账号");
  // The question shows the masked account, so the full number does not appear in the box either.
  EXPECT_EQ(box->m_nsContent(), "确定要删除 资金账号: 2345678**1的信息记录么？");

  recorder->calls.clear();
  // Button 1 is cancel: the delegate hears nothing and the list stays open, so the user can go on
  // choosing.
  l->QZRUIMessageBox_clickedButtonAtIndex(*box, 1);
  EXPECT_TRUE(recorder->calls.empty());
  EXPECT_FALSE(l->listView()->isHidden());
  l->QZRUIMessageBox_clickedButtonAtIndex(*box, 0);
  // On OK the list is closed first and the delete is reported last, with the index kept from
  // doDeleteData. An owner that changes the entries in that callback does so when the list is
  // already hidden.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"point", "WithDataviewHide", "didDeleteIndex:1"}));
  EXPECT_TRUE(l->listView()->isHidden());
  EXPECT_EQ(l->ayValue->size(), 2u);  // the owner deletes
}

}  // namespace
