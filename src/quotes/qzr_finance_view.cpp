/*
 * Shows a stock's financial figures as lines of text, with the panel handling requests and layout
 * and an inner view doing the drawing. An accepted answer hands its rows to the inner view, whose
 * row count then sets the content height in initsubframe(). After that both views are marked for
 * redrawing and the owner is told, by which time GetFinaceViewHeight() gives the new height. The
 * inner view's parent is either the panel's own scroll view or the panel itself.
 */
#include "quotes/qzr_finance_view.h"

#include <cmath>
#include <utility>

#include "comm/comm_log.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/image_ext.h"
#include "framework/qzr_stock_info.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/gfx/image.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/device.h"

namespace {

constexpr const char* kFinanceEmptyText = "暂无资讯内容";

gfx::Font financeTextFont() { return gfx::Font::named("HelveticaNeue", 14); }

}  // namespace

// ---- the drawing view ---------------------------------------------------------------------

qzrFinaceInView::qzrFinaceInView(gfx::Rect frame) : ui::View(frame) {
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
}

// No value or an empty list removes the rows, but bHaveFinace_ stays true once rows have arrived,
// which is why drawRect() tests the list as well. Nothing is resized or redrawn here;
// OnCommNotify() does both after calling this.
void qzrFinaceInView::setFinaceData(std::optional<std::vector<std::vector<std::string>>> rows) {
  ayData_ = rows ? std::move(*rows) : std::vector<std::vector<std::string>>{};
  if (!ayData_.empty()) bHaveFinace_ = true;
}

void qzrFinaceInView::DrawBackground(gfx::Context& context) {
  const double width = bounds().size.width;
  const gfx::ImagePtr band = imageQzrNamed("QZRReportContentBG.png");
  context.save();
  context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.setStrokeColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.setLineWidth(1);
  for (std::size_t i = 0; i < ayData_.size(); ++i) {
    const gfx::Rect row(0, kRowHeight * static_cast<double>(i), width, kRowHeight);
    // If the picture cannot be loaded, each band is painted in the plain quote background instead.
    if (band) {
      context.drawImage(*band, row);
    } else {
      context.fillRect(row);
      context.strokeRect(row);
    }
  }
  context.restore();
}

void qzrFinaceInView::drawRect(gfx::Context& context, gfx::Rect rect) {
  DrawBackground(context);
  const gfx::Font font = financeTextFont();
  context.save();
  // The rows' texts lie on the report rows' picture, pale on the light skin; the notice on the
  // quote background.
  context.setFillColor(qzrThemeColor::qzrThemeHQFixTextColor());
  if (bHaveFinace_ && !ayData_.empty()) {
    context.setFillColor(qzrThemeColor::qzrThemeTextColorReportRow());
    // The notice serves as the sample for the text height, so one offset p fits every line. Adding
    // 0.5 before cutting rounds to whole points: a height of 16 gives 7, and 17 gives 6.5, which
    // also becomes 7.
    const double t =
        gfx::FontMetrics::current().measureIn(kFinanceEmptyText, font, gfx::Size(rect.size.width, kRowHeight), gfx::LineBreakMode::WordWrap)
            .height;
    const double p = std::trunc((kRowHeight - t) / 2 + 0.5);
    gfx::TextOptions left;
    gfx::TextOptions right;
    right.alignment = gfx::TextAlignment::Right;
    double y = 0;
    for (std::size_t i = 0; i < ayData_.size() && i < kMaxLines; ++i) {
      const std::vector<std::string>& row = ayData_[i];
      // A row without a name is passed over before y advances, so the following lines close up. It
      // still counts towards kMaxLines, because the limit is on i.
      if (row.empty() || row[0].empty()) continue;
      const std::vector<std::string> pieces = sys::split(row[0], ":");
      if (pieces.empty()) continue;
      const gfx::Rect line(rect.origin.x + 5, y + p, rect.size.width - 10, kRowHeight);
      context.drawText(pieces[0], line, font, left);
      // Name and value share one rectangle, drawn from opposite edges; a row without a colon gets
      // an empty value.
      context.drawText(pieces.size() > 1 ? pieces[1] : std::string(), line, font, right);
      y += kRowHeight;
    }
  } else {
    context.drawText(kFinanceEmptyText, gfx::Point(rect.origin.x + 5, rect.origin.y + 5), font);
  }
  context.restore();
}

// ---- the panel ----------------------------------------------------------------------------

std::shared_ptr<qzrFinanceView> qzrFinanceView::create(gfx::Rect frame, bool insertToScroll) {
  auto view = std::make_shared<qzrFinanceView>(frame, insertToScroll);
  view->initdata();
  return view;
}

