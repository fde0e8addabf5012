/*
 * Builds a scrolling form from a bundled list, one table of controls per entry, and lets its owner
 * work the controls by tag code. A build needs both a size and a list name, so setFrame and
 * setTableConfig each try one and the later of the two succeeds. The page also makes room for
 * keyboards, drop lists and date pickers: keyboardHeight_ records how far it was raised and
 * keyboardCover_ the extra room added at its foot, and both are undone when the keyboard hides.
 * Events from the controls go on to the page's delegate, where it has the matching interface.
 */
#include "controls/qzr_ui_vc_base_view.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "controls/qzr_property_string.h"
#include "controls/qzr_ui_base_controls_view.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_check_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_label.h"
#include "controls/qzr_ui_text_field.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_utility.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/clock.h"
#include "platform/sys/date.h"
#include "platform/sys/format.h"
#include "platform/sys/plist.h"
#include "platform/sys/text.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace {

// In seconds: 30 days of 86400, not a calendar month.
constexpr double kMonth = 2592000;
constexpr double kDay = 86400;

// An assumed height in points, used to judge whether a field would be covered and whenever no
// visible keyboard can be measured.
double keyboardSize() { return qzrDeviceIsPad() ? 350 : 216; }

// Reads a property-string value as a number, a "%" value as that share of a base.
double partValue(const std::string& part, double base) {
  // With a base of 320, "50%" gives 160 and "50" stays 50.
  double number = qzrPropertyNumber(part);
  return !part.empty() && part.back() == '%' ? number * base / 100 : number;
}

void logDetail(const std::string& text) {
  if (qzrLogMask() & 8) qzrWriteLog(text, 1);
}

}  // namespace

qzrUIVCBaseView::qzrUIVCBaseView() = default;

qzrUIVCBaseView::~qzrUIVCBaseView() {
  showToken_.reset();
  hideToken_.reset();
  turnToken_.reset();
  for (auto& table : tables_) table->removeFromSuperview();
}

// Pages have to be made here: the observers are registered here, and building tables needs a
// shared_ptr owner. The lambdas hold the page weakly, so the notification center does not keep it
// alive.
std::shared_ptr<qzrUIVCBaseView> qzrUIVCBaseView::create(gfx::Rect frame) {
  auto page = std::make_shared<qzrUIVCBaseView>();
  std::weak_ptr<qzrUIVCBaseView> weak = page;
  page->showToken_ = sys::NotificationCenter::shared().addObserver(kQzrShowKeyBoard, [weak](const sys::Notification& n) {
    if (auto self = weak.lock()) self->keyboardWasShown(n);
  });
  page->hideToken_ = sys::NotificationCenter::shared().addObserver(kQzrHideKeyBoard, [weak](const sys::Notification& n) {
    if (auto self = weak.lock()) self->keyboardWasHidden(n);
  });
  page->turnToken_ = sys::NotificationCenter::shared().addObserver(
      ui::ApplicationDidChangeStatusBarOrientationNotification, [weak](const sys::Notification&) {
        if (auto self = weak.lock()) self->screenTurned();
      });
  page->nXMargin = page->nYMargin = 5;
  page->setFrame(frame);
  return page;
}

// ---- building

void qzrUIVCBaseView::setTableConfig(const std::string& name) {
  if (name.empty()) return;
  // Tables are found again by tags that depend just on their place in the list, so another list's
  // tables must go first or they would be taken for the new ones. Setting the same name again
  // keeps them.
  if (!tableConfig_.empty() && tableConfig_ != name) removeTables();
  tableConfig_ = name;
  buildPass();
}

// Must run while tableConfig_ is still the old name, as that is the key it erases.
// collapsedTables_ holds plain pointers and is emptied with the tables, or a new table at an old
// address could pass for a collapsed one.
void qzrUIVCBaseView::removeTables() {
  for (auto& table : tables_) table->removeFromSuperview();
  tables_.clear();
  collapsedTables_.clear();
  // The old name no longer has tables on this page.
  tableControls_.erase(tableConfig_);
}

// With the page raised by 100, an owner's y of 64 is stored as -36, and the keyboard's going
// brings back 64. The page's own lifts call ui::View::setFrame instead, which neither subtracts
// again nor rebuilds.
void qzrUIVCBaseView::setFrame(gfx::Rect frame) {
  // While the keyboard holds the page up, a frame its owner sets (as a turn of the screen
  // lays the page out again) is held up as well: the keyboard's going brings the page down to
  // the owner's frame, not below it.
  frame.origin.y -= keyboardHeight_;
  ui::ScrollView::setFrame(frame);
  buildPass();
}

