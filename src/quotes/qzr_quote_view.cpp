/*
 * Builds and fills the quote header of one security: small labels and buttons that are made on
 * first use, kept in members, and afterwards only moved or given new texts. A change of frame or
 * of stock picks one of three layouts (phone, phone fund, tablet), which places its own controls
 * and hides those of the others. A price record takes the second path: it is copied by the panel
 * class, lends its name to the stock, and is then printed into whichever controls exist. The two
 * paths may come in either order, because layouts start values as placeholders and the filling
 * code checks each control for null. The buttons lead outwards, to the delegate for the user's
 * stock list and to a list page for the sector.
 */
#include "quotes/qzr_quote_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "charts/qzr_price_scale.h"
#include "charts/qzr_quote_records.h"
#include "charts/qzr_quote_text.h"
#include "charts/qzr_tech_setting.h"
#include "core/image_ext.h"
#include "core/qzr_ui_ext.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_navigation.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/format.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "quotes/qzr_user_stock.h"

namespace {

constexpr const char* kQuoteFontName = "HelveticaNeue";
constexpr const char* kQuoteBoldFontName = "HelveticaNeue-Bold";

// Texts that shrink to fit go down to half their size.
constexpr double kQuoteMinimumScale = 0.5;

void quoteShrinkToFit(ui::Label& label) {
  label.setAdjustsFontSizeToFitWidth(true);
  label.setMinimumScaleFactor(kQuoteMinimumScale);
}

// The value font of the phone layout (13, 18 on a tablet).
double quoteValueFontSize() { return ui::isPad() ? 18 : 13; }

// NUL counts as blank along with spaces, tabs and line ends, so padding on either side of a name
// goes away: " AB \0" gives "AB". A text of blanks alone comes back empty, which the callers treat
// as no name.
std::string quoteTrimmedName(std::string text) {
  const auto blank = [](unsigned char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && blank(static_cast<unsigned char>(text[first]))) ++first;
  return text.substr(first);
}

// A label made once: font, alignment, colour, clear background, optional first text.
std::shared_ptr<ui::Label> quoteLabel(ui::View& parent, std::shared_ptr<ui::Label>& slot, gfx::Rect frame,
                                      const gfx::Font& font, gfx::TextAlignment align, const gfx::Color& colour,
                                      std::optional<std::string> text, bool shrink) {
  // The slot is the caller's member, so a label made here is found again on the next layout. From
  // then on only the frame is applied: font, colour, alignment and text arguments are ignored,
  // which keeps values already printed in place through a relayout. Anything that must change
  // later has to be set by the caller itself.
  if (!slot) {
    slot = std::make_shared<ui::Label>(frame);
    slot->setFont(font);
    slot->setTextAlignment(align);
    slot->setTextColor(colour);
    slot->setBackgroundColor(gfx::Color::clear());
    slot->setAdjustsFontSizeToFitWidth(shrink);
    if (shrink) slot->setMinimumScaleFactor(kQuoteMinimumScale);
    if (text) slot->setText(*text);
    parent.addSubview(slot);
  } else {
    slot->setFrame(frame);
  }
  return slot;
}

// A value button made once: clear background, title "-", the font, title aligned as asked.
std::shared_ptr<ui::Button> quoteValueButton(ui::View& parent, std::shared_ptr<ui::Button>& slot, gfx::Rect frame,
                                             const gfx::Font& font, ui::ContentHorizontalAlignment align) {
  // Works as quoteLabel does: the "-" title stands only until the first value is set, and a
  // relayout moves the button without resetting its title, colour or font.
  if (!slot) {
    slot = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
    slot->setBackgroundColor(gfx::Color::clear());
    setQzrTitle(*slot, "-");
    if (auto* label = slot->titleLabel()) label->setFont(font);
    slot->setContentHorizontalAlignment(align);
    parent.addSubview(slot);
  } else {
    slot->setFrame(frame);
  }
  return slot;
}

// The lines of a two-line button title (setQzrTitleEx) in the button's font and colour.
void quoteStyleTitleLines(ui::Button& button, const gfx::Font& font, const gfx::Color& colour) {
  // The lines are told from the button's other labels by their tag, and lower tags are skipped.
  // Call this after setQzrTitleEx, since only lines that already exist get the style.
  for (auto& sub : button.subviews()) {
    auto* line = dynamic_cast<ui::Label*>(sub.get());
    if (!line || line->tag() < kQzrTitleLineTag) continue;
    line->setFont(font);
    line->setTextColor(colour);
    line->setTextAlignment(gfx::TextAlignment::Center);
    line->setAdjustsFontSizeToFitWidth(true);
    line->setMinimumScaleFactor(kQuoteMinimumScale);
  }
}

gfx::Font quoteSectorFont() { return gfx::Font::named(kQuoteBoldFontName, ui::isPad() ? 25 : 14); }

void quoteSetButtonFont(ui::Button* button, double size) {
  if (button && button->titleLabel()) button->titleLabel()->setFont(gfx::Font::named(kQuoteFontName, size));
}

}  // namespace

// True for 113 to 116 and for the sixteen types 0x4600 to 0x460F. The mask drops the lowest hex
// digit before comparing, so 0x4604 becomes 0x4600 and matches, while 0x4610 does not. This test
// chooses both the phone layout and the filling routine, so the two stay in step.
bool qzrQuoteIsFundType(int32_t marketType) {
  const auto t = static_cast<uint32_t>(marketType);
  return (t >= 113 && t <= 116) || (t & 0xFFF0u) == 0x4600u;
}

