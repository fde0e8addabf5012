/*
 * Edits the stored server addresses and ports in a table with two sections, 0 for addresses and 1
 * for ports. The view keeps no copy of the lists: table callbacks read them from
 * QZRServerListDeal, and the row after the last entry is the one for adding. Text typed there
 * arrives through textFieldDidEndEditing and is checked by addEntry, while a tap at a row's left
 * edge goes from the cell through tapEditingControl to a delete. Either change is saved first and
 * the table reloaded after it. The keyboard handlers share keyboardHeight_, the distance the view
 * has been moved up.
 */
#include "shell/qzr_add_or_delet_server_view.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "framework/qzr_base_title_view.h"
#include "controls/qzr_ui_label.h"
#include "controls/qzr_ui_text_field.h"
#include "core/image_ext.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/touch.h"

namespace {

constexpr double kServerEditRowHeight = 40;

void serverEditLogDetail(const std::string& text) {
  if (qzrLogMask() & kQzrLogDetails) qzrWriteLog(text, 1);
}

std::shared_ptr<ui::Label> serverEditLabel(gfx::Rect frame, long tag) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setTag(tag);
  label->setTextAlignment(gfx::TextAlignment::Left);
  label->setTextColor(gfx::Color::black());
  label->setFont(gfx::Font::named("HelveticaNeue-Bold", 15));
  label->setBackgroundColor(gfx::Color::clear());
  return label;
}

// The entries of a section: the server list's addresses (0) or ports (1).
std::vector<std::string> serverEditEntries(long section) {
  // The entries are returned by value, so a caller may go on using them while it changes the
  // stored list.
  auto list = QZRServerListDeal::getShareClass();
  return section == 0 ? list->ayAddList() : list->ayPortList();
}

// One dot-separated part of a host name: 1 to 63 letters, digits or hyphens, with no hyphen at
// either end. "a-1" passes; "-a", "a_b" and an empty part fail.
bool isServerHostLabel(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  return std::all_of(label.begin(), label.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

// ---- table

void qzrTouchTableView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  // The base table handles the touch before the delegate hears of it; the cancelled, ended and
  // moved handlers below keep the same order.
  ui::TableView::touchesBegan(touches, event);
  if (auto d = touchDelegate()) d->tableView_touchesBegan(*this, touches, event);
}

void qzrTouchTableView::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) {
  ui::TableView::touchesCancelled(touches, event);
  if (auto d = touchDelegate()) d->tableView_touchesCancelled(*this, touches, event);
}

void qzrTouchTableView::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  ui::TableView::touchesEnded(touches, event);
  if (auto d = touchDelegate()) d->tableView_touchesEnded(*this, touches, event);
}

void qzrTouchTableView::touchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
  ui::TableView::touchesMoved(touches, event);
  if (auto d = touchDelegate()) d->tableView_touchesMoved(*this, touches, event);
}

// ---- cell

qzrAddOrDeletTableCell::qzrAddOrDeletTableCell(const std::string& identifier, int64_t section)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, identifier), section_(section) {}

