/*
 * Draws two index quotes side by side and keeps them current from two sources, the server and a
 * cache file. A request takes a new number, goes out on the quote link and starts a background
 * read of the file; both answers end in dealParse, which cuts the grid text into lines and
 * columns, pairs each column with its colour byte and hands five cells to each half. The request
 * number ties the two paths together, so that a slow file read cannot cover a newer server answer.
 * Labels and halves are built on first use, by layout or by data, whichever comes first.
 */
#include "quotes/qzr_scroll_index_view.h"

#include <algorithm>
#include <utility>

#include "charts/qzr_tech_setting.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "comm/qzr_parse_cache.h"
#include "core/color_ext.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_metrics.h"
#include "platform/sys/format.h"
#include "platform/sys/home.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"

namespace {

constexpr const char* kTickerBackground = "20,20,20";
constexpr std::size_t kTickerLeadingColourBytes = 2;

// Columns of a "|"-separated line; a trailing "|" gives no empty last column.
std::vector<std::string> tickerColumns(const std::string& line) {
  std::vector<std::string> columns = sys::split(line, "|");
  if (!columns.empty() && columns.back().empty()) columns.pop_back();
  return columns;
}

// A position past the end of the colour bytes gives the neutral balance colour, so a short colour
// block still shows its text. 255 is taken out before the signed cast, which would turn it into
// -1.
gfx::Color tickerColour(const std::string& bytes, std::size_t at) {
  if (at >= bytes.size()) return qzrTechSetting::getInstance().balanceColor();
  const auto byte = static_cast<unsigned char>(bytes[at]);
  if (byte == 255) return gfx::Color::black();
  return colorWithChar(static_cast<std::int8_t>(byte));
}

}  // namespace

// ---- one half -----------------------------------------------------------------------------

qzrScrollCell::qzrScrollCell(gfx::Rect frame) : ui::View(frame) {}

// Runs from both layoutSubviews and setData; the check on the first label keeps the pair from
// being added twice.
void qzrScrollCell::makeLabels() {
  if (nameLabel_) return;
  for (auto* label : {&nameLabel_, &dataLabel_}) {
    *label = std::make_shared<ui::Label>();
    (*label)->setBackgroundColor(gfx::Color::clear());
    (*label)->setTextAlignment(gfx::TextAlignment::Left);
    (*label)->setFont(gfx::Font::named("HelveticaNeue", 11));
    (*label)->setTextColor(qzrTechSetting::getInstance().balanceColor());
    (*label)->setText("--");
    (*label)->setAdjustsFontSizeToFitWidth(true);
    (*label)->setMinimumScaleFactor(0.5);
    addSubview(*label);
  }
}

void qzrScrollCell::layoutSubviews() {
  makeLabels();
  const gfx::Rect b = bounds();
  // The name takes what it needs, at most a third; the figures take the rest, so an index of
  // five digits with its change ("26511.93  +898.45  +3.50%") fits a phone's half strip.
  const double name = gfx::FontMetrics::current().measure(nameLabel_->text(), nameLabel_->font()).width + 2;
  // In a cell 150 wide the limit is 50: a name measuring 38 gets 40 and leaves 110 for the
  // figures, while one measuring 60 is held to 50 and its font shrinks to fit.
  const double nameWidth = std::min(b.size.width / 3, name);
  nameLabel_->setFrame(gfx::Rect(b.origin.x, b.origin.y, nameWidth, b.size.height));
  dataLabel_->setFrame(gfx::Rect(b.origin.x + nameWidth, b.origin.y, b.size.width - nameWidth, b.size.height));
}

void qzrScrollCell::setData(const std::vector<qzrScrollCellData>& cells, std::int32_t) {
  if (cells.size() < 5) return;
  makeLabels();
  nameLabel_->setText(cells[0].text);
  dataLabel_->setText(sys::sprintf("%s  %s  %s", cells[3].text.c_str(), cells[1].text.c_str(), cells[2].text.c_str()));
  // The server's colour byte keeps its hue and reads on the strip.
  dataLabel_->setTextColor(gfx::readableOn(cells[3].colour, backgroundColor()));
  // The split between the labels depends on the name's measured width, so a new name needs a new
  // layout.
  setNeedsLayout();
}