// Within the fund types a lowest hex digit of 4 marks a money fund, as in 0x4604. The types 113 to
// 115 are 0x71 to 0x73 and fail the test; 116 is 0x74.
bool qzrQuoteIsMoneyFundType(int32_t marketType) {
  const auto t = static_cast<uint32_t>(marketType);
  return t == 116 || (qzrQuoteIsFundType(marketType) && (t & 0x000Fu) == 4);
}

// ---- set-up ---------------------------------------------------------------------------------

std::shared_ptr<qzrQuoteView> qzrQuoteView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrQuoteView>(frame);
  view->initdata();
  // The panel's switches and ladder belong to the panel's drawing, which the header has not.
  if (view->btnPrice()) view->btnPrice()->setHidden(true);
  if (view->btnWuKou()) view->btnWuKou()->setHidden(true);
  if (view->pScrollView()) view->pScrollView()->setHidden(true);
  // The qualified call goes past the panel's own override to the base class. The request flag is
  // written after it, so the header starts with the flag off whatever joining the link did to it.
  view->qzrHqBaseView::onSetViewRequest(true);
  view->setBRequest(false);
  return view;
}

qzrQuoteView::qzrQuoteView(gfx::Rect frame) : qzrPriceView(frame) {}

// Setting true hides an existing button at once. Setting false only records the wish: the button
// is made or shown again by the next phone layout.
void qzrQuoteView::setHasNoAddBtn(bool v) {
  hasNoAddBtn_ = v;
  if (btnAddDelStock_ && v) btnAddDelStock_->setHidden(true);
}

// Without a stock the type is 0, which is not a fund type.
int32_t qzrQuoteView::currentType() const { return pStockInfo() ? pStockInfo()->stockType() : 0; }

// Layout is done here directly and not in layoutSubviews, so calling it with an unchanged frame is
// enough to force a complete relayout.
void qzrQuoteView::setFrame(gfx::Rect frame) {
  qzrPriceView::setFrame(frame);
  if (ui::isPad()) layoutSubviews_ipad();
  else layoutSubviews_iphone();
}

// Places nothing. It reads the colours from the skin again, because quoteLabel applies a colour
// only when it makes a label and would otherwise leave the old one after a change of skin. The
// null check is needed as each layout makes only some of these labels.
void qzrQuoteView::layoutSubviews() {
  qzrPriceView::layoutSubviews();
  if (!ui::isPad()) setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  for (ui::Label* label : {lblTotal_.get(), lblStockName_.get(), lblMaxPrice_.get(), lblMinPrice_.get(),
                           lblOpenPrice_.get(), lblTime_.get(), lblPreColsePrice_.get()}) {
    if (label) label->setTextColor(qzrThemeColor::qzrThemeHQBalanceColor());
  }
}

void qzrQuoteView::setStockInfo(const std::shared_ptr<qzrStockInfo>& stock, int32_t request) {
  qzrPriceView::setStockInfo(stock, request);
  // The new stock may belong to a different layout, for instance a fund after a share, so the
  // current frame is applied once more to choose and place the right controls.
  setFrame(frame());
}

void qzrQuoteView::setPriceData(const void* data, std::size_t len) {
  qzrPriceView::setPriceData(data, len);
  // A null record clears the flag, and UpdateLabelData then returns early and leaves the last
  // texts standing. The panel's copy has to come first, because everything below reads it back
  // through priceData().
  hasRecord_ = data != nullptr;
  if (auto& stock = pStockInfo()) {
    const std::string name = quoteTrimmedName(qzrPriceDataStockName(priceData()).value_or(""));
    // The record's name is written into the stock object itself, and the labels later take it from
    // there. A blank name in the record leaves the known one untouched.
    if (!name.empty()) stock->setStockName(name);
  }
  const int32_t t = currentType();
  const bool sector = qzrPriceFamilyOf(t) == qzrPriceFamily::Stock && t != 51 && t != 52;
  if (BtnBlockValue_) BtnBlockValue_->setHidden(!sector);
  UpdateLabelData();
}

// The controls of all three layouts, with null for those not made yet. A control added to a layout
// must be added here too, or it stays on screen when another layout takes over.
std::vector<ui::View*> qzrQuoteView::allLayoutViews() const {
  return {lblStockName_.get(),         lblStockCode_.get(),        btnAddDelStock_.get(),
          btnNewPriceValue_.get(),     lblRatio_.get(),            lblRatioValue_.get(),
          lblRange_.get(),             lblRangeValue_.get(),       lblTotal_.get(),
          lblTotalValue_.get(),        lblMaxPrice_.get(),         BtnMaxPriceValue_.get(),
          lblMinPrice_.get(),          BtnMinPriceValue_.get(),    lblOpenPrice_.get(),
          BtnOpenPriceValue_.get(),    lblPreColsePrice_.get(),    BtnPreColsePriceValue_.get(),
          lblTime_.get(),              lblTimeValue_.get(),        BtnBlockValue_.get(),
          lbOutFundNameTitle_.get(),   lbOutFundName_.get(),       lbOutFundPriceTitle_.get(),
          lbOutFundPrice_.get(),       lbOutFundValueTitle1_.get(), lbOutFundValue1_.get(),
          lbOutFundValueTitle2_.get(), lbOutFundValue2_.get()};
}

// Hides first and shows second. Null entries in the list are allowed, so a layout can pass nullptr
// in place of a control it doesn't want, and the first pass then hides that control.
void qzrQuoteView::showLayoutViews(const std::vector<ui::View*>& shown) {
  for (ui::View* view : allLayoutViews()) {
    if (view && std::find(shown.begin(), shown.end(), view) == shown.end()) view->setHidden(true);
  }
  for (ui::View* view : shown) {
    if (view) view->setHidden(false);
  }
}

