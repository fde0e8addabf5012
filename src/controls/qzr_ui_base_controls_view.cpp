/*
 * Lays out a form from a JSON value: each entry of "tablelist" becomes a row, and each entry of
 * its "itemarray" a control placed from left to right. buildPass walks the rows, buildRow and
 * buildControl fill them, and the table finally takes the summed height of its visible rows. Rows
 * and controls are found again by computed tags, so repeated passes reuse them instead of making
 * new ones. Controls are also registered by tag code for lookup and input checks. The table is the
 * delegate of its rows and of nearly all control types, and passes their events on to its own
 * delegate.
 */
#include "controls/qzr_ui_base_controls_view.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "controls/qzr_property_string.h"
#include "controls/qzr_ui_button.h"
#include "controls/qzr_ui_check_button.h"
#include "controls/qzr_ui_droplist_view.h"
#include "controls/qzr_ui_label.h"
#include "controls/qzr_ui_text_field.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_skin.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"

namespace {

// Guards doHiddenDroplist against re-entry from the notifications it sets off.
bool g_closingKeyboards = false;

// A missing or empty flag does not count as zero, so rows are created and shown unless the entry
// says otherwise.
bool isZeroFlag(const sys::Value& entry, const char* key) {
  std::string text = sys::dictText(entry, key);
  return !text.empty() && sys::intValue(text) == 0;
}

}  // namespace

void qzrCloseKeyboardInTree(ui::View& view) {
  // Giving up the focus can set off callbacks that change the view tree. The extra reference keeps
  // this view alive, and the copied list keeps the loop valid and its children alive.
  auto keep = view.weak_from_this().lock();
  view.resignFirstResponder();
  std::vector<std::shared_ptr<ui::View>> subviews = view.subviews();
  for (const auto& sub : subviews) qzrCloseKeyboardInTree(*sub);
}

// ---- row

qzrUIBaseControlsCell::qzrUIBaseControlsCell() : gridcolor_(qzrThemeColor::qzrThemeGridColorString()) {}

void qzrUIBaseControlsCell::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  // Repeats the current setting so that the line's width follows the new row width.
  setBgridline(gridline_);
}

void qzrUIBaseControlsCell::setBgridline(bool on) {
  gridline_ = on;
  if (on) {
    if (!line_) {
      line_ = std::make_shared<ui::View>();
      line_->setAlpha(0.5);
      // The line must not swallow touches, since the row reacts to them.
      line_->setUserInteractionEnabled(false);
      addSubview(line_);
    }
    // The line runs along the row's top edge with 2 points left free at each end: x 2 and width
    // 316 in a row 320 wide.
    line_->setFrame(gfx::Rect(2, 0, frame().size.width - 4, 0.5));
    gfx::Color color = colorWithQzrRGBStr("43,43,43");
    if (!gridcolor_.empty()) {
      // The text may name an image or give an RGB triple. The image is tried first, and only if
      // none is found is the text read as a colour.
      auto image = imageQzrNamed(gridcolor_);
      color = image ? gfx::Color::patternImage(image) : colorWithQzrRGBStr(gridcolor_);
    }
    line_->setBackgroundColor(color);
  }
  if (line_) line_->setHidden(!on);
}

void qzrUIBaseControlsCell::touchesBegan(const ui::TouchSet&, const ui::Event&) {
  // The delegate is the table, set in buildPass, which passes the call on to its own delegate.
  if (auto d = delegate_.lock()) d->keyboardDidHide();
}

// ---- table

qzrUIBaseControlsView::qzrUIBaseControlsView()
    : cellHeight_(qzrDeviceIsPad() ? 35 : 44), background_(colorWithRGBULong(0x262626)) {
  layer().borderColor = colorWithRGBULong(0x262626);
  layer().borderWidth = 0.5;
  layer().cornerRadius = 10;
  setBackgroundColor(background_);
}

qzrUIBaseControlsView::~qzrUIBaseControlsView() {
  for (auto& row : cells_) row->removeFromSuperview();
  cells_.clear();
  controls_.clear();
}

std::shared_ptr<qzrUIBaseControlsView> qzrUIBaseControlsView::create(gfx::Rect frame) {
  // The table has to be owned by a shared_ptr, because buildPass and makeControl hand it out as a
  // weak delegate through shared_from_this.
  auto table = std::make_shared<qzrUIBaseControlsView>();
  table->setFrame(frame);
  return table;
}

