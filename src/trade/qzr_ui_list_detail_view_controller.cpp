/*
 * Shows one row of a copied grid and lets the user step through the rest. The setters for rows,
 * titles and index only store the value and raise contentChanged_; the next LoadLayoutView, which
 * runs at every appearance, or the next step redraws through showCurrentRow. Tool-bar taps meet in
 * OnToolbarMenuClick, while swipes call the stepping methods directly. The stock actions read the
 * current row again and find their columns through pDictIndex_.
 */
#include "trade/qzr_ui_list_detail_view_controller.h"

#include <algorithm>
#include <utility>

#include "core/qzr_base_exten.h"
#include "framework/qzr_bar_button_item.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/sys/format.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/bars.h"
#include "trade/qzr_list_detail_view.h"

namespace {

constexpr long kListDetailPreRow = 6809;
constexpr long kListDetailNextRow = 6810;
constexpr long kListDetailQuote = 3300;
constexpr long kListDetailSell = 3804;
constexpr long kListDetailSellAlt = 12311;
constexpr int32_t kListDetailTitleType = 8209;
constexpr double kListDetailPhoneBottomBar = 44;
constexpr double kListDetailPadToolBar = 44;

// 6809 and 6810 are already the fixed first two entries of the bar, and 6808 is the message that
// opens this very page.
bool listDetailPhoneLeavesOut(long tag) { return tag == 6808 || tag == 6809 || tag == 6810 || tag == 6802; }

// The texts of a value that is an array (anything else in it reads as "").
std::vector<std::string> listDetailTexts(const sys::Value& array) {
  std::vector<std::string> texts;
  if (!array.is_array()) return texts;
  // The "" keeps later items in their places, since titles and cells are matched by position: "a",
  // 5, "b" becomes "a", "", "b".
  for (const auto& item : array) texts.push_back(item.is_string() ? item.get<std::string>() : std::string());
  return texts;
}

// Gives a reference into p, or to one shared empty value when p holds none, so the result must not
// outlive p.
const sys::Value& listDetailValueOf(const sys::Param& p) {
  static const sys::Value none;
  const sys::Value* v = p.asValue();
  return v ? *v : none;
}

}  // namespace

// ---- data

void qzrUIListDetailViewController::setPAyData(std::vector<std::vector<std::string>> rows) {
  pAyData_ = std::move(rows);
  contentChanged_ = true;
}

void qzrUIListDetailViewController::setPAyTitle(std::vector<std::string> titles) {
  pAyTitle_ = std::move(titles);
  contentChanged_ = true;
}

void qzrUIListDetailViewController::setNCurIndex(int64_t index) {
  // The index is stored unchecked because the rows may arrive after it; GetContent does the range
  // check when the row is read.
  nCurIndex_ = index;
  contentChanged_ = true;
}

std::optional<std::vector<std::string>> qzrUIListDetailViewController::GetContent() const {
  // With three rows, indexes 0 to 2 give a row; -1, 3 or an empty grid give nothing.
  if (pAyData_.empty() || nCurIndex_ < 0 || static_cast<std::size_t>(nCurIndex_) >= pAyData_.size()) {
    return std::nullopt;
  }
  return pAyData_[static_cast<std::size_t>(nCurIndex_)];
}

// ---- layout

void qzrUIListDetailViewController::viewWillAppear(bool animated) {
  setPreferredContentSize(gfx::Size(400, 550));
  QZRUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
}

bool qzrUIListDetailViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