// ---- layouts --------------------------------------------------------------------------------

void qzrQuoteView::layoutSubviews_iphone() {
  // With no stock nothing is made or moved; setStockInfo runs the layout again once there is one.
  if (!pStockInfo()) return;
  if (qzrQuoteIsFundType(currentType())) {
    layoutOutFundSubviews_iphone();
    return;
  }
  const gfx::Rect b = bounds();
  const double X = b.origin.x, Y = b.origin.y, W = b.size.width, H = b.size.height;
  // Content height: a view higher than 60 gets a fixed 50, a lower one its height less 10, so 60
  // also gives 50 and 54 gives 44. The content starts 5 below the top.
  const double R = H > 60 ? 50 : H - 10;
  const double T = Y + 5;
  const double third = W / 3;
  const gfx::Font F = gfx::Font::named(kQuoteFontName, quoteValueFontSize());
  const gfx::Color balance = qzrThemeColor::qzrThemeHQBalanceColor();
  const auto centre = gfx::TextAlignment::Center;

  const gfx::ImagePtr addImage = imageQzrNamed(kAddStockImage);
  const double imageWidth = addImage ? addImage->size().width : 0;
  const double imageHeight = addImage ? addImage->size().height : 0;
  // Width kept free for the add/delete button at the end of the first column: the image plus 4, or
  // 14 if the image can't be loaded. It is taken off the price's width even when the button is
  // switched off, so the columns don't shift.
  const double side = imageWidth > 0 ? imageWidth + 4 : 14;

  // 1. Last price, kept off the screen's edge: a wide price fills its button.
  const double inset = kPhoneEdgeInset;
  // The last price has the upper two thirds of the content height and the change line the lower
  // third: 33.3 and 16.7 of 50.
  const gfx::Rect priceRect(X + inset, T, third - side - inset, 2 * R / 3);
  const bool newPrice = !btnNewPriceValue_;
  quoteValueButton(*this, btnNewPriceValue_, priceRect, gfx::Font::named(kQuoteBoldFontName, 25),
                   ui::ContentHorizontalAlignment::Center);
  if (newPrice) {
    btnNewPriceValue_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    if (auto* label = btnNewPriceValue_->titleLabel()) quoteShrinkToFit(*label);
  }

  // 2. Add/delete button.
  if (!hasNoAddBtn_) {
    const gfx::Rect addRect(X + third - side + 2, T + (R - imageHeight) / 2, side, side);
    if (!btnAddDelStock_) {
      btnAddDelStock_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, addRect);
      setQzrBackgroundImage(*btnAddDelStock_, addImage);
      btnAddDelStock_->addTarget(std::static_pointer_cast<qzrQuoteView>(sharedView()), &qzrQuoteView::OnAddOrDelStock,
                                 ui::ControlEventTouchUpInside);
      addSubview(btnAddDelStock_);
    } else {
      btnAddDelStock_->setFrame(addRect);
    }
  }

  // 3. Change line.
  quoteLabel(*this, lblRatioValue_, gfx::Rect(X + inset, T + 2 * R / 3, third - side - inset, R / 3), F, centre,
             balance, "-", true);

  // 4. Second column: amount, high, low.
  const double x2 = X + third + 5;
  // Width of a value, next to a caption of 20. For a view 360 wide a third is 120, so v = 480 / 7
  // + 5, about 73.6; the second column then starts at 125 and the third at about 218.6.
  const double v = 4 * third / 7 + 5;
  const double row = R / 3;
  quoteLabel(*this, lblTotal_, gfx::Rect(x2, T, 20, row), F, centre, balance, "额:", false);
  quoteLabel(*this, lblTotalValue_, gfx::Rect(x2 + 20, T, v, row), F, centre, balance, "-", true);
  quoteLabel(*this, lblMaxPrice_, gfx::Rect(x2, T + row, 20, row), F, centre, balance, "高:", false);
  quoteValueButton(*this, BtnMaxPriceValue_, gfx::Rect(x2 + 20, T + row, v, row), F, ui::ContentHorizontalAlignment::Left);
  quoteLabel(*this, lblMinPrice_, gfx::Rect(x2, T + 2 * row, 20, row), F, centre, balance, "低:", false);
  quoteValueButton(*this, BtnMinPriceValue_, gfx::Rect(x2 + 20, T + 2 * row, v, row), F,
                   ui::ContentHorizontalAlignment::Left);

  // 5. Third column: open, previous close, time.
  const double x3 = x2 + 20 + v;
  quoteLabel(*this, lblOpenPrice_, gfx::Rect(x3, T, 20, row), F, centre, balance, "开:", false);
  quoteValueButton(*this, BtnOpenPriceValue_, gfx::Rect(x3 + 20, T, v, row), F, ui::ContentHorizontalAlignment::Left);
  quoteLabel(*this, lblPreColsePrice_, gfx::Rect(x3, T + row, 20, row), F, centre, balance, "收:", false);
  quoteValueButton(*this, BtnPreColsePriceValue_, gfx::Rect(x3 + 20, T + row, v, row), F,
                   ui::ContentHorizontalAlignment::Left);
  quoteLabel(*this, lblTime_, gfx::Rect(x3, T + 2 * row, 20, row), F, centre, balance, "时:", false);
  quoteLabel(*this, lblTimeValue_, gfx::Rect(x3 + 20, T + 2 * row, v, row), F, centre, balance, ":", true);

  // 6. Sector button, to the right edge.
  const double sx = x3 + 20 + v;
  // The sector button takes what the columns leave. At a width of 360 they end at about 312.1 and
  // leave 47.9. With the origin at 0 the rest is 2/7 of the width less 55, which falls below zero
  // under a width of about 192; the lower limit of 0 keeps the frame valid there.
  const gfx::Rect sectorRect(sx, T, std::max(0.0, W - sx), R);
  if (!BtnBlockValue_) {
    BtnBlockValue_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, sectorRect);
    BtnBlockValue_->setBackgroundColor(gfx::Color::clear());
    if (auto* label = BtnBlockValue_->titleLabel()) {
      label->setFont(quoteSectorFont());
      quoteShrinkToFit(*label);
      label->setTextAlignment(centre);
    }
    BtnBlockValue_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    setQzrTitleColor(*BtnBlockValue_, balance);
    // Placeholder in the two-line form that UpdateLabelData uses later: sector name above, change
    // below. The styling comes after it because it works on the lines this call makes.
    setQzrTitleEx(*BtnBlockValue_, "-\r\n-");
    quoteStyleTitleLines(*BtnBlockValue_, quoteSectorFont(), balance);
    BtnBlockValue_->addTarget(std::static_pointer_cast<qzrQuoteView>(sharedView()), &qzrQuoteView::OnBtnBlock,
                              ui::ControlEventTouchUpInside);
    addSubview(BtnBlockValue_);
  } else {
    BtnBlockValue_->setFrame(sectorRect);
  }

  // Read before showLayoutViews, which hides the button because it isn't in the list below. After
  // a fund layout has hidden it, the button therefore stays hidden until a record with a sector
  // code shows it again.
  const bool sectorShown = !BtnBlockValue_->isHidden();
  showLayoutViews({btnNewPriceValue_.get(), hasNoAddBtn_ ? nullptr : btnAddDelStock_.get(), lblRatioValue_.get(),
                   lblTotal_.get(), lblTotalValue_.get(), lblMaxPrice_.get(), BtnMaxPriceValue_.get(),
                   lblMinPrice_.get(), BtnMinPriceValue_.get(), lblOpenPrice_.get(), BtnOpenPriceValue_.get(),
                   lblPreColsePrice_.get(), BtnPreColsePriceValue_.get(), lblTime_.get(), lblTimeValue_.get()});
  // The sector button keeps the visibility the record decided.
  BtnBlockValue_->setHidden(!sectorShown);
  setNeedsDisplay();
}