// Can run as often as needed: tables already on the page are found by tag and just missing ones
// are made. It returns quietly without a size, a name or a readable array. With relayWidth,
// existing tables get a new x and width too.
void qzrUIVCBaseView::buildPass(bool relayWidth) {
  gfx::Rect b = bounds();
  if (b.size.width <= 0 || b.size.height <= 0 || tableConfig_.empty()) return;
  auto path = qzrBundlePlistPath(tableConfig_);
  if (!path) return;
  auto root = sys::readPlist(*path);
  if (!root || !root->is_array()) return;
  auto self = std::static_pointer_cast<qzrUIVCBaseView>(shared_from_this());

  double xm = static_cast<double>(nXMargin), ym = static_cast<double>(nYMargin);
  if (qzrDeviceIsPad()) {
    xm *= 2;
    ym *= 2;
  }
  double width = b.size.width, height = b.size.height;
  // ox and oy are where the next table's coordinates start, aw and ah the room that percentages
  // refer to. A phone page of 320 by 480 with margins of 5 starts with ox 5, oy 5, aw 310 and ah
  // 470.
  double ox = xm, oy = ym, w0 = width - 2 * xm, aw = w0, ah = height - 2 * ym, bottom = 0;
  int rowNumber = 0, layout = 0;
  for (std::size_t i = 0; i < root->size(); ++i) {
    const sys::Value& entry = (*root)[i];
    // Skipped entries still use up their index, so the third entry has tag 30000 whatever the ones
    // before it hold.
    if (!entry.is_object() || entry.empty()) continue;
    long tag = 10000 * static_cast<long>(i + 1);
    std::shared_ptr<qzrUIBaseControlsView> table;
    // The type is checked along with the tag, so another kind of view with the same number does
    // not end the search.
    for (const auto& sub : subviews())
      if (sub->tag() == tag && (table = std::dynamic_pointer_cast<qzrUIBaseControlsView>(sub))) break;
    const bool made = !table;
    if (made) {
      table = std::make_shared<qzrUIBaseControlsView>();
      table->setTag(tag);
      tables_.push_back(table);
      // A copy of the list so far, renewed with each table made, so lookups by name see the tables
      // built up to now.
      tableControls_[tableConfig_] = tables_;
      table->setQzrdelegate(std::weak_ptr<qzrSysKeyboardDelegate>(self));
      addSubview(table);
    }
    // A table's place comes from its properties and the tables before it; what it looks like
    // is set once, as it is made.
    if (made || relayWidth) {
      std::string rect = ",,,";
      std::optional<std::string> cellHeight;
      auto property = entry.find("tableproperty");
      if (property != entry.end() && property->is_string() && !property->get<std::string>().empty()) {
        QzrPropertyTable keys = qzrParseProperty(property->get<std::string>());
        // Like "row", this carries over to the following entries until one names another value, so
        // it is read for existing tables too.
        if (auto* v = qzrPropertyValue(keys, "layout")) layout = qzrPropertyInt(*v);
        if (made) {
          if (auto* v = qzrPropertyValue(keys, "radius")) table->setNRadius(qzrPropertyInt(*v));
          if (auto* v = qzrPropertyValue(keys, "autocalcul")) table->setBAutoCalcul(qzrPropertyInt(*v) != 0);
          if (auto* v = qzrPropertyValue(keys, "gridcolor")) table->setNsgridcolor(*v);
          if (auto* v = qzrPropertyValue(keys, "gridline")) table->setBGridLine(qzrPropertyInt(*v) != 0);
          if (auto* v = qzrPropertyValue(keys, "bordercolor")) table->layer().borderColor = colorWithQzrRGBStr(*v);
          if (auto* v = qzrPropertyValue(keys, "borderwidth")) table->layer().borderWidth = qzrPropertyNumber(*v);
          // Four forms: a ".png" name becomes a pattern, or clear if the image is not found;
          // "clearcolor" is clear; with "coloralpha" the value is split into numbers, so "255,0,0"
          // and 0.5 give half-transparent red, a missing part counting as 0; anything else goes to
          // colorWithQzrRGBStr.
          if (auto* v = qzrPropertyValue(keys, "backgroundcolor")) {
            gfx::Color color;
            if (v->size() >= 4 && v->substr(v->size() - 4) == ".png") {
              auto image = imageQzrNamed(*v);
              color = image ? gfx::Color::patternImage(image) : gfx::Color::clear();
            } else if (sys::equalsIgnoreCase(*v, "clearcolor")) {
              color = gfx::Color::clear();
            } else if (auto* alpha = qzrPropertyValue(keys, "coloralpha")) {
              auto parts = sys::split(*v, ",");
              auto part = [&](std::size_t n) { return n < parts.size() ? qzrPropertyNumber(parts[n]) : 0.0; };
              color = gfx::Color::rgba(part(0) / 255, part(1) / 255, part(2) / 255, qzrPropertyNumber(*alpha));
            } else {
              color = colorWithQzrRGBStr(*v);
            }
            table->setClBackground(color);
          }
        }
        // A new row number starts again at the left edge, with the full page width, below the last
        // table. The count begins at 0, so a first entry with row 0 changes nothing.
        if (auto* v = qzrPropertyValue(keys, "row"); v && qzrPropertyInt(*v) != rowNumber) {
          rowNumber = qzrPropertyInt(*v);
          aw = width;
          ox = 0;
          oy = bottom;
        }
        if (auto* v = qzrPropertyValue(keys, "rect")) rect = *v;
        if (auto* v = qzrPropertyValue(keys, "cellheight")) cellHeight = *v;
      }
      // With layout 1 tables stack: if the first has height 100 and oy is 5, it ends at 105 and
      // the next starts at 105 + 5 = 110, one spacing lower. In other layouts y starts at 0 and
      // the tables stand side by side.
      double x = 0, y = layout == 1 ? bottom : 0, w = aw, h = ah;
      auto parts = sys::split(rect, ",");
      // An empty part keeps its default from above. Percentages of x and width refer to aw, those
      // of y and height to ah.
      double* targets[4] = {&x, &y, &w, &h};
      const double bases[4] = {aw, ah, aw, ah};
      for (std::size_t n = 0; n < 4 && n < parts.size(); ++n)
        if (!parts[n].empty()) *targets[n] = partValue(parts[n], bases[n]);
      if (made) {
        gfx::Rect frame(x + ox, y + oy, w, h);
        if (cellHeight) table->setCellheight(partValue(*cellHeight, h));
        table->setFrame(frame);
        table->setTableinfo(entry);
      } else {
        // Laid out again at a new width: across only; its height and place down the page
        // stay as its rows and the page have made them.
        const gfx::Rect kept = table->frame();
        table->setFrame(gfx::Rect(x + ox, kept.origin.y, w, kept.size.height));
      }
    }
    // Read back from the table instead of reusing the computed rectangle, because a table sizes
    // itself to its rows.
    gfx::Rect f = table->frame();
    // The next table beside this one begins at its right edge. With w0 310 and a first table from
    // 5 to 160, ox becomes 160 and aw 150.
    if (layout != 1) {
      ox = f.maxX();
      aw = w0 - ox;
    }
    bottom = f.maxY();
    ah = height - oy;
    // The content reaches the lowest table laid out wherever the page is scrolled to, so a
    // later pass (a turn of the screen) keeps the scroll room of the first.
    setContentSize({0, std::max(height, bottom)});
    // Runs for tables already there as well, so a later pass takes the theme's current colours. A
    // plain clear background goes without a border, whatever width was set.
    if (table->clBackground().isClear() && !table->clBackground().isPattern()) {
      table->layer().borderWidth = 0;
    } else {
      table->setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorTableJY());
      table->layer().borderColor = qzrThemeColor::qzrThemeBorderColor();
    }
  }
}

