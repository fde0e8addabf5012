/*
 * Runs stock search as two pages, a full-screen one for the phone and a pop-over for the tablet,
 * and registers both by class name along with the setters called on them. The phone page leaves
 * searching to a hosted search view and turns a chosen row into a detail page request carrying the
 * whole result list. The tablet page does the work itself: a key press changes the typed text, the
 * text is sent under a new request number, and the matching answer replaces the rows of the table.
 * Both pages hand out pointers to themselves through shared_from_this, so they must be owned by a
 * shared_ptr before they load.
 */
#include "quotes/qzr_ui_search_stock_view_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "core/image_ext.h"
#include "core/qzr_base_exten.h"
#include "framework/qzr_base_title_view.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_ui_base_vc_msg.h"
#include "platform/gfx/font.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/layer.h"
#include "platform/ui/search_bar.h"
#include "platform/ui/view.h"
#include "quotes/qzr_ui_report_view_controller.h"
#include "quotes/qzr_ui_search_stock_view.h"
#include "quotes/qzr_user_stock.h"

namespace {

// The key pads: rows of key titles, key size.
struct SearchKeyPad {
  // The order matters: keys are created row by row from this table and later placed by counting
  // through it the same way. The first row's length is taken as the column count for the whole
  // pad.
  std::vector<std::vector<const char*>> rows;
  double keyWidth;
  double keyHeight;
};

const SearchKeyPad& searchDigitPad() {
  using P = qzrUISearchStockViewController_iPad;
  static const SearchKeyPad pad{{{P::kKeySH, "1", "2", "3"},
                                 {P::kKeySZ, "4", "5", "6"},
                                 {"600", "7", "8", "9"},
                                 {"000", "0", ".", P::kKeyDelete},
                                 {"300", P::kKeyHide, P::kKeyLetters, P::kKeyOK}},
                                60,
                                50};
  return pad;
}

const SearchKeyPad& searchLetterPad() {
  using P = qzrUISearchStockViewController_iPad;
  static const SearchKeyPad pad{{{"A", "B", "C", "D", "E"},
                                 {"F", "G", "H", "I", "J"},
                                 {"K", "L", "M", "N", "O"},
                                 {"P", "Q", "R", "S", "T"},
                                 {"U", "V", "W", "X", P::kKeyDelete},
                                 {"Y", "Z", P::kKeyHide, P::kKeyDigits, P::kKeyOK}},
                                50,
                                40};
  return pad;
}

// Any type other than 0 or 1, such as the initial -1, has no pad. The pads are function statics,
// so the returned pointer stays valid.
const SearchKeyPad* searchPadOf(int32_t type) {
  if (type == 0) return &searchDigitPad();
  if (type == 1) return &searchLetterPad();
  return nullptr;
}

// Only the code and the name are filled in; no type is set, unlike the stocks read from a search
// answer.
std::shared_ptr<qzrStockInfo> searchIndexStock(const char* code, const char* name) {
  auto stock = qzrStockInfo::create();
  stock->setStockCode(std::string(code));
  stock->setStockName(std::string(name));
  return stock;
}

// The last UTF-8 character of a text removed.
void searchDropLastCharacter(std::string& text) {
  // Without this check size() - 1 would wrap round on an empty text.
  if (text.empty()) return;
  // UTF-8 continuation bytes have the form 10xxxxxx, so the loop steps back over them to the
  // character's first byte. For "600" end stays at 2 and "60" remains; a three-byte character is
  // cut off whole.
  std::size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

}  // namespace

// ---------------------------------------------------------------- phone page

void qzrUISearchStockViewController::viewDidLoad() {
  setHidesBottomBarWhenPushed(true);
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUISearchStockViewController::LoadLayoutView() {
  // An absent function name and an empty one both end in the default title.
  std::string title = qzrLocalizedFunctionName(nMsgType()).value_or(std::string());
  if (title.empty()) title = kDefaultTitle;
  setNsTitle(title);
  onSetQzrTitleView(title, 1);
  if (auto bar = qzrTitleView()) {
    bar->setBShowSearchBar(false);
    bar->setFrame(bar->frame());
  }
  auto base = qzrBaseView();
  if (!base) return;
  const gfx::Rect bounds = base->bounds();
  // The title bar's bottom is turned into an offset within the base view and never goes negative.
  // With bounds starting at 0, a height of 800 and a bar ending at 64, the search view starts at
  // 64 and is 736 high.
  const double top = std::max(0.0, titleBarBottom() - bounds.origin.y);
  const gfx::Rect frame(bounds.origin.x, bounds.origin.y + top, bounds.size.width,
                        std::max(0.0, bounds.size.height - top));
  // A repeated layout only moves the existing view, so its typed text, results and owner are kept.
  if (pSearchStockView_) {
    pSearchStockView_->setFrame(frame);
    return;
  }
  // The view starts with an empty rectangle, for which its setFrame builds nothing; the URL and
  // the owner are therefore in place before the real frame below makes it lay out its contents.
  // bShowSearchView_ is read only here, so it has to be set before the page loads.
  pSearchStockView_ = std::make_shared<qzrUISearchStockView>(gfx::Rect(), bShowSearchView_);
  pSearchStockView_->onSetViewRequest(true);
  if (!nsURL_.empty()) pSearchStockView_->setNsURL(nsURL_);
  auto self = std::static_pointer_cast<qzrUISearchStockViewController>(shared_from_this());
  pSearchStockView_->setQzrdelegate(std::shared_ptr<qzrHqBaseViewDelegate>(self, static_cast<qzrHqBaseViewDelegate*>(this)));
  pSearchStockView_->setFrame(frame);
  base->addSubview(pSearchStockView_);
}

bool qzrUISearchStockViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

void qzrUISearchStockViewController::qzrhqView_setStockCode(qzrHqBaseView& view,
                                                            const std::shared_ptr<qzrStockInfo>& stock) {
  // Only the page's own view may open the detail page, and a stock without a code is ignored.
  if (&view != pSearchStockView_.get() || !stock || stock->stockCode().value_or(std::string()).empty()) return;
  sys::Value list = sys::Value::array();
  int64_t current = 0;
  const auto& results = pSearchStockView_->pStockArray();
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (!results[i]) continue;
    // The index counts entries of the list sent, not of the results, because null results are
    // skipped. With results {null, A, B} and B chosen, the list is {A, B} and current is 1. The
    // match is by pointer, so the stock must be the very object held in the results; otherwise
    // current stays 0.
    if (results[i] == stock) current = static_cast<int64_t>(list.size());
    list.push_back(results[i]->GetStockDict());
  }
  // The detail page steps from the chosen stock, not from the first result.
  sys::Value context{{"View", list}, {"CurIndex", current}};
  qzrPageHub::OnMsg(3300, sys::Param(std::static_pointer_cast<sys::Object>(stock)), sys::Param::dictionary(context));
}

void qzrUISearchStockViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  if (pSearchStockView_) pSearchStockView_->onSetViewRequest(true);
}