void qzrQuoteView::layoutSubviews_ipad() {
  const gfx::Rect b = bounds();
  const double X = b.origin.x, Y = b.origin.y, W = b.size.width, H = b.size.height;
  const double x0 = X + 5;
  // A view higher than 80 gets a content height of 70, a lower one its height less 10. The name
  // takes two thirds of it and the code one third; the pairs to the right use two rows of half the
  // height each.
  const double R = H > 80 ? 70 : H - 10;
  // P is the width of the last price and c the unit for the pairs after it: a caption takes c and
  // its value 2c, three pairs side by side. A width of 768 gives P = 160 and c = 53, so the pairs
  // start at 293, 452 and 611.
  const double P = std::trunc(5 * W / 24);
  const double c = std::trunc(P / 3);
  const bool pad = ui::isPad();
  const gfx::Font F = gfx::Font::named(kQuoteFontName, pad ? 18 : 10);
  const gfx::Color white = gfx::Color::white();
  const auto centre = gfx::TextAlignment::Center;
  const auto left = gfx::TextAlignment::Left;

  const bool newName = !lblStockName_;
  quoteLabel(*this, lblStockName_, gfx::Rect(x0, Y, W / 6, 2 * R / 3), gfx::Font::named(kQuoteBoldFontName, pad ? 28 : 12),
             centre, gfx::Color::yellow(), "-", true);
  if (newName) lblStockName_->setTextColor(gfx::Color::yellow());
  quoteLabel(*this, lblStockCode_, gfx::Rect(x0, Y + 2 * R / 3, W / 6, R / 3), F, centre, white, "-", false);

  const bool newPrice = !btnNewPriceValue_;
  quoteValueButton(*this, btnNewPriceValue_, gfx::Rect(x0 + W / 6, Y, P, R),
                   gfx::Font::named(kQuoteBoldFontName, pad ? 25 : 16), ui::ContentHorizontalAlignment::Center);
  if (newPrice) {
    if (auto* label = btnNewPriceValue_->titleLabel()) quoteShrinkToFit(*label);
  }

  const double x = x0 + W / 6 + P;
  const double row = R / 2;
  quoteLabel(*this, lblRatio_, gfx::Rect(x, Y, c, row), F, left, white, "涨跌", false);
  quoteLabel(*this, lblRatioValue_, gfx::Rect(x + c, Y, 2 * c, row), F, left, white, "-", true);
  quoteLabel(*this, lblRange_, gfx::Rect(x, Y + row, c, row), F, left, white, "幅度", false);
  quoteLabel(*this, lblRangeValue_, gfx::Rect(x + c, Y + row, 2 * c, row), F, left, white, std::string(), true);
  quoteLabel(*this, lblMaxPrice_, gfx::Rect(x + 3 * c, Y, c, row), F, left, white, "最高", false);
  quoteValueButton(*this, BtnMaxPriceValue_, gfx::Rect(x + 4 * c, Y, 2 * c, row), F,
                   ui::ContentHorizontalAlignment::Left);
  quoteLabel(*this, lblMinPrice_, gfx::Rect(x + 3 * c, Y + row, c, row), F, left, white, "最低", false);
  quoteValueButton(*this, BtnMinPriceValue_, gfx::Rect(x + 4 * c, Y + row, 2 * c, row), F,
                   ui::ContentHorizontalAlignment::Left);
  quoteLabel(*this, lblOpenPrice_, gfx::Rect(x + 6 * c, Y, c, row), F, left, white, "开盘", false);
  quoteValueButton(*this, BtnOpenPriceValue_, gfx::Rect(x + 7 * c, Y, 2 * c, row), F,
                   ui::ContentHorizontalAlignment::Left);
  quoteLabel(*this, lblTime_, gfx::Rect(x + 6 * c, Y + row, c, row), F, left, white, "时间", false);
  quoteLabel(*this, lblTimeValue_, gfx::Rect(x + 7 * c, Y + row, 2 * c, row), F, left, white, ":", true);

  // This layout makes no amount, previous close, sector or add/delete controls. Those members stay
  // null on a tablet, which is why the filling code checks each one before use.
  showLayoutViews({lblStockName_.get(), lblStockCode_.get(), btnNewPriceValue_.get(), lblRatio_.get(),
                   lblRatioValue_.get(), lblRange_.get(), lblRangeValue_.get(), lblMaxPrice_.get(),
                   BtnMaxPriceValue_.get(), lblMinPrice_.get(), BtnMinPriceValue_.get(), lblOpenPrice_.get(),
                   BtnOpenPriceValue_.get(), lblTime_.get(), lblTimeValue_.get()});
  setNeedsDisplay();
}