std::shared_ptr<qzrAddOrDeletTableCell> qzrAddOrDeletTableCell::create(const std::string& identifier, int64_t section,
                                                                       std::weak_ptr<qzrAddOrDeletServerView> delegate) {
  auto cell = std::make_shared<qzrAddOrDeletTableCell>(identifier, section);
  cell->delegate_ = std::move(delegate);
  // Section 1 tags are 100 above those of section 0. textFieldDidEndEditing relies on this to tell
  // a port from an address, so both places must change together.
  const long base = static_cast<long>(100 * section);
  // The x positions and the number's width are provisional, as SetLabel sets them for each row.
  // The value label's width of 150 is kept from here.
  cell->number_ = serverEditLabel(gfx::Rect(200, 8, 15, 24), kNumberTag + base);
  cell->number_->setAdjustsFontSizeToFitWidth(true);
  cell->value_ = serverEditLabel(gfx::Rect(500, 8, 150, 24), kValueTag + base);
  cell->field_ = qzrUITextField::initWithProperty("textAlignment=left");
  cell->field_->setFrame(gfx::Rect(200, 8, 200, 24));
  cell->field_->setTag(kFieldTag + base);
  cell->field_->setHidden(true);
  // The keyboard depends on the section and is chosen only once, so a cell must not be reused in
  // the other section.
  cell->field_->setKeyboardType(section == 0 ? ui::KeyboardType::URL : ui::KeyboardType::NumberPad);
  cell->field_->setReturnKeyType(ui::ReturnKeyType::Join);
  cell->field_->setBorderStyle(ui::TextBorderStyle::None);
  cell->field_->layer().borderWidth = 0;
  cell->field_->setTextColor(gfx::Color::black());
  cell->field_->setFont(gfx::Font::named("HelveticaNeue-Bold", 15));
  cell->field_->setBackgroundColor(gfx::Color::clear());
  ui::View* content = cell->contentView();
  content->addSubview(cell->number_);
  content->addSubview(cell->value_);
  content->addSubview(cell->field_);
  return cell;
}

ui::Label* qzrAddOrDeletTableCell::numberLabel() const { return number_.get(); }
ui::Label* qzrAddOrDeletTableCell::valueLabel() const { return value_.get(); }
qzrUITextField* qzrAddOrDeletTableCell::textField() const { return field_.get(); }

// Lays out both forms of the row and shows the entry form. With x 60, w1 60 and w2 160 the number
// takes 60 to 120, the value starts at 125 and the field spans 60 to 280. The labels are shown
// explicitly because a reused cell may have been the adding row before.
void qzrAddOrDeletTableCell::SetLabel(int x, int w1, int w2) {
  number_->setFrame(gfx::Rect(x, 8, w1, 24));
  number_->setHidden(false);
  gfx::Rect second = value_->frame();
  value_->setFrame(gfx::Rect(x + w1 + 5, 8, second.size.width, 24));
  value_->setHidden(false);
  field_->setFrame(gfx::Rect(x, 8, w1 + w2, 24));
  // Set here because SetTextField passes through this method too. If the editor view is gone, the
  // lock gives null and the field has no delegate.
  field_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(delegate_.lock()));
  field_->setHidden(true);
}

void qzrAddOrDeletTableCell::SetTextField(int x, int w1, int w2) {
  // Must come first: it sets the frames and the field's delegate, but it also hides the field and
  // shows the labels, which the next three lines turn round.
  SetLabel(x, w1, w2);
  number_->setHidden(true);
  value_->setHidden(true);
  field_->setHidden(false);
}

void qzrAddOrDeletTableCell::SetContentText(const std::string& text1, const std::string& text2) {
  number_->setText(text1);
  value_->setText(text2);
  // Emptying the field at each fill drops text that has already been added; should editing end
  // again, addEntry turns the empty text away without a message.
  field_->setText(std::string());
  field_->setPlaceholder(text1);
}

void qzrAddOrDeletTableCell::touchesBegan(const ui::TouchSet&, const ui::Event&) {
  // Touching a row closes the keyboard; if that ends the editing of an adding field, its text goes
  // to addEntry.
  if (auto d = qzrdelegate()) d->keyboardDidHide();
}

void qzrAddOrDeletTableCell::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  // Only the strip at the left edge, where the disc is drawn, counts as the editing control. The
  // empty test has to stand before front(), which is undefined for an empty set.
  if (touches.empty() || touches.front()->locationInView(this).x >= kEditingControlWidth) return;
  auto d = qzrdelegate();
  // The cell must be a direct subview of the table; otherwise the cast gives null and the tap is
  // ignored.
  auto* table = dynamic_cast<ui::TableView*>(superview());
  if (!d || !table) return;
  if (auto path = table->indexPathForCell(this)) d->tapEditingControl(*path);
}