void qzrUIBaseControlsView::setNRadius(std::int32_t radius) {
  // A radius below 1, negative values included, gives square corners and also drops the border.
  radius_ = radius < 1 ? 0 : radius;
  layer().borderWidth = radius_ >= 1 ? 0.5 : 0;
  layer().cornerRadius = radius_;
}

void qzrUIBaseControlsView::setClBackground(const gfx::Color& c) {
  background_ = c;
  setBackgroundColor(c);
}

void qzrUIBaseControlsView::setTableinfo(const sys::Value& entry) {
  // The comparison covers the whole definition, so passing an equal one again leaves the controls
  // and their contents alone. OnRefreshView forces a pass in that case.
  if (!entry.is_object() || entry.empty() || entry == tableinfo_) return;
  tableinfo_ = entry;
  buildPass(true);
}

void qzrUIBaseControlsView::setFrame(gfx::Rect frame) {
  gfx::Size old = bounds().size;
  ui::View::setFrame(frame);
  // A mere move does not rebuild. After a change of size the controls are only placed anew,
  // without their properties being applied again, so that input is not reset.
  if (bounds().size != old) buildPass(false);
}

void qzrUIBaseControlsView::OnRefreshView() { buildPass(true); }

void qzrUIBaseControlsView::buildPass(bool reload) {
  gfx::Rect b = bounds();
  // The table sizes its own height to its rows: one whose rows are all hidden is 0 high and
  // must still rebuild, or rows shown again could never come back. Only a table without a
  // width has nothing to lay out.
  if (b.size.width <= 0) return;
  if (!tableinfo_.is_object() || tableinfo_.empty()) return;
  auto list = tableinfo_.find("tablelist");
  if (list == tableinfo_.end() || !list->is_array() || list->empty()) return;
  auto self = std::static_pointer_cast<qzrUIBaseControlsView>(shared_from_this());
  double y = 0, h = cellHeight_, x = 0, width = b.size.width;
  for (std::size_t j = 0; j < list->size(); ++j) {
    const sys::Value& entry = (*list)[j];
    std::string image = sys::dictText(entry, "Image");
    if (!entry.is_object() || image.empty() || isZeroFlag(entry, "Create")) continue;
    bool hidden = isZeroFlag(entry, "Show");
    // Tags encode the position: in a table with tag 0 the third entry has row tag 300 and its
    // items 301, 302 and so on. That leaves room for 99 items in a row before the tags run into
    // the next row. j counts skipped entries too, so the tags of later rows do not depend on them.
    long rowTag = tag() + 100 * static_cast<long>(j + 1);
    std::shared_ptr<qzrUIBaseControlsCell> row;
    for (const auto& sub : subviews()) {
      // The cast makes sure that another subview with the same tag is not taken for a row.
      if (sub->tag() == rowTag) row = std::dynamic_pointer_cast<qzrUIBaseControlsCell>(sub);
      if (row) break;
    }
    if (!row) {
      row = std::make_shared<qzrUIBaseControlsCell>();
      row->setTag(rowTag);
      row->setBDetailShow(detailShow_);
      row->setQzrdelegate(std::weak_ptr<qzrSysKeyboardDelegate>(self));
      cells_.push_back(row);
      addSubview(row);
    }
    row->setCellname(image);
    if (!gridColor_.empty()) row->setNsgridcolor(gridColor_);
    // The line lies at the top of a row, so entry 0 goes without one at the table's upper edge.
    row->setBgridline(j == 0 ? false : gridLine_);
    row->setHidden(hidden);
    // buildRow reads width and starting height from the row's frame, so the frame has to be set
    // before the call and again once the final height is known.
    row->setFrame(gfx::Rect(x, y, width, h));
    auto items = entry.find("itemarray");
    if (items == entry.end()) continue;
    h = std::max(h, buildRow(*row, entry, reload));
    // Rows whose name begins with "qzrline", in any letter case, are separators 2 points high,
    // whatever their controls would need.
    if (sys::toLower(image).rfind("qzrline", 0) == 0) h = 2;
    row->setFrame(gfx::Rect(x, y, width, h));
    // A hidden row is fully built but takes no space. With a cell height of 44, visible rows of
    // 44, 60 and 2 points start at 0, 44 and 104, and y ends at 106.
    if (!hidden) y += h;
    // Back to the standard height, so that one tall row does not enlarge those after it.
    h = cellHeight_;
  }
  // Setting the new height leads back into buildPass through setFrame. The nesting ends as soon as
  // a pass arrives at the height the table already has, which is why the comparison is needed.
  if (y != frame().size.height) {
    gfx::Rect f = frame();
    f.size.height = y;
    setFrame(f);
  }
}

