/*
 * Turns typed text into a stock search and shows the hits in a table. Each text change either runs
 * one of a few typed commands or goes to RequestStock; OnCommNotify picks out the matching answer,
 * the free functions parse it, and refreshUI swaps the list and reloads. The rows, their tags and
 * their buttons all refer to pStockArray_ by index, so every handler checks the index against the
 * current list. A row's button adds the stock to the own-stock store or removes it, while choosing
 * the row hands the stock to the delegate or opens its detail page. Views must come from create(),
 * which builds the subviews through setFrame.
 */
#include "quotes/qzr_ui_search_stock_view.h"

#include <algorithm>
#include <string>
#include <utility>

#include "comm/qzr_moblie_stock_comm.h"
#include "comm/qzr_new_ms_parse.h"
#include "controls/qzr_ui_text_field.h"
#include "controls/qzr_ui_vc_base_view.h"
#include "core/image_ext.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_keychain.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_user_info_deal.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_msg_host.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/sys/param.h"
#include "platform/sys/text.h"
#include "platform/sys/value.h"
#include "platform/sys/value_text.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "quotes/qzr_user_stock.h"

namespace {

// The pieces of a "|"-joined text, in order (an empty text has none).
std::vector<std::string> searchPieces(const std::string& text) {
  // Empty pieces are kept, because callers read the pieces by position: "a||b" gives "a", "", "b",
  // and a closing bar as in "a|" gives "a" and an empty last piece.
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    if (bar == std::string::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return pieces;
}

bool searchTextPresent(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// ---------------------------------------------------------------- answer and request

qzrSearchStockAnswer qzrSearchStockAnswer::from(qzrNewMSParse& answer) {
  qzrSearchStockAnswer a;
  a.binData = answer.GetByName("BinData").value_or(std::string());
  a.newMarketNo = answer.GetByName("NewMarketNo");
  a.stockType = answer.GetByName("stockType");
  a.deviceType = answer.GetByName("DeviceType");
  return a;
}

// BinData holds code and name in turn, and the types come as a parallel list, so hit i uses pieces
// 2i and 2i + 1 and type i. The tablet flag changes only which answer field supplies the types
// when NewMarketNo is missing or empty.
std::vector<std::shared_ptr<qzrStockInfo>> qzrSearchStockResults(const qzrSearchStockAnswer& answer, bool tablet) {
  std::vector<std::shared_ptr<qzrStockInfo>> results;
  if (answer.binData.empty()) return results;
  const std::vector<std::string> pieces = searchPieces(answer.binData);
  // Integer division drops an unpaired last piece: "A|B|" splits into three pieces but counts as
  // one hit.
  const std::size_t count = pieces.size() / 2;
  std::optional<std::string> types = answer.newMarketNo;
  if (!searchTextPresent(types)) {
    if (tablet) {
      // The tablet prefers stockType for any number of hits and falls back to deviceType only when
      // stockType is missing and the count is not one.
      types = answer.stockType;
      if (count != 1 && !searchTextPresent(types)) types = answer.deviceType;
    } else {
      // The phone decides by the count alone: one hit reads stockType, several read deviceType,
      // with no fallback between the two.
      types = count == 1 ? answer.stockType : answer.deviceType;
    }
  }
  const std::vector<std::string> typeList = searchPieces(types.value_or(std::string()));
  // A hit without a type is left out, so three code and name pairs with two types give two
  // results; with no types at all the list is empty.
  const std::size_t n = std::min(count, typeList.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto stock = qzrStockInfo::create();
    stock->setStockCode(pieces[2 * i]);
    stock->setStockName(pieces[2 * i + 1]);
    stock->setStockType(static_cast<int32_t>(sys::intValue(typeList[i])));
    results.push_back(std::move(stock));
  }
  return results;
}

// Only the text and the request number vary; the number is passed as text, and the caller must
// have drawn a new one beforehand.
sys::Value qzrSearchStockRequest(const std::string& text, const std::string& reqno) {
  sys::Value dict = sys::Value::object();
  dict["StockCode"] = text;
  dict["Account"] = "1";
  dict["NewMarketNo"] = "0";
  dict["Reqno"] = reqno;
  return dict;
}

// ---------------------------------------------------------------- cell

qzrUISearchStockTableCell::qzrUISearchStockTableCell(const std::string& reuseIdentifier, int64_t row)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier),
      nBtnTag_(row + kButtonTagBase),
      nRowIndex_(row) {}

// Builds the cell with empty label and button frames; SetContentText places them once the cell has
// its size. The text colours set here are a default by skin, which SetContentTextColor can
// replace.
std::shared_ptr<qzrUISearchStockTableCell> qzrUISearchStockTableCell::create(const std::string& reuseIdentifier,
                                                                             int64_t row, std::weak_ptr<void> target,
                                                                             std::function<void(ui::Button*)> action) {
  auto cell = std::make_shared<qzrUISearchStockTableCell>(reuseIdentifier, row);
  cell->setTag(row);
  cell->setBackgroundColor(gfx::Color::clear());
  const bool light = qzrSkinIndex() == 1 || !qzrBlackTitle();
  const gfx::Color text = light ? gfx::Color::black() : gfx::Color::white();

  cell->codeLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  cell->codeLabel_->setTag(kTagCode);
  cell->codeLabel_->setBackgroundColor(gfx::Color::clear());
  cell->codeLabel_->setTextAlignment(gfx::TextAlignment::Left);
  cell->codeLabel_->setTextColor(text);
  cell->contentView()->addSubview(cell->codeLabel_);

  cell->nameLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  cell->nameLabel_->setTag(kTagName);
  cell->nameLabel_->setBackgroundColor(gfx::Color::clear());
  cell->nameLabel_->setTextAlignment(gfx::TextAlignment::Center);
  cell->nameLabel_->setAdjustsFontSizeToFitWidth(true);
  cell->nameLabel_->setTextColor(text);
  cell->contentView()->addSubview(cell->nameLabel_);

  cell->button_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  cell->button_->setTag(cell->nBtnTag_);
  // The button carries row + kButtonTagBase as its tag, and the handler subtracts the base again
  // to find the row. The target is held weakly, so a cell does not keep its view alive.
  cell->button_->addTarget(std::move(target), "OnBtnAddOrDelStock:",
                           [action = std::move(action)](ui::Control& c) {
                             if (action) action(dynamic_cast<ui::Button*>(&c));
                           },
                           ui::ControlEventTouchUpInside);
  cell->contentView()->addSubview(cell->button_);
  return cell;
}

// Lays the cell out from its current bounds, so the frame must be set first. A null stock leaves
// the frames and texts untouched.
void qzrUISearchStockTableCell::SetContentText(const std::shared_ptr<qzrStockInfo>& stock) {
  if (!stock) return;
  const gfx::Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  const double third = w / 3;
  codeLabel_->setFrame(gfx::Rect(x + 15, y, third, h));
  codeLabel_->setText(stock->stockCode().value_or(std::string()));
  // At a width of 330 the code takes 110 from x = 15, the name takes 0.75 * (330 - 110 - 30) =
  // 142.5 from x = 125, and the button starts at 267.5 and ends at 297.5. On the iPad the name
  // starts 30 further left, at 95, while the button stays put.
  const double nameWidth = 0.75 * (w - third - 30);
  const double nameX = qzrDeviceIsPad() ? x + third - 15 : x + third + 15;
  nameLabel_->setFrame(gfx::Rect(nameX, y, nameWidth, h));
  nameLabel_->setText(stock->stockName().value_or(std::string()));
  button_->setFrame(gfx::Rect(x + 15 + third + nameWidth, y + (h - 30) / 2, 30, 30));
  // The own-stock store is asked on every fill, and a negative index means the stock is not in it.
  // The icon therefore follows the store only when the row is filled again, which is why the
  // button handler reloads the table.
  showsRemove_ = qzrUserStock::IndexUserStock(stock.get()) >= 0;
  const gfx::ImagePtr image = imageQzrNamed(showsRemove_ ? "QZRNavDelStock.png" : "QZRNavAddStock.png");
  button_->setBackgroundImage(image, ui::ControlStateNormal);
  button_->setBackgroundImage(image, ui::ControlStateHighlighted);
}

void qzrUISearchStockTableCell::SetContentTextColor(const gfx::Color& first, const gfx::Color& second) {
  codeLabel_->setTextColor(first);
  nameLabel_->setTextColor(second);
}

void qzrUISearchStockTableCell::SetRowColor(const gfx::Color& row) {
  setBackgroundColor(row);
  contentView()->setBackgroundColor(row);
  // Where white has a contrast below 3 against the row, the button gets a grey backing; the radius
  // of 15 is half its 30-point side, which makes the backing a circle.
  const bool disc = gfx::contrastRatio(gfx::Color::white(), row) < 3;
  button_->setBackgroundColor(disc ? gfx::Color::rgb255(160, 166, 178) : gfx::Color::clear());
  button_->layer().cornerRadius = disc ? 15 : 0;
}

// ---------------------------------------------------------------- phone view

qzrUISearchStockView::qzrUISearchStockView(gfx::Rect frame, bool showSearchView)
    : qzrHqBaseView(frame), bShowSearchView_(showSearchView) {}

// The object is made with an empty frame and set up afterwards, because watchKeyboard and setFrame
// call sharedView(), which needs the shared pointer that make_shared has yet to return while the
// constructor runs. If the given frame is empty, setFrame builds nothing, hence the null checks on
// the subviews elsewhere.
std::shared_ptr<qzrUISearchStockView> qzrUISearchStockView::create(gfx::Rect frame, bool showSearchView) {
  auto view = std::make_shared<qzrUISearchStockView>(gfx::Rect(), showSearchView);
  view->onSetViewRequest(true);
  view->watchKeyboard();
  view->setFrame(frame);
  return view;
}

void qzrUISearchStockView::watchKeyboard() {
  // The observers capture the view weakly, so a registration does not keep it alive and a late
  // notification finds nothing to lay out.
  std::weak_ptr<qzrUISearchStockView> weak = std::static_pointer_cast<qzrUISearchStockView>(sharedView());
  auto fit = [weak](const sys::Notification&) {
    if (auto self = weak.lock()) self->layoutSubviews();
  };
  auto& center = sys::NotificationCenter::shared();
  keyboardShown_ = center.addObserver(ui::KeyboardDidShowNotification, fit);
  keyboardHidden_ = center.addObserver(ui::KeyboardDidHideNotification, fit);
}

void qzrUISearchStockView::layoutSubviews() {
  qzrHqBaseView::layoutSubviews();
  // Only the table is refitted here, since it alone depends on the keyboard; the form and the
  // label get their frames in setFrame.
  if (pContentView_ && !bounds().isEmpty()) pContentView_->setFrame(tableRect());
}

void qzrUISearchStockView::didMoveToWindow() {
  qzrHqBaseView::didMoveToWindow();
  // tableRect can take the keyboard into account only once the view has a window, so a keyboard
  // that is already up when the view is shown needs this extra layout.
  setNeedsLayout();
}

// The area below the 50-point search form, or the whole view without one, less the part the
// keyboard covers.
gfx::Rect qzrUISearchStockView::tableRect() const {
  const gfx::Rect b = bounds();
  const double top = bShowSearchView_ ? 50 : 0;
  gfx::Rect rect(b.origin.x, b.origin.y + top, b.size.width, std::max(0.0, b.size.height - top));
  const ui::Window* shownIn = window();
  if (!shownIn || !ui::Keyboard::isVisible()) return rect;
  const gfx::Rect inWindow = convertRectTo(rect, nullptr);
  // Both edges are compared in screen coordinates. With a table 350 high whose bottom lies at 464
  // and a keyboard starting at 300, 164 is covered and 186 remains; a result of zero or less means
  // no overlap.
  const double covered = shownIn->convertToScreen({inWindow.minX(), inWindow.maxY()}).y - ui::Keyboard::frame().minY();
  if (covered > 0) rect.size.height = std::max(0.0, rect.size.height - covered);
  return rect;
}

// Builds the subviews on the first non-empty frame and afterwards only moves and recolours them.
// An empty frame is ignored, so the previous layout stays.
void qzrUISearchStockView::setFrame(gfx::Rect frame) {
  if (frame.isEmpty()) return;
  qzrHqBaseView::setFrame(frame);
  const bool light = qzrSkinIndex() == 1 || !qzrBlackTitle();
  const gfx::Color back = clBackColor_ ? *clBackColor_ : light ? gfx::Color::white() : gfx::Color::black();
  setBackgroundColor(back);
  const gfx::Rect b = bounds();
  double top = 0;
  if (bShowSearchView_) {
    const gfx::Rect formRect(b.origin.x, b.origin.y, b.size.width, 50);
    if (!searchView_) {
      searchView_ = qzrUIVCBaseView::create(formRect);
      searchView_->setQzrDelegate(std::weak_ptr<sys::Object>(std::static_pointer_cast<sys::Object>(sharedView())));
      searchView_->setTableConfig(kQzrSearchStockForm);
      addSubview(searchView_);
      // The focus is asked for only when the form is created, so a later resize does not bring the
      // keyboard back after the user has closed it.
      searchView_->setEditorBecomeFirstResponder(kQzrSearchStockField);
    } else {
      searchView_->setFrame(formRect);
    }
    top = 50;
  }
  if (!pLabel_) {
    pLabel_ = std::make_shared<ui::Label>(gfx::Rect());
    pLabel_->setText(kQzrSearchStockNotFound);
    pLabel_->setTextColor(gfx::Color::orange());
    pLabel_->setFont(gfx::Font::named("HelveticaNeue", 15));
    pLabel_->layer().cornerRadius = 6;
    // The label starts hidden; only refreshUI shows it, after a search with no hits.
    pLabel_->setHidden(true);
  }
  pLabel_->setFrame(gfx::Rect(10, b.origin.y + top + 10, b.size.width - 20, 25));
  pLabel_->setBackgroundColor(back);
  if (!pContentView_) {
    pContentView_ = std::make_shared<ui::TableView>(tableRect(), ui::TableViewStyle::Plain);
    // The aliasing shared_ptr constructor gives an interface pointer that shares the view's own
    // reference count. The table holds it weakly, which avoids a cycle between the view and the
    // table it owns.
    auto self = std::static_pointer_cast<qzrUISearchStockView>(sharedView());
    pContentView_->setDataSource(
        std::weak_ptr<ui::TableViewDataSource>(std::shared_ptr<ui::TableViewDataSource>(self, self.get())));
    pContentView_->setDelegate(
        std::weak_ptr<ui::TableViewDelegate>(std::shared_ptr<ui::TableViewDelegate>(self, self.get())));
    pContentView_->setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
    pContentView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    pContentView_->setSeparatorColor(gfx::Color::darkGrey());
    addSubview(pContentView_);
  } else {
    pContentView_->setFrame(tableRect());
  }
  pContentView_->setBackgroundColor(back);
  addSubview(pLabel_);  // stays in front
}

// Without the built-in form this is empty, so refreshUI then never shows the "not found" label.
std::string qzrUISearchStockView::searchText() const {
  if (!searchView_) return std::string();
  return searchView_->GetEidtorText(kQzrSearchStockField).value_or(std::string());
}

void qzrUISearchStockView::RequestStock(const std::string& text) {
  if (text.empty()) {
    refreshUI(std::nullopt);
    return;
  }
  // The number must advance before the dictionary is built, so that currentReqno() already belongs
  // to this request. An empty text sends nothing and just clears the list.
  nextRequestNo();
  sys::Value dict = qzrSearchStockRequest(text, currentReqno());
  qzrMoblieStockComm::getSharehqInstance()->onSendDataAction(kQzrSearchStockAction, dict);
}

void qzrUISearchStockView::refreshUI(std::optional<std::vector<std::shared_ptr<qzrStockInfo>>> results) {
  if (results) pStockArray_ = std::move(*results);
  else pStockArray_.clear();
  if (pContentView_) pContentView_->reloadData();
  const bool typed = !searchText().empty();
  // The label and the table exclude each other: text without hits shows the label and hides the
  // table, while an empty field shows an empty table and no message.
  const bool notFound = typed && pStockArray_.empty();
  if (pLabel_) pLabel_->setHidden(!notFound);
  if (pContentView_) pContentView_->setHidden(notFound);
}

// Returns 0 when there is no answer or it does not match this view's listener key and request, and
// 1 when it does, even if its action is not the search and nothing is updated. The false passed on
// selects the phone's order of type fields.
std::optional<uint64_t> qzrUISearchStockView::OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent*) {
  if (!answer) return 0;
  if (!answer->IsIphoneKey(qzrListenerKey(), nqzrHqReq())) return 0;
  if (!answer->IsAction(kQzrSearchStockAction)) return 1;
  refreshUI(qzrSearchStockResults(qzrSearchStockAnswer::from(*answer), false));
  return 1;
}

void qzrUISearchStockView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  auto* field = dynamic_cast<qzrUITextField*>(&control);
  if (!field) return;
  // A limit of zero or less means none. With a maxlen of 6, the sixth ASCII character takes the
  // focus off the field, and the text is still handled below.
  if (field->maxlen() > 0 && static_cast<int64_t>(text.size()) >= field->maxlen()) {
    field->resignFirstResponder();
  }
  // The lower-case copy serves only to compare command words; the search sends the text as typed.
  const std::string word = sys::toLower(text);
  // The maintenance words redirect links or wipe the stored login: only on a build whose
  // developer setting is on; otherwise they are searched like any text.
  if (qzrSearchDeveloperWordsOn()) {
    if (word == kQzrSearchWordServers || word == kQzrSearchWordTestPage) {
      // The word is cleared from the field, its page is opened and the function returns, so the
      // word is not sent as a search.
      field->setText(std::string());
      qzrPageHub::OnMsg(word == kQzrSearchWordServers ? 5812 : 3101, sys::Param(), sys::Param());
      return;
    }
    if (word == kQzrSearchWordWipe) {
      // The wipe runs only from the callback, and only for answer index 0. The return comes at
      // once, without waiting for the answer, so this word is not searched either.
      qzrmsg::showQuestion(kQzrSearchWipeQuestion, [](long index) {
        if (index == 0) qzrSearchWipeStoredLogin();
      });
      return;
    }
  }
  // The length test comes first, so word[5] exists when it is read. The last digit selects skin 0,
  // 1 or 2, as "hovbe1" selects 1, and the text then goes on to the search as well.
  if (word.size() == 6 && word.compare(0, 5, "hovbe") == 0 && word[5] >= '0' && word[5] <= '2') {
    qzrSearchApplySkin(word[5] - '0');
  }
  RequestStock(text);
}