// The editing control: a red disc with a bar (delete), a green one with a cross (insert).
void qzrAddOrDeletTableCell::drawRect(gfx::Context& ctx, gfx::Rect rect) {
  ui::TableViewCell::drawRect(ctx, rect);
  if (!isEditing()) return;
  // The visible text field marks the adding row, so SetLabel and SetTextField decide between the
  // red and the green disc.
  const bool insert = !field_->isHidden();
  // In a 40 high row the disc starts at y (40 - 22) / 2 = 9 and covers x 8 to 30.
  const gfx::Rect disc(8, (bounds().size.height - 22) / 2, 22, 22);
  ctx.setFillColor(insert ? gfx::Color::rgb255(76, 217, 100) : gfx::Color::rgb255(255, 59, 48));
  ctx.fillEllipse(disc);
  ctx.setFillColor(gfx::Color::white());
  // The bar is 12 by 3 and centred on the disc: in a 40 high row it covers x 13 to 25 and y 18.5
  // to 21.5. The upright bar below has the same size turned by 90 degrees, which makes the cross.
  ctx.fillRect(gfx::Rect(disc.origin.x + 5, disc.midY() - 1.5, 12, 3));
  if (insert) ctx.fillRect(gfx::Rect(disc.midX() - 1.5, disc.origin.y + 5, 3, 12));
}

// ---- editor view

std::shared_ptr<qzrAddOrDeletServerView> qzrAddOrDeletServerView::create() {
  auto view = std::make_shared<qzrAddOrDeletServerView>();
  // The observers hold the view weakly, since the view owns their tokens and a strong capture
  // would keep it alive for good.
  std::weak_ptr<qzrAddOrDeletServerView> weak = view;
  auto& centre = sys::NotificationCenter::shared();
  view->showToken_ = centre.addObserver(kQzrShowKeyBoard, [weak](const sys::Notification& n) {
    if (auto self = weak.lock()) self->keyboardWasShown(n);
  });
  view->hideToken_ = centre.addObserver(kQzrHideKeyBoard, [weak](const sys::Notification& n) {
    if (auto self = weak.lock()) self->keyboardWasHidden(n);
  });
  return view;
}

void qzrAddOrDeletServerView::setFrame(gfx::Rect frame) {
  // An empty frame changes nothing, so the table is first made when a usable frame arrives.
  if (frame.isNull() || frame.isEmpty()) return;
  QZRUIBaseView::setFrame(frame);
  // After the first call only the frames follow; background_ is set before tableView_, so an
  // existing table implies a background.
  if (tableView_) {
    background_->setFrame(bounds());
    tableView_->setFrame(bounds());
    return;
  }
  auto background = std::make_shared<ui::ImageView>(bounds());
  background->setImage(imageQzrNamed("QZRNiceBack.png"));
  background_ = background;
  // Added before the table so that it lies behind it; the table's clear background lets it show
  // through.
  addSubview(background_);
  tableView_ = std::make_shared<qzrTouchTableView>(bounds(), ui::TableViewStyle::Grouped);
  // The view must already be owned by a shared_ptr here, as it is when made by create().
  auto self = std::static_pointer_cast<qzrAddOrDeletServerView>(shared_from_this());
  tableView_->setTouchDelegate(self);
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->setBackgroundColor(gfx::Color::clear());
  tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLineEtched);
  tableView_->setRowHeight(kServerEditRowHeight);
  tableView_->setSectionHeaderHeight(kServerEditRowHeight);
  tableView_->setEditing(true, true);
  addSubview(tableView_);
  tableView_->reloadData();
}

long qzrAddOrDeletServerView::numberOfRowsInSection(ui::TableView&, long section) {
  // One more than the entries, for the adding row: three addresses give four rows, and row 3 is
  // the adding one.
  return static_cast<long>(serverEditEntries(section).size()) + 1;
}