// Works from the first table to the last, so a table has already been moved by those above it when
// its own change is measured. If one shrinks by 132, a table that began at 305 below it goes to
// 173.
void qzrUIVCBaseView::OnRefreshTableView() {
  // A table sizes itself to its shown rows: when rows are hidden or shown, the tables stacked
  // under it move up or down with its bottom edge, so no gap stays where the rows were.
  const double oldBottom = lowestEdge();
  const double spacing = tableSpacing();
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    const gfx::Rect before = tables_[i]->frame();
    tables_[i]->OnRefreshView();
    const gfx::Rect after = tables_[i]->frame();
    // A table left without rows takes the spacing above it away too, and gives it back when
    // its rows come back.
    double moved = after.maxY() - before.maxY();
    // The set makes sure the spacing is taken away once, however often an empty table is
    // refreshed. With a spacing of 5, a table from 105 to 149 that loses its rows moves the next
    // one from 154 by -49 to 105, just where the empty table began.
    if (before.size.height > 0 && after.size.height <= 0 && collapsedTables_.insert(tables_[i].get()).second) {
      moved -= spacing;
    } else if (after.size.height > 0 && collapsedTables_.erase(tables_[i].get()) > 0) {
      moved += spacing;
    }
    if (moved == 0) continue;
    for (std::size_t k = i + 1; k < tables_.size(); ++k) {
      gfx::Rect f = tables_[k]->frame();
      if (f.minY() < before.maxY() - 0.5) continue;  // beside it, not under it
      f.origin.y += moved;
      tables_[k]->setFrame(f);
    }
  }
  // The scrolled height follows the last table's move (an owner may have made it taller).
  if (const double moved = lowestEdge() - oldBottom; moved != 0)
    setContentSize({contentSize().width, std::max(bounds().size.height, contentSize().height + moved)});
}

// Must match the margin doubling in buildPass, or tables moved by a refresh would no longer line
// up with freshly built ones.
double qzrUIVCBaseView::tableSpacing() const { return static_cast<double>(nYMargin) * (qzrDeviceIsPad() ? 2 : 1); }

double qzrUIVCBaseView::lowestEdge() const {
  double bottom = 0;
  for (const auto& table : tables_) bottom = std::max(bottom, table->frame().maxY());
  return bottom;
}

// Changes just the stored entries, in each cell whose "Image" equals the name; no view is touched
// here. Despite the method's name, true writes "1" to "Show".
void qzrUIVCBaseView::SetImageHidenFlag(const std::string& cellName, bool show) {
  for (auto& table : tables_) {
    sys::Value& entry = table->tableinfoRef();
    auto list = entry.find("tablelist");
    if (list == entry.end() || !list->is_array()) continue;
    for (auto& cell : *list) {
      if (!cell.is_object()) continue;
      auto image = cell.find("Image");
      if (image != cell.end() && image->is_string() && image->get<std::string>() == cellName)
        cell["Show"] = show ? "1" : "0";
    }
  }
}

// Shortens a visible height so that its lower edge does not cut through a row. With height 300 and
// a row from 280 to 324 the answer is 280; a row ending at 300.4 still counts as whole. A row that
// begins above the visible top and runs past the edge gives 0.
double qzrUIVCBaseView::wholeRowsHeight(double height) const {
  double whole = height;
  const double top = bounds().origin.y;
  for (const auto& table : tables_) {
    if (table->isHidden()) continue;
    for (const auto& cell : table->getAyCells()) {
      if (!cell || cell->isHidden() || !cell->superview()) continue;
      const gfx::Rect r = cell->convertRectTo(cell->bounds(), this);
      const double from = r.minY() - top, to = r.maxY() - top;
      if (from < height && to > height + 0.5) whole = std::min(whole, std::max(0.0, from));
    }
  }
  return whole;
}

// ---- lookups

std::shared_ptr<ui::View> qzrUIVCBaseView::getViewWithTag(std::int64_t tagcode) const {
  // Tables look controls up by text, so 2001 becomes "2001". The first table that has the code
  // wins.
  std::string code = sys::sprintf("%d", tagcode);
  for (const auto& table : tables_)
    if (auto control = table->getqzrUIBaseViewWithTag(code)) return control;
  return nullptr;
}