void qzrQuoteView::layoutOutFundSubviews_iphone() {
  const gfx::Rect b = bounds();
  const double X = b.origin.x, Y = b.origin.y, W = b.size.width, H = b.size.height;
  const double half = std::trunc(W / 2);
  const double x0 = X + 5;
  const double c = std::trunc(half / 3);
  // A height over 60 gives 54, otherwise the height less 6: 50 gives 44.
  const double R = H > 60 ? 54 : H - 6;
  const gfx::Font F = gfx::Font::named(kQuoteFontName, 13);
  // The skin's label colour, made to read on the header's quote background, which stays dark
  // on the light skin too.
  const gfx::Color titleColour =
      gfx::readableOn(qzrThemeColor::qzrThemeTextColorLabel(), qzrThemeColor::qzrThemeBackgroundColorHQ());
  const gfx::Color balance = qzrThemeColor::qzrThemeHQBalanceColor();
  const auto centre = gfx::TextAlignment::Center;
  const auto left = gfx::TextAlignment::Left;
  const bool money = qzrQuoteIsMoneyFundType(currentType());
  const double leftValueWidth = std::trunc(2 * half / 3) - 2;

  // 1. Left half: the name (one row for money funds), the net value for the others.
  const double nameY = money ? Y + R / 3 : Y;
  // A money fund's name sits alone in the middle third: of 54 it covers 18 to 36. Other funds have
  // the name in the upper half and the net value in the lower.
  const double nameH = money ? R / 3 : R / 2;
  quoteLabel(*this, lbOutFundNameTitle_, gfx::Rect(x0, nameY, c, nameH), F, centre, titleColour, "基金名称", false);
  const bool newName = !lbOutFundName_;
  quoteLabel(*this, lbOutFundName_, gfx::Rect(x0 + c + 2, nameY, leftValueWidth, nameH), F, left, gfx::Color::yellow(),
             "-", true);
  if (newName) lbOutFundName_->setTextColor(gfx::Color::yellow());
  quoteLabel(*this, lbOutFundPriceTitle_, gfx::Rect(x0, Y + R / 2, c, R / 2), F, centre, titleColour, "基金净值", false);
  quoteLabel(*this, lbOutFundPrice_, gfx::Rect(x0 + c + 2, Y + R / 2, leftValueWidth, R / 2), F, left, balance, "-",
             true);

  // 2. Right half: two value rows.
  const double rx = x0 + half;
  // The 50 taken off here makes room for the add/delete button. For a width of 375, half is 187
  // and c is 62: the right half starts at 192, its values run from 256 to 330, and the button
  // begins at 335.
  const double rightValueWidth = std::trunc(2 * half / 3) - 50;
  // Made without a text, as quoteLabel would apply one only the first time. The same two captions
  // serve money funds and other funds, so their texts are set on every layout.
  quoteLabel(*this, lbOutFundValueTitle1_, gfx::Rect(rx, Y, c, R / 2), F, centre, titleColour, std::nullopt, false);
  lbOutFundValueTitle1_->setText(money ? "万份收益" : "周涨幅");
  quoteLabel(*this, lbOutFundValue1_, gfx::Rect(rx + c + 2, Y, rightValueWidth, R / 2), F, left, balance, "-", true);
  quoteLabel(*this, lbOutFundValueTitle2_, gfx::Rect(rx, Y + R / 2, c, R / 2), F, centre, titleColour, std::nullopt,
             false);
  lbOutFundValueTitle2_->setText(money ? "七日年化" : "月涨幅");
  quoteLabel(*this, lbOutFundValue2_, gfx::Rect(rx + c + 2, Y + R / 2, rightValueWidth, R / 2), F, left, balance, "-",
             true);

  // 3. The add/delete button after value 1.
  if (!hasNoAddBtn_) {
    // Half the content height in whole points, by integer division: 54 gives 27, 45 gives 22.
    const double side = static_cast<double>(static_cast<int64_t>(std::trunc(R)) * 2 / 4);
    // The position comes from the frame of the first value, so that label must be placed before
    // the button.
    const gfx::Rect addRect(lbOutFundValue1_->frame().maxX() + 5, (R - side) / 2, side, side);
    if (!btnAddDelStock_) {
      btnAddDelStock_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, addRect);
      setQzrBackgroundImage(*btnAddDelStock_, imageQzrNamed(kAddStockImage));
      btnAddDelStock_->addTarget(std::static_pointer_cast<qzrQuoteView>(sharedView()), &qzrQuoteView::OnAddOrDelStock,
                                 ui::ControlEventTouchUpInside);
      addSubview(btnAddDelStock_);
    } else {
      btnAddDelStock_->setFrame(addRect);
    }
  }

  // The net value pair is made for money funds as well but passed as nullptr, which keeps it
  // hidden. Going from one kind of fund to the other then needs only a new layout.
  showLayoutViews({lbOutFundNameTitle_.get(), lbOutFundName_.get(), money ? nullptr : lbOutFundPriceTitle_.get(),
                   money ? nullptr : lbOutFundPrice_.get(), lbOutFundValueTitle1_.get(), lbOutFundValue1_.get(),
                   lbOutFundValueTitle2_.get(), lbOutFundValue2_.get(),
                   hasNoAddBtn_ ? nullptr : btnAddDelStock_.get()});
  setNeedsDisplay();
}

