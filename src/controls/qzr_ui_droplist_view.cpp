/*
 * Shows a value in one row, as an edit field or a button, and opens a table of entries under it to
 * choose from or delete. Shared state ties the parts together: text_ holds the unmasked text,
 * nsData the hidden value that goes with it, ayValue and dataList() the entries, and fCellHeight
 * with nShowListRow the geometry. Taps on the text button or drop button reach doShowList, which
 * asks the delegate for entries when there are none; a chosen row closes the list, updates text
 * and value and then tells the delegate. An open list puts a backdrop over the window that closes
 * it on a touch elsewhere. initdata must run first, on an object owned by a shared_ptr, because it
 * builds the parts that the other methods use unchecked.
 */
#include "controls/qzr_ui_droplist_view.h"

#include <algorithm>
#include <cmath>

#include "controls/qzr_property_string.h"
#include "controls/qzr_ui_button.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_device_facts.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_theme_color.h"
#include "platform/sys/format.h"
#include "platform/sys/text.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"

namespace {

constexpr const char* kDropImage = "QZRSelectBtnBack_dropDown.png";

// Goes through setFrame, so on the drop list itself it also lays out the parts again, with the
// value nShowListRow has at that moment.
void setHeight(ui::View& view, double height) {
  gfx::Rect f = view.frame();
  f.size.height = height;
  view.setFrame(f);
}

// Whether the window point lies on the view (in its bounds) while it is on the screen.
bool droplistPointOn(const ui::View& view, gfx::Point windowPoint) {
  // A view outside a window has no place on the screen to compare the point with.
  if (view.isHidden() || !view.window()) return false;
  return view.bounds().contains(view.convertPointFrom(windowPoint, nullptr));
}

}  // namespace

// The layer over the window while a drop list is open: a touch beside the list closes it and
// goes no further (it would reach a chart or a control under it, with the list left open); a
// touch on the drop list or its list passes through to them.
class qzrDroplistBackdrop : public ui::View {
public:
  // Holds the list weakly: the window owns the backdrop, which must not keep a discarded drop list
  // alive. The flexible sizes let it follow the window when that is resized.
  qzrDroplistBackdrop(gfx::Rect frame, std::weak_ptr<qzrUIDroplistView> list) : ui::View(frame), list_(std::move(list)) {
    setBackgroundColor(gfx::Color::clear());
    setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  }
  std::string className() const override { return "qzrDroplistBackdrop"; }

  bool pointInside(gfx::Point point, const ui::Event* event) const override {
    auto list = list_.lock();
    // A list that closed or left this window holds nothing any more.
    if (!list || !list->listView() || list->listView()->isHidden() || list->window() != window()) return false;
    // Both tests take window coordinates, which a null target view stands for. Returning false
    // lets the touch go to whatever lies below, here the drop list or its rows.
    const gfx::Point at = convertPointTo(point, nullptr);
    if (droplistPointOn(*list, at) || droplistPointOn(*list->listView(), at)) return false;
    return ui::View::pointInside(point, event);
  }
  // Empty on purpose of the touch: it is consumed here and not handed on. The list closes when the
  // touch ends, so a cancelled touch leaves it open.
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override {}
  void touchesMoved(const ui::TouchSet&, const ui::Event&) override {}
  void touchesCancelled(const ui::TouchSet&, const ui::Event&) override {}
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override {
    // doShowList(false) takes this backdrop out of the window, which may release its last owner,
    // and the method still uses the object after that.
    auto keep = sharedView();
    // Closed as a choice closes it (its notice and its owner told), with nothing chosen.
    if (auto list = list_.lock()) list->doShowList(false);
    // Covers the case where the drop list no longer exists and so could not remove the backdrop
    // itself.
    removeFromSuperview();
  }

private:
  std::weak_ptr<qzrUIDroplistView> list_;
};

qzrUIDroplistView::qzrUIDroplistView() = default;

std::shared_ptr<qzrUIDroplistView> qzrUIDroplistView::create(gfx::Rect frame) {
  auto list = std::make_shared<qzrUIDroplistView>();
  list->initdata();
  list->setFrame(frame);
  return list;
}

std::shared_ptr<qzrUIDroplistView> qzrUIDroplistView::initWithProperty(std::string_view property) {
  auto list = std::make_shared<qzrUIDroplistView>();
  list->initdata();
  list->setProperty(property);
  return list;
}

