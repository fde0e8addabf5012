// The outline table's cell: its parts and their layout (icon, title, controls, arrow), and an
// outline form with an open header and date and hour drop lists, with the picker sheet they
// open, rendered with the brand bundle on phone and tablet.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "controls/qzr_keyboard_view.h"
#include "controls/qzr_outline_cell.h"
#include "controls/qzr_outline_table.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls_fixture.h"
#include "core/qzr_skin.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/image.h"
#include "platform/sys/clock.h"
#include "platform/sys/date.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"

namespace {

gfx::ImagePtr registerPicture(const std::string& name, double width, double height) {
  auto image = gfx::Image::blank({width, height}, 2);
  gfx::ImageStore::shared().add(name, image);
  return image;
}

class OutlineCellTest : public qzrtest::ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    registerPicture("qzrimage_acct", 24, 24);
    registerPicture("qzrimage_wide", 30, 20);
    registerPicture("QZRTestIcon", 24, 24);
    registerPicture("octArrow.png", 8, 14);
  }
  // A cell as the table makes it: frame, widths and margin, then the content once.
  std::shared_ptr<QZRBaseTableCellView> cell(int titleWidth, int firstControlWidth, double width = 320) {
    auto c = std::make_shared<QZRBaseTableCellView>("cell");
    c->setFrame({0, 0, width, 44});
    c->setM_nTitleWidth(titleWidth);
    c->setM_nFirstControlWidth(firstControlWidth);
    c->setM_nCellMargin(5);
    return c;
  }
  static std::vector<std::shared_ptr<ui::View>> labels(int n) {
    std::vector<std::shared_ptr<ui::View>> out;
    for (int i = 0; i < n; ++i) out.push_back(ui::View::create<ui::Label>());
    return out;
  }
  static ui::View* part(QZRBaseTableCellView& c, long tag) {
    return tag == QZRBaseTableCellView::kArrowTag ? c.viewWithTag(tag) : c.contentView()->viewWithTag(tag);
  }
};

TEST_F(OutlineCellTest, IconTitleFieldAndArrowShareTheWidth) {
  // A cell 320 x 44, margin 5, title width 100, no extra first width, with an icon, a title,
  // one field and an arrow: four parts.
  auto c = cell(100, 0);
  std::vector<std::shared_ptr<ui::View>> controls{QZRUITextField::create(gfx::Rect::zero())};
  c->setContent("acct", "账号", &controls, "octArrow.png");
  c->layoutSubviews();
  EXPECT_EQ(c->m_nCount(), 4);
  EXPECT_EQ(part(*c, QZRBaseTableCellView::kIconTag)->frame(), gfx::Rect(5, 10, 24, 24));
  EXPECT_EQ(part(*c, QZRBaseTableCellView::kTitleTag)->frame(), gfx::Rect(34, 6, 100, 32));
  EXPECT_EQ(controls[0]->frame(), gfx::Rect(139, 6, 121, 32));
  EXPECT_EQ(part(*c, QZRBaseTableCellView::kArrowTag)->frame(), gfx::Rect(281, 15, 8, 14));
  EXPECT_EQ(c->m_pAyControl().size(), 1u);
  EXPECT_EQ(controls[0]->superview(), c->contentView());
}

TEST_F(OutlineCellTest, IconNamesAndSizes) {
  struct Case {
    const char* key;
    bool icon;
    gfx::Size size;
  } cases[] = {
      {"acct", true, {24, 24}},         // "qzrimage_acct"
      {"QZRTestIcon", true, {24, 24}},  // holds "qzr": the name itself
      {"qzrTESTicon", false, {}},       // the name itself, which no picture has
      {"wide", true, {24, 20}},         // 30 x 20, each side capped at 24 on its own
      {"none", false, {}},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.key);
    auto c = cell(100, 0);
    c->setContent(k.key, "", nullptr, "");
    c->layoutSubviews();
    EXPECT_EQ(c->m_nsIcon(), k.key);
    EXPECT_EQ(c->m_nIconWidth(), k.icon ? 32 : 0);
    auto* icon = part(*c, QZRBaseTableCellView::kIconTag);
    ASSERT_EQ(icon != nullptr, k.icon);
    if (icon) {
      EXPECT_EQ(icon->frame(), gfx::Rect(5, 10, k.size.width, k.size.height));
    }
  }
  EXPECT_EQ(QZRBaseTableCellView::iconName("MyQzrIcon"), "MyQzrIcon");
  EXPECT_EQ(QZRBaseTableCellView::iconName("3202"), "qzrimage_3202");
}