// ---- values ---------------------------------------------------------------------------------

double qzrQuoteView::CheckFontSize(std::string_view text) const {
  // The width a value may take, measured from the view and not from a control's frame: for a view
  // 360 wide it is 120 / 2 + 5 = 65.
  const double width = std::trunc(bounds().size.width / 3) / 2 + 5;
  const gfx::FontMetrics& metrics = gfx::FontMetrics::current();
  // Tries 13, 12, 11 and 10 and returns the first size that fits. If none does the answer is 9,
  // without measuring at 9, so a text may still be too wide at that size.
  for (double size = 13; size > 9; size -= 1) {
    if (metrics.measure(text, gfx::Font::named(kQuoteFontName, size)).width <= width) return size;
  }
  return 9;
}

void qzrQuoteView::updateAddDelImage() {
  if (!btnAddDelStock_ || !pStockInfo()) return;
  // The lookup gets a separate object with the code, type and name, not the stock the view shares
  // with others. A negative index means the stock is not in the user's list, and the button then
  // offers to add it.
  qzrStockInfo copy;
  copy.setStockCode(pStockInfo()->stockCode());
  copy.setStockType(pStockInfo()->stockType());
  copy.setStockName(pStockInfo()->stockName());
  const bool own = qzrUserStock::IndexUserStock(&copy) >= 0;
  setQzrBackgroundImage(*btnAddDelStock_, imageQzrNamed(own ? kDelStockImage : kAddStockImage));
}