// Places the items one after another, with orgx as the left limit for the next, and returns the
// largest height needed by the row or one of its controls.
double qzrUIBaseControlsView::buildRow(qzrUIBaseControlsCell& row, const sys::Value& entry, bool reload) {
  double h = row.frame().size.height;
  double orgx = 0;
  const sys::Value& items = entry["itemarray"];
  if (items.is_array()) {
    for (std::size_t k = 0; k < items.size(); ++k) {
      const sys::Value& item = items[k];
      if (!item.is_object() || item.empty()) continue;
      auto [next, needed] = buildControl(row, item, k, orgx, reload);
      orgx = next;
      h = std::max(h, needed);
      // In detail mode the first column gets a tinted panel. Its width is only known here, once
      // the first control is placed and orgx marks the column's end.
      if (k == 0 && detailShow_) {
        auto* panel = row.viewWithTag(kDetailPanelTag);
        if (!panel) {
          auto made = std::make_shared<ui::View>();
          made->setTag(kDetailPanelTag);
          made->setUserInteractionEnabled(false);
          row.addSubview(made);
          panel = made.get();
        }
        panel->setFrame(gfx::Rect(0, 0, orgx, h));
        panel->setBackgroundColor(colorWithQzrRGBStr(qzrBlackTitle() ? "41,41,41" : "247, 247, 247"));
        // The panel is added after the first control and would otherwise cover it.
        row.sendSubviewToBack(panel);
      }
    }
  }
  // The row grows only after the loop, so each control was centred in the starting height, not in
  // the final one.
  gfx::Rect f = row.frame();
  f.size.height = h;
  // The base class call skips the row's own setFrame; the grid line is then updated explicitly on
  // the next line.
  row.ui::View::setFrame(f);
  row.setBgridline(row.bgridline());
  // Later items may have made the row taller than it was when the panel was placed, so its height
  // is brought up to date.
  if (auto* panel = row.viewWithTag(kDetailPanelTag)) {
    gfx::Rect p = panel->frame();
    p.size.height = h;
    panel->setFrame(p);
  }
  return h;
}

// Expects the type in lower case and returns null for one it does not know. The delegate links are
// weak because the table owns the controls, and strong links back would keep both alive for good.
std::shared_ptr<ui::View> qzrUIBaseControlsView::makeControl(const std::string& type, const std::string& property,
                                                             double rowWidth) {
  auto self = std::static_pointer_cast<qzrUIBaseControlsView>(shared_from_this());
  if (type == "qzrlabel") return qzrUILabel::initWithProperty(property, rowWidth, cellHeight_);
  if (type == "qzrtextview") {
    auto view = qzrUITextView::initWithProperty(property);
    view->setQzrdelegate(std::weak_ptr<qzrUIBaseViewTextDelegate>(self));
    return view;
  }
  if (type == "qzrtextfield") {
    auto field = qzrUITextField::initWithProperty(property);
    field->setQzrdelegate(std::weak_ptr<qzrUIBaseViewTextDelegate>(self));
    return field;
  }
  if (type == "qzrbutton") {
    auto button = qzrUIButton::initWithProperty(property, rowWidth);
    button->setQzrdelegate(std::weak_ptr<qzrUIButtonDelegate>(self));
    return button;
  }
  if (type == "qzrcheckbox") {
    auto check = qzrUICheckButton::initWithProperty(property);
    check->setQzrdelegate(std::weak_ptr<qzrUIBaseViewCheckDelegate>(self));
    return check;
  }
  if (type == "qzrcombox") {
    auto list = qzrUIDroplistView::initWithProperty(property);
    list->setQzrdelegate(std::weak_ptr<qzrUIDroplistViewDelegate>(self));
    return list;
  }
  if (type == "qzrswitch") {
    auto s = qzrUISwitch::initWithProperty(property);
    s->setQzrdelegate(std::weak_ptr<qzrUIBaseViewCheckDelegate>(self));
    return s;
  }
  return nullptr;
}