TEST_F(OutlineCellTest, AnEmptyKeyKeepsTheIconWidthForHeights) {
  auto c = cell(0, 0);
  auto controls = labels(1);
  c->setContent("", "名称", &controls, "");
  c->layoutSubviews();
  EXPECT_EQ(c->m_nIconWidth(), 32) << "unchanged from creation";
  EXPECT_EQ(part(*c, QZRBaseTableCellView::kIconTag), nullptr);
  // No fixed title width: the title takes a third of what is left and keeps that width.
  // A = 320 - 5 x 2 - 10 = 300; title (300 - 32) / 3 = 89; its height and the control's 32.
  EXPECT_EQ(part(*c, QZRBaseTableCellView::kTitleTag)->frame(), gfx::Rect(10, 6, 89, 32));
  EXPECT_EQ(c->m_nTitleWidth(), 89);
  EXPECT_EQ(controls[0]->frame().size.height, 32);
}

TEST_F(OutlineCellTest, TwoControlRows) {
  // With a title of fixed width 100 and two controls: each gets
  // (A - FW - max(NI, 1) x IW - 100) / 2 and the first FW more; A = 320 - 5 x 4 - 10 = 290.
  {
    auto c = cell(100, 40);
    auto controls = labels(2);
    c->setContent("", "名称", &controls, "");
    c->layoutSubviews();
    EXPECT_EQ(controls[0]->frame(), gfx::Rect(115, 6, 99, 32));
    EXPECT_EQ(controls[1]->frame(), gfx::Rect(219, 6, 59, 32));
  }
  // Two drop lists without a fixed title width and FW 80: the first 80 wide, the second the
  // rest; A = 320 - 5 x 3 - 10 = 295.
  {
    auto c = cell(0, 80);
    std::vector<std::shared_ptr<ui::View>> lists{qzrUIDroplistView::create(gfx::Rect::zero()),
                                                 qzrUIDroplistView::create(gfx::Rect::zero())};
    c->setContent("", "", &lists, "");
    c->layoutSubviews();
    EXPECT_EQ(lists[0]->frame().size.width, 80);
    EXPECT_EQ(lists[1]->frame().size.width, 215);
    EXPECT_EQ(lists[1]->frame().origin.x, 5 + 5 + 80 + 5);
  }
  // Two labels the same way share the width equally, whatever FW.
  {
    auto c = cell(0, 80);
    auto controls = labels(2);
    c->setContent("", "", &controls, "");
    c->layoutSubviews();
    EXPECT_EQ(controls[0]->frame().size.width, 147);
    EXPECT_EQ(controls[1]->frame().size.width, 147);
  }
}

TEST_F(OutlineCellTest, AnOpenRowsArrowIsTurnedAndKeepsThePictureSize) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "closed");
    auto c = cell(100, 0);
    c->setContent("", "沪深", nullptr, "octArrow.png", open);
    c->layoutSubviews();
    auto* arrow = dynamic_cast<ui::ImageView*>(part(*c, QZRBaseTableCellView::kArrowTag));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->superview(), c.get());
    EXPECT_EQ(arrow->transform().isIdentity(), !open);
    EXPECT_EQ(arrow->bounds().size, gfx::Size(8, 14)) << "the picture's size, not the cell's";
    // Title ends at 5 + 5 + 100; the arrow starts 5 + 16 further, centred vertically.
    EXPECT_EQ(arrow->center(), gfx::Point(110 + 21 + 4, 15 + 7));
    gfx::Rect shown = arrow->frame();
    EXPECT_NEAR(shown.size.width, open ? 14 : 8, 1e-9);
    EXPECT_NEAR(shown.size.height, open ? 8 : 14, 1e-9);
  }
}

TEST_F(OutlineCellTest, SeparatorAndBackground) {
  auto c = cell(100, 0);
  std::size_t before = c->subviews().size();
  c->setGridLine("");
  ASSERT_EQ(c->subviews().size(), before + 1);
  auto line = c->subviews().back();
  EXPECT_EQ(line->frame(), gfx::Rect(0, 0, 316, 1));
  EXPECT_EQ(line->alpha(), 0.5);
  EXPECT_EQ(line->backgroundColor().toRGB(), 0x2F2F2Fu);

  c->setBackground("QZRTestIcon");
  auto* back = dynamic_cast<ui::ImageView*>(c->viewWithTag(QZRBaseTableCellView::kBackgroundTag));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(c->subviews().front().get(), back) << "behind all";
  EXPECT_NE(back->image(), nullptr);
  c->setBackground("noSuchPicture");
  EXPECT_EQ(back->image(), nullptr);
}

// ---- an outline form with date and hour drop lists, and an open header ------------------------

// The page: a view that holds the table.
struct FormPage : ui::View, QZRUIBaseTableViewDelegate, qzrUIDroplistViewDelegate {};

// A definition string: key, title, message 0, the controls in field 6, the colour in field 9.
std::string definition(const std::string& key, const std::string& title, const std::string& controls,
                       const std::string& colour) {
  return key + "|" + title + "|0||||" + controls + "|||" + colour + "|";
}

