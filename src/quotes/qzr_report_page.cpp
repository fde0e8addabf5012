/*
 * Shows one window of a server-side ranking as a row of tappable cells and steps through the
 * ranking by sideways swipes. A request asks for the rows from the current start position, while a
 * background cache read may fill the cells until the live answer comes. Both kinds of answer go
 * through the same parser, which cuts the rows into cells and pairs each column with its colour
 * byte. Request numbers tie answers to start positions, so a late answer can still be cached
 * without being drawn. A tap hands the cell's stock to the owner.
 */
#include "quotes/qzr_report_page.h"

#include <cmath>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_parse_cache.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/font.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/format.h"
#include "platform/sys/home.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"
#include "platform/ui/layer.h"
#include "platform/ui/touch.h"

namespace {

// Bytes at the front of the colour data that belong to no title or cell; the colour offsets start
// after them.
constexpr std::size_t kReportStripLeadingBytes = 2;
// Sideways travel a touch must exceed to count as a swipe; exactly 10 is still a tap.
constexpr double kReportStripSwipe = 10;
// Request numbers remembered with their page (more than can be in flight at once).
constexpr std::size_t kReportStripPagesKept = 16;

// Pieces of a "|"-separated line; a trailing "|" gives no empty last piece.
std::vector<std::string> reportStripPieces(const std::string& line) {
  std::vector<std::string> pieces = sys::split(line, "|");
  // Only one empty piece goes, so "a||" still gives "a" and "". The number of pieces matters
  // because the colour offset moves on by it.
  if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  return pieces;
}

// The colour byte at `at`: 0xFF is black; beyond the bytes, black as well.
gfx::Color reportStripColour(const std::string& bytes, std::size_t at) {
  if (at >= bytes.size()) return gfx::Color::black();
  const auto byte = static_cast<unsigned char>(bytes[at]);
  if (byte == 0xFF) return gfx::Color::black();
  // colorWithChar is given the byte as a signed value, so 0xFE arrives as -2.
  return colorWithChar(static_cast<std::int8_t>(byte));
}

std::shared_ptr<ui::Label> reportStripLabel(const char* placeholder) {
  auto label = std::make_shared<ui::Label>();
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextColor(gfx::Color::black());
  label->setAdjustsFontSizeToFitWidth(true);
  label->setText(placeholder);
  return label;
}

// A good ranking: no error, colour bytes and at least one row under the titles.
bool reportStripHasRows(const qzrNewMSParse& answer) {
  if (answer.GetErrorNo() < 0 || answer.GetNSData("BinData").value_or(std::string()).empty()) return false;
  const std::vector<std::string> lines = sys::split(answer.GetByNameUnicode("Grid").value_or(std::string()), "\r\n");
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty()) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- cell

qzrReportPageCell::qzrReportPageCell(gfx::Rect frame) : ui::View(frame) {}

void qzrReportPageCell::makeLabels() {
  // Layout and setData both call this, as either may come first; the labels are made once and keep
  // their text afterwards.
  if (nameLabel_) return;
  const bool pad = ui::isPad();
  nameLabel_ = reportStripLabel("--");
  nameLabel_->setFont(gfx::Font::named("HelveticaNeue-Bold", pad ? 20 : 15));
  priceLabel_ = reportStripLabel("-.-");
  priceLabel_->setFont(gfx::Font::named("HelveticaNeue-Bold", pad ? 21 : 17));
  codeLabel_ = reportStripLabel("--");
  ratioLabel_ = reportStripLabel("-.-");
  rangeLabel_ = reportStripLabel("-.-%");
  for (auto* label : {&codeLabel_, &ratioLabel_, &rangeLabel_})
    (*label)->setFont(gfx::Font::named("HelveticaNeue", pad ? 18 : 13));
  for (auto* label : {&nameLabel_, &priceLabel_, &codeLabel_, &ratioLabel_, &rangeLabel_}) addSubview(*label);
}

// Name and price share the upper two thirds, with code, change and percentage below. For 158 by
// 48: inner is 42, W 75, H 28, w3 50 and h3 14, so the lower row starts at y + 30 and its labels
// at x + 2, x + 54 and x + 106.
void qzrReportPageCell::layoutSubviews() {
  makeLabels();
  const gfx::Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y;
  const double inner = std::trunc(b.size.height) - 6;
  const double W = std::trunc((b.size.width - 8) / 2);
  const double H = std::trunc(2 * inner / 3);
  const double w3 = std::trunc(2 * W / 3);
  const double h3 = std::trunc(inner / 3);
  nameLabel_->setFrame(gfx::Rect(x + 2, y, W, H));
  priceLabel_->setFrame(gfx::Rect(x + 4 + W, y, W, H));
  const double bottom = y + H + 2;
  codeLabel_->setFrame(gfx::Rect(x + 2, bottom, w3, h3));
  ratioLabel_->setFrame(gfx::Rect(x + 4 + w3, bottom, w3, h3));
  rangeLabel_->setFrame(gfx::Rect(x + 6 + 2 * w3, bottom, w3, h3));
}

// Expects name, change, percentage and price in cells 0 to 3 and the code in the last one,
// whatever lies between. With fewer than five cells, or a null among those used, it returns before
// touching anything, so the cell keeps its former stock and type together.
void qzrReportPageCell::setData(const std::vector<QZRGridDataPtr>& cells, uint32_t type) {
  if (cells.size() < 5) return;
  for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3), cells.size() - 1})
    if (!cells[i]) return;
  makeLabels();
  // The server's colours, made readable on the strip's light grey (its picture's darkest shade).
  const gfx::Color strip = gfx::Color::rgb255(232, 232, 232);
  auto colourOf = [&](const QZRGridDataPtr& cell) {
    return gfx::readableOn(cell->textColor.value_or(gfx::Color::black()), strip);
  };
  nameLabel_->setText(cells[0]->text);
  codeLabel_->setText(cells.back()->text);
  priceLabel_->setText(cells[3]->text);
  priceLabel_->setTextColor(colourOf(cells[3]));
  ratioLabel_->setText(cells[1]->text);
  ratioLabel_->setTextColor(colourOf(cells[1]));
  rangeLabel_->setText(cells[2]->text);
  rangeLabel_->setTextColor(colourOf(cells[2]));
  nStockType_ = type;
}