// Puts every setting back to its default and drops the delegate, so a delegate has to be set after
// this. The parts are built behind null checks, so a repeated call reuses them and does not add a
// second tap action.
void qzrUIDroplistView::initdata() {
  setBackgroundColor(gfx::Color::clear());
  placeholder_.clear();
  text_.clear();
  title.clear();
  nsData = std::string();
  textColor = gfx::Color::black();
  dropbtnMode = true;
  droplistdel = false;
  checkdata_ = false;
  tagcode_.clear();
  delegate_.reset();
  droplistViewType = kListEdit;
  enabled_ = true;
  nShowListRow = 0;
  nShowSuper = false;

  gfx::Size image;
  if (auto img = imageQzrNamed(kDropImage)) image = img->size();
  // Each side is at least 20 points, which keeps the button large enough to tap: an image of 12 by
  // 30 counts as 20 by 30.
  szDropImg = {image.width <= 20 ? 20 : image.width, image.height <= 20 ? 20 : image.height};

  // Throws when no shared_ptr owns the object, which is why the factories call initdata after
  // make_shared. The parts get weak references, since this view owns them and strong ones would
  // form a cycle.
  auto self = std::static_pointer_cast<qzrUIDroplistView>(shared_from_this());
  std::weak_ptr<qzrUIDroplistView> weak = self;
  auto tap = [weak](ui::Control&) {
    if (auto s = weak.lock()) s->doShowList();
  };
  if (!backView_) {
    backView_ = std::make_shared<ui::View>();
    backView_->layer().borderWidth = 1;
    backView_->layer().cornerRadius = 2;
    addSubview(backView_);
  }
  if (!field_) {
    field_ = std::make_shared<qzrUITextField>();
    field_->setQzrKeyboardTypeFor(ui::KeyboardType::Default);
    field_->setFont(qzrControlFont(15));
    field_->setTextColor(textColor);
    field_->setQzrdelegate(std::weak_ptr<qzrUIBaseViewTextDelegate>(self));
    field_->setBorderStyle(ui::TextBorderStyle::None);
    field_->layer().borderWidth = 0.5;
    field_->layer().cornerRadius = 2;
    field_->layer().borderColor = gfx::Color::lightGrey();
    field_->setBackgroundColor(gfx::Color::white());
    field_->setAdjustsFontSizeToFitWidth(true);
    field_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    field_->setTextAlignment(gfx::TextAlignment::Left);
    addSubview(field_);
  }
  if (!textButton_) {
    textButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    if (auto* label = textButton_->titleLabel()) {
      label->setFont(qzrControlFont(15));
      label->setAdjustsFontSizeToFitWidth(true);
    }
    textButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    textButton_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    textButton_->setTitleColor(textColor, ui::ControlStateNormal);
    textButton_->setTitleColor(textColor, ui::ControlStateHighlighted);
    textButton_->layer().cornerRadius = 2;
    textButton_->setBackgroundColor(gfx::Color::white());
    textButton_->addAction(tap, ui::ControlEventTouchUpInside);
    addSubview(textButton_);
  }
  if (!dropButton_) {
    dropButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    dropButton_->setBackgroundImage(imageQzrNamed(kDropImage), ui::ControlStateNormal);
    dropButton_->addAction(tap, ui::ControlEventTouchUpInside);
    dropButton_->setBackgroundColor(gfx::Color::white());
    addSubview(dropButton_);
  }
  if (!list_) {
    list_ = std::make_shared<ui::TableView>(gfx::Rect(), ui::TableViewStyle::Plain);
    list_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    list_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    list_->flashScrollIndicators();
    list_->setBackgroundColor(colorWithQzrRGBStr("236,236,236"));
    list_->layer().cornerRadius = 2;
    list_->layer().borderWidth = 0.5;
    list_->setHidden(true);
    addSubview(list_);
  }
  ayData.reset();
  ayValue.reset();
  ayDataFollowsValue = false;
  selectindex_ = -1;
  listviewwidth = 0;
}