// The pointer leads into tableControls_, so it must not be kept past a change of list, which
// erases the old name's entry. An empty name and an unknown one both give null.
const std::vector<std::shared_ptr<qzrUIBaseControlsView>>* qzrUIVCBaseView::getBaseControlsWithtableConfig(
    const std::string& name) const {
  if (name.empty()) return nullptr;
  auto it = tableControls_.find(name);
  return it == tableControls_.end() ? nullptr : &it->second;
}

qzrUIBaseControlsCell* qzrUIVCBaseView::getCellWithFlag(const std::string& cellName) const {
  for (const auto& table : tables_)
    for (const auto& row : table->getAyCells())
      if (row->cellname() == cellName) return row.get();
  return nullptr;
}

// ---- typed operations

void qzrUIVCBaseView::setLabelText(const std::string& text, std::int64_t tag) {
  // If the tag has no control of the wanted type, nothing happens. The setters below work the same
  // way, so a form may leave out controls that its owner addresses.
  if (auto label = controlAs<qzrUILabel>(tag)) label->setText(text);
}

// No value means there is no such label; an empty string means the label is there without text.
std::optional<std::string> qzrUIVCBaseView::GetLabelText(std::int64_t tag) const {
  if (auto label = controlAs<qzrUILabel>(tag)) return label->text();
  return std::nullopt;
}

void qzrUIVCBaseView::setEditorBecomeFirstResponder(std::int64_t tag) {
  if (auto field = controlAs<qzrUITextField>(tag)) field->becomeFirstResponder();
}

void qzrUIVCBaseView::setEditorResignFirstResponder(std::int64_t tag) {
  if (auto field = controlAs<qzrUITextField>(tag)) field->resignFirstResponder();
}

// Zero is allowed and means no digits after the dot. The field just stores the number, so its
// keyboard learns of it at the next gain of focus.
void qzrUIVCBaseView::setEditorDotValue(std::int64_t decimals, std::int64_t tag) {
  if (decimals < 0) return;
  if (auto field = controlAs<qzrUITextField>(tag)) field->setQzrdotvalue(decimals);
}

void qzrUIVCBaseView::setEditorEnable(bool enabled, std::int64_t tag) {
  if (auto field = controlAs<qzrUITextField>(tag)) field->setEnabled(enabled);
}

// With notify, the field's own change observer is set off as if the customer had typed, so length
// and decimals are checked and the delegate is told. An unchanged text posts nothing, which keeps
// an owner that sets text in response to a change from going round in circles. The placeholder is
// handled apart from the text, and no value leaves it as it is.
void qzrUIVCBaseView::setEditorText(const std::string& text, const std::optional<std::string>& placeholder,
                                    std::int64_t tag, bool notify) {
  auto field = controlAs<qzrUITextField>(tag);
  if (!field) return;
  if (field->text() != text) {
    field->setText(text);
    if (notify)
      sys::NotificationCenter::shared().post(ui::TextFieldTextDidChangeNotification,
                                             sys::Param(std::static_pointer_cast<sys::Object>(field)));
  }
  if (placeholder) field->setPlaceholder(*placeholder);
}

std::optional<std::string> qzrUIVCBaseView::GetEidtorText(std::int64_t tag) const {
  if (auto field = controlAs<qzrUITextField>(tag)) return field->text();
  return std::nullopt;
}

void qzrUIVCBaseView::setCheckBoxValue(bool value, std::int64_t tag) {
  if (auto check = controlAs<qzrUICheckButton>(tag)) check->setqzrUIBaseViewValue(value ? "1" : "0");
}

// A missing check box reads the same as an unchecked one.
bool qzrUIVCBaseView::getCheckBoxValue(std::int64_t tag) const {
  auto check = controlAs<qzrUICheckButton>(tag);
  return check && sys::boolValue(check->getqzrUIBaseViewValue());
}

void qzrUIVCBaseView::setComBoxTextField(std::int64_t tag) {
  if (auto list = controlAs<qzrUIDroplistView>(tag)) list->setTextFieldText();
}

void qzrUIVCBaseView::setComBoxData(const std::optional<std::vector<std::string>>& data,
                                    const std::optional<std::vector<std::string>>& content, std::int64_t index,
                                    std::int64_t tag, bool drop) {
  auto list = controlAs<qzrUIDroplistView>(tag);
  if (!list) return;
  // One of the two lists is enough to count as data. They go in before the index, which refers to
  // the new entries. With neither, the lists and the text are emptied and the index becomes -1.
  if (data || content) {
    list->ayData = data;
    list->ayDataFollowsValue = false;
    list->ayValue = content;
    list->setSelectindex(index);
  } else {
    list->ayData = std::vector<std::string>();
    list->ayValue = std::vector<std::string>();
    list->ayDataFollowsValue = false;
    list->setText(std::string());
    list->setSelectindex(-1);
  }
  // An empty list is not opened.
  if (drop && data && !data->empty()) list->doShowList(true);
}

void qzrUIVCBaseView::setComBoxText(const std::string& text, std::int64_t tag) {
  if (auto list = controlAs<qzrUIDroplistView>(tag)) list->setText(text);
}

void qzrUIVCBaseView::setComBoxPlaceholder(const std::string& text, std::int64_t tag) {
  if (auto list = controlAs<qzrUIDroplistView>(tag)) list->setPlaceholder(text);
}

// Flags are added to those already set; this call cannot take one away.
void qzrUIVCBaseView::setComBoxShowType(std::int32_t flags, std::int64_t tag) {
  if (auto list = controlAs<qzrUIDroplistView>(tag)) list->droplistViewType |= flags;
}