qzrFinanceView::qzrFinanceView(gfx::Rect frame, bool insertToScroll)
    : qzrHqBaseView(frame), bInsertToScroll_(insertToScroll) {}

void qzrFinanceView::initdata() {
  qzrHqBaseView::initdata();
  if (!scrollView_ && !bInsertToScroll_) {
    scrollView_ = std::make_shared<ui::ScrollView>(bounds());
    scrollView_->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
    scrollView_->setIndicatorStyle(ui::ScrollIndicatorStyle::White);
    addSubview(scrollView_);
  }
  // The scroll view must come first: with bInsertToScroll_ false, the block above has made sure
  // that scrollView_ exists before it is used as the parent here.
  if (!finaceInView_) {
    finaceInView_ = std::make_shared<qzrFinaceInView>(gfx::Rect());
    if (bInsertToScroll_) addSubview(finaceInView_);
    else scrollView_->addSubview(finaceInView_);
  }
  initsubframe();
  onSetViewRequest(true);
}

void qzrFinanceView::initsubframe() {
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  const std::size_t n = finaceInView_ ? finaceInView_->ayData().size() : 0;
  // Each row takes 30 points, less 2 for the one-point inset at top and bottom: 1 row gives 28 and
  // 10 rows give 298. With no rows the height is also 28, leaving room for the notice.
  const double content = n == 0 ? 28 : qzrFinaceInView::kRowHeight * static_cast<double>(n) - 2;
  if (scrollView_) {
    scrollView_->setFrame(gfx::Rect(1, 1, w - 2, h - 2));
    scrollView_->setContentSize(gfx::Size(w - 2, content));
  }
  if (finaceInView_) finaceInView_->setFrame(gfx::Rect(1, 1, w - 2, content));
}

void qzrFinanceView::setFrame(gfx::Rect frame) {
  qzrHqBaseView::setFrame(frame);
  initsubframe();
}

double qzrFinanceView::GetFinaceViewHeight() const {
  return finaceInView_ ? finaceInView_->frame().size.height : 0;
}

void qzrFinanceView::setNeedsDisplay() {
  // Qualified with the base class, since a plain call would recurse into this method. The inner
  // view paints the rows, so it is marked as well.
  ui::View::setNeedsDisplay();
  if (finaceInView_) finaceInView_->setNeedsDisplay();
}

void qzrFinanceView::onRequestData(bool newStock) {
  if (qzrCommLogOn(8)) qzrCommLog(8, "请求财务数据");
  if (bRequest()) {
    const std::shared_ptr<qzrStockInfo>& stock = pStockInfo();
    const std::string code = stock && stock->stockCode() ? *stock->stockCode() : std::string();
    if (!code.empty()) {
      sys::Value dict = sys::Value::object();
      dict["StockCode"] = code;
      dict["StartPos"] = "0";
      // At most 30 rows are asked for, which stays within the 38 that the inner view draws.
      dict["MaxCount"] = "30";
      nextRequestNo();
      dict["Reqno"] = currentReqno();
      qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kFinanceAction, dict);
    } else if (qzrCommLogOn(8)) {
      qzrCommLog(8, "报价请求－－－股票代码有误！！！");
    }
  }
  // Reached on every path, including those where requests are off or the code is empty.
  qzrHqBaseView::onRequestData(newStock);
}

std::optional<uint64_t> qzrFinanceView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer || !answer->IsAction(kFinanceAction) || !IsMyAnswer(*answer, kFinanceAction)) return 0;
  if (finaceInView_) finaceInView_->setFinaceData(answer->GetArrayByName("Grid"));
  // Must follow setFinaceData(), because the height is worked out from the rows now held.
  initsubframe();
  setNeedsDisplay();
  if (auto owner = qzrdelegate()) owner->qzrhqViewNeedsDisplay(*this);
  return 0;
}

void qzrFinanceView::onClearData() {
  qzrHqBaseView::onClearData();
  if (finaceInView_) finaceInView_->setFinaceData(std::nullopt);
}

void qzrFinanceView::drawRect(gfx::Context& context, gfx::Rect rect) {
  // The border and fill belong to the pad layout; elsewhere the panel paints nothing here and
  // leaves the picture to its subviews.
  if (!ui::isPad()) return;
  context.save();
  context.setFillColor(qzrThemeColor::qzrThemeBackgroundColorHQ());
  context.fillRect(rect);
  context.setStrokeColor(qzrThemeColor::qzrThemeHQHideGridColor());
  context.setLineWidth(1);
  context.strokeRect(rect);
  context.restore();
}