// Two open headers: the account numbers, and the query conditions with a date drop list, an
// hour drop list (types 256 and 4096) and a number field; a third header is closed.
sys::Value outlineForm() {
  sys::Value form = sys::Value::parse(R"({
    "tradelist": [
      {"Image": "holder", "Show": "1", "Expanded": "1", "children": [
        {"Image": "sh", "Show": "1", "Expanded": "0", "Level": "1"},
        {"Image": "sz", "Show": "1", "Expanded": "0", "Level": "1"}]},
      {"Image": "cond", "Show": "1", "Expanded": "1", "children": [
        {"Image": "from", "Show": "1", "Expanded": "0", "Level": "1"},
        {"Image": "at", "Show": "1", "Expanded": "0", "Level": "1"},
        {"Image": "qty", "Show": "1", "Expanded": "0", "Level": "1"}]},
      {"Image": "more", "Show": "1", "Expanded": "0", "children": [
        {"Image": "hist", "Show": "1", "Expanded": "0", "Level": "1"}]}]
  })");
  const std::string header = "40,44,52", row = "26,28,34";
  form["system"] = sys::Value::array({
      definition("holder", "股东账户", "", header),
      definition("sh", "上海A股 A123456789", "", row),
      definition("sz", "深圳A股 0123456789", "", row),
      definition("cond", "查询条件", "", header),
      definition("from", "起始日期", "QZRComBox=501^请选择日期^150^0^256", row),
      definition("at", "委托时间", "QZRComBox=502^请选择时间^150^0^4096", row),
      definition("qty", "委托数量", "QZREditor=503^请输入数量^^^8", row),
      definition("more", "更多查询", "", header),
      definition("hist", "历史成交", "", row),
  });
  return form;
}

class OutlineFormTest : public qzrtest::ControlsTest {
protected:
  void build(bool pad, double width = 0, int titleWidth = 90) {
    usePad(pad);
    const gfx::Rect screen = ui::Device::current().screenBounds();
    window = makeKeyWindow();
    window->setBackgroundColor(gfx::Color::rgb255(14, 16, 20));
    page = ui::View::create<FormPage>();
    page->setFrame(screen);
    window->addSubview(page);
    if (width <= 0) width = screen.size.width;
    table = QZRUIBaseTableView::create({0, 20, width, screen.size.height - 20}, 0, false,
                                       std::static_pointer_cast<FormPage>(page));
    table->setM_nRowHeight(44);
    table->setM_nTitleWidth(titleWidth);
    table->setM_nFirstControlWidth(0);
    table->setM_nCellMargin(5);
    table->setM_bShowImage(true);
    def = outlineForm();
    table->setTableDataEx(&def);
    table->reloadTableData();
    page->addSubview(table);
    window->layoutIfNeeded();
    date = dynamic_cast<qzrUIDroplistView*>(table->viewWithTag(501));
    hour = dynamic_cast<qzrUIDroplistView*>(table->viewWithTag(502));
    ASSERT_NE(date, nullptr);
    ASSERT_NE(hour, nullptr);
  }
  static bool listHidden(qzrUIDroplistView& list) {
    return !list.listView() || list.listView()->isHidden() || list.listView()->frame().size.height <= 0;
  }
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<FormPage> page;
  std::shared_ptr<QZRUIBaseTableView> table;
  sys::Value def;
  qzrUIDroplistView* date = nullptr;
  qzrUIDroplistView* hour = nullptr;
};

TEST_F(OutlineFormTest, ADateListOpensAPickerSheetThatWritesItsDays) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    build(pad);
    date->setText("20240315");
    date->doShowList(true);
    auto sheet = ui::Alerts::topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "  ");
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    auto* picker = table->m_qzrDatePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->superview(), sheet.get());
    EXPECT_EQ(picker->m_pDelegate.get(), date);
    EXPECT_EQ(picker->datePickerMode(), ui::DatePickerMode::Date);
    EXPECT_EQ(picker->frame(), gfx::Rect(0, 0, 280, 300));
    EXPECT_EQ(picker->locale(), "zh_Hans_CN");
    EXPECT_EQ(picker->timeZone(), "Asia/Shanghai");
    EXPECT_EQ(picker->date(), *sys::parseDate("yyyyMMdd", "20240315"));
    EXPECT_TRUE(listHidden(*date)) << "a date list never shows its entries";

    // Turning the wheel writes the day into the list.
    picker->pickDate(*sys::parseDate("yyyyMMdd", "20240402") + 3600);
    EXPECT_EQ(date->text(), "20240402");

    // A touch elsewhere in the table takes the picker away (and the table lets it go, so the
    // test holds it to look at it).
    const auto keepPicker = picker->sharedView();
    table->handelSingleTap();
    EXPECT_EQ(table->m_qzrDatePicker(), nullptr);
    EXPECT_EQ(picker->superview(), nullptr);
    sheet->dismissWithClickedButtonIndex(0, false);
  }
}