void qzrUISearchStockViewController::viewWillDisappear(bool animated) {
  if (pSearchStockView_) pSearchStockView_->onSetViewRequest(false);
  QZRUIBaseViewController::viewWillDisappear(animated);
}

void qzrUISearchStockViewController::OnReturnBack() { qzrPageHub::IPadPopViewController(nullptr); }

// ---------------------------------------------------------------- tablet pop-over

std::shared_ptr<qzrSocketDataDelegate> qzrUISearchStockViewController_iPad::selfListener() {
  // The returned pointer addresses the listener base of this object but shares ownership with the
  // page, so whoever holds it keeps the whole page alive.
  auto self = std::static_pointer_cast<qzrUISearchStockViewController_iPad>(shared_from_this());
  return std::shared_ptr<qzrSocketDataDelegate>(self, static_cast<qzrSocketDataDelegate*>(this));
}

void qzrUISearchStockViewController_iPad::viewDidLoad() {
  setPreferredContentSize(gfx::Size(kWidth, kHeight));
  QZRUIBaseViewController::viewDidLoad();
  // Set once more so that the size holds whatever the base's viewDidLoad did to it.
  setPreferredContentSize(gfx::Size(kWidth, kHeight));
}

void qzrUISearchStockViewController_iPad::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  qzrMoblieStockComm::getSharehqInstance()->addObj(selfListener());
  LoadLayoutView();
}