// ---- the strip ----------------------------------------------------------------------------

std::shared_ptr<qzrScrollIndexView> qzrScrollIndexView::create(gfx::Rect frame) {
  auto view = std::make_shared<qzrScrollIndexView>(frame);
  view->initdata();
  return view;
}

qzrScrollIndexView::qzrScrollIndexView(gfx::Rect frame) : qzrHqBaseView(frame) {}

void qzrScrollIndexView::initdata() {
  qzrHqBaseView::initdata();
  setBackgroundColor(colorWithQzrRGBStr(kTickerBackground));
  onSetViewRequest(true);
}

void qzrScrollIndexView::makeCells() {
  // The halves are found by tag, not held in members; both are made together, so finding the first
  // proves the second.
  if (viewWithTag(kFirstCellTag)) return;
  for (long tag : {kFirstCellTag, kFirstCellTag + 1}) {
    auto cell = std::make_shared<qzrScrollCell>(gfx::Rect());
    cell->setTag(tag);
    cell->setBackgroundColor(colorWithQzrRGBStr(kTickerBackground));
    addSubview(cell);
  }
}

qzrScrollCell* qzrScrollIndexView::cell(long tag) { return viewWithTagAs<qzrScrollCell>(tag); }

void qzrScrollIndexView::layoutSubviews() {
  makeCells();
  const gfx::Rect b = bounds();
  // The 6 points are a 2 point margin left, between and right: a strip 320 wide gives halves of
  // 157, at 2 and at 161.
  const double w = (b.size.width - 6) / 2;
  cell(kFirstCellTag)->setFrame(gfx::Rect(b.origin.x + 2, b.origin.y, w, b.size.height));
  cell(kFirstCellTag + 1)->setFrame(gfx::Rect(b.origin.x + 2 + w + 2, b.origin.y, w, b.size.height));
}

std::string qzrScrollIndexView::indexCodes() const {
  // Only the top four of the low 16 bits count: 0x2105 masks to 0x2000 and picks HSI, 0x1101 masks
  // to 0x1000 and does not.
  return (static_cast<std::uint32_t>(nMarketType_) & 0xF000u) == 0x2000u ? "1A0001,HSI" : "1A0001,2A01";
}

std::string qzrScrollIndexView::cachePath() {
  return sys::sprintf("%s/%s/%d.data", sys::Home::root(false).string().c_str(), "Library/Documents/ScrollIndex", 1);
}

void qzrScrollIndexView::onRequestData(bool newStock) {
  if (bRequest()) {
    sys::Value dict = sys::Value::object();
    dict["StartPos"] = "0";
    dict["MaxCount"] = "2";
    dict["AccountIndex"] = "9";
    dict["Direction"] = "0";
    dict["DeviceType"] = "1";
    dict["Lead"] = "1";
    dict["NewMarketNo"] = "1";
    dict["Grid"] = indexCodes();
    // The number must advance before it is put in the request and before readParse captures it, as
    // both the answer and the cache read are matched against it.
    nextRequestNo();
    dict["Reqno"] = currentReqno();
    qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kScrollIndexAction, dict);
    readParse();
  }
  qzrHqBaseView::onRequestData(newStock);
}

std::optional<uint64_t> qzrScrollIndexView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  // An answer that does not match this view's key and current request number is left unshown,
  // which also drops late answers to earlier requests.
  if (!answer->IsIphoneKey(qzrListenerKey(), nqzrHqReq())) return 1;
  return dealParse(*answer, false) ? 1 : 0;
}