void qzrUIListDetailViewController::LoadLayoutView() {
  const gfx::Rect bounds = view()->bounds();
  std::string title = qzrLocalizedFunctionName(nMsgType()).value_or(std::string());
  if (title.empty()) title = "详情显示";
  setNsTitle(title);
  onSetQzrTitleView(title, kListDetailTitleType);

  const double top = titleBarBottom();
  // Both devices give up 44 at the bottom: 600 high with the title bar ending at 64 leaves 600 -
  // 64 - 44 = 492.
  double height = bounds.size.height - top;
  // Room at the bottom for the bar of 上条/下条 (the tablet's tool bar goes right under the
  // detail view) or the phone's bottom bar.
  height -= ui::isPad() ? kListDetailPadToolBar : kListDetailPhoneBottomBar;
  const gfx::Rect frame(0, top, bounds.size.width, std::max(0.0, height));

  if (!pDetailView_) {
    pDetailView_ = std::make_shared<qzrListDetailView>();
    // This pointer shares the page's ownership but points at its ScrollViewDelegate base, which
    // lies at another address than the first base. Held weakly, it does not let the detail view
    // keep the page alive.
    std::weak_ptr<ui::ScrollViewDelegate> asDelegate = std::shared_ptr<ui::ScrollViewDelegate>(
        selfShared(), static_cast<ui::ScrollViewDelegate*>(this));
    pDetailView_->setDelegate(asDelegate);
    pDetailView_->setFrame(frame);
    showCurrentRow();
    if (auto base = qzrBaseView()) base->addSubview(pDetailView_);
    else view()->addSubview(pDetailView_);
    // The page owns the detail view, which gets these recognizers; a strong pointer in their
    // callbacks would form a cycle and the page would never be freed.
    std::weak_ptr<qzrUIListDetailViewController> weak =
        std::static_pointer_cast<qzrUIListDetailViewController>(selfShared());
    auto swipe = [&](unsigned direction, bool next) {
      auto g = std::make_shared<ui::SwipeGestureRecognizer>();
      g->direction = direction;
      g->addTarget(std::weak_ptr<void>(weak.lock()), [weak, next](ui::GestureRecognizer&) {
        auto page = weak.lock();
        if (!page) return;
        if (next) page->OnBtnNextStock(nullptr);
        else page->OnBtnPreStock(nullptr);
      });
      pDetailView_->addGestureRecognizer(g);
    };
    swipe(ui::SwipeDirectionLeft, true);
    swipe(ui::SwipeDirectionRight, false);
  } else {
    pDetailView_->setFrame(frame);
    // The hub hands a kept page new rows or another row before laying it out again.
    if (contentChanged_) showCurrentRow();
  }
  CreateToolBar();
}

void qzrUIListDetailViewController::showCurrentRow() {
  if (!pDetailView_) return;
  // With no valid row the content becomes empty while the titles are still passed on, so the cells
  // of an earlier row do not stay on screen.
  pAyContent_ = GetContent().value_or(std::vector<std::string>());
  pDetailView_->SetDetailData(pAyTitle_, pAyContent_);
  contentChanged_ = false;
}

std::vector<std::string> qzrUIListDetailViewController::toolBarEntries() const {
  std::vector<std::string> entries = {"上条|6809", "下条|6810"};
  if (ui::isPad()) return entries;
  for (const auto& entry : pAyToolBar_) {
    // Only button entries are checked against the left-out tags; text entries go in as they are. A
    // button titled 行情 with tag 3300 becomes "行情|3300", the same form as the fixed entries.
    if (entry.button) {
      if (listDetailPhoneLeavesOut(entry.button->tag())) continue;
      entries.push_back(sys::sprintf("%@|%d", entry.button->titleForState(ui::ControlStateNormal).value_or(""),
                                     static_cast<int>(entry.button->tag())));
    } else {
      entries.push_back(entry.text);
    }
  }
  return entries;
}

void qzrUIListDetailViewController::CreateToolBar() {
  std::weak_ptr<qzrUIListDetailViewController> weak =
      std::static_pointer_cast<qzrUIListDetailViewController>(selfShared());
  auto action = [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  };
  if (ui::isPad()) {
    QZRUIBaseViewController::CreateToolBar();
    qzrUIBarButtonItem::GetToolBarItemByArray(toolBarEntries(), weak, action, toolBar().get());
    return;
  }
  if (auto base = qzrBaseView()) qzrUIBarButtonItem::getTradeBottomItemByArray(toolBarEntries(), weak, action, *base);
}

// ---- stepping