void qzrUISearchStockViewController_iPad::viewWillDisappear(bool animated) {
  if (auto bar = pSearchBar()) bar->setText(std::string());
  // Balances the addObj in viewWillAppear. The link's list holds the page strongly, so without
  // this the page would go on receiving answers and would not be released.
  if (auto comm = qzrMoblieStockComm::gethqInstance()) comm->removeObj(this);
  QZRUIBaseViewController::viewWillDisappear(animated);
}

void qzrUISearchStockViewController_iPad::LoadLayoutView() {
  auto content = viewIfLoaded();
  if (!content) return;
  const gfx::Rect b = content->bounds();
  // Only the origin comes from the view; the size is the fixed pop-over size, so the layout does
  // not depend on the view having reached its final size.
  showRect_ = gfx::Rect(b.origin.x, b.origin.y, kWidth, kHeight);
  content->setBackgroundColor(gfx::Color::lightGrey());
  if (auto base = qzrBaseView()) base->setBackgroundColor(gfx::Color::lightGrey());
  const gfx::Rect tableRect(showRect_.origin.x, showRect_.origin.y, showRect_.size.width / 2, showRect_.size.height);
  if (!pContentView_) {
    pContentView_ = std::make_shared<ui::TableView>(tableRect, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<qzrUISearchStockViewController_iPad>(shared_from_this());
    // The table gets weak pointers to the page. The page owns the table, so strong ones would form
    // a cycle.
    pContentView_->setDataSource(
        std::weak_ptr<ui::TableViewDataSource>(std::shared_ptr<ui::TableViewDataSource>(self, self.get())));
    pContentView_->setDelegate(
        std::weak_ptr<ui::TableViewDelegate>(std::shared_ptr<ui::TableViewDelegate>(self, self.get())));
    pContentView_->setBackgroundColor(gfx::Color::white());
    pContentView_->setSeparatorColor(gfx::Color::lightGrey());
    content->addSubview(pContentView_);
  } else {
    pContentView_->setFrame(tableRect);
  }
  // The pad type may have been chosen before there was a layout; its keys then exist already and
  // get their places here.
  setKeyBordFrame();
}

void qzrUISearchStockViewController_iPad::setNKeyBordType(int32_t type) {
  if (type == nKeyBordType_) return;
  // The old keys must leave the view before the list is cleared, or they would stay on screen
  // beneath the new pad.
  for (const auto& key : pAyKeyBord_) key->removeFromSuperview();
  pAyKeyBord_.clear();
  nKeyBordType_ = type;
  if (const SearchKeyPad* pad = searchPadOf(type)) {
    for (const auto& row : pad->rows)
      for (const char* title : row) pAyKeyBord_.push_back(CreateButtonWithTitle(title));
  }
  // The table exists only after LoadLayoutView has set showRect_. Before that there is nothing to
  // measure against, and LoadLayoutView places the keys later.
  if (pContentView_) setKeyBordFrame();
}

void qzrUISearchStockViewController_iPad::setKeyBordFrame() {
  const SearchKeyPad* pad = searchPadOf(nKeyBordType_);
  auto content = viewIfLoaded();
  if (!pad || !content) return;
  const double x = showRect_.origin.x, y = showRect_.origin.y;
  const double halfWidth = showRect_.size.width / 2;
  const auto rows = static_cast<double>(pad->rows.size());
  const auto columns = static_cast<double>(pad->rows.front().size());
  // The space left over is shared among one more gap than there are keys, so the edges get a gap
  // too. Digits: (300 - 4 * 60) / 5 = 12 across and (300 - 5 * 50) / 6, cut to 8, down. Letters:
  // 50 / 6 and 60 / 7, both cut to 8.
  const double gapX = std::trunc((halfWidth - columns * pad->keyWidth) / (columns + 1));
  const double gapY = std::trunc((showRect_.size.height - rows * pad->keyHeight) / (rows + 1));
  std::size_t index = 0;
  for (std::size_t r = 0; r < pad->rows.size(); ++r) {
    for (std::size_t c = 0; c < pad->rows[r].size() && index < pAyKeyBord_.size(); ++c, ++index) {
      const auto& key = pAyKeyBord_[index];
      // With showRect_ at the origin, the digit key "5" (r = 1, c = 2) lands at x = 300 + 2 * 60 +
      // 3 * 12 = 456 and y = 50 + 2 * 8 = 66.
      const double kx = std::trunc(x + halfWidth + c * pad->keyWidth + (c + 1) * gapX);
      const double ky = std::trunc(y + r * pad->keyHeight + (r + 1) * gapY);
      key->setFrame(gfx::Rect(kx, ky, pad->keyWidth, pad->keyHeight));
      // New keys have no parent view until this point; creating them does not add them to the
      // page.
      content->addSubview(key);
    }
  }
}

std::shared_ptr<ui::Button> qzrUISearchStockViewController_iPad::CreateButtonWithTitle(const std::string& title) {
  auto key = ui::Button::buttonWithType(ui::ButtonType::System);
  key->setTitle(title, ui::ControlStateNormal);
  key->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
  key->setBackgroundImage(imageQzrNamed("qzrIPad_key.png"), ui::ControlStateNormal);
  // The title may use the whole key across (it stays centred).
  key->setTitleEdgeInsets(gfx::EdgeInsets{0, -8, 0, -8});
  if (auto* label = key->titleLabel()) {
    // Two lines at most: only the index keys break their title.
    label->setNumberOfLines(title.find('\n') == std::string::npos ? 1 : 2);
    label->setFont(gfx::Font::named("HelveticaNeue-Bold", 14));
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setTextAlignment(gfx::TextAlignment::Center);
  }
  // The page owns its keys, so the handler holds the page weakly; a strong capture would keep both
  // alive for good.
  std::weak_ptr<qzrUISearchStockViewController_iPad> weak =
      std::static_pointer_cast<qzrUISearchStockViewController_iPad>(shared_from_this());
  key->addTarget(
      std::weak_ptr<void>(weak.lock()), "OnKeyBordButton:",
      [weak](ui::Control& c) {
        if (auto page = weak.lock()) page->OnKeyBordButton(dynamic_cast<ui::Button*>(&c));
      },
      ui::ControlEventTouchUpInside);
  return key;
}

void qzrUISearchStockViewController_iPad::OnKeyBordButton(ui::Button* button) {
  if (!button) return;
  // The title is copied out and the button is not used again, because the press may switch pads
  // and drop the very key that was pressed.
  pressKey(button->titleForState(ui::ControlStateNormal).value_or(std::string()));
}

void qzrUISearchStockViewController_iPad::pressKey(const std::string& pressed) {
  // Special keys are recognised by their full title, so a pad title and its constant must stay
  // identical. Ordinary letter keys are single characters and cannot be mistaken for "ABC".
  const std::string title = sys::toUpper(pressed);
  if (title == kKeyLetters) {
    setNKeyBordType(1);
  } else if (title == kKeyDigits) {
    setNKeyBordType(0);
  } else if (title == kKeyDelete) {
    // With nothing typed there is nothing to delete, and no search is sent.
    if (nsInputValue_.empty()) return;
    searchDropLastCharacter(nsInputValue_);
    RequestStockCode(nsInputValue_);
  } else if (title == kKeyHide) {
    nsInputValue_.clear();
    if (auto bar = pSearchBar()) bar->setText(std::string());
    closeTopPopover();
  } else if (title == kKeyOK) {
    RequestStockCode(nsInputValue_);
  } else if (title == kKeySH || title == kKeySZ) {
    // The index keys skip the search: a stock made on the spot goes straight to the quote page if
    // that is on top, and the pop-over closes in either case. The typed text is left alone.
    auto stock = title == kKeySH ? searchIndexStock("1A0001", "上证指数") : searchIndexStock("2A01", "深圳成指");
    if (auto quotes = quotePageOnTop()) {
      std::static_pointer_cast<QZRUIReportViewController>(quotes)->OnSelectHQData(stock);
    }
    closeTopPopover();
  } else {
    // A prefix key appends its whole title, so "600" adds three characters, while the delete key
    // takes them away one at a time. Keys append in upper case, hence the toLower in the
    // comparison below.
    nsInputValue_ += title;
    // The server-address editor redirects the trading link: only with the developer setting.
    if (qzrSearchDeveloperWordsOn() && sys::toLower(nsInputValue_) == kQzrSearchWordServers) {
      qzrPageHub::OnMsg(5812, sys::Param(), sys::Param());
      return;
    }
    RequestStockCode(nsInputValue_);
  }
}

void qzrUISearchStockViewController_iPad::RequestStockCode(const std::string& text) {
  if (auto bar = pSearchBar()) bar->setText(text);
  if (text.empty()) {
    pStockArray_.clear();
    if (pContentView_) pContentView_->reloadData();
    return;
  }
  // A new number for every search, so a slower answer to an earlier text is not shown.
  uint16_t next = static_cast<uint16_t>(nqzrReqno() + 1);
  // The 16-bit number runs from 1 to 65534: after 65534 the sum is 65535, and after 65535 it wraps
  // to 0, and both become 1.
  if (next == 0 || next == 65535) next = 1;
  // Stored before sending, since OnCommNotify compares each answer with this number.
  setNqzrReqno(next);
  sys::Value dict = qzrSearchStockRequest(text, qzrMakeReqno(*this, next));
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kQzrSearchStockAction, dict);
}