// An empty string skips the parsing and still applies the enabled state and the default frame.
// Otherwise the order matters: the inner colour is spread over the parts before the keys for
// border, radius and background refine it.
void qzrUIDroplistView::setProperty(std::string_view property) {
  gfx::Color inner = gfx::Color::white();
  QzrPropertyTable table;
  if (!property.empty()) {
    setqzrProperty(table, property);
    auto* background = qzrPropertyValue(table, "backgroundcolor");
    if (background) {
      inner = colorWithQzrRGBStr(*background);
      setBackgroundColor(inner);
    }
    if (auto* v = qzrPropertyValue(table, "tag")) tagcode_ = *v;
    auto* border = qzrPropertyValue(table, "bordercolor");
    if (border) layer().borderColor = qzrPropertyColor(*border);
    // Clears the edit type set by initdata, so a string without a type gives the button form.
    droplistViewType = 0;
    if (auto* v = qzrPropertyValue(table, "type")) {
      // Types combine: "ListEdit&ListSecure" is lowercased, split at the ampersand and sets both
      // bits. Unknown words are skipped.
      for (const std::string& word : sys::split(sys::toLower(*v), "&")) {
        if (word == "listedit") {
          droplistViewType |= kListEdit;
          auto* len = qzrPropertyValue(table, "textlen");
          nTextMaxLen = len ? qzrPropertyInt(*len) : 0;
          // An edit field always gets a limit from here: a textlen that is missing, zero or
          // negative becomes 6.
          if (nTextMaxLen <= 0) nTextMaxLen = 6;
        } else if (word == "listsecure") {
          droplistViewType |= kListSecure;
        } else if (word == "listdate") {
          droplistViewType |= kListDate;
        } else if (word == "listhour") {
          droplistViewType |= kListHour;
        }
      }
    }
    if (auto* v = qzrPropertyValue(table, "keyboardtype")) {
      if (*v == "number") field_->setQzrKeyboardTypeFor(ui::KeyboardType::NumbersAndPunctuation);
      else if (*v == "chinese") field_->setQzrKeyboardTypeFor(ui::KeyboardType::Default);
      else if (*v == "numberonly") field_->setQzrKeyboardTypeFor(ui::KeyboardType::NumberPad);
    }
    field_->layer().backgroundColor = inner;
    backView_->layer().backgroundColor = inner;
    textButton_->layer().backgroundColor = inner;
    backView_->layer().borderColor = inner;
    field_->layer().borderColor = inner;
    // The theme's border colour is remembered here when the string names none, so that
    // layoutSubviews can renew it. A colour named in the string gets an empty entry instead.
    borderColour_ = border ? qzrSkinColour() : qzrSkinColour(&qzrThemeColor::qzrThemeBorderColorEditor);
    if (border) {
      backView_->layer().borderColor = qzrPropertyColor(*border);
    } else {
      layer().borderColor = borderColour_.colour();
      backView_->layer().borderColor = layer().borderColor;
    }
    backgroundColour_ = {};
    // A named background is applied directly, and backgroundColour_ stays empty; without one the
    // theme colour is kept there for later renewal.
    if (background) {
      gfx::Color color = qzrPropertyBackgroundColor(*background);
      setBackgroundColor(color);
      if (sys::equalsIgnoreCase(*background, "clearcolor")) {
        for (ui::View* part : {backView_.get(), static_cast<ui::View*>(field_.get()),
                               static_cast<ui::View*>(textButton_.get()), static_cast<ui::View*>(dropButton_.get())})
          part->setBackgroundColor(gfx::Color::clear());
      }
    } else {
      backgroundColour_ = qzrSkinColour(&qzrThemeColor::qzrThemeBackgroundColor);
      setBackgroundColor(backgroundColour_.colour());
    }
    if (auto* v = qzrPropertyValue(table, "borderwidth")) {
      backView_->layer().borderWidth = qzrPropertyNumber(*v);
      field_->layer().borderWidth = 0;
      layer().borderWidth = qzrPropertyNumber(*v);
    } else {
      backView_->layer().borderWidth = 0.5;
    }
    if (auto* v = qzrPropertyValue(table, "cornerradius")) {
      double r = qzrPropertyNumber(*v);
      layer().cornerRadius = r;
      backView_->layer().cornerRadius = r;
      field_->layer().cornerRadius = r;
      field_->layer().borderColor = inner;
    }
    if (auto* v = qzrPropertyValue(table, "placechange"); v && qzrPropertyInt(*v) != 0) field_->setQzrBPlaceChange(true);
    if (auto* v = qzrPropertyValue(table, "placeholder")) setPlaceholder(*v);
    if (auto* v = qzrPropertyValue(table, "text")) {
      setText(*v);
      // The starting text also serves as its own hidden value until a row is chosen. With no text
      // there is no hidden value, and rows are then matched by text alone.
      nsData = text_;
    } else {
      setText(std::nullopt);
      nsData.reset();
    }
    auto* color = qzrPropertyValue(table, "textcolor");
    // Kept in a member because setText has to restore it on the button after a grey placeholder.
    textColor = color ? qzrPropertyColor(*color) : qzrThemeColor::qzrThemeTextColorEditor();
    field_->setTextColor(textColor);
    if (auto* v = qzrPropertyValue(table, "textalignment")) {
      // The field aligns its own text, while the button form needs the matching content alignment.
      // initsubframe also reads both to place centred text.
      field_->setQzralignment(true);
      gfx::TextAlignment a = qzrPropertyAlignment(*v);
      field_->setTextAlignment(a);
      textButton_->setContentHorizontalAlignment(a == gfx::TextAlignment::Right    ? ui::ContentHorizontalAlignment::Right
                                                 : a == gfx::TextAlignment::Center ? ui::ContentHorizontalAlignment::Center
                                                                                   : ui::ContentHorizontalAlignment::Left);
    }
    if (auto* v = qzrPropertyValue(table, "font")) {
      double size = qzrPropertyNumber(*v);
      field_->setFont(qzrControlFont(size));
      if (auto* label = textButton_->titleLabel()) label->setFont(qzrControlFont(size));
    }
    if (auto* v = qzrPropertyValue(table, "enabled")) enabled_ = qzrPropertyInt(*v) != 0;
    if (auto* v = qzrPropertyValue(table, "title")) title = *v;
    if (auto* v = qzrPropertyValue(table, "checkdata")) checkdata_ = qzrPropertyInt(*v) != 0;
    if (qzrPropertyValue(table, "password")) droplistViewType |= kListSecure;
    if (auto* v = qzrPropertyValue(table, "dropbtn")) dropbtnMode = qzrPropertyInt(*v) != 0;
    if (auto* v = qzrPropertyValue(table, "dropimage")) {
      auto image = imageQzrNamed(*v);
      // An image without area is ignored, because its size becomes the size of the drop button.
      if (image && image->size().width > 0 && image->size().height > 0) {
        dropButton_->setBackgroundImage(image, ui::ControlStateNormal);
        szDropImg = image->size();
      }
    }
    if (auto* v = qzrPropertyValue(table, "dropdelete")) droplistdel = qzrPropertyInt(*v) != 0;
    if (auto* v = qzrPropertyValue(table, "listvalue")) ayValue = sys::split(*v, ",");
    // listdata runs parallel to listvalue. With values "A,B" and data "1,2", choosing the second
    // row shows B and stores "2"; without listdata it stores "B".
    if (auto* v = qzrPropertyValue(table, "listdata")) {
      ayData = sys::split(*v, ",");
      ayDataFollowsValue = false;
    } else {
      ayData.reset();
      ayDataFollowsValue = true;
    }
    if (auto* v = qzrPropertyValue(table, "transform")) bTransfom = qzrPropertyInt(*v) > 0;
    // Re-show the text in the final colours and type.
    setText(text_);
  }
  // Outside the block so that the enabled state reaches the parts for an empty string too.
  setEnabled(enabled_);
  const std::string* rect = qzrPropertyValue(table, "rect");
  double width = qzrScreenWidth() - 30;
  QzrRectRule rule{gfx::Rect(10, qzrDeviceIsPad() ? 2 : 7, width, 30), width, qzrControlBaseHeight()};
  // The frame comes last because it triggers initsubframe, which reads the type, button size, tag
  // and alignment set above.
  setFrame(qzrPropertyRect(rect ? *rect : ",,,", rule));
}