std::string qzrReportPageCell::getStockCode() const {
  // The placeholder counts as no code, which lets the tap handler ignore a cell that was never
  // filled.
  if (!codeLabel_ || codeLabel_->text() == "--") return std::string();
  return codeLabel_->text();
}

std::string qzrReportPageCell::getStockName() const { return nameLabel_ ? nameLabel_->text() : std::string(); }

// ---------------------------------------------------------------- strip

std::shared_ptr<qzrReportPage> qzrReportPage::create(gfx::Rect frame) {
  // The constructor alone leaves the background, cell count and request switch unset; initdata has
  // to follow it.
  auto page = std::make_shared<qzrReportPage>(frame);
  page->initdata();
  return page;
}

qzrReportPage::qzrReportPage(gfx::Rect frame) : qzrHqBaseView(frame) {}

void qzrReportPage::initdata() {
  if (auto image = imageQzrNamed("qzrReportBG.png")) setBackgroundColor(gfx::Color::patternImage(image));
  else setBackgroundColor(colorWithQzrRGBStr("237, 237, 237"));
  // Zero means no position chosen yet; the first request raises it to 1.
  curindex_ = 0;
  cellCount_ = 2;
  onSetViewRequest(true);
}

void qzrReportPage::setCellCount(int32_t count) {
  cellCount_ = count;
  setNeedsLayout();
  // Lays out at once, so the cells for the new count are there before the request goes out.
  layoutIfNeeded();
  onRequestData(true);
}

qzrReportPageCell* qzrReportPage::cell(int32_t i) {
  return viewWithTagAs<qzrReportPageCell>(kFirstCellTag + i);
}

// Cells are found again by tag and only moved, so a new layout keeps the stocks they show. With
// two cells on a width of 320, each is 160 wide and they start at 2 and 162.
void qzrReportPage::layoutSubviews() {
  const int32_t count = effectiveCellCount();
  const gfx::Rect b = bounds();
  const double width = std::trunc(b.size.width / count);
  const double height = std::trunc(b.size.height);
  for (int32_t i = 0; i < count; ++i) {
    const gfx::Rect frame(b.origin.x + 2 + i * width, b.origin.y, width, height);
    if (auto* existing = cell(i)) {
      existing->setFrame(frame);
      continue;
    }
    auto made = std::make_shared<qzrReportPageCell>(frame);
    made->setTag(kFirstCellTag + i);
    made->setBackgroundColor(gfx::Color::clear());
    addSubview(made);
  }
}

// The page is the start position in the ranking, not a running page number: a two-cell strip
// stepping on from 1 uses 1.data, 3.data, 5.data.
std::string qzrReportPage::cachePath(int32_t page) {
  return sys::sprintf("%s/%s/%d.data", sys::Home::root(false).string().c_str(), "Library/Documents/ReportPage", page);
}