std::optional<uint64_t> qzrUISearchStockViewController_iPad::OnCommNotify(qzrNewMSParse* answer,
                                                                          const qzrMessageEvent*) {
  // An answer must carry both this page's listener key and the latest request number; others leave
  // the results untouched and return 0. One that matches but belongs to another action returns 1,
  // also without changing the results.
  if (!answer || !answer->IsIphoneKey(qzrListenerKey(), nqzrReqno())) return 0;
  if (!answer->IsAction(kQzrSearchStockAction)) return 1;
  pStockArray_ = qzrSearchStockResults(qzrSearchStockAnswer::from(*answer), true);
  if (pContentView_) pContentView_->reloadData();
  return 1;
}

void qzrUISearchStockViewController_iPad::OnBtnAddOrDelStock(ui::Button* button) {
  if (!button) return;
  // The cell tags its button with row + 8738, so tag 8740 means row 2. The range check covers a
  // button whose row is no longer in the results.
  const int64_t index = button->tag() - qzrUISearchStockTableCell::kButtonTagBase;
  if (index < 0 || index >= static_cast<int64_t>(pStockArray_.size())) return;
  const auto& stock = pStockArray_[static_cast<std::size_t>(index)];
  if (!stock || stock->stockCode().value_or(std::string()).empty()) return;
  // A negative index means the stock is not yet an own stock. The reload afterwards rebuilds the
  // cells so that the button shows the other image.
  if (qzrUserStock::IndexUserStock(stock.get()) < 0) qzrUserStock::AddUserStock(stock.get());
  else qzrUserStock::DelUserStock(stock.get());
  if (pContentView_) pContentView_->reloadData();
}