const std::vector<std::string>* qzrUIDroplistView::dataList() const {
  // The flag makes the entries double as their own data, also when ayValue is replaced later. The
  // pointer leads into a member, so it must not be kept across a change of the lists.
  if (ayDataFollowsValue) return ayValue ? &*ayValue : nullptr;
  return ayData ? &*ayData : nullptr;
}

void qzrUIDroplistView::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  initsubframe();
}

// Used while the list opens: the view grows without new positions for its parts and without asking
// the delegate for the list's place again.
void qzrUIDroplistView::setFrameNoLayout(gfx::Rect frame) { ui::View::setFrame(frame); }

void qzrUIDroplistView::layoutSubviews() {
  ui::View::layoutSubviews();
  // Read before the layer changes, since the row's back is compared with the old colour. If its
  // border differs, for example because it took the field's colour, it is left alone.
  const gfx::Color border = layer().borderColor;
  if (auto renewed = borderColour_.renewed(border)) {
    layer().borderColor = *renewed;
    if (backView_->layer().borderColor == border) backView_->layer().borderColor = *renewed;
  }
  // Renewal starts from the colour now on the view, so the check can take into account what was
  // set since.
  if (auto renewed = backgroundColour_.renewed(backgroundColor())) setBackgroundColor(*renewed);
}