bool qzrScrollIndexView::dealParse(qzrNewMSParse& answer, bool isRead) {
  if (!answer.IsAction(kScrollIndexAction)) return true;
  const std::string grid = answer.GetNSData("Grid").value_or(std::string());
  const std::string colours = answer.GetNSDataBase64("BinData").value_or(std::string());
  // Leaving here comes before liveShownFor_ is set, so an empty server answer neither blocks the
  // pending cache read nor overwrites the file.
  if (grid.empty() || colours.empty()) return false;

  const std::vector<std::string> lines = sys::split(grid, "\r\n");
  // The colour block runs cell by cell through the grid, heading line included. With 5 headings
  // the first data line starts at byte 2 + 5 = 7 and the next, after 5 columns, at 12.
  std::size_t at = kTickerLeadingColourBytes + (lines.empty() ? 0 : tickerColumns(lines[0]).size());
  const int nameIndex = answer.GetIntByName("StockNameIndex");
  const int changeIndex = answer.GetIntByName("UpDownIndex");
  const int percentIndex = answer.GetIntByName("UpDownPIndex");
  const int priceIndex = answer.GetIntByName("NewPriceIndex");
  const int codeIndex = answer.GetIntByName("StockCodeIndex");
  std::string typeText = answer.GetByName("NewMarketNo").value_or("");
  if (typeText.empty()) typeText = answer.GetByName("DeviceType").value_or("");
  const std::vector<std::string> types = sys::split(typeText, "|");

  makeCells();
  // Once a line is too short for one of the column indices, it and the lines after it are passed
  // on in the order sent, without picking columns.
  bool raw = false;
  for (std::size_t line = 1; line < lines.size(); ++line) {
    if (lines[line].empty()) continue;
    const std::vector<std::string> columns = tickerColumns(lines[line]);
    const int c = static_cast<int>(columns.size());
    std::vector<qzrScrollCellData> cells;
    if (!raw) {
      for (int index : {nameIndex, changeIndex, percentIndex, priceIndex, codeIndex})
        if (index < 0 || index >= c) raw = true;
    }
    if (!raw) {
      for (int index : {nameIndex, changeIndex, percentIndex, priceIndex, codeIndex}) {
        std::string text = columns[static_cast<std::size_t>(index)];
        if (index == nameIndex) {
          // Drops everything up to the first dot, so "1.ABC" shows as "ABC".
          const std::size_t dot = text.find('.');
          if (dot != std::string::npos) text = text.substr(dot + 1);
        }
        // The colour follows the column's place in the grid, not its place in the cell list: with
        // the line at byte 7 and the price in column 2, the price takes byte 9.
        cells.push_back({std::move(text), tickerColour(colours, at + static_cast<std::size_t>(index))});
      }
    } else {
      for (std::size_t j = 0; j < columns.size(); ++j) cells.push_back({columns[j], tickerColour(colours, at + j)});
    }
    at += columns.size();
    const std::int32_t type = line - 1 < types.size() ? sys::intValue(types[line - 1]) : 0;
    if (qzrScrollCell* target = cell(kFirstCellTag - 1 + static_cast<long>(line))) target->setData(cells, type);
  }
  // Only a server answer marks its request as shown and is saved; a cached one would just be
  // written back to its own file.
  if (!isRead) {
    liveShownFor_ = nqzrHqReq();
    qzrWriteParseInBackground(answer, cachePath());
  }
  return true;
}

void qzrScrollIndexView::readParse() {
  // The weak pointer lets the view go away while the file is being read; the callback then does
  // nothing.
  std::weak_ptr<qzrScrollIndexView> weak = std::static_pointer_cast<qzrScrollIndexView>(sharedView());
  const std::uint16_t request = nqzrHqReq();
  qzrReadParseInBackground(cachePath(), [weak, request](std::shared_ptr<qzrNewMSParse> answer) {
    auto self = weak.lock();
    if (!self || !answer) return;
    // A newer request is out, or the server's answer to this one came first: either is newer
    // than the file.
    if (self->nqzrHqReq() != request || self->liveShownFor_ == request) return;
    self->dealParse(*answer, true);
  });
}