void qzrUISearchStockViewController_iPad::selectRow(long row) {
  if (row < 0 || row >= static_cast<long>(pStockArray_.size())) return;
  // A copy of the pointer, so the stock stays alive even if the results are replaced while the
  // quote page handles it.
  auto stock = pStockArray_[static_cast<std::size_t>(row)];
  if (!stock || stock->stockCode().value_or(std::string()).empty()) return;
  if (auto quotes = quotePageOnTop()) std::static_pointer_cast<QZRUIReportViewController>(quotes)->OnSelectHQData(stock);
  closeTopPopover();
}

long qzrUISearchStockViewController_iPad::numberOfRowsInSection(ui::TableView&, long) {
  return static_cast<long>(pStockArray_.size());
}

std::shared_ptr<ui::TableViewCell> qzrUISearchStockViewController_iPad::cellForRowAtIndexPath(ui::TableView& table,
                                                                                              ui::IndexPath path) {
  const long row = path.row;
  auto self = std::static_pointer_cast<qzrUISearchStockViewController_iPad>(shared_from_this());
  std::weak_ptr<qzrUISearchStockViewController_iPad> weak = self;
  // A new cell is made for every request rather than reused, so its button tag always fits the
  // row. The handler holds the page weakly, as the page owns the table that shows the cell.
  auto cell = qzrUISearchStockTableCell::create("StockCell", row, std::weak_ptr<void>(self), [weak](ui::Button* b) {
    if (auto page = weak.lock()) page->OnBtnAddOrDelStock(b);
  });
  // The frame comes before SetContentText, which lays out the labels and the button within the
  // cell's bounds. The height of 44 matches heightForRowAtIndexPath.
  cell->setFrame(gfx::Rect(0, 0, table.bounds().size.width, 44));
  cell->contentView()->setFrame(cell->bounds());
  cell->SetContentTextColor(gfx::Color::black(), gfx::Color::black());
  cell->SetRowColor(gfx::Color::white());
  if (row >= 0 && row < static_cast<long>(pStockArray_.size())) {
    cell->SetContentText(pStockArray_[static_cast<std::size_t>(row)]);
  }
  return cell;
}