void qzrReportPage::onRequestData(bool newStock) {
  if (bRequest()) {
    // Positions count from 1. This also catches the zero or negative start that a backward step
    // can leave.
    if (curindex_ < 1) curindex_ = 1;
    sys::Value dict = sys::Value::object();
    dict["StartPos"] = std::to_string(curindex_);
    dict["MaxCount"] = std::to_string(effectiveCellCount());
    dict["AccountIndex"] = "9";
    dict["Direction"] = "0";
    dict["DeviceType"] = "1";
    dict["Lead"] = "1";
    dict["NewMarketNo"] = "1";
    const uint16_t reqno = nextRequestNo();
    dict["Reqno"] = currentReqno();
    // Noted before sending, so that an answer can be matched to its start position however far the
    // strip has moved by then.
    pages_[reqno] = curindex_;
    while (pages_.size() > kReportStripPagesKept) pages_.erase(pages_.begin());
    qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kAction, dict);
    // The cache fills a page until its live answer comes; a page already shown live keeps
    // its rows while the refresh is out.
    if (liveShownPage_ != curindex_) readParse();
  }
  // The base gets the call even when the strip itself sent nothing.
  qzrHqBaseView::onRequestData(newStock);
}

std::optional<int32_t> qzrReportPage::pageOfRequest(int32_t reqno) const {
  // Without this test the cast would turn -1 into 65535, which could match a real request.
  if (reqno < 0) return std::nullopt;
  auto it = pages_.find(static_cast<uint16_t>(reqno));
  return it == pages_.end() ? std::nullopt : std::optional<int32_t>(it->second);
}

std::optional<uint64_t> qzrReportPage::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  const int32_t reqno = answer->GetReqno();
  const std::optional<int32_t> page = pageOfRequest(reqno);
  // Returns 0 for an answer to a request the strip does not remember or whose listener key is not
  // its own.
  if (!page || !answer->IsIphoneKey(qzrListenerKey(), reqno)) return 0;
  if (!answer->IsAction(kAction)) return 1;
  // Cached under the page it was asked for, even when the strip has moved on since.
  cacheAnswer(*answer, *page);
  // Only the newest request may draw; an older answer has done its work once it is cached.
  if (reqno != nqzrHqReq()) return 1;
  // Only rows replace what the cached page shows; a cache read finishing later is older.
  if (reportStripHasRows(*answer)) {
    // Set before drawing: readParse compares this number with its own request and drops a cache
    // read that finishes after the live rows.
    liveShownFor_ = static_cast<uint16_t>(reqno);
    liveShownPage_ = *page;
  }
  return dealParse(*answer, false) ? 1 : 0;
}

void qzrReportPage::cacheAnswer(const qzrNewMSParse& answer, int32_t page) {
  // An error or a ranking without rows would replace a good page with nothing.
  if (reportStripHasRows(answer)) qzrWriteParseInBackground(answer, cachePath(page));
}

// Draws a live or cached answer. Missing grid or colour data returns true and leaves the cells as
// they were; false is kept for a grid that is present but decodes to no text.
bool qzrReportPage::dealParse(qzrNewMSParse& answer, bool) {
  if (!answer.IsAction(kAction)) return true;
  const std::string gridData = answer.GetNSData("Grid").value_or(std::string());
  if (gridData.empty()) return true;
  // Length of the whole ranking, which checkData needs for wrapping round. It is taken before the
  // colour check, so an answer without colours still updates it.
  countindex_ = answer.GetIntByName("MaxCount");
  const std::string binData = answer.GetNSData("BinData").value_or(std::string());
  if (binData.empty()) return true;

  std::vector<std::string> lines = sys::split(answer.GetByNameUnicode("Grid").value_or(std::string()), "\r\n");
  if (lines.empty() || (lines.size() == 1 && lines[0].empty())) return false;
  const std::string colours = answer.GetNSDataBase64("BinData").value_or(std::string());
  // Colour bytes run on in one sequence: the leading bytes, one per title, then one per column,
  // row by row. With five titles and five columns the first row starts at byte 2 + 5 = 7 and the
  // second at 12.
  std::size_t at = kReportStripLeadingBytes;
  for (const std::string& text : reportStripPieces(lines[0])) {
    auto title = QZRGridDataTitle::make(text);
    title->textColor = reportStripColour(colours, at++);
    title->setTagValue();
  }
  std::string typeText = answer.GetByName("NewMarketNo").value_or(std::string());
  if (typeText.empty()) typeText = answer.GetByName("DeviceType").value_or(std::string());
  const std::vector<std::string> types = sys::split(typeText, "|");
  const int nameIndex = answer.GetIntByName("StockNameIndex");
  const int percentIndex = answer.GetIntByName("UpDownPIndex");
  const int priceIndex = answer.GetIntByName("NewPriceIndex");
  const int changeIndex = answer.GetIntByName("UpDownIndex");
  const int codeIndex = answer.GetIntByName("StockCodeIndex");

  // An answer can come before the strip was first laid out: its cells are made now.
  if (!cell(effectiveCellCount() - 1)) layoutSubviews();
  bool fullRows = false;
  for (std::size_t r = 1; r < lines.size(); ++r) {
    if (lines[r].empty()) continue;
    const std::vector<std::string> columns = reportStripPieces(lines[r]);
    const int n = static_cast<int>(columns.size());
    // One column index outside the row switches this row and the rows after it to the fallback,
    // where columns are passed on in their own order and setData picks the first four and the
    // last.
    if (!fullRows) {
      for (int index : {nameIndex, changeIndex, percentIndex, priceIndex, codeIndex})
        if (index < 0 || index >= n) fullRows = true;
    }
    std::vector<QZRGridDataPtr> cells;
    if (!fullRows) {
      // This order is the one setData reads. The colour follows the column's place in the answer,
      // not its new place: with at 7 and priceIndex 2 the price uses byte 9.
      for (int index : {nameIndex, changeIndex, percentIndex, priceIndex, codeIndex}) {
        cells.push_back(QZRGridData::make(columns[static_cast<std::size_t>(index)],
                                          reportStripColour(colours, at + static_cast<std::size_t>(index))));
      }
    } else {
      for (std::size_t c = 0; c < columns.size(); ++c)
        cells.push_back(QZRGridData::make(columns[c], reportStripColour(colours, at + c)));
    }
    // Moves on by the full row, not by the five cells picked, or the next row's colours would be
    // shifted.
    at += columns.size();
    const uint32_t type = r - 1 < types.size() ? static_cast<uint32_t>(sys::intValue(types[r - 1])) : 0;
    if (auto* target = cell(static_cast<int32_t>(r - 1))) target->setData(cells, type);
  }
  return true;
}