std::int64_t qzrUIVCBaseView::getComBoxSelctedIndex(std::int64_t tag) const {
  auto list = controlAs<qzrUIDroplistView>(tag);
  return list ? list->selectindex() : -1;
}

std::string qzrUIVCBaseView::getComBoxText(std::int64_t tag) const {
  auto list = controlAs<qzrUIDroplistView>(tag);
  return list ? list->text() : std::string();
}

// Asks through the common control interface, so it is not tied to one control type. A missing
// control, or one without a placeholder, gives an empty string.
std::string qzrUIVCBaseView::GetPlaceholder(std::int64_t tag) const {
  auto* control = dynamic_cast<qzrUIBaseViewDelegate*>(getViewWithTag(tag).get());
  return control ? control->qzrPlaceholder().value_or("") : std::string();
}

void qzrUIVCBaseView::setButtonTitle(const std::string& title, const gfx::Color& color, unsigned state,
                                     std::int64_t tag) {
  if (auto button = controlAs<qzrUIButton>(tag)) {
    button->setTitle(title, state);
    button->setTitleColor(color, state);
  }
}

std::optional<std::string> qzrUIVCBaseView::getButtonTitle(std::int64_t tag, unsigned state) const {
  if (auto button = controlAs<qzrUIButton>(tag)) return button->titleForState(state);
  return std::nullopt;
}

void qzrUIVCBaseView::setButtonBGImage(gfx::ImagePtr image, std::int64_t tag) {
  if (auto button = controlAs<qzrUIButton>(tag)) button->setBackgroundImage(std::move(image), ui::ControlStateNormal);
}

// ---- validation and keyboard

bool qzrUIVCBaseView::CheckInput() {
  auto it = tableControls_.find(tableConfig_);
  if (it == tableControls_.end() || it->second.empty()) return false;
  // A copy, so the loop stays valid if a check changes the page's tables. A table that gives no
  // answer counts as passed, the first refusal ends the loop, and a page without tables fails.
  auto tables = it->second;
  for (auto& table : tables) {
    auto ok = table->OnCheckData(*table);
    if (ok && !*ok) return false;
  }
  return true;
}

void qzrUIVCBaseView::keyboardDidHide() { OnCloseKeybord(*this); }

bool qzrUIVCBaseView::OnCloseKeybord(ui::View& view) {
  qzrCloseKeyboardInTree(view);
  return false;
}

// A touch that reaches the page itself closes the keyboard.
void qzrUIVCBaseView::touchesBegan(const ui::TouchSet&, const ui::Event&) { keyboardDidHide(); }

// ---- keyboard avoidance

void qzrUIVCBaseView::shiftUp(double overlap, std::optional<double> minHeight) {
  double shift = std::trunc(overlap);
  // Lifts add up: a second one while the page is already raised is added here, and
  // keyboardWasHidden gives the whole sum back at once.
  keyboardHeight_ = std::trunc(keyboardHeight_) + overlap;
  double offsetY = std::trunc(contentOffset().y);
  ui::AnimationOptions options;
  options.duration = 0.3;
  options.beginFromCurrentState = true;
  ui::animate(options, [&] {
    gfx::Rect f = frame();
    f.origin.y -= shift;
    // minHeight is passed when a drop list opens low on the page: the page grows to take the list
    // in. Without it the height stays and the scroll offset is put back as it was.
    if (minHeight) f.size.height = std::max(f.size.height, *minHeight);
    ui::View::setFrame(f);
    if (!minHeight) setContentOffset({0, offsetY});
  });
  logDetail(sys::sprintf("keyboardWillShow :%d", static_cast<int>(shift)));
}

// Any sender closes the open drop lists, but just text inputs raise the page. On a phone screen
// 844 high the limit is 844 - 216 - 44 = 584, so a field ending at 650 lifts the page by 66. A
// later field is measured on the raised page, so just the difference is added.
void qzrUIVCBaseView::keyboardWasShown(const sys::Notification& n) {
  if (n.name != kQzrShowKeyBoard) return;
  auto object = n.object.asObject<sys::Object>();
  auto* view = dynamic_cast<ui::View*>(object.get());
  auto tables = tables_;
  for (auto& table : tables) table->doHiddenDroplistEx(view);
  if (!view) return;
  if (!dynamic_cast<qzrUITextField*>(view) && !dynamic_cast<qzrUITextView*>(view)) return;
  double bottom = getqzrwindowy(*view, nullptr) + view->frame().size.height;
  double limit = qzrScreenHeight() - keyboardSize() - 44;
  if (bottom > limit) shiftUp(bottom - limit, std::nullopt);
  coverFootFrom(ui::Keyboard::isVisible() ? ui::Keyboard::frame().minY() : qzrScreenHeight() - keyboardSize());
}

void qzrUIVCBaseView::coverFootFrom(double top) {
  // Where the keyboard or the picker still covers the page's foot, the page scrolls further by
  // as much as its lowest table needs to come above it, with the spacing under it.
  ui::Window* window = this->window();
  if (!window || !superview()) return;
  const gfx::Rect shown = superview()->convertRectTo(frame(), nullptr);
  // How far the page's foot lies below the top of the keyboard or picker, in screen coordinates;
  // zero or less means it is clear.
  const double covered = window->convertToScreen({shown.minX(), shown.maxY()}).y - top;
  // With a content height of 600, a lowest table ending at 590, a spacing of 5 and 200 covered,
  // 595 has to fit into 400, so 195 more is needed.
  const double needed = lowestEdge() + tableSpacing() - (contentSize().height - std::max(0.0, covered));
  setKeyboardCover(covered > 0 ? std::max(0.0, needed) : 0);
}