std::shared_ptr<ui::TableViewCell> qzrAddOrDeletServerView::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  ui::IndexPath path) {
  // The identifier starts with the section because a cell's tags and keyboard are fixed for its
  // section. With sections 0 and 1 the texts stay distinct: section 0 row 11 is "Cell011", section
  // 1 row 1 is "Cell11".
  const std::string identifier = sys::sprintf("Cell%d%d", static_cast<int>(path.section), static_cast<int>(path.row));
  auto cell = std::dynamic_pointer_cast<qzrAddOrDeletTableCell>(table.dequeueReusableCellWithIdentifier(identifier));
  if (!cell) {
    cell = qzrAddOrDeletTableCell::create(identifier, path.section,
                                          std::static_pointer_cast<qzrAddOrDeletServerView>(shared_from_this()));
  }
  const int x = ui::isPad() ? 100 : 60;
  const std::vector<std::string> entries = serverEditEntries(path.section);
  // A cell can change its form between fills: after an entry is added, the former adding row shows
  // that entry and the row below it takes the text field.
  if (path.row < static_cast<long>(entries.size())) {
    cell->SetLabel(x, 60, 160);
    const char* format = path.section == 0 ? "服务器%d:" : "端口%d:";
    cell->SetContentText(sys::sprintf(format, static_cast<int>(path.row + 1)), entries[static_cast<std::size_t>(path.row)]);
  } else {
    cell->SetTextField(x, 60, 160);
    cell->SetContentText(path.section == 0 ? "添加服务器地址" : "添加服务器端口", "");
  }
  // The disc depends on whether the text field is hidden, so a cell whose form has changed has to
  // be drawn again.
  cell->setNeedsDisplay();
  return cell;
}

std::optional<std::shared_ptr<ui::View>> qzrAddOrDeletServerView::viewForHeaderInSection(ui::TableView& table,
                                                                                        long section) {
  auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, table.bounds().size.width, kServerEditRowHeight));
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextColor(gfx::Color::white());
  label->setFont(gfx::Font::named("HelveticaNeue", 15));
  // The header takes no touches itself, which leaves them to the view behind it.
  label->setUserInteractionEnabled(false);
  label->setText(section == 0 ? "    服务器地址" : "    服务器端口");
  return std::static_pointer_cast<ui::View>(label);
}

std::optional<ui::TableViewCellEditingStyle> qzrAddOrDeletServerView::editingStyleForRowAtIndexPath(ui::TableView&,
                                                                                                  ui::IndexPath path) {
  // The same split as in cellForRowAtIndexPath: rows below the entry count are deleted, the one
  // after them inserts.
  const bool addRow = path.row >= static_cast<long>(serverEditEntries(path.section).size());
  return addRow ? ui::TableViewCellEditingStyle::Insert : ui::TableViewCellEditingStyle::Delete;
}

void qzrAddOrDeletServerView::commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                                 ui::IndexPath path) {
  // Only a delete changes the lists here. An insert goes straight to the reload, since adding is
  // done by addEntry.
  if (style == ui::TableViewCellEditingStyle::Delete) {
    auto list = QZRServerListDeal::getShareClass();
    const std::vector<std::string> entries = serverEditEntries(path.section);
    // The last entry of a list stays.
    if (entries.size() < 2 || path.row < 0 || path.row >= static_cast<long>(entries.size())) return;
    // Refers into the local copy, so the text stays valid while the stored list is being changed.
    const std::string& entry = entries[static_cast<std::size_t>(path.row)];
    // Ports are listed as text but removed by number, hence the conversion. A false result leaves
    // the list unsaved and is reported as the entry being in use.
    const bool removed = path.section == 0 ? list->RemoveAddress(entry) : list->RemovePort(sys::intValue(entry));
    if (!removed) {
      showMessageBox(*this, path.section == 0 ? "删除失败，该地址正在使用中!" : "删除失败，该端口正在使用中!", 0, 0);
      return;
    }
    list->SaveAndLoadServerList(true);
  }
  table.reloadData();
}