// Finds or makes the control for item k and returns the left limit for the next item together with
// the row height this one needs. An item without a usable type returns orgx unchanged and height
// 0, so it takes no space.
std::pair<double, double> qzrUIBaseControlsView::buildControl(qzrUIBaseControlsCell& row, const sys::Value& item,
                                                               std::size_t k, double orgx, bool reload) {
  std::string type = sys::toLower(sys::dictText(item, "itemtype"));
  if (type.empty()) return {orgx, 0};
  std::string property = sys::dictText(item, "itemproperty");
  // "qzredit" is accepted as another name for the text field.
  if (type == "qzredit") type = "qzrtextfield";
  long controlTag = row.tag() + static_cast<long>(k) + 1;
  ui::View* found = viewWithTag(controlTag);
  // A tag search can also return the view it starts from, and the table must not be taken for one
  // of its own controls.
  if (found == this) found = nullptr;
  std::shared_ptr<ui::View> control = found ? found->sharedView() : nullptr;
  if (!control) {
    control = makeControl(type, property, row.frame().size.width);
    if (!control) return {orgx, 0};
    // A text view is narrowed before it is added, ending 5 points short of the row's right edge:
    // at x 120 in a row 320 wide it gets at most 195.
    if (dynamic_cast<qzrUITextView*>(control.get())) {
      gfx::Rect f = control->frame();
      f.origin.x = std::max(f.origin.x, orgx);
      f.size.width = std::min(f.size.width, row.frame().size.width - f.origin.x - 5);
      control->setFrame(f);
    }
    control->setTag(controlTag);
    row.addSubview(control);
  } else if (reload && !dynamic_cast<qzrUIDroplistView*>(control.get())) {
    if (auto* c = dynamic_cast<qzrUITextField*>(control.get())) c->setProperty(property);
    else if (auto* c = dynamic_cast<qzrUILabel*>(control.get())) c->setProperty(property);
    else if (auto* c = dynamic_cast<qzrUITextView*>(control.get())) c->setProperty(property);
    else if (auto* c = dynamic_cast<qzrUIButton*>(control.get())) c->setProperty(property);
    else if (auto* c = dynamic_cast<qzrUICheckButton*>(control.get())) c->setProperty(property);
    else if (auto* c = dynamic_cast<qzrUISwitch*>(control.get())) c->setProperty(property);
  }
  control->setHidden(row.isHidden());
  // Registered on each pass, so a tag code that came with a new property is picked up as well.
  if (auto* contract = dynamic_cast<qzrUIBaseViewDelegate*>(control.get()))
    setqzrUIBaseViewControl(contract->qzrtagcode(), control);
  double rowHeight = row.frame().size.height;
  double next = placeControl(*control, orgx, row.frame().size.width, rowHeight);
  gfx::Rect f = control->frame();
  double needed = 2 * f.origin.y + f.size.height;
  // Only a control at least as tall as the row gets here, since placeControl centres smaller ones
  // to fit. Its top margin is dropped: at height 60 and y 5 in a row of 44, needed is first 70,
  // then y becomes 0 and needed 60.
  if (needed > rowHeight) {
    f.origin.y = std::max(0.0, (rowHeight - f.size.height) / 2);
    control->setFrame(f);
    needed = 2 * f.origin.y + f.size.height;
  }
  return {next, needed};
}

double qzrUIBaseControlsView::placeControl(ui::View& control, double orgx, double rowWidth, double rowHeight) {
  gfx::Rect own = control.frame();
  // A control keeps its own x unless the previous one reaches further. With orgx 125, own x 10 and
  // width 300 in a row 320 wide, it is placed at 125. With autoCalcul_ on, the width shrinks to
  // 185 and the next limit is 315; with it off, they are 195 and 320.
  double x = std::max(own.origin.x, orgx);
  double width = std::min(own.size.width, rowWidth - x - (autoCalcul_ ? 10 : 0));
  // Smaller controls are centred, so a height of 30 in a row of 44 gives y 7; others keep their
  // own y.
  double y = own.size.height < rowHeight ? (rowHeight - own.size.height) / 2 : own.origin.y;
  gfx::Rect placed(x, y, width, own.size.height);
  if (placed != own) control.setFrame(placed);
  return x + width + (autoCalcul_ ? 5 : 0);
}

// ---- registry

void qzrUIBaseControlsView::setqzrUIBaseViewControl(const std::string& tagcode, const std::shared_ptr<ui::View>& control) {
  hasRegistry_ = true;
  if (tagcode.empty()) return;
  // When two controls share a tag code, the later one replaces the earlier in the registry, though
  // both stay on screen.
  controls_[tagcode] = control;
}

std::shared_ptr<ui::View> qzrUIBaseControlsView::getqzrUIBaseViewWithTag(const std::string& tagcode) const {
  if (tagcode.empty()) return nullptr;
  auto it = controls_.find(tagcode);
  return it == controls_.end() ? nullptr : it->second;
}