void qzrUIVCBaseView::setKeyboardCover(double cover) {
  if (cover == keyboardCover_) return;
  gfx::EdgeInsets inset = contentInset();
  // Adds just the difference from the last cover, so a bottom inset the owner set survives: 10
  // becomes 205 with a cover of 195 and returns to 10.
  inset.bottom += cover - keyboardCover_;
  keyboardCover_ = cover;
  setContentInset(inset);
  // Less room at the foot: a page scrolled past its new end comes back to it.
  const double end = std::max(0.0, contentSize().height + inset.bottom - bounds().size.height);
  if (contentOffset().y > end) setContentOffset({contentOffset().x, end});
}

void qzrUIVCBaseView::keyboardWasHidden(const sys::Notification& n) {
  if (n.name != kQzrHideKeyBoard) return;
  // Comes before the scroll end is worked out below, which must use the inset without the cover.
  // It also runs for a page that was covered but not raised.
  setKeyboardCover(0);
  if (keyboardHeight_ <= 0) return;
  double shift = keyboardHeight_;
  // The rows the customer saw above the keyboard stay where they were, as far as the form
  // scrolls: moving the page back down alone would take its lower rows (a send row at its
  // foot) under the tab bar again.
  const double end = std::max(0.0, contentSize().height + contentInset().bottom - bounds().size.height);
  const gfx::Point kept{contentOffset().x, std::min(end, std::max(0.0, contentOffset().y + shift))};
  ui::AnimationOptions options;
  options.duration = 0.3;
  options.beginFromCurrentState = true;
  ui::animate(options, [&] {
    gfx::Rect f = frame();
    // Lowering the frame and raising the scroll offset by the same amount cancel out on the
    // screen: after a lift of 66, an offset of 0 becomes 66 if the content scrolls that far.
    f.origin.y += shift;
    ui::View::setFrame(f);
    setContentOffset(kept);
  });
  keyboardHeight_ = 0;
  logDetail("keyboardWillHideEx");
}

std::optional<gfx::Point> qzrUIVCBaseView::qzrDroplistView_point(qzrUIDroplistView& list, gfx::Point) {
  double w = list.frame().size.width, lw = list.listviewwidth;
  // Centres a list view wider than its control: with widths 80 and 120 the offset is -20.
  double dx = w < lw ? std::trunc((w - lw) / 2) : 0;
  ui::View* anchor = list.droplistViewType & qzrUIDroplistView::kListEdit ? static_cast<ui::View*>(list.textfield())
                                                                          : static_cast<ui::View*>(list.textbtn());
  double ah = std::trunc(anchor->frame().size.height);
  double x = std::trunc(dx + getqzrwindowx(list, this));
  // The scroll offset is added because the result is used in the page's scrolled content. The
  // anchor's height puts the list just below the field or button.
  double y = std::trunc(getqzrwindowy(list, this) + contentOffset().y + ah);
  double span = std::trunc(std::max(w, lw));
  // Pushes an overhanging list back from the right edge: on a screen 320 wide, x 230 with a span
  // of 120 becomes 200.
  if (x + span > qzrScreenWidth()) x -= x + span - qzrScreenWidth();
  return gfx::Point{x, y};
}

// The delegate may be a view or a controller, whose view is then used. Null when it is neither or
// is gone.
ui::View* qzrUIVCBaseView::hostView() const {
  auto d = delegate_.lock();
  if (auto* view = dynamic_cast<ui::View*>(d.get())) return view;
  if (auto* controller = dynamic_cast<ui::ViewController*>(d.get())) return controller->view().get();
  return nullptr;
}

std::optional<bool> qzrUIVCBaseView::qzrDroplistView_showlistview(qzrUIDroplistView& list, ui::View& listView) {
  // Holds the list view while it is moved between parents.
  auto keep = listView.sharedView();
  gfx::Rect v = listView.frame();
  if (auto p = qzrDroplistView_point(list, v.origin)) v.origin = *p;
  listView.setFrame(v);
  ui::View* host = delegate_.lock() ? hostView() : nullptr;
  // Compares the list's height with the room from its top to the page's lower edge. On an
  // unscrolled page 400 high, a list at 300 has 100 left, so one 150 high goes to the host, where
  // the page would not cut it off.
  if (v.size.height >= frame().size.height + contentOffset().y - v.origin.y && delegate_.lock()) {
    if (host) {
      double half = list.textfield() ? list.textfield()->frame().size.height / 2 : 0;
      v.origin.y = getqzrwindowy(*this, nullptr) + half;
      listView.setFrame(v);
      host->addSubview(keep);
    }
  } else {
    addSubview(keep);
  }
  list.nShowSuper = true;
  bringSubviewToFront(&listView);
  // Measured after the list has its parent. On a screen 568 high the limit is 524, so a list
  // ending at 560 lifts the page by 36.
  double bottom = std::trunc(getqzrwindowy(listView, nullptr) + listView.frame().size.height);
  if (bottom > qzrScreenHeight() - 44)
    shiftUp(bottom - qzrScreenHeight() + 44, listView.frame().maxY());
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>()) d->qzrDroplistView_showlistview(list, listView);
  return true;
}

// ---- pickers

void qzrUIVCBaseView::attachPicker(ui::DatePicker& picker, qzrUIDroplistView& list) {
  // The list is held weakly, keyed by its picker. Opening the shared picker for another list
  // replaces the entry, so later picks go to the list opened last.
  pickerLists_[&picker] = std::static_pointer_cast<qzrUIDroplistView>(list.shared_from_this());
}