void qzrAddOrDeletServerView::tapEditingControl(ui::IndexPath path) {
  if (!tableView_) return;
  // The table is asked for the style, so the tap follows the same rule as
  // editingStyleForRowAtIndexPath. A delete is handed to the table's commitDelete, an insert goes
  // directly to commitEditingStyle.
  if (tableView_->editingStyleFor(path) == ui::TableViewCellEditingStyle::Delete) tableView_->commitDelete(path);
  else commitEditingStyle(*tableView_, ui::TableViewCellEditingStyle::Insert, path);
}

std::optional<bool> qzrAddOrDeletServerView::textFieldShouldReturn(ui::TextField&) {
  keyboardDidHide();
  return true;
}

void qzrAddOrDeletServerView::textFieldDidEndEditing(ui::TextField& field) {
  const long tag = field.tag();
  // Other tags are ignored. The two accepted ones are those create() gives the fields of sections
  // 0 and 1.
  if (tag != qzrAddOrDeletTableCell::kFieldTag && tag != qzrAddOrDeletTableCell::kFieldTag + 100) return;
  addEntry(tag == qzrAddOrDeletTableCell::kFieldTag ? 0 : 1, field.text());
}

// Returns true once the text has passed its check and the list has been saved. Empty text is
// refused silently, because editing also ends when nothing was typed. A malformed text gives a
// message and no reload from here, so the lists stay as they were.
bool qzrAddOrDeletServerView::addEntry(int64_t section, const std::string& text) {
  if (text.empty()) return false;
  auto list = QZRServerListDeal::getShareClass();
  if (section == 0) {
    if (!isServerAddress(text)) {
      showMessageBox(*this, "添加失败，服务器地址格式不正确!", 0, 0);
      return false;
    }
    list->AddAddress(text);
  } else {
    const std::optional<int32_t> port = serverPort(text);
    if (!port) {
      showMessageBox(*this, "添加失败，端口应为1到65535之间的数字!", 0, 0);
      return false;
    }
    list->AddPort(*port);
  }
  list->SaveAndLoadServerList(true);
  // The reload shows the new entry and also clears the adding field. The table is missing as long
  // as setFrame has not received a usable frame.
  if (tableView_) tableView_->reloadData();
  return true;
}

// Despite its name this closes the keyboard rather than reacting to its closing; the cells call it
// on a touch and the text field on its return key.
void qzrAddOrDeletServerView::keyboardDidHide() {
  if (tableView_) qzrCloseKeyboardInTree(*tableView_);
}

void qzrAddOrDeletServerView::keyboardWasShown(const sys::Notification& notification) {
  auto object = notification.object.asObject<sys::Object>();
  auto* control = dynamic_cast<ui::View*>(object.get());
  // A missing object or one of another class gives null in both casts, so only the program's own
  // text controls move the view.
  if (!dynamic_cast<qzrUITextField*>(control) && !dynamic_cast<qzrUITextView*>(control)) return;
  const double bottom = getqzrwindowy(*control, nullptr) + control->frame().size.height;
  const double screen = ui::Device::current().screenBounds().size.height;
  // The keyboard height is assumed by device kind and not read from the notification; another 44
  // is kept free above it.
  const double keyboard = ui::isPad() ? 350 : 216;
  if (bottom <= screen - keyboard - 44) return;
  // The distance by which the control's bottom passes the limit. With a screen of 568 and a
  // keyboard of 216 the limit is 568 - 216 - 44 = 308; a bottom at 400 gives 216 + (400 - 568) +
  // 44 = 92, which is 400 - 308.
  const double shift = keyboard + (bottom - screen) + 44;
  ui::AnimationOptions options;
  options.duration = 0.3;
  options.beginFromCurrentState = true;
  ui::animate(options, [&] {
    gfx::Rect f = frame();
    f.origin.y -= std::trunc(shift);
    // Calls the base setFrame because only the origin changes; the view's own version would also
    // lay out the background and the table again.
    QZRUIBaseView::setFrame(f);
  });
  // Added up rather than set, because another field can get the keyboard while the view is already
  // raised. Its bottom is measured in the raised position, so the new shift is only what is still
  // needed.
  keyboardHeight_ += shift;
  serverEditLogDetail(sys::sprintf("keyboardWillShow :%d", static_cast<int>(shift)));
}