bool qzrSearchDeveloperWordsOn() {
  // With no configuration object the words count as switched off.
  auto config = QZRCSystermConfig::existingShareClass();
  return config && config->bDeveloperCommands();
}

void qzrSearchWipeStoredLogin() {
  // Both entries are overwritten rather than removed, and this must precede SaveAndLoadLogin,
  // which closes the sequence.
  qzrKeyChain::save(qzrKeyChainMobileCodeName(), sys::Value(std::string()));
  qzrKeyChain::save(kQzrKeyChainUserData, sys::Value::object());
  QZRUserInfoDeal::SaveAndLoadLogin(true, 1);
}

// The skin change goes through the app object's URL handler, under the scheme read from the
// configuration; for skin 2 the URL ends in "ui=2".
void qzrSearchApplySkin(int skin) {
  std::string scheme;
  if (auto config = QZRCSystermConfig::existingShareClass()) scheme = sys::dictText(config->pDict(), kQzrOwnSchemeKey);
  qzrmsg::classCall("QZRAppObj", "qzrHandleOpenURL:", {sys::Param(scheme + "://ui=" + std::to_string(skin))});
}

void qzrUISearchStockView::OnBtnAddOrDelStock(ui::Button* button) {
  if (searchView_) searchView_->endEditing(true);
  if (!button) return;
  // Undoes the tag offset set in the cell. The list may have been replaced since the button was
  // made, so an index outside it is ignored.
  const int64_t index = button->tag() - qzrUISearchStockTableCell::kButtonTagBase;
  if (index < 0 || index >= static_cast<int64_t>(pStockArray_.size())) return;
  const std::shared_ptr<qzrStockInfo>& stock = pStockArray_[static_cast<std::size_t>(index)];
  if (!stock || stock->stockCode().value_or(std::string()).empty()) return;
  // The store's present state decides the direction, not the icon on the button; the reload
  // afterwards makes the cells again with the matching icon.
  if (qzrUserStock::IndexUserStock(stock.get()) < 0) qzrUserStock::AddUserStock(stock.get());
  else qzrUserStock::DelUserStock(stock.get());
  if (pContentView_) pContentView_->reloadData();
}