void qzrUIVCBaseView::qzrDroplistViewWithDataview(qzrUIDroplistView& list) {
  if (qzrDeviceIsPad()) {
    qzrDroplistViewWithDataview_Ipad(list);
    return;
  }
  bool hour = list.droplistViewType & qzrUIDroplistView::kListHour;
  const char* format = hour ? kHourFormat : kDateFormat;
  std::optional<double> date;
  // A text of any other length counts as no date, and the picker then starts at the present
  // moment.
  if (sys::utf16Length(list.text()) == (hour ? 5u : 8u)) date = sys::parseDate(format, list.text(), kTimeZone);

  // One picker per page: later openings reuse the one made first.
  auto picker = phonePicker_.lock();
  if (!picker) {
    picker = std::make_shared<ui::DatePicker>();
    picker->setBackgroundColor(gfx::Color::white());
    picker->setLocale("zh_Hans_CN");
    picker->setTimeZone(kTimeZone);
    // Both are held weakly: a picker whose own action held it strongly could never be freed.
    std::weak_ptr<qzrUIVCBaseView> weak = std::static_pointer_cast<qzrUIVCBaseView>(shared_from_this());
    std::weak_ptr<ui::DatePicker> weakPicker = picker;
    picker->addAction([weak, weakPicker](ui::Control&) {
      auto self = weak.lock();
      auto p = weakPicker.lock();
      if (self && p) self->shouldDatePickerChanged(p.get());
    }, ui::ControlEventValueChanged);
    phonePicker_ = picker;
  }
  attachPicker(*picker, list);
  if (date) {
    picker->setDate(*date);
  } else {
    double now = sys::Clock::now();
    picker->setDate(now);
    // Writes the present moment into the list too, so the text agrees with the wheel even if the
    // customer picks nothing.
    list.setText(sys::formatDate(format, now, kTimeZone));
  }
  if (hour) {
    // Mode and limits are set at each opening, because the same picker serves hour and date lists.
    // A time must not keep the date limits of an earlier opening.
    picker->setDatePickerMode(ui::DatePickerMode::Time);
    picker->setMinimumDate(std::nullopt);
    picker->setMaximumDate(std::nullopt);
  } else {
    picker->setDatePickerMode(ui::DatePickerMode::Date);
    setMinAndMaxDatefor(*picker);
  }
  ui::View* host = hostView();
  if (!host) host = this;
  if (picker->superview() != host) {
    picker->removeFromSuperview();
    host->addSubview(picker);
  }
  // Needs the picker in its host, whose window decides the place. raiseAbovePicker at the end in
  // turn measures the picker where it was put.
  placePhonePicker(*picker);
  picker->setHidden(false);
  auto transition = std::make_shared<ui::Transition>("push", "fromTop");
  transition->duration = 0.2;
  transition->name = "animationID";
  picker->layer().addAnimation(transition, "animationID");
  raiseAbovePicker(list, *picker);
}

void qzrUIVCBaseView::placePhonePicker(ui::DatePicker& picker) {
  // A picker that has no height yet is taken as 216 high.
  const double height = picker.frame().size.height > 0 ? picker.frame().size.height : 216;
  ui::View* host = picker.superview();
  ui::Window* window = host ? host->window() : nullptr;
  if (!window) {
    picker.setFrame(gfx::Rect(0, qzrScreenHeight() - height, qzrScreenWidth(), height));
    return;
  }
  // Placed in the window's terms and taken into the host's, wherever the host stands: a
  // host under a title bar would otherwise carry the picker below the screen's foot.
  const gfx::Rect b = window->bounds();
  const gfx::Rect foot(b.minX(), ui::TabBarController::tabBarTopIn(*window) - height, b.width(), height);
  picker.setFrame(host->convertRectFrom(foot, nullptr));
}

void qzrUIVCBaseView::raiseAbovePicker(ui::View& list, const ui::DatePicker& picker) {
  ui::Window* window = picker.window();
  if (!window) return;
  // The list's row ends the table spacing above the picker, as a field ends above the keyboard.
  const double top = picker.convertRectTo(picker.bounds(), nullptr).minY();
  const double bottom = getqzrwindowy(list, nullptr) + list.frame().size.height;
  // With the picker's top at 300 and a spacing of 5, a row ending at 340 lifts the page by 45.
  if (bottom > top - tableSpacing()) shiftUp(bottom - (top - tableSpacing()), std::nullopt);
  coverFootFrom(window->convertToScreen({0, top}).y);
}

void qzrUIVCBaseView::screenTurned() {
  // A picker up through a turn goes to the foot of the turned screen, its list above it.
  auto picker = phonePicker_.lock();
  if (!picker || picker->isHidden() || !picker->superview()) return;
  auto it = pickerLists_.find(picker.get());
  auto list = it == pickerLists_.end() ? nullptr : it->second.lock();
  // The picker is placed first, since the lift depends on its new top. If its list is gone, it is
  // still moved to the foot.
  placePhonePicker(*picker);
  if (list) raiseAbovePicker(*list, *picker);
}