void qzrUIBaseControlsView::removeqzrUIBaseView(const std::string& tagcode) {
  if (!tagcode.empty()) controls_.erase(tagcode);
}

// A control registered under several codes is listed once, so that it is checked only once.
std::vector<std::shared_ptr<ui::View>> qzrUIBaseControlsView::registeredControls() const {
  std::vector<std::shared_ptr<ui::View>> all;
  for (const auto& [code, control] : controls_)
    if (std::find(all.begin(), all.end(), control) == all.end()) all.push_back(control);
  // View tags follow the page definition (row, then item), so this is definition order.
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->tag() < b->tag(); });
  return all;
}

// ---- input check and keyboards

std::optional<bool> qzrUIBaseControlsView::OnCheckData(ui::View&) {
  // Checks in definition order and stops at the first control that fails, so the user sees one
  // message at a time.
  if (!hasRegistry_) return true;
  for (const auto& control : registeredControls()) {
    auto* contract = dynamic_cast<qzrUIBaseViewDelegate*>(control.get());
    if (!contract) continue;
    auto ok = contract->onCheckdata();
    // A control that gives no answer counts as passed, just like one that answers true.
    if (!ok || *ok) continue;
    if (auto placeholder = contract->qzrPlaceholder()) {
      // The keyboard is asked to close before the message box opens. Without a placeholder the
      // check still fails, but silently.
      keyboardDidHide();
      if (!placeholder->empty()) showMessageBox(*this, *placeholder, 0, 0);
    }
    return false;
  }
  return true;
}

void qzrUIBaseControlsView::keyboardDidHide() {
  if (auto d = delegate_.lock()) d->keyboardDidHide();
}

void qzrUIBaseControlsView::doHiddenDroplist(ui::View* sender) {
  // Closing a list reports back through qzrDroplistViewWithDataviewHide, which calls this method
  // again; the flag ends that nested call at once. It is shared by all tables and reset by hand,
  // so no return may be added between here and the last line.
  if (g_closingKeyboards) return;
  g_closingKeyboards = true;
  auto keep = weak_from_this().lock();
  // Rows are copied because the callbacks may rebuild the table during the loop.
  auto rows = cells_;
  for (const auto& row : rows) {
    if (row.get() != sender) row->resignFirstResponder();
    auto subviews = row->subviews();
    for (const auto& sub : subviews)
      if (sub.get() != sender) qzrCloseKeyboardInTree(*sub);
  }
  g_closingKeyboards = false;
}

// Goes through rows and their direct children, the level at which buildControl adds drop lists,
// and calls doHideListEx on each list. It neither sets nor checks the re-entry flag.
void qzrUIBaseControlsView::doHiddenDroplistEx(ui::View* sender) {
  auto keep = weak_from_this().lock();
  auto rows = subviews();
  for (const auto& sub : rows) {
    if (sub.get() != sender) sub->resignFirstResponder();
    for (const auto& inner : sub->subviews())
      if (auto* list = dynamic_cast<qzrUIDroplistView*>(inner.get())) list->doHideListEx();
  }
}

void qzrUIBaseControlsView::touchesBegan(const ui::TouchSet&, const ui::Event&) { keyboardDidHide(); }

// ---- detail list

void qzrUIBaseControlsView::setListViewData(const std::vector<std::string>& titles,
                                            const std::vector<std::string>& values) {
  // Titles and values are paired by position, so lists of different length are refused and the
  // table stays as it was.
  if (titles.size() != values.size()) return;
  sys::Value rows = sys::Value::array();
  bool black = qzrBlackTitle();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    sys::Value title = {{"itemtype", "QZRLabel"},
                        {"itemproperty", sys::sprintf(black ? "text=  %@|textcolor=160,160,160|rect=,,120,|adjustsfontsizetofitwidth=1|"
                                                            : "text=  %@|textcolor=0,0,0|rect=,,120,|adjustsfontsizetofitwidth=1|",
                                                      titles[i])}};
    sys::Value value = {{"itemtype", "QZRTextView"},
                        {"itemproperty", sys::sprintf(black ? "text=%@|maxlines=100|enabled=0|textcolor=255,255,255|"
                                                            : "text= %@|maxlines=100|enabled=0|textcolor=0,0,0|",
                                                      values[i])}};
    // The title is item 0 and the value item 1, an order the other setListViewData relies on. The
    // name starts with "qzrlis", not "qzrlin", so buildPass does not treat the row as a separator.
    rows.push_back({{"Image", "qzrlistdetail" + std::to_string(i)}, {"itemarray", sys::Value::array({title, value})}});
  }
  sys::Value entry = {{"tablelist", rows},
                      {"tableproperty",
                       "radius=0|autocalcul=0|gridline=1|gridcolor=255,0,0|backgroundcolor=48,48,48|bordercolor=48,48,48|cellheight=40|"}};
  // Has to be set before setTableinfo, which builds the rows within the call and hands them this
  // image name.
  gridColor_ = "qzrGridSeperoter.png";
  setTableinfo(entry);
}