void qzrUIDroplistView::initsubframe() {
  gfx::Rect b = bounds();
  // Without an area nothing is placed and fCellHeight keeps its last value.
  if (b.size.width <= 0 || b.size.height <= 0 || !backView_) return;
  double w = b.size.width, hb = b.size.height;
  double room = dropbtnMode ? szDropImg.width - 7 : 0;
  // While open the view is one row plus the visible entries high, so the row height is a share of
  // it: 150 with 4 entries gives 150 / 5 = 30. With nShowSuper the view has kept its single row,
  // and the full height counts.
  double h = nShowSuper ? hb : hb / static_cast<double>(nShowListRow + 1);
  fCellHeight = h;
  // The text (field or button) ends where the drop button starts, so the two never lie over
  // each other.
  const double x = w - szDropImg.width - 1;
  // With a width of 200 and a button 30 wide the text ends at 169 and the button starts there. max
  // keeps the width from going negative in a very narrow view.
  double t = dropbtnMode ? std::max(0.0, x) : w;
  backView_->setHidden(false);
  backView_->setFrame(gfx::Rect(0, 0, w, h));
  backView_->setBackgroundColor(field_->backgroundColor());
  bool edit = droplistViewType & kListEdit;
  // Field and drop button cover the row's back but for the field's rounded right end, where
  // the back's border line would show as a dark notch at the top and bottom: there the back
  // keeps the field's colour.
  if (edit && dropbtnMode) backView_->layer().borderColor = field_->backgroundColor();
  field_->setHidden(!edit);
  field_->setFrame(gfx::Rect(0, 0, t, h));
  field_->setQzrtagcode(tagcode_);
  // Centred text would sit too far left beside the drop button, so the field starts further right.
  // With a button 30 wide, room is 23 and the field runs from 23 to 169, its middle at 96 of 200.
  if (field_->textAlignment() == gfx::TextAlignment::Center) field_->setFrame(gfx::Rect(room, 0, t - room, h));
  textButton_->setHidden(edit);
  textButton_->setFrame(gfx::Rect(5, 2, t - 10, h - 4));
  if (textButton_->contentHorizontalAlignment() == ui::ContentHorizontalAlignment::Center)
    textButton_->setFrame(gfx::Rect(room, 2, t - 10 - room, h - 4));
  dropButton_->setHidden(!dropbtnMode);
  // In the button form the drop button takes the top and height of the text button, which is inset
  // by 2 points at both edges.
  if (edit) dropButton_->setFrame(gfx::Rect(x, 0, szDropImg.width, h));
  else dropButton_->setFrame(gfx::Rect(x, textButton_->frame().origin.y, szDropImg.width, textButton_->frame().size.height));
  // The list hangs directly under the row unless the delegate answers with another origin.
  gfx::Point origin{0, h};
  if (auto d = delegate_.lock())
    if (auto p = d->qzrDroplistView_point(*this, origin)) origin = *p;
  // The list is at least as wide as the control, and wider if listviewwidth says so. Its height is
  // kept, as opening and closing manage that.
  list_->setFrame(gfx::Rect(origin, {std::max(listviewwidth, w), list_->frame().size.height}));
}

void qzrUIDroplistView::setText(std::optional<std::string> text) {
  // text_ keeps the real text and only the copy for display is masked. It must be set before
  // onSetPlaceholder runs, which tests whether it is empty. No value and an empty string are
  // treated alike.
  text_ = text.value_or("");
  std::string shown = droplistViewType & kListSecure ? securetext(text_) : text_;
  bool edit = droplistViewType & kListEdit;
  if (!text_.empty()) {
    if (edit) {
      field_->setText(shown);
    } else {
      textButton_->setTitle(shown, ui::ControlStateNormal);
      textButton_->setTitle(shown, ui::ControlStateHighlighted);
      // The colour is set again each time because a placeholder may have left the title grey.
      textButton_->setTitleColor(textColor, ui::ControlStateNormal);
      textButton_->setTitleColor(textColor, ui::ControlStateHighlighted);
    }
  } else {
    onSetPlaceholder();
    if (edit) field_->setText("");
  }
}

void qzrUIDroplistView::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  onSetPlaceholder();
}

// The field has a placeholder of its own. The button has none, so its title stands in for it in
// grey, and only while there is no text that it would overwrite.
void qzrUIDroplistView::onSetPlaceholder() {
  if (droplistViewType & kListEdit) {
    field_->setPlaceholder(placeholder_);
  } else if (text_.empty()) {
    textButton_->setTitle(placeholder_, ui::ControlStateNormal);
    textButton_->setTitle(placeholder_, ui::ControlStateHighlighted);
    textButton_->setTitleColor(gfx::Color::placeholderGrey(), ui::ControlStateNormal);
    textButton_->setTitleColor(gfx::Color::placeholderGrey(), ui::ControlStateHighlighted);
  }
}

void qzrUIDroplistView::setTextFieldText() {
  if (droplistViewType & kListEdit) field_->setText("");
}

// Lengths count UTF-16 units. With 4 stars configured, "1234567890" keeps (10 - 4) / 2 = 3 units
// at each end and gives "123****890". An odd remainder shortens the result by one: 11 units also
// give 3 + 4 + 3.
std::string qzrUIDroplistView::securetext(const std::optional<std::string>& text) const {
  if (!text) return "";
  std::size_t length = sys::utf16Length(*text);
  // Fewer than five units are shown unmasked.
  if (length < 5) return *text;
  auto config = QZRCSystermConfig::getShareClass();
  std::size_t stars = config && config->nSecLength() > 0 ? static_cast<std::size_t>(config->nSecLength()) : 0;
  // The text must exceed the stars by two or more, so that at least one unit stays at each end.
  if (stars > 0 && length > stars + 1) {
    std::size_t keep = (length - stars) / 2;
    return sys::utf16SubstringTo(*text, keep) + std::string(stars, '*') +
           sys::utf16SubstringFrom(*text, length - keep);
  }
  // Used when no star count is set or the text is too short for it: two stars replace the second
  // and third unit from the end, so "1234567" becomes "1234**7".
  return sys::utf16SubstringTo(*text, length - 3) + "**" + sys::utf16SubstringFrom(*text, length - 1);
}