std::shared_ptr<ui::ViewController> qzrUISearchStockViewController_iPad::quotePageOnTop() {
  auto top = qzrmsg::topPage();
  // Callers rely on this type check when they static-cast the result to QZRUIReportViewController.
  return top && dynamic_cast<QZRUIReportViewController*>(top.get()) ? top : nullptr;
}

void qzrUISearchStockViewController_iPad::closeTopPopover() {
  if (auto top = qzrmsg::topPage()) qzrmsg::popoverDismiss(*top);
}

// ---------------------------------------------------------------- registration

void qzrRegisterSearchStockPageClasses() {
  using Phone = qzrUISearchStockViewController;
  using Pad = qzrUISearchStockViewController_iPad;
  auto& registry = sys::ClassRegistry::shared();
  // The factories use make_shared because the pages call shared_from_this while loading.
  registry.addBuiltin(
      Phone::kClassName, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<Phone>()); },
      "QZRUIBaseViewController");
  registry.addBuiltin(
      Pad::kClassName, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<Pad>()); },
      "QZRUIBaseViewController");
  // Takes effect only if called before the page loads, when the flag is passed to the search view.
  sys::Hooks::addBuiltin<Phone>(Phone::kClassName, "setBShowSearchView:",
                                [](Phone& page, const sys::Param& on) { page.setBShowSearchView(on.asInt() != 0); });
  // A new tablet page starts at type -1 without keys, so this call is what gives it a pad; it may
  // come before or after the layout.
  sys::Hooks::addBuiltin<Pad>(Pad::kClassName, "setNKeyBordType:", [](Pad& page, const sys::Param& type) {
    page.setNKeyBordType(static_cast<int32_t>(type.asInt()));
  });
  // The page keeps the bar only weakly: its owner must keep it alive, and once it is gone the
  // typed text is simply no longer mirrored.
  sys::Hooks::addBuiltin<Pad>(Pad::kClassName, "setPSearchBar:",
                              [](Pad& page, const sys::Param& bar) { page.setPSearchBar(bar.asObject<ui::SearchBar>()); });
}