void qzrQuoteView::UpdateLabelData() {
  // Before the first record the buffer holds only zeros; returning here keeps the placeholders on
  // screen instead of printing those zeros as prices.
  if (!hasRecord_) return;
  const int32_t t = currentType();
  if (qzrQuoteIsFundType(t)) {
    UpdateLabelDataOutFund();
    return;
  }
  const TNewPriceData& d = priceData();
  const qzrPriceFamily family = qzrPriceFamilyOf(t);
  const int32_t decimals = d.ucDecimal;

  // Every price on the security's scale (ten-thousandths for the forex family), coloured as
  // it prints against the printed previous close.
  const int32_t divisor = qzrPriceDivisorOf(t);
  const auto colourOf = [&](int32_t value) {
    return qzrThemeColor::qzrThemeHQPriceColor(value, d.nPreClosePrice, decimals, divisor);
  };

  // 1. Amount, high and low texts.
  const float amount = family == qzrPriceFamily::Index ? d.fTotalAmount * 100 : d.fTotalAmount;
  // For an index the amount has just been multiplied by 100, so a record value of 2500 is
  // formatted as 250000. Other families are formatted as they come.
  const std::string amountText = qzrAmountStringF(amount);
  const std::string highText = qzrPriceString(d.nHighPrice, 0, decimals, divisor);
  const std::string lowText = qzrPriceString(d.nLowPrice, 0, decimals, divisor);

  // 2. Long values shrink the value fonts (only strictly between 9 and 13).
  double size = 13;
  // Lengths are counted in UTF-16 units, so a Chinese unit character counts as one and not as its
  // three UTF-8 bytes. Texts under nine units are not measured. The smaller of the two results
  // wins: 11 for the amount and 12 for the high give 11 for all the values.
  if (sys::utf16Length(amountText) >= 9) size = std::min(13.0, CheckFontSize(amountText));
  if (sys::utf16Length(highText) >= 9) size = std::min(size, CheckFontSize(highText));
  // One size goes to the amount and the four price buttons so that the columns look alike. The
  // last price and the change line are left out; they shrink to fit on their own.
  if (size > 9 && size < 13) {
    if (lblTotalValue_) lblTotalValue_->setFont(gfx::Font::named(kQuoteFontName, size));
    for (ui::Button* button : {BtnPreColsePriceValue_.get(), BtnMaxPriceValue_.get(), BtnMinPriceValue_.get(),
                               BtnOpenPriceValue_.get()})
      quoteSetButtonFont(button, size);
  }

  // 3. Name and code (tablet layout).
  const auto& stock = pStockInfo();
  const std::string name = stock ? stock->stockName().value_or("") : std::string();
  const std::string code = stock ? stock->stockCode().value_or("") : std::string();
  if (lblStockName_) lblStockName_->setText(name.empty() ? "-" : name);
  if (lblStockCode_) lblStockCode_->setText(code.empty() ? "-" : code);

  // 4. Main colour and last price.
  const gfx::Color main = colourOf(d.nNewPrice);
  if (btnNewPriceValue_) {
    setQzrTitle(*btnNewPriceValue_, qzrPriceString(d.nNewPrice, 0, decimals, divisor));
    setQzrTitleColor(*btnNewPriceValue_, main);
  }

  // 5. Add/delete image.
  if (!hasNoAddBtn_) updateAddDelImage();

  // 6. Change line.
  // Without a last price both are "-"; with one, no change reads 0.00 as in the lists. The
  // change is the printed last less the printed base, so it agrees with the prices shown.
  const bool priced = d.nNewPrice != 0;
  const std::string change =
      priced ? qzrChangeString(qzrPrintedRecordChange(d.nNewPrice, d.nChange, decimals, divisor), decimals, divisor)
             : std::string("-");
  // The ratio is in hundredths of a percent and has two decimals whatever the security's own: 125
  // stands for 1.25. Without a last price the text is "-%".
  const std::string rate = (priced ? qzrChangeString(d.nChangeRatio, 2, 100) : std::string("-")) + "%";
  if (lblRatioValue_) {
    lblRatioValue_->setText(change + "  " + rate);
    lblRatioValue_->setTextColor(main);
  }

  // 7. Amount.
  if (lblTotalValue_) {
    lblTotalValue_->setText(amountText);
    lblTotalValue_->setTextColor(qzrTechSetting::getInstance().sumColor());
  }

  // 8. Previous close, high, low, open.
  if (BtnPreColsePriceValue_) {
    setQzrTitle(*BtnPreColsePriceValue_, qzrPriceString(d.nPreClosePrice, 0, decimals, divisor));
    setQzrTitleColor(*BtnPreColsePriceValue_, qzrThemeColor::qzrThemeHQBalanceColor());
  }
  if (BtnMaxPriceValue_) {
    setQzrTitle(*BtnMaxPriceValue_, highText);
    setQzrTitleColor(*BtnMaxPriceValue_, colourOf(d.nHighPrice));
  }
  if (BtnMinPriceValue_) {
    setQzrTitle(*BtnMinPriceValue_, lowText);
    setQzrTitleColor(*BtnMinPriceValue_, colourOf(d.nLowPrice));
  }
  if (BtnOpenPriceValue_) {
    setQzrTitle(*BtnOpenPriceValue_, qzrPriceString(d.nOpenPrice, 0, decimals, divisor));
    setQzrTitleColor(*BtnOpenPriceValue_, colourOf(d.nOpenPrice));
  }

  // 9. Time.
  if (lblTimeValue_) {
    // Both parts are padded to two digits: hour 9 and minute 5 print as 09:05.
    lblTimeValue_->setText(sys::sprintf("%02d:%02d", static_cast<int>(d.ucHour), static_cast<int>(d.ucMinute)));
    lblTimeValue_->setTextColor(qzrThemeColor::qzrThemeHQFixTextColor());
  }

  // 10. Sector button: shown only with a sector code.
  if (BtnBlockValue_) {
    const std::string sectorCode = qzrPriceDataBlockCode(d);
    if (sectorCode.empty()) {
      BtnBlockValue_->setHidden(true);
    } else {
      // -10000 is "no change known" ("-%"); a sector that did not move reads 0.00%.
      const int32_t ratio = d.nBlockRatio == -10000 ? 0 : d.nBlockRatio;
      const std::string ratioText =
          d.nBlockRatio == -10000 ? std::string("-") : qzrChangeString(d.nBlockRatio, 2, 100);
      const std::string sectorName = quoteTrimmedName(qzrPriceDataBlockName(d).value_or(""));
      // The ratio is in hundredths of a percent, so 1 or more is a rise and below 0 a fall; 0
      // keeps the neutral colour. The unknown mark was turned into 0 above, as -10000 would
      // otherwise be coloured as a fall.
      gfx::Color colour = qzrThemeColor::qzrThemeHQBalanceColor();
      if (ratio >= 1) colour = qzrThemeColor::qzrThemeHQUpColor();
      else if (ratio < 0) colour = qzrThemeColor::qzrThemeHQDownColor();
      setQzrTitleColor(*BtnBlockValue_, colour);
      setQzrTitleEx(*BtnBlockValue_, sectorName + "\r\n" + ratioText + "%");
      quoteStyleTitleLines(*BtnBlockValue_, quoteSectorFont(), colour);
      BtnBlockValue_->setHidden(false);
    }
  }
  setNeedsDisplay();
}