void qzrUIDroplistView::setEnabled(bool enabled) {
  enabled_ = enabled;
  textButton_->setEnabled(enabled);
  field_->setEnabled(enabled);
  dropButton_->setUserInteractionEnabled(enabled);
}

bool qzrUIDroplistView::becomeFirstResponder() {
  ui::View::becomeFirstResponder();
  if (droplistViewType & kListEdit) {
    field_->becomeFirstResponder();
    qzrPostKeyboardNotification(kQzrShowKeyBoard, *this);
  } else {
    textButton_->becomeFirstResponder();
  }
  return true;
}

bool qzrUIDroplistView::resignFirstResponder() {
  // Losing focus also closes the list, so the delegate gets its hide notice on this path as well.
  doHideList();
  textButton_->resignFirstResponder();
  field_->resignFirstResponder();
  return ui::View::resignFirstResponder();
}

// Called by the field as its delegate. At a limit of 6 the sixth unit ends the editing, and a
// pasted "12345678" is cut to "123456". A limit below 1 switches this off. The delegate hears of
// the text after the cut, and after the hide notice that resignFirstResponder causes.
void qzrUIDroplistView::qzrUIBaseView_textchange(ui::View& sender, const std::string& text) {
  auto keep = weak_from_this().lock();
  text_ = text;
  std::int64_t length = static_cast<std::int64_t>(sys::utf16Length(text_));
  if (!text_.empty() && nTextMaxLen >= 1 && length >= nTextMaxLen) {
    if (length > nTextMaxLen) {
      text_ = sys::utf16SubstringTo(text_, static_cast<std::size_t>(nTextMaxLen));
      field_->setText(text_);
    }
    resignFirstResponder();
  }
  // The delegate is held by its drop list type; it gets text events only if it implements the text
  // interface too.
  if (auto d = std::dynamic_pointer_cast<qzrUIBaseViewTextDelegate>(delegate_.lock()))
    d->qzrUIBaseView_textchange(sender, text_);
  if (text_.empty()) onSetPlaceholder();
}

void qzrUIDroplistView::qzrUIBaseView_beginEditText(ui::View& sender, const std::string&) {
  if (auto d = std::dynamic_pointer_cast<qzrUIBaseViewTextDelegate>(delegate_.lock()))
    d->qzrUIBaseView_beginEditText(sender, text_);
}

void qzrUIDroplistView::qzrUIBaseView_focuseChanged(ui::View& sender, const std::string&) {
  if (auto d = std::dynamic_pointer_cast<qzrUIBaseViewTextDelegate>(delegate_.lock()))
    d->qzrUIBaseView_focuseChanged(sender, text_);
}

// ---- opening and closing

void qzrUIDroplistView::doShowList() {
  auto keep = weak_from_this().lock();
  // The delegate is asked before anything opens, so entries it fills in during this call are the
  // ones shown. The call is also made when the tap closes the list.
  if (auto d = delegate_.lock()) d->qzrDroplistViewBeginShowData(*this);
  if (list_->isHidden()) doShowList(true);
  else doHideList();
}