void qzrUIListDetailViewController::OnBtnPreStock(ui::View*) {
  if (!pDetailView_) return;
  // At the first row only the message appears and nothing is redrawn. The test also catches a
  // negative index and sets it to 0. The sender is not used, so swipes may pass null.
  if (nCurIndex_ <= 0) {
    nCurIndex_ = 0;
    showMessageBox("当前页第一条记录!", 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return;
  }
  --nCurIndex_;
  showCurrentRow();
}

void qzrUIListDetailViewController::OnBtnNextStock(ui::View*) {
  if (!pDetailView_) return;
  // The size is made signed before the subtraction, so an empty grid gives -1 instead of wrapping
  // to a huge number. With three rows last is 2: index 1 moves to 2, and index 2 stays there with
  // the message. For an empty grid the index ends at 0.
  const int64_t last = static_cast<int64_t>(pAyData_.size()) - 1;
  if (nCurIndex_ + 1 > last) {
    nCurIndex_ = std::max<int64_t>(last, 0);
    showMessageBox("当前页最后一条记录!", 0, std::weak_ptr<QZRUIMessageBoxDelegate>());
    return;
  }
  ++nCurIndex_;
  showCurrentRow();
}

// ---- tool-bar buttons

std::optional<std::string> qzrUIListDetailViewController::cellOfColumn(const std::vector<std::string>& row,
                                                                         const char* key) const {
  if (!pDictIndex_.is_object()) return std::nullopt;
  auto it = pDictIndex_.find(key);
  if (it == pDictIndex_.end()) return std::nullopt;
  std::string text;
  // The column may come as text or as an integer; any other type leaves the text empty and yields
  // nothing.
  if (it->is_string()) text = it->get<std::string>();
  else if (it->is_number_integer()) text = std::to_string(it->get<int64_t>());
  // Blank text is turned away before it is read as a number, so an empty entry never selects a
  // column.
  if (sys::trimWhitespace(text).empty()) return std::nullopt;
  const int column = sys::intValue(text);
  // For a row of five cells, "2" gives the third cell, while "5" or "-1" gives nothing.
  if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return std::nullopt;
  return row[static_cast<std::size_t>(column)];
}

void qzrUIListDetailViewController::openRowStock(int64_t msgID, bool withName) {
  const auto row = GetContent();
  if (!row) return;
  // The code is required and the name is optional: without a code column no message is sent, while
  // a missing or empty name is just left unset.
  const auto code = cellOfColumn(*row, "StockCodeIndex");
  if (!code) return;
  auto stock = qzrStockInfo::create();
  stock->setStockCode(*code);
  if (withName) {
    if (auto name = cellOfColumn(*row, "StockNameIndex"); name && !name->empty()) stock->setStockName(*name);
  }
  qzrPageHub::OnMsg(msgID, sys::Param(stock), sys::Param());
}

bool qzrUIListDetailViewController::OnToolbarMenuClick(ui::View* sender) {
  // The detail view hears of every tap first, before a step changes the row it shows.
  if (pDetailView_) pDetailView_->OnToolbarMenuClick(sender);
  // A null sender counts as tag 0, which no case takes, so it goes to the base page.
  switch (sender ? sender->tag() : 0) {
    case kListDetailPreRow: OnBtnPreStock(sender); return true;
    case kListDetailNextRow: OnBtnNextStock(sender); return true;
    case kListDetailQuote: openRowStock(kListDetailQuote, true); return true;
    case kListDetailSell:
    // Both sell tags send the same message, 3804.
    case kListDetailSellAlt: openRowStock(kListDetailSell, false); return true;
    default: return QZRUIBaseViewController::OnToolbarMenuClick(sender);
  }
}

bool qzrUIListDetailViewController::responds(qzrOwnerOp op) const {
  // An operation that this class adds to the base page's must be listed here as well as
  // overridden.
  return op == qzrOwnerOp::OnBtnPreStock || op == qzrOwnerOp::OnBtnNextStock ||
         QZRUIBaseViewController::responds(op);
}

// ---- hooks

void qzrUIListDetailViewController::registerHooks() {
  using Page = qzrUIListDetailViewController;
  // None of these setters draws, so the hub may call them in any order before the page is laid
  // out.
  const std::string cls = "qzrUIListDetailViewController";
  sys::Hooks::addBuiltin<Page>(cls, "setPAyData:", [](Page& page, const sys::Param& rows) {
    std::vector<std::vector<std::string>> copy;
    const sys::Value& value = listDetailValueOf(rows);
    if (value.is_array()) {
      // A row that is not an array is kept as an empty row, so the row numbers still agree with
      // nCurIndex_.
      for (const auto& row : value) copy.push_back(listDetailTexts(row));
    }
    page.setPAyData(std::move(copy));
  });
  sys::Hooks::addBuiltin<Page>(cls, "setNCurIndex:",
                               [](Page& page, const sys::Param& index) { page.setNCurIndex(index.asInt()); });
  sys::Hooks::addBuiltin<Page>(cls, "setPAyTitle:", [](Page& page, const sys::Param& titles) {
    page.setPAyTitle(listDetailTexts(listDetailValueOf(titles)));
  });
  sys::Hooks::addBuiltin<Page>(cls, "setPAyToolBar:", [](Page& page, const sys::Param& entries) {
    std::vector<ToolBarEntry> list;
    // Entries from this hook are always texts with a null button; the texts are moved out of a
    // temporary list.
    for (std::string& text : listDetailTexts(listDetailValueOf(entries))) list.push_back({std::move(text), nullptr});
    page.setPAyToolBar(std::move(list));
  });
  sys::Hooks::addBuiltin<Page>(cls, "setPDictIndex:", [](Page& page, const sys::Param& dict) {
    const sys::Value& value = listDetailValueOf(dict);
    // Anything but an object is replaced by an empty one, so column lookups then find nothing and
    // the stock buttons do nothing.
    page.setPDictIndex(value.is_object() ? value : sys::Value::object());
  });
}