TEST_F(OutlineFormTest, AnUnreadableDateStartsTodayAndAnHourListTakesATime) {
  build(false);
  sys::Clock::useVirtual(*sys::parseDate("yyyyMMdd HH:mm", "20240610 09:30"));
  date->setText("2024-6-1");
  date->doShowList(true);
  EXPECT_EQ(date->text(), "20240610");
  ASSERT_NE(table->m_qzrDatePicker(), nullptr);
  EXPECT_EQ(table->m_qzrDatePicker()->date(), sys::Clock::now());
  ui::Alerts::topSheet()->dismissWithClickedButtonIndex(0, false);
  table->animationDidStop();

  hour->doShowList(true);
  EXPECT_EQ(hour->text(), "09:30") << "an empty hour list starts at the time now";
  auto* picker = table->m_qzrDatePicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->datePickerMode(), ui::DatePickerMode::Time);
  picker->pickDate(*sys::parseDate("HH:mm", "14:05"));
  EXPECT_EQ(hour->text(), "14:05");
  EXPECT_EQ(date->text(), "20240610") << "the date list is left alone";
}

TEST_F(OutlineFormTest, EditorFieldsUseTheClientsNumericKeyboardOnAPhone) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    build(pad);
    auto* field = dynamic_cast<QZRUITextField*>(table->viewWithTag(503));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->usesOwnKeyboard(), !pad);
    if (!pad) {
      EXPECT_EQ(field->inputView(), qzrKeyboardView::shareKeyboardView());
      EXPECT_EQ(field->keyboardType(), ui::KeyboardType::ASCIICapable) << "what the system keyboard switch shows";
    } else {
      EXPECT_EQ(field->inputView(), nullptr);
      EXPECT_EQ(field->keyboardType(), ui::KeyboardType::NumbersAndPunctuation);
    }
  }
}

TEST_F(OutlineFormTest, OutlinesAndFormsFollowOneBlackTitleFlag) {
  // The light skin turns the black-title flag off for every table alike.
  for (int skin : {0, 1}) {
    SCOPED_TRACE(skin);
    qzrSetSkinIndex(skin);
    build(false);
    EXPECT_EQ(table->m_pBackColor().toRGB(), skin == 0 ? 0x1A1A19u : 0xF7F7F7u);
    auto form = qzrUIBaseControlsView::create({0, 0, 300, 100});
    form->setTag(10000);
    form->setBDetailShow(true);
    form->setListViewData({"委托编号"}, {"1001"});
    auto* panel = form->viewWithTag(34697);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->backgroundColor().toRGB(), skin == 0 ? 0x292929u : 0xF7F7F7u);
  }
}

class OutlinePictureTest : public OutlineFormTest {
protected:
  // Real text metrics, so the layout fits the text as it is drawn.
  void SetUp() override {
    OutlineFormTest::SetUp();
    pango_ = std::make_unique<gfx::ScopedFontMetrics>(nullptr);
  }
  void TearDown() override {
    pango_.reset();
    OutlineFormTest::TearDown();
  }
  std::unique_ptr<gfx::ScopedFontMetrics> pango_;
};

TEST_F(OutlinePictureTest, OpenHeaderAndDatePickerOnPhoneAndTablet) {
  for (auto [pad, name] : {std::pair{false, "outline_form_phone.png"}, std::pair{true, "outline_form_tablet.png"}}) {
    SCOPED_TRACE(name);
    build(pad, pad ? 420 : 0, 150);
    table->SetComBoxTitleWithTag("09:30", 502);
    table->SetSysEditorText("500", 503);
    date->setText("20240315");
    date->doShowList(true);
    ASSERT_NE(table->m_qzrDatePicker(), nullptr);
    // The open header's arrow is drawn at its picture's size, turned down.
    auto* header = table->viewWithTag(QZRUIBaseTableView::kHeaderCellTag);
    ASSERT_NE(header, nullptr);
    auto* arrow = header->viewWithTag(QZRBaseTableCellView::kArrowTag);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(dynamic_cast<ui::ImageView*>(arrow)->image(), nullptr) << "the brand bundle's arrow";
    EXPECT_LT(arrow->bounds().size.width, 30);
    EXPECT_FALSE(arrow->transform().isIdentity());

    auto ctx = ui::Renderer::renderScreen();
    if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR")) ctx->writePng(std::filesystem::path(dir) / name);
    auto png = ctx->pngBytes();
    ASSERT_TRUE(png.has_value());
    auto image = gfx::Image::fromPngBytes(*png, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), ui::Device::current().screenBounds().size);
    ui::Alerts::topSheet()->dismissWithClickedButtonIndex(0, false);
  }
}

}  // namespace