// Draws on two records: name colour aside, the net value comes from the price record, while
// income, yield and the weekly and monthly changes come from techData(), which has a setter of its
// own. The latter figures are whatever that buffer holds when this runs.
void qzrQuoteView::UpdateLabelDataOutFund() {
  if (!hasRecord_) return;
  const TNewPriceData& d = priceData();
  const TNewKLineHead& head = techData();
  const auto& stock = pStockInfo();
  const std::string name = stock ? stock->stockName().value_or("") : std::string();
  const gfx::Color main = qzrThemeColor::qzrThemeHQPriceColor(d.nNewPrice, d.nPreClosePrice, d.ucDecimal, 10000);

  // 1. Name and net value.
  if (lbOutFundName_) lbOutFundName_->setText(name.empty() ? "-" : name);
  if (lbOutFundPrice_) {
    // Net values are in ten-thousandths for every fund type, so 12345 with four decimals reads
    // 1.2345. The record's decimals only decide how many digits are printed.
    lbOutFundPrice_->setText(qzrPriceString(d.nNewPrice, 0, d.ucDecimal, 10000));
    lbOutFundPrice_->setTextColor(main);
  }
  // 2./3. Income and yield for money funds, weekly and monthly change for the others.
  if (qzrQuoteIsMoneyFundType(currentType())) {
    if (lbOutFundValue1_) {
      lbOutFundValue1_->setText(qzrPriceString(head.nIncomePer10K, 0, head.ucDecimal, 10000));
      lbOutFundValue1_->setTextColor(qzrTechSetting::getInstance().balanceColor());
    }
    if (lbOutFundValue2_) {
      // The yield is scaled by 10000 and not by 100 as the weekly and monthly changes are: 25000
      // stands for 2.50%, whereas a weekly change of 250 does.
      lbOutFundValue2_->setText(qzrPriceString(head.nYield7Day, 0, 2, 10000) + "%");
      lbOutFundValue2_->setTextColor(qzrTechSetting::getInstance().axisTxtColor());
    }
  } else {
    if (lbOutFundValue1_) {
      lbOutFundValue1_->setText(qzrPriceString(head.nWeekRatio, 0, 2, 100) + "%");
      lbOutFundValue1_->setTextColor(main);
    }
    if (lbOutFundValue2_) {
      lbOutFundValue2_->setText(qzrPriceString(head.nMonthRatio, 0, 2, 100) + "%");
      lbOutFundValue2_->setTextColor(main);
    }
  }
  // 4. The add/delete image.
  updateAddDelImage();
  setNeedsDisplay();
}

// ---- buttons --------------------------------------------------------------------------------

void qzrQuoteView::OnAddOrDelStock(ui::View*) {
  if (auto owner = qzrdelegate()) {
    // The delegate gets a new object with the three fields copied, so it can keep it while the
    // header moves on to another stock. With no current stock the object is passed on unfilled.
    auto stock = qzrStockInfo::create();
    if (auto& current = pStockInfo()) {
      stock->setStockCode(current->stockCode());
      stock->setStockName(current->stockName());
      stock->setStockType(current->stockType());
    }
    owner->qzrhqView_AddOrDelStockCode(*this, stock);
  }
  // The header doesn't change the user's list itself; the delegate does. This refresh looks the
  // stock up again so that the button's image follows the result, provided a record has arrived.
  UpdateLabelData();
}

void qzrQuoteView::OnBtnBlock(ui::View*) {
  // 1. The sector of the record.
  const std::string code = qzrPriceDataBlockCode(priceData());
  const std::string name = quoteTrimmedName(qzrPriceDataBlockName(priceData()).value_or(""));
  // 2. The list page: on top of the stack reused, deeper taken out; then found or made.
  QZRUIBaseVCMsg::CheckCurrentViewContrllers(kSectorListPage);
  // Tells a page just made from one found on the stack; the last step depends on it.
  bool isNew = true;
  auto page = qzrFindOrCreateViewController(kSectorListPage, kQzrShowKindMarket, "3", &isNew, true);
  if (!page) return;
  // 3. The sector's member list.
  qzrmsg::set(*page, "setNReportType:", kSectorReportType);
  // Messages go by name, so a misspelt one is not caught by the compiler. All values are set
  // before the page is pushed or asked to request, so it starts with this sector's code and title.
  qzrmsg::set(*page, "setNsReqAction:", kSectorListAction);
  qzrmsg::set(*page, "setNsReqParam:", code);
  qzrmsg::set(*page, "setTitle:", name);
  // 4. A new page is pushed; one already there asks again.
  if (isNew) {
    qzrmsg::pushPage(qzrmsg::currentNav(), page, false);
  } else {
    // The page already shows an earlier list, so setting its values is not enough and the request
    // is sent explicitly. It takes the action as a number, while the setter above takes the same
    // constant as text.
    qzrmsg::set(*page, "RequestData:nsParam_:", sys::intValue(kSectorListAction), code);
  }
}

// ---- drawing --------------------------------------------------------------------------------

void qzrQuoteView::drawRect(gfx::Context& context, gfx::Rect rect) {
  // The panel's drawRect is not called, so its price columns and ladder are not painted here; the
  // header's values are all subviews, and only lines are drawn.
  context.setStrokeColor(qzrThemeColor::qzrThemeHQGridColor());
  context.setLineWidth(1);
  auto separator = [&](const ui::View* button) {
    // Lines follow the controls' current frames and visibility, which is why each layout ends by
    // asking for a redraw. In the fund layout the open price is hidden or not made, so only the
    // add/delete button can have a line.
    if (!button || button->isHidden()) return;
    const gfx::Rect f = button->frame();
    if (f.size.width <= 0 || f.size.height <= 0) return;
    const double x = f.maxX() + 1;
    context.strokeLine(gfx::Point(x, rect.origin.y), gfx::Point(x, rect.maxY()));
  };
  separator(btnAddDelStock_.get());
  separator(BtnOpenPriceValue_.get());
  // A line of width 1 is centred on its coordinate. Half a point up from the edge it lies wholly
  // inside the view: with the bottom at 60 it covers 59 to 60.
  const double y = bounds().maxY() - 0.5;
  context.strokeLine(gfx::Point(bounds().origin.x, y), gfx::Point(bounds().maxX(), y));
}
