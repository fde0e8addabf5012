/*
 * Builds the trading forms from their named definitions, on phone and on tablet, checks that the
 * tags and rows in kForms can be found, and renders each form to a PNG. Both form tests loop over
 * kForms: usePad picks the device, showForm puts the form in a new key window, and the window is
 * hidden again before the next form. fillSample writes sample values into the form by control tag
 * before rendering. Image files are written only when QZR_UI_SAMPLE_DIR is set. The last test
 * paints the shared number keyboard straight into a context, without a window.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "controls/qzr_keyboard_view.h"
#include "controls/qzr_property_string.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "controls_fixture.h"
#include "platform/gfx/cairo_context.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"

namespace {

// One form with what must be found in it. The same tags and rows are checked on both devices, so
// where a tablet layout exists, both layouts have to contain them.
struct Form {
  const char* definition;
  const char* tabletDefinition;  // the tablet's own layout, when it has one
  const char* title;
  std::vector<long> tags;
  // Row names for getCellWithFlag. An empty list skips the row check, as for the buy and sell
  // forms.
  std::vector<const char*> rows;
};

const Form kForms[] = {
    {"qzrUITradeLogin", nullptr, "交易登录", {1000, 1001, 2000, 2001, 5000, 4000, 4001}, {"QZRZHLX", "QZRTXMM"}},
    {"qzrUITradeBuyStock_NewVersion", "qzrUITradeBuyStock_NewVersion_ipad", "买入", {1000, 1001, 2000, 2001, 2002, 3000, 4998, 5000, 5001, 5030, 8000, 8001, 9000, 9001}, {}},
    {"qzrUITradeSaleStock_NewVersion", "qzrUITradeSaleStock_NewVersion_ipad", "卖出", {1000, 1001, 2000, 2001, 2002, 3000, 4998, 5000, 5001, 5030, 8000, 8001, 9000, 9001}, {}},
    {"qzrUITradeBankDealer_NewVersion", nullptr, "银行转证券", {1000, 1001, 2000, 2001, 2002, 3000, 3001, 4000}, {"QZRZJZH", "QZRKYJE", "QZRYHMM", "QZRZJMM"}},
    {"qzrUITradeDealerBank_NewVersion", nullptr, "证券转银行", {1000, 1001, 2000, 2001, 2002, 3000, 3001, 4000}, {"QZRZJZH", "QZRKYJE", "QZRYHMM", "QZRZJMM"}},
};

// Reads the current device, so usePad has to come first. A form without a tablet layout uses its
// ordinary definition there too.
const char* definitionOf(const Form& form) {
  return ui::Device::current().isPad() && form.tabletDefinition ? form.tabletDefinition : form.definition;
}

class FormRenderTest : public qzrtest::ControlsTest {
protected:
  // A screen as the trading pages show it: a title bar and the form under it; on a tablet
  // the form sits in a 500 x 600 panel over the dimmed page, as its pop-over does.
  std::shared_ptr<qzrUIVCBaseView> showForm(const Form& form) {
    // Kept in the fixture rather than returned, because the caller gets just the form view and
    // still has to hide this window when it is done.
    window = makeKeyWindow();
    gfx::Rect screen = ui::Device::current().screenBounds();
    window->setBackgroundColor(gfx::Color::rgb255(20, 22, 26));
    gfx::Rect area = screen;
    if (ui::Device::current().isPad()) {
      auto dim = std::make_shared<ui::View>(screen);
      dim->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.45));
      window->addSubview(dim);
      // Centres the panel: a 768 x 1024 screen would give the origin (134, 212).
      area = gfx::Rect((screen.size.width - 500) / 2, (screen.size.height - 600) / 2, 500, 600);
    }
    auto panel = std::make_shared<ui::View>(area);
    panel->setBackgroundColor(gfx::Color::rgb255(14, 16, 20));
    panel->layer().cornerRadius = ui::Device::current().isPad() ? 8 : 0;
    panel->setClipsToBounds(true);
    window->addSubview(panel);
    // On the phone the title starts 20 points down and the bar behind it is 64 high, so the strip
    // above the title has the bar's colour. In the tablet panel the bar is just the title's 44
    // points.
    double top = ui::Device::current().isPad() ? 0 : 20;
    auto bar = std::make_shared<ui::View>(gfx::Rect(0, 0, area.size.width, top + 44));
    bar->setBackgroundColor(gfx::Color::rgb255(34, 35, 36));
    auto title = std::make_shared<ui::Label>(gfx::Rect(0, top, area.size.width, 44));
    title->setText(form.title);
    title->setTextAlignment(gfx::TextAlignment::Center);
    title->setTextColor(gfx::Color::white());
    title->setFont(gfx::Font::boldSystem(18));
    bar->addSubview(title);
    panel->addSubview(bar);
    // The form takes what the bar leaves: in the tablet panel 600 - 44 = 556 points, on the phone
    // the screen height less 64.
    auto page = qzrUIVCBaseView::create(gfx::Rect(0, top + 44, area.size.width, area.size.height - top - 44));
    page->setBackgroundColor(gfx::Color::rgb255(14, 16, 20));
    page->setTableConfig(definitionOf(form));
    panel->addSubview(page);
    return page;
  }
  std::shared_ptr<ui::Window> window;
};

// Covers every form on both devices. Right edges are compared in the table's own coordinates, with
// 0.001 allowed for rounding, so a control nested in a row is measured from the table's left edge.
TEST_F(FormRenderTest, TradingDefinitionsProvideTheTagsAndRowsTheirPagesAddress) {
  for (bool pad : {false, true}) {
    usePad(pad);
    for (const auto& form : kForms) {
      auto page = showForm(form);
      // Fatal, because a form without tables would fail every lookup below. The checks after it
      // are not, so one run lists all missing tags and rows.
      ASSERT_FALSE(page->tables().empty()) << form.definition;
      for (long tag : form.tags) EXPECT_NE(page->getViewWithTag(tag), nullptr) << form.definition << " " << tag;
      for (const char* name : form.rows) EXPECT_NE(page->getCellWithFlag(name), nullptr) << form.definition << " " << name;
      // Every control stays inside its table's width.
      for (const auto& table : page->tables())
        for (const auto& control : table->registeredControls())
          EXPECT_LE(control->convertRectTo(control->bounds(), table.get()).maxX(), table->bounds().size.width + 0.001)
              << form.definition << " " << control->className();
      window->setHidden(true);
    }
  }
}

// Fills a form with what its page would show, so the picture looks like the real screen.
void fillSample(qzrUIVCBaseView& page, const std::string& definition) {
  // The definition name picks the sample. "Bank" matches both transfer forms, and whatever is left
  // is treated as buy or sell, so a new kind of form needs its own branch before the last one.
  // Callers pass form.definition, never the tablet name, so both layouts get the same values.
  if (definition == "qzrUITradeLogin") {
    // The two lists run in parallel, entry by entry, and the last argument is the tag of the
    // control to fill.
    page.setComBoxData(std::vector<std::string>{"0", "1"}, std::vector<std::string>{"资金账号", "客户号"}, 0, 1001);
    page.setComBoxData(std::vector<std::string>{"310000123456", "310000654321"},
                       std::vector<std::string>{"310000123456", "310000654321"}, 0, 1000);
    page.setEditorText("123456", std::nullopt, 2000, false);
  } else if (definition.find("Bank") != std::string::npos) {
    page.setComBoxData(std::vector<std::string>{"0"}, std::vector<std::string>{"人民币"}, 0, 1000);
    page.setComBoxData(std::vector<std::string>{"ICBC", "CMB"}, std::vector<std::string>{"工商银行", "招商银行"}, 1, 1001);
    page.setLabelText("310000123456", 3001);
    page.setLabelText("25,386.40", 3000);
  } else {
    page.setComBoxData(std::vector<std::string>{"SHACCOUNT"}, std::vector<std::string>{"A123456789"}, 0, 1000);
    page.setComBoxData(std::vector<std::string>{"0"}, std::vector<std::string>{"限价委托"}, 0, 1001);
    page.setEditorText("600000", std::nullopt, 2000, false);
    page.setLabelText("浦发银行", 3000);
    page.setButtonTitle("10.52", gfx::Color::rgb255(255, 90, 90), ui::ControlStateNormal, 4998);
    page.setEditorText("10.52", std::nullopt, 2001, false);
    page.setButtonTitle("25,386.40", gfx::Color::white(), ui::ControlStateNormal, 5000);
    page.setButtonTitle("2400", gfx::Color::rgb255(255, 180, 60), ui::ControlStateNormal, 5001);
    page.setEditorText("1000", std::nullopt, 2002, false);
    // Tags 5004-5008 are the asks (first to fifth), 5009-5013 the bids.
    const char* levels[] = {"10.53", "10.54", "10.55", "10.56", "10.57", "10.52", "10.51", "10.50", "10.49", "10.48"};
    const char* volumes[] = {"1268", "530", "2210", "96", "4150", "880", "1730", "402", "3320", "615"};
    // One pass fills both price columns: i = 0 goes to price tag 5004 and volume tag 5017, i = 9
    // to 5013 and 5026. The first five prices are red, the other five green.
    for (int i = 0; i < 10; ++i) {
      gfx::Color colour = i < 5 ? gfx::Color::rgb255(255, 90, 90) : gfx::Color::rgb255(60, 200, 110);
      page.setButtonTitle(levels[i], colour, ui::ControlStateNormal, 5004 + i);
      page.setButtonTitle(volumes[i], gfx::Color::rgb255(255, 180, 60), ui::ControlStateNormal, 5017 + i);
    }
    page.setButtonTitle("12.6万", gfx::Color::rgb255(200, 203, 210), ui::ControlStateNormal, 4999);
  }
}

TEST_F(FormRenderTest, FormsRenderOnPhoneAndTablet) {
  gfx::ScopedFontMetrics pango(nullptr);
  // Null when the variable is not set. The forms are then still rendered and encoded, but nothing
  // is written to disk.
  const char* dir = std::getenv("QZR_UI_SAMPLE_DIR");
  for (bool pad : {false, true}) {
    usePad(pad);
    for (const auto& form : kForms) {
      auto page = showForm(form);
      fillSample(*page, form.definition);
      auto png = ui::Renderer::renderScreen();
      ASSERT_NE(png, nullptr);
      auto bytes = png->pngBytes();
      ASSERT_TRUE(bytes && !bytes->empty()) << form.definition;
      if (dir) {
        // Named after the layout in use, so the buy form gives
        // "qzrUITradeBuyStock_NewVersion_phone.png" and
        // "qzrUITradeBuyStock_NewVersion_ipad_tablet.png", and neither device overwrites the
        // other's picture.
        std::string name = std::string(definitionOf(form)) + (pad ? "_tablet.png" : "_phone.png");
        png->writePng(std::filesystem::path(dir) / name);
      }
      // renderScreen is not told which window to draw, so a finished form must be off the screen
      // before the next one is shown.
      window->setHidden(true);
    }
  }
}

TEST_F(FormRenderTest, NumericKeyboardRendersItsKeys) {
  gfx::ScopedFontMetrics pango(nullptr);
  auto keyboard = qzrKeyboardView::shareKeyboardView();
  ASSERT_NE(keyboard, nullptr);
  keyboard->setKeyboardViewType(kQzrKeyIsNumber | kQzrKeyNoAbc);
  // The keyboard is in no window here, so the test asks for the layout itself before it reads the
  // frame and paints.
  keyboard->layoutIfNeeded();
  gfx::CairoContext context(keyboard->frame().size, 2);
  ui::Renderer::paintView(*keyboard, context);
  auto bytes = context.pngBytes();
  ASSERT_TRUE(bytes && !bytes->empty());
  if (const char* dir = std::getenv("QZR_UI_SAMPLE_DIR"))
    context.writePng(std::filesystem::path(dir) / "qzrStockKeyboardView_phone.png");
}

}  // namespace
