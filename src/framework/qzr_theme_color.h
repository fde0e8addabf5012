// Theme colours: the named colours every view takes instead of fixed values, so the whole
// interface follows the current skin (dark 0, light 1; core/qzr_skin.h). Each getter reads
// the skin index at the call; nothing is cached.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"

// Thirteen getters (the quote colours) forward to the chart settings (charts/
// qzr_tech_setting.h) and do not change with the skin.
struct qzrThemeColor {
  static gfx::Color qzrThemeBackgroundColor();
  static gfx::Color qzrThemeBackgroundColorHQ();
  static gfx::Color qzrThemeBackgroundColorJY();
  static gfx::Color qzrThemeBackgroundColorZX();
  // Title bar and page view: a pattern of "QZRnavbarbg.png" when it is found, else a plain colour.
  static gfx::Color qzrThemeBackgroundColorTitle();
  static gfx::Color qzrThemeBackgroundColorEditor();
  static gfx::Color qzrThemeBackgroundColorTableJY();
  static gfx::Color qzrThemeBackgroundColorSection();
  static gfx::Color qzrThemeTextColorForSection();
  // No colour: callers use the platform's default text colour.
  static std::optional<gfx::Color> qzrThemeTextColorNormal();
  static gfx::Color qzrThemeTextColorLabel();
  // Secondary text (stock codes, times, field titles, off states): dimmer than the main text
  // yet 4.5:1 on the skin's backgrounds and its selected rows (the light skin's pale blue
  // row picture "QZRReportContentSelect_1.png" included).
  static gfx::Color qzrThemeTextColorMinor();
  // The names under the phone tab bar's icons: a light grey on the dark skin's bar, the minor
  // grey on the light skin's pale bar and its pale red mark of the chosen tab.
  static gfx::Color qzrThemeTextColorTabBar();
  // The title of a menu row marked as chosen on the tablet: its picture ("QZRMenuSelect.png")
  // is navy on both skins, so the title is white on both.
  static gfx::Color qzrThemeTextColorSelectedRow();
  // The band behind a segmented control heading a login form (账号登录 / 预设账号 / 账号管理),
  // and the credit login's form: near black on the dark skin, near white on the light one.
  static gfx::Color qzrThemeBackgroundColorSegmentBar();
  // The title of a tab button drawn on "QZRTabButtonBg.png" (the intraday page's 分时 / 明细 /
  // 分价, the information page's 信息地雷 / F10 / 财务): white or black, whichever reads on the
  // picture (dark on both skins); the button text colour where the picture is missing.
  static gfx::Color qzrThemeTextColorTabButton();
  // Figures and names on the report rows' picture "QZRReportContentBG.png" (the finance
  // rows): the fixed text colour, darkened until it reads at 4.5:1 on the light skin's pale
  // rows; on the quote background where the picture is missing.
  static gfx::Color qzrThemeTextColorReportRow();
  // Titles of plain buttons and links: the platform's blue, lighter on the dark skin.
  static gfx::Color qzrThemeTintColor();
  // Rising and falling figures drawn on the skin's own pages (trade forms, query grids): the
  // chart's colours on the dark skin; on the light skin the same hues darkened until they read
  // at 4.5:1 on its darkest page fill (the section rows), so red still means up on white.
  // Quote panes stay dark in both skins and take the chart's colours (qzrThemeHQUpColor).
  static gfx::Color qzrThemeTextColorUp();
  static gfx::Color qzrThemeTextColorDown();
  // A text colour a form's layout file names for text drawn straight on the page: as it is on
  // the dark skin (the files are drawn for it); on the light skin darkened until it reads at
  // 4.5:1 on the darkest light page fill, so a pale grey or red meant for dark pages still reads.
  static gfx::Color qzrThemeTextColorOnPage(const gfx::Color& configured);
  // Volumes and sums beside the prices of a trade form: orange, darkened likewise on the light skin.
  static gfx::Color qzrThemeTextColorAmount();
  static gfx::Color qzrThemeTextColorReportTitle();
  static gfx::Color qzrThemeTextColorButton();
  static gfx::Color qzrThemeTextColorButtonSel();
  static gfx::Color qzrThemeTextColorEditor();
  static gfx::Color qzrThemeBorderColor();
  static gfx::Color qzrThemeBorderColorLabel();
  static gfx::Color qzrThemeBorderColorEditor();
  static gfx::Color qzrThemeBorderColorGrid();
  // The grid colour as its "r,g,b" text.
  static std::string qzrThemeGridColorString();
  static gfx::Color qzrThemeBackgroundColorTagView();
  // The indicator line colours, in order.
  static std::vector<gfx::Color> qzrThemeHQParamColors();
  static gfx::Color qzrThemeHQHideGridColor();
  static gfx::Color qzrThemeHQGridColor();
  static gfx::Color qzrThemeHQBalanceColor();
  static gfx::Color qzrThemeHQUpColor();
  static gfx::Color qzrThemeHQDownColor();
  // A price's colour against its base (the previous close) as both print with those decimals
  // and that divisor (qzrComparePrinted): up, down, or balance when they print alike.
  static gfx::Color qzrThemeHQPriceColor(int64_t value, int64_t base, int32_t decimals, int32_t divisor);
  static gfx::Color qzrThemeHQKLineUpColor();
  static gfx::Color qzrThemeHQKLineDownColor();
  static gfx::Color qzrThemeHQCursorColor();
  static gfx::Color qzrThemeHQFixTextColor();
  static gfx::Color qzrThemeHQAxisTextColor();
  static gfx::Color qzrThemeHQTipBackColor();
  static gfx::Color qzrThemeHQTitleBackColor();
  static gfx::Color qzrThemeHQTableSelectColor();
  static gfx::Color qzrThemeHQCursorBackColor();
  static gfx::Color qzrThemeHQCursorTextColor();
  static gfx::Color qzrThemeHQReportCellColor();
  static gfx::Color qzrThemeHQReportCellColorEx();

  // Instance operation of the group; answers none.
  static std::optional<std::string> qzrStringWithThemeSubFix(const std::string& text);
};

// A colour a view takes from the skin when it is made, taken again after a skin change (a
// skin change lays every view out): the view keeps how the colour is made, not the colour.
// A colour set on the view otherwise since stays.
class qzrSkinColour {
public:
  qzrSkinColour() = default;
  explicit qzrSkinColour(std::function<gfx::Color()> make);
  // The colour for the current skin (noted as the one given to the view).
  gfx::Color colour();
  // After a skin change, the new skin's colour when the view still shows the one given for
  // the old skin (`shown`); nothing otherwise, or when the skin is the same.
  std::optional<gfx::Color> renewed(const gfx::Color& shown);
  explicit operator bool() const { return static_cast<bool>(make_); }

private:
  std::function<gfx::Color()> make_;
  int32_t skin_ = 0;
  gfx::Color given_;
};

struct qzrThemeFont {
  // The bid/ask ladder font: HelveticaNeue at the configuration's "fWuDangFontSize" when
  // that is a whole number above 0, else the chart settings' drawing font.
  static gfx::Font qzrThemeHQWudangFont();
};