void qzrAddOrDeletServerView::keyboardWasHidden(const sys::Notification&) {
  // Nothing was raised, so the view must not be lowered either.
  if (keyboardHeight_ <= 0) return;
  const double shift = keyboardHeight_;
  ui::AnimationOptions options;
  options.duration = 0.3;
  options.beginFromCurrentState = true;
  ui::animate(options, [&] {
    gfx::Rect f = frame();
    f.origin.y += shift;
    QZRUIBaseView::setFrame(f);
  });
  // Back to zero, so a second hide notification doesn't move the view down again.
  keyboardHeight_ = 0;
  serverEditLogDetail("keyboardWillHideEx");
}

// Accepts an IPv6 address, an IPv4 address or a host name, without a port.
bool qzrAddOrDeletServerView::isServerAddress(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  const std::string copy(text);
  in6_addr v6{};
  // A colon can't occur in the other two forms, so such a text must be a complete IPv6 address:
  // "::1" passes, "host:80" fails.
  if (copy.find(':') != std::string::npos) return ::inet_pton(AF_INET6, copy.c_str(), &v6) == 1;
  // A name whose last label is numeric is an IPv4 address and must be a whole one.
  const std::size_t lastDot = copy.rfind('.');
  const std::string_view last = std::string_view(copy).substr(lastDot == std::string::npos ? 0 : lastDot + 1);
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    in_addr v4{};
    return ::inet_pton(AF_INET, copy.c_str(), &v4) == 1;
  }
  std::string_view rest(copy);
  // Checks one part per turn and ends after the part that has no dot behind it. "a.b" checks "a",
  // then "b"; "a..b" and "a." both fail on an empty part.
  while (true) {
    const std::size_t dot = rest.find('.');
    if (!isServerHostLabel(rest.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    rest.remove_prefix(dot + 1);
  }
}

std::optional<int32_t> qzrAddOrDeletServerView::serverPort(std::string_view text) {
  // At most five digits keep the value at or below 99999, so the sum can't overflow. Signs and
  // spaces are refused by the digit test, leading zeros are allowed ("080" gives 80), and "0" and
  // "65536" fail the range test.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

// ---- page

void qzrUIAddOrDelectServerViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void qzrUIAddOrDelectServerViewController::LoadLayoutView() {
  auto base = qzrBaseView();
  if (!base) return;
  setTitle("增删服务器地址");
  onSetQzrTitleView(nsTitle(), 257);
  const gfx::Rect bounds = qzrBounds();
  const double top = std::max(titleBarBottom(), bounds.origin.y);
  const gfx::Rect frame(bounds.origin.x, top, bounds.size.width, std::max(0.0, bounds.maxY() - top));
  // The editor is made once; a further call only gives it the current frame.
  if (!pAddView_) {
    pAddView_ = qzrAddOrDeletServerView::create();
    pAddView_->setPDelegate(weak_from_this());
    base->addSubview(pAddView_);
  }
  // This call builds the table on first use, so it must come after create().
  pAddView_->setFrame(frame);
  // The editor slides up when the keyboard would cover a field; with the title bar in front it
  // passes beneath the bar instead of over it.
  if (auto bar = qzrTitleView()) base->bringSubviewToFront(bar.get());
}

unsigned qzrUIAddOrDelectServerViewController::supportedInterfaceOrientations() const {
  // The mask here and the test in shouldAutorotateToInterfaceOrientation both allow portrait only;
  // change them together.
  return ui::maskOf(ui::InterfaceOrientation::Portrait);
}

bool qzrUIAddOrDelectServerViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}