long qzrUISearchStockView::numberOfRowsInSection(ui::TableView&, long) {
  return static_cast<long>(pStockArray_.size());
}

std::shared_ptr<ui::TableViewCell> qzrUISearchStockView::cellForRowAtIndexPath(ui::TableView& table,
                                                                               ui::IndexPath path) {
  const long row = path.row;
  auto self = std::static_pointer_cast<qzrUISearchStockView>(sharedView());
  std::weak_ptr<qzrUISearchStockView> weak = self;
  // A new cell is made on each call, so its tags and its action always belong to the row asked
  // for. The action holds the view weakly, as the view owns the table that holds the cell.
  auto cell = qzrUISearchStockTableCell::create("StockCell", row, std::weak_ptr<void>(self), [weak](ui::Button* b) {
    if (auto v = weak.lock()) v->OnBtnAddOrDelStock(b);
  });
  // The size has to be set before SetContentText, which works out the label and button frames from
  // the cell's bounds.
  cell->setFrame(gfx::Rect(0, 0, table.bounds().size.width, 40));
  cell->contentView()->setFrame(cell->bounds());
  // The rows lie on the page: its colour (the owner's, else the skin's page colour: the quote
  // list's dark band on the dark skin, near white on the light one), the texts whichever of
  // white and black reads on it (dark ones on an owner's colour).
  const gfx::Color rowColor = clBackColor_ ? *clBackColor_ : qzrThemeColor::qzrThemeBackgroundColor();
  if (clBackColor_) cell->SetContentTextColor(gfx::Color::darkText(), gfx::Color::darkText());
  else cell->SetContentTextColor(gfx::titleColorOn(rowColor), gfx::titleColorOn(rowColor));
  cell->SetRowColor(rowColor);
  if (row >= 0 && row < static_cast<long>(pStockArray_.size())) {
    cell->SetContentText(pStockArray_[static_cast<std::size_t>(row)]);
  }
  return cell;
}

void qzrUISearchStockView::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) { selectRow(path.row); }

void qzrUISearchStockView::selectRow(long row) {
  if (row < 0 || row >= static_cast<long>(pStockArray_.size())) return;
  // A copy of the pointer, not a reference into the list, keeps the stock alive if the delegate or
  // the pop replaces the results or releases this view.
  std::shared_ptr<qzrStockInfo> stock = pStockArray_[static_cast<std::size_t>(row)];
  if (!stock || stock->stockCode().value_or(std::string()).empty()) return;
  // With a delegate the choice ends there: it receives the stock, the search is popped, and no
  // detail page is opened from here.
  if (auto owner = qzrdelegate()) {
    owner->qzrhqView_setStockCode(*this, stock);
    qzrPageHub::IPadPopViewController(nullptr);
    return;
  }
  // Without a delegate the pop comes before the message, so that it acts before the detail page
  // (3300) is opened and not on top of it.
  qzrPageHub::IPadPopViewController(nullptr);
  qzrPageHub::OnMsg(3300, sys::Param(stock), sys::Param());
}