// Unlike on a phone, each opening makes a new picker inside its own sheet, and it has just a date
// mode. An empty or unreadable text starts it at the present moment but stays as it is until a
// date is picked.
void qzrUIVCBaseView::qzrDroplistViewWithDataview_Ipad(qzrUIDroplistView& list) {
  auto self = std::static_pointer_cast<qzrUIVCBaseView>(shared_from_this());
  auto sheet = std::make_shared<ui::ActionSheet>("  ", std::weak_ptr<ui::ActionSheetDelegate>(self), std::nullopt,
                                                 std::nullopt, std::vector<std::string>{"", "", ""});
  auto picker = std::make_shared<ui::DatePicker>();
  picker->setLocale("zh_Hans_CN");
  picker->setTimeZone(kTimeZone);
  std::optional<double> date = list.text().empty() ? std::nullopt : NSStringToDate(list.text());
  picker->setDate(date ? *date : sys::Clock::now());
  setMinAndMaxDatefor(*picker);
  attachPicker(*picker, list);
  std::weak_ptr<qzrUIVCBaseView> weak = self;
  std::weak_ptr<ui::DatePicker> weakPicker = picker;
  picker->addAction([weak, weakPicker](ui::Control&) {
    auto s = weak.lock();
    auto p = weakPicker.lock();
    if (s && p) s->shouldDatePickerChanged(p.get());
  }, ui::ControlEventValueChanged);
  picker->setFrame(gfx::Rect(0, 0, 280, 300));
  picker->setDatePickerMode(ui::DatePickerMode::Date);
  sheet->addSubview(picker);
  // The sheet points at the list's own row, so it stands under or over the row and the date
  // the customer edits stays in sight beside it.
  auto* host = dynamic_cast<ui::View*>(delegate_.lock().get());
  if (host) sheet->showFromRect(list.bounds(), &list, true);
  sheet_ = sheet;
}

void qzrUIVCBaseView::qzrDroplistViewWithDataviewHide(qzrUIDroplistView&) {
  auto picker = phonePicker_.lock();
  if (!picker) return;
  auto transition = std::make_shared<ui::Transition>("push", "fromBottom");
  transition->duration = 0.2;
  transition->name = "animationID";
  picker->layer().addAnimation(transition, "animationID");
  // The picker is hidden, not removed, so the next opening can reuse it. screenTurned passes over
  // a hidden picker.
  picker->setHidden(true);
}

// Finds the list the picker was opened for. A picker without an entry, or one whose list is gone,
// changes nothing.
void qzrUIVCBaseView::shouldDatePickerChanged(ui::DatePicker* picker) {
  if (!picker) return;
  auto it = pickerLists_.find(picker);
  if (it == pickerLists_.end()) return;
  auto list = it->second.lock();
  if (!list) return;
  const char* format = list->droplistViewType & qzrUIDroplistView::kListDate ? kDateFormat : kHourFormat;
  // Written in Beijing time, the zone the text is read in, so a pick near midnight keeps its day.
  list->setText(sys::formatDate(format, picker->date(), kTimeZone));
}

std::optional<double> qzrUIVCBaseView::NSStringToDate(const std::string& text) {
  return sys::parseDate(kDateFormat, text, kTimeZone);
}

void qzrUIVCBaseView::setMinAndMaxDatefor(ui::DatePicker& picker) const {
  double now = sys::Clock::now();
  // isAMonthAgo wins over isTomorrowBegin: the first date is 30 days back, else one day ahead,
  // else now. Without isTodayEnd there is no last date.
  picker.setMinimumDate(isAMonthAgo ? now - kMonth : isTomorrowBegin ? now + kDay : now);
  picker.setMaximumDate(isTodayEnd ? std::optional<double>(now) : std::nullopt);
}

// ---- events passed on

void qzrUIVCBaseView::OnButtonClick(qzrUIButton& button) {
  if (auto d = delegateAs<qzrUIButtonDelegate>()) d->OnButtonClick(button);
}

void qzrUIVCBaseView::qzrUIBaseView_checked(ui::View& control, bool checked) {
  if (auto d = delegateAs<qzrUIBaseViewCheckDelegate>()) d->qzrUIBaseView_checked(control, checked);
}

void qzrUIVCBaseView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  // Text views report through the same interface; their changes stop here, as do those of the two
  // focus events below.
  if (!dynamic_cast<qzrUITextField*>(&control)) return;
  if (auto d = delegateAs<qzrUIBaseViewTextDelegate>()) d->qzrUIBaseView_textchange(control, text);
}

void qzrUIVCBaseView::qzrUIBaseView_focuseChanged(ui::View& control, const std::string& text) {
  if (!dynamic_cast<qzrUITextField*>(&control)) return;
  if (auto d = delegateAs<qzrUIBaseViewTextDelegate>()) d->qzrUIBaseView_focuseChanged(control, text);
}

void qzrUIVCBaseView::qzrUIBaseView_beginEditText(ui::View& control, const std::string& text) {
  if (!dynamic_cast<qzrUITextField*>(&control)) return;
  if (auto d = delegateAs<qzrUIBaseViewTextDelegate>()) d->qzrUIBaseView_beginEditText(control, text);
}

void qzrUIVCBaseView::qzrDroplistViewBeginShowData(qzrUIDroplistView& list) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>()) d->qzrDroplistViewBeginShowData(list);
}

void qzrUIVCBaseView::qzrDroplistViewGetData(qzrUIDroplistView& list) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>()) d->qzrDroplistViewGetData(list);
}

std::optional<bool> qzrUIVCBaseView::qzrDroplistView_didDeleteIndex(qzrUIDroplistView& list, std::int64_t index) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>())
    if (auto answer = d->qzrDroplistView_didDeleteIndex(list, index)) return answer;
  // Deleting is allowed when the delegate is missing, lacks the interface or gives no answer.
  return true;
}

void qzrUIVCBaseView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, std::int64_t index) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>()) d->qzrDroplistView_didSelectIndex(list, index);
}