// Changes the texts in place, without a new layout. In a table with tag 0, values[1] goes to row
// 200 and there to control 202, the second item. Values without a matching row are ignored.
// tableinfo_ keeps the former texts, so a later OnRefreshView applies those properties again.
void qzrUIBaseControlsView::setListViewData(const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    long rowTag = tag() + 100 * static_cast<long>(i + 1);
    for (const auto& row : cells_) {
      if (row->tag() != rowTag) continue;
      if (auto* control = row->viewWithTag(rowTag + 2))
        if (auto* contract = dynamic_cast<qzrUIBaseViewDelegate*>(control)) contract->setqzrUIBaseViewValue(values[i]);
    }
  }
}

// ---- events

void qzrUIBaseControlsView::OnButtonClick(qzrUIButton& button) {
  // The delegate gets the call to hide the keyboard first and the click after it.
  keyboardDidHide();
  if (auto d = delegateAs<qzrUIButtonDelegate>()) d->OnButtonClick(button);
}

// This and the following handlers pass the event on with the original control, and do nothing if
// the delegate does not take part.
void qzrUIBaseControlsView::qzrUIBaseView_checked(ui::View& control, bool checked) {
  if (auto d = delegateAs<qzrUIBaseViewCheckDelegate>()) d->qzrUIBaseView_checked(control, checked);
}

void qzrUIBaseControlsView::qzrUIBaseView_textchange(ui::View& control, const std::string& text) {
  if (auto d = delegateAs<qzrUIBaseViewTextDelegate>()) d->qzrUIBaseView_textchange(control, text);
}

void qzrUIBaseControlsView::qzrUIBaseView_focuseChanged(ui::View& control, const std::string& text) {
  if (auto d = delegateAs<qzrUIBaseViewTextDelegate>()) d->qzrUIBaseView_focuseChanged(control, text);
}

std::optional<gfx::Point> qzrUIBaseControlsView::qzrDroplistView_point(qzrUIDroplistView& list, gfx::Point point) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>())
    if (auto answer = d->qzrDroplistView_point(list, point)) return answer;
  // Without a delegate, or if it gives no answer, the proposed point stands.
  return point;
}

std::optional<bool> qzrUIBaseControlsView::qzrDroplistView_showlistview(qzrUIDroplistView& list, ui::View& listView) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>())
    if (auto answer = d->qzrDroplistView_showlistview(list, listView)) return answer;
  // The same rule as for the point, with false as the default answer.
  return false;
}

void qzrUIBaseControlsView::qzrDroplistViewWithDataview(qzrUIDroplistView& list) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>()) d->qzrDroplistViewWithDataview(list);
}

void qzrUIBaseControlsView::qzrDroplistViewBeginShowData(qzrUIDroplistView& list) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>()) d->qzrDroplistViewBeginShowData(list);
}

void qzrUIBaseControlsView::qzrDroplistViewGetData(qzrUIDroplistView& list) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>()) d->qzrDroplistViewGetData(list);
}

std::optional<bool> qzrUIBaseControlsView::qzrDroplistView_didDeleteIndex(qzrUIDroplistView& list, std::int64_t index) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>())
    if (auto answer = d->qzrDroplistView_didDeleteIndex(list, index)) return answer;
  // Here the default is true, unlike in qzrDroplistView_showlistview.
  return true;
}

void qzrUIBaseControlsView::qzrDroplistView_didSelectIndex(qzrUIDroplistView& list, std::int64_t index) {
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>()) d->qzrDroplistView_didSelectIndex(list, index);
}

void qzrUIBaseControlsView::qzrDroplistViewWithDataviewHide(qzrUIDroplistView& list) {
  // The other controls are closed before the delegate hears of the hiding. If this call was itself
  // set off by doHiddenDroplist, the flag turns it into a no-op, but the delegate is still told.
  doHiddenDroplist(&list);
  if (auto d = delegateAs<qzrUIDroplistViewDelegate>()) d->qzrDroplistViewWithDataviewHide(list);
}