void qzrReportPage::readParse() {
  // Held weakly, so a read still running does not keep a closed strip alive.
  std::weak_ptr<qzrReportPage> weak = std::static_pointer_cast<qzrReportPage>(sharedView());
  const uint16_t request = nqzrHqReq();
  const int32_t page = curindex_;
  qzrReadParseInBackground(cachePath(page), [weak, request, page](std::shared_ptr<qzrNewMSParse> answer) {
    auto self = weak.lock();
    if (!self || !answer) return;
    // Another page was asked for meanwhile, or the live answer is already shown.
    if (self->nqzrHqReq() != request || self->curindex_ != page || self->liveShownFor_ == request) return;
    self->dealParse(*answer, true);
  });
}

// Moves the start position by one window and wraps at the ends; the result tells whether the step
// was forward. With two cells and a ranking of 10, forward from 1 gives 3 and from 9 gives 1,
// while backward from 1 gives 10 + 1 - 2 = 9. Backward from 2 gives 0, which onRequestData raises
// to 1.
bool qzrReportPage::checkData(double d) {
  const int32_t count = effectiveCellCount();
  if (d > 0) {
    curindex_ = curindex_ + count < countindex_ ? curindex_ + count : 1;
    return true;
  }
  curindex_ = curindex_ < 2 ? countindex_ + 1 - count : curindex_ - count;
  return false;
}

void qzrReportPage::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty() || !touches.front()) return;
  beginPoint_ = touches.front()->locationInView(this);
}

void qzrReportPage::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty() || !touches.front()) return;
  const ui::Touch& touch = *touches.front();
  // The second touch of a double tap is ignored, so the owner is not told of the same stock twice.
  if (touch.tapCount() > 1) return;
  const gfx::Point end = touch.locationInView(this);
  // Positive when the finger moved left, which asks for the following window.
  const double d = beginPoint_.x - end.x;
  if (d > kReportStripSwipe || d < -kReportStripSwipe) {
    // The position must change before onRequestData, which reads it for the request, the page note
    // and the cache file.
    const bool next = checkData(d);
    auto transition = std::make_shared<ui::Transition>("push", next ? "fromRight" : "fromLeft");
    transition->duration = 0.5;
    transition->name = "animationID";
    layer().addAnimation(transition, "animationID");
    onRequestData(true);
    return;
  }
  for (int32_t i = 0; i < effectiveCellCount(); ++i) {
    qzrReportPageCell* hit = cell(i);
    // Cell frames and the touch point are both in the strip's coordinates, so they compare
    // directly.
    if (!hit || !hit->frame().contains(end)) continue;
    const std::string code = hit->getStockCode();
    if (code.empty()) return;
    auto stock = qzrStockInfo::create();
    stock->setStockCode(code);
    stock->setStockName(hit->getStockName());
    stock->setStockType(static_cast<int32_t>(hit->getStockType()));
    if (auto owner = qzrdelegate()) owner->qzrhqView_setStockCode(*this, stock);
    return;
  }
}

void qzrRegisterReportPageStrip() {
  // Built through create so that initdata has run; the empty frame is a start value, and the cells
  // are sized when the strip is laid out.
  sys::ClassRegistry::shared().addBuiltin(
      qzrReportPage::kClassName,
      [] { return std::static_pointer_cast<sys::Object>(qzrReportPage::create(gfx::Rect())); }, "qzrHqBaseView");
}