void qzrUIDroplistView::doShowList(bool show) {
  auto keep = weak_from_this().lock();
  field_->resignFirstResponder();
  // Every opening starts from the closed state, which removes a leftover backdrop and resets the
  // height. It also means the delegate receives a hide notice before each opening.
  doHideList();
  if (!show) return;
  // Date and hour types have no entries here; the delegate is told to present its own picker.
  if (droplistViewType & (kListDate | kListHour)) {
    if (auto d = delegate_.lock()) d->qzrDroplistViewWithDataview(*this);
    return;
  }
  // Without entries the delegate is asked for them and the list stays closed; showing them takes
  // another call.
  if (!ayValue || ayValue->empty()) {
    if (auto d = delegate_.lock()) d->qzrDroplistViewGetData(*this);
    return;
  }
  list_->setHidden(false);
  auto count = static_cast<std::int64_t>(ayValue->size());
  // An index outside the entries falls back to the first, without changing the shown text.
  if (selectindex_ < 0 || selectindex_ >= count) selectindex_ = 0;
  // Must be zero before setHeight lays the parts out. With 4 still in it, a height of 30 would be
  // divided by 5 and the row would shrink to 6.
  nShowListRow = 0;
  nShowSuper = false;
  setHeight(*this, fCellHeight);
  setHeight(*list_, 0);
  // At most four rows are visible and the rest scroll. With rows of 30, two entries give a list of
  // 60 and nine give 120.
  nShowListRow = std::min<std::int64_t>(count, 4);
  ui::AnimationOptions options;
  options.duration = 0.2;
  options.curve = ui::AnimationCurve::EaseIn;
  double height = fCellHeight * static_cast<double>(nShowListRow);
  ui::animate(options, [&] {
    setHeight(*list_, height);
    if (bTransfom) dropButton_->setTransform(gfx::AffineTransform::rotation(M_PI));
  });
  if (auto d = delegate_.lock()) d->qzrDroplistView_showlistview(*this, *list_);
  // nShowSuper was cleared above, so it is true here only if something set it since, such as the
  // delegate call. The control then stays one row high; otherwise it grows to cover its list, to
  // 150 for four rows of 30.
  if (!nShowSuper) {
    gfx::Rect f = frame();
    f.size.height = fCellHeight * static_cast<double>(nShowListRow + 1);
    setFrameNoLayout(f);
  }
  list_->reloadData();
  // Added after the list is visible, since the backdrop lets all touches through while the list is
  // hidden. The window owns it and backdrop_ only refers to it. Outside a window there is no
  // backdrop.
  if (ui::Window* window = this->window()) {
    auto backdrop = std::make_shared<qzrDroplistBackdrop>(
        window->bounds(), std::static_pointer_cast<qzrUIDroplistView>(weak_from_this().lock()));
    window->addSubview(backdrop);
    backdrop_ = backdrop;
  }
}

void qzrUIDroplistView::doHideList() {
  auto keep = weak_from_this().lock();
  qzrPostKeyboardNotification(kQzrHideKeyBoard, *this);
  // The list is closed before the delegate is told, so the delegate finds it already shut. The
  // notice goes out even when nothing was open.
  doHideListEx();
  if (auto d = delegate_.lock()) d->qzrDroplistViewWithDataviewHide(*this);
}

void qzrUIDroplistView::willMoveToWindow(ui::Window* newWindow) {
  ui::View::willMoveToWindow(newWindow);
  if (newWindow == window()) return;
  // The backdrop belongs to the old window and would stay there when this view leaves. A move
  // within the same window keeps it.
  if (auto backdrop = backdrop_.lock()) backdrop->removeFromSuperview();
  backdrop_.reset();
}

void qzrUIDroplistView::doHideListEx() {
  if (auto backdrop = backdrop_.lock()) backdrop->removeFromSuperview();
  backdrop_.reset();
  // Cleared before the heights change, for the same reason as on opening: the layout divides the
  // height by this number plus one.
  nShowListRow = 0;
  setHeight(*list_, 0);
  setHeight(*this, fCellHeight);
  ui::AnimationOptions options;
  options.duration = 0.2;
  options.curve = ui::AnimationCurve::EaseIn;
  ui::animate(options, [&] {
    list_->setHidden(true);
    if (bTransfom) dropButton_->setTransform(gfx::AffineTransform());
  });
}

// ---- rows

long qzrUIDroplistView::numberOfRowsInSection(ui::TableView&, long) {
  // Before any entries are set the table reports three rows, which cellForRowAtIndexPath leaves
  // blank.
  return ayValue ? static_cast<long>(ayValue->size()) : 3;
}

std::shared_ptr<ui::TableViewCell> qzrUIDroplistView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier("qzrDroplistCell");
  double w = frame().size.width;
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "qzrDroplistCell");
    cell->setBackgroundColor(gfx::Color::clear());
    // The label's width is settled when the cell is built: at 200 points it is 120 beside a delete
    // button and 150 without. A reused cell keeps it.
    auto label = std::make_shared<ui::Label>(gfx::Rect(45, 0, droplistdel ? w - 80 : w - 50, fCellHeight));
    label->setBackgroundColor(gfx::Color::clear());
    // An entry a little wider than its row shrinks (to 11 points), as a field's text does.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(11);
    label->setTextColor(gfx::Color::black());
    label->setTag(kRowLabelTag);
    cell->contentView()->addSubview(label);
  }
  auto* label = cell->contentView()->viewWithTagAs<ui::Label>(kRowLabelTag);
  const std::vector<std::string>* data = dataList();
  std::string value;
  if (ayValue && path.row < static_cast<long>(ayValue->size())) {
    value = (*ayValue)[static_cast<std::size_t>(path.row)];
    if (label) {
      label->setFont(qzrControlFont(15));
      label->setTextAlignment(gfx::TextAlignment::Left);
      label->setText(droplistViewType & kListSecure ? securetext(value) : value);
    }
  } else if (label) {
    label->setText("");
  }
  std::string hidden = data && path.row < static_cast<long>(data->size()) ? (*data)[static_cast<std::size_t>(path.row)] : "";
  // Text and hidden value must both match, which tells apart two entries that read the same but
  // carry different data. The comparison uses the unmasked texts. Without a stored hidden value
  // the text decides alone.
  bool chosen = ayValue && path.row < static_cast<long>(ayValue->size()) && value == text_ &&
                (!nsData || *nsData == hidden);
  cell->imageView()->setImage(chosen ? imageQzrNamed("QZRChoosed.png") : nullptr);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
  if (droplistdel) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setFrame(gfx::Rect(w - 32, 2, 32, 32));
    button->setImage(imageQzrNamed("QZRBaseTextFieldClear.png"), ui::ControlStateNormal);
    button->setImage(imageQzrNamed("QZRBaseTextFieldClearBG.png"), ui::ControlStateHighlighted);
    // The tag carries the row to doDeleteData. It is set on a new button each time, as a reused
    // cell may have served another row.
    button->setTag(path.row);
    std::weak_ptr<qzrUIDroplistView> weak = std::static_pointer_cast<qzrUIDroplistView>(shared_from_this());
    button->addAction([weak](ui::Control& c) {
      if (auto self = weak.lock()) self->doDeleteData(c.tag());
    }, ui::ControlEventTouchUpInside);
    cell->setAccessoryView(button);
  } else {
    // A reused cell may still hold a delete button from an earlier use.
    cell->setAccessoryView(nullptr);
  }
  return cell;
}

void qzrUIDroplistView::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) {
  cell.textLabel()->setBackgroundColor(gfx::Color::clear());
  cell.setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
}

void qzrUIDroplistView::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  auto keep = weak_from_this().lock();
  if (!enabled_) return;
  // Closing comes first and calls the delegate, which may change the entries, so the row is
  // checked against ayValue afterwards.
  doShowList(false);
  selectindex_ = path.row;
  if (!ayValue || path.row >= static_cast<long>(ayValue->size())) return;
  setText((*ayValue)[static_cast<std::size_t>(path.row)]);
  const std::vector<std::string>* data = dataList();
  if (data && path.row < static_cast<long>(data->size())) nsData = (*data)[static_cast<std::size_t>(path.row)];
  else nsData.reset();
  // Told last, so that the delegate reads the new text and hidden value.
  if (auto d = delegate_.lock()) d->qzrDroplistView_didSelectIndex(*this, path.row);
}

void qzrUIDroplistView::setSelectindex(std::int64_t index) {
  // Stored even when out of range, for example -1 for no choice; the text then stays as it is.
  // Unlike a tap on a row, this does not notify the delegate.
  selectindex_ = index;
  if (!ayValue || index < 0 || index >= static_cast<std::int64_t>(ayValue->size())) return;
  setText((*ayValue)[static_cast<std::size_t>(index)]);
  const std::vector<std::string>* data = dataList();
  if (data && index < static_cast<std::int64_t>(data->size())) nsData = (*data)[static_cast<std::size_t>(index)];
}

// ---- deleting

void qzrUIDroplistView::doDeleteData(long row) {
  if (!ayValue || ayValue->empty()) return;
  long last = static_cast<long>(ayValue->size()) - 1;
  // A tag can be behind a list that has since become shorter, so the row is limited to the last
  // entry: tag 3 with three entries becomes 2. The index waits in deleteindex for the answer.
  deleteindex = std::min(row, last);
  const std::string& entry = (*ayValue)[static_cast<std::size_t>(deleteindex)];
  // A masked list names the entry masked here too: the entry may be a saved account number.
  std::string shown = droplistViewType & kListSecure ? securetext(entry) : entry;
  auto self = std::static_pointer_cast<qzrUIDroplistView>(shared_from_this());
  auto box = QZRUIMessageBox::create(ui::Device::current().screenBounds(), 3,
                                     std::weak_ptr<QZRUIMessageBoxDelegate>(self));
  // The question names the list's title first and then the entry.
  box->setM_nsContent(sys::sprintf("确定要删除 %@: %@的信息记录么？", title, shown));
  box->setM_nsTitle(sys::sprintf("删除%@", title));
  box->showForView(this);
  confirm_ = box;
}

void qzrUIDroplistView::answerDelete(int64_t index) {
  auto keep = weak_from_this().lock();
  // Button 0 confirms. Any other answer leaves the list open and the entries alone.
  if (index != 0) return;
  doHideList();
  // This class does not erase the entry itself; it closes the list and hands the index to the
  // delegate.
  if (auto d = delegate_.lock()) d->qzrDroplistView_didDeleteIndex(*this, deleteindex);
}

// Both kinds of dialog lead to the same answer handling, so their button numbers must mean the
// same.
void qzrUIDroplistView::QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox&, int64_t index) { answerDelete(index); }

void qzrUIDroplistView::clickedButtonAtIndex(ui::AlertView&, long index) { answerDelete(index); }
