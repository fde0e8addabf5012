/*
 * Shows a menu tree as a table: the top items become section headers and their visible descendants
 * become rows. Each fill method rebuilds the item list from its source, filters out the hidden
 * message types and reloads the table. Taps on headers and rows run through a similar chain: open
 * or close the group where expanding is on, then the owner's market handling, then its message
 * handler, and last its plain selection callback. Expansion and marks are kept in the tree nodes,
 * so a reload can redraw them in new headers and reused cells. A list has to be made with
 * create(), which connects the table to it.
 */
#include "framework/qzr_menu_list_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/qzr_outline_data.h"
#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_jy_login_info.h"
#include "core/qzr_skin.h"
#include "framework/qzr_msg_text.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"

namespace {

// A key of a dictionary looked up without regard to case.
std::string textIgnoringCase(const sys::Value& dict, std::string_view key) {
  if (!dict.is_object()) return {};
  // A matching key whose value is not a string is passed over, and the search goes on.
  for (auto& [k, v] : dict.items())
    if (sys::equalsIgnoreCase(k, key) && v.is_string()) return v.get<std::string>();
  return {};
}

// Counts a key whatever its value, so a key that is present can be told from one that is absent.
bool hasKeyIgnoringCase(const sys::Value& dict, std::string_view key) {
  if (!dict.is_object()) return false;
  for (auto& [k, v] : dict.items())
    if (sys::equalsIgnoreCase(k, key)) return true;
  return false;
}

// One piece of a rectangle text: empty keeps the default; "50%" is that share of `base`.
double rectPiece(const std::vector<std::string>& pieces, std::size_t i, double fallback, double base) {
  // A text with too few pieces acts like one with empty pieces, so a rectangle may be cut short.
  if (i >= pieces.size()) return fallback;
  std::string p = sys::trimWhitespace(pieces[i]);
  if (p.empty()) return fallback;
  // The percent sign is cut off before the number is read: "50%" with a base of 200 gives 50 / 100
  // * 200 = 100.
  if (p.back() == '%') return sys::doubleValue(p.substr(0, p.size() - 1)) / 100.0 * base;
  return sys::doubleValue(p);
}

gfx::ImagePtr namedImage(const std::string& name) { return name.empty() ? nullptr : imageQzrNamed(name); }

}  // namespace

// ---- colours ---------------------------------------------------------------------------------

gfx::Color qzrMenuListColors::background() { return qzrThemeColor::qzrThemeBackgroundColor(); }
gfx::Color qzrMenuListColors::tradeBackground() { return qzrThemeColor::qzrThemeBackgroundColorJY(); }
gfx::Color qzrMenuListColors::quoteBackground() { return qzrThemeColor::qzrThemeBackgroundColorHQ(); }
gfx::Color qzrMenuListColors::titleText() { return qzrThemeColor::qzrThemeTextColorLabel(); }
gfx::Color qzrMenuListColors::quoteTitleText() { return qzrThemeColor::qzrThemeHQFixTextColor(); }
std::string qzrMenuListColors::gridColorText() { return qzrThemeColor::qzrThemeGridColorString(); }

// ---- cell ------------------------------------------------------------------------------------

qzrUITableListCellView::qzrUITableListCellView(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // Defaults for a cell that gets no table property. The rectangle pieces stand for x, y, width
  // and height; the y piece is not read, because the layout centres each part in the row.
  cellproperty_ = sys::Value{{"Indentation", "20"}, {"IconRect", ",,26,26"}, {"RightRect", ",,12,12"},
                             {"CellMargin", "5"}, {"GridLine", ""}};
  setIndentationWidth(20);
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

std::string qzrUITableListCellView::property(const char* key) const { return textIgnoringCase(cellproperty_, key); }

// An argument of nothing keeps the value the cell already has, which matters for reused cells; an
// empty text is what clears a title or an icon.
void qzrUITableListCellView::setCellInfo(const std::optional<std::string>& title, const std::optional<std::string>& icon,
                                         const std::optional<std::string>& right,
                                         const std::shared_ptr<qzrUITableListInfo>& info) {
  if (title) title_ = title;
  if (icon) icon_ = icon;
  if (right) right_ = right;
  if (info) cellinfo_ = info;
  setNeedsLayout();
  // The layout runs at once and not later, so the title label and the pictures exist when this
  // returns; viewForHeaderInSection recolours them right afterwards.
  layoutIfNeeded();
}

void qzrUITableListCellView::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  ui::View* content = contentView();
  const double W = bounds().size.width, H = bounds().size.height;
  double indentWidth = indentationWidth();
  double indent = indentWidth * static_cast<double>(indentationLevel());
  double margin = 5;
  if (cellproperty_.is_object() && !cellproperty_.empty()) {
    // Only a positive width counts; otherwise the indentation width of the table cell itself stays
    // in use.
    if (double v = sys::doubleValue(property("Indentation")); v > 0) {
      indentWidth = v;
      indent = indentWidth * static_cast<double>(indentationLevel());
    }
    // A margin of 0 is valid, so the presence of the key decides and not its value; without the
    // key the margin stays 5.
    if (hasKeyIgnoringCase(cellproperty_, "CellMargin"))
      if (double m = sys::doubleValue(property("CellMargin")); m >= 0) margin = m;
  }
  // A row at level 0 would start at the very edge; it gets two margins instead, 10 with the
  // default margin.
  if (indent == 0) indent = 2 * margin;
  // With a row 320 wide, level 1, indentation 20 and margin 5 this gives 320 - 20 - 10 - 10 = 280,
  // and x starts at 20. It is also the base for widths given in percent, until the right image
  // narrows it.
  double freeWidth = std::floor(W - indent - 2 * margin - 10);
  double x = std::floor(indent);

  // Takes the height by reference because it may cut it: 26 in a row of 44 gives y 9, while 26 in
  // a row of 20 gives y 0 and a height of 20.
  auto centred = [&](double& height) {
    double y = std::floor((H - height) / 2);
    if (y < 0) {
      y = 0;
      height = H;
    }
    return y;
  };

  // Icon.
  std::string iconRect = property("IconRect");
  if (!iconRect.empty()) {
    auto pieces = sys::split(iconRect, ",");
    double ix = rectPiece(pieces, 0, 0, freeWidth);
    double iw = rectPiece(pieces, 2, 32, freeWidth);
    double ih = rectPiece(pieces, 3, 24, H);
    double iy = centred(ih);
    if (!iconimageview_) {
      iconimageview_ = std::make_shared<ui::ImageView>();
      content->addSubview(iconimageview_);
    }
    std::string name = icon_.value_or("");
    // A name containing "qzr" in upper or lower case is used as it stands; another is looked up
    // with "qzrimage_" in front, and if that fails a level 0 item takes the default picture.
    if (name.empty()) {
      iconimageview_->setImage(nullptr);
    } else if (sys::toLower(name).find("qzr") != std::string::npos) {
      if (auto image = namedImage(name)) iconimageview_->setImage(image);
    } else if (auto image = namedImage("qzrimage_" + name)) {
      iconimageview_->setImage(image);
    } else if (cellinfo_ && cellinfo_->cellLevel() == 0) {
      if (auto fallback = namedImage("qzr_hqmenu_default.png")) iconimageview_->setImage(fallback);
    }
    // x moves past the icon only when there is a picture to show: with a 26 wide icon and margin 5
    // it goes from 20 to 51, without a picture only to 25.
    if (iconimageview_->image()) {
      iconimageview_->setFrame({{x + ix, iy}, {iw, ih}});
      iconimageview_->setHidden(false);
      x = std::floor(x + ix + iw + margin);
    } else {
      iconimageview_->setHidden(true);
      x += margin;
    }
  } else if (iconimageview_) {
    iconimageview_->setHidden(true);
    x += margin;
  }

  // Right image.
  std::string rightRect = property("RightRect");
  if (!rightRect.empty()) {
    auto pieces = sys::split(rightRect, ",");
    double rw = rectPiece(pieces, 2, 32, freeWidth);
    double rh = rectPiece(pieces, 3, 24, H);
    double ry = centred(rh);
    // Placed from the right edge but not left of x, so in a narrow row it does not slide over the
    // icon. At width 320 with a 12 wide image and margin 5 this is 320 - 20 - 12 - 10 = 278.
    double rx = std::max((W - 20) - rw - 2 * margin, x);
    if (!rightimageview_) {
      rightimageview_ = std::make_shared<ui::ImageView>();
      content->addSubview(rightimageview_);
    }
    // The rotation of the previous layout is taken off before the frame is set, so the frame
    // applies to an unturned view; the rotation is put back below.
    rightimageview_->setTransform(gfx::AffineTransform());
    rightimageview_->setFrame({{rx, ry}, {rw, rh}});
    rightimageview_->setHidden(false);
    rightimageview_->setImage(namedImage(right_ && !right_->empty() ? *right_ : "QZRTableArrorRight.png"));
    // An item without children does not get the quarter turn even when it is flagged as opened.
    bool open = opened_ && cellinfo_ && !cellinfo_->cellayChild().empty();
    rightimageview_->setTransform(gfx::AffineTransform::rotation(open ? std::numbers::pi / 2 : std::numbers::pi / 180));
    // The title gets what is left between x and the right image: 278 - 51 - 5 = 222 in the example
    // above.
    freeWidth = std::floor(rx - x - margin);
  } else if (rightimageview_) {
    rightimageview_->setHidden(true);
  }

  // Title.
  std::string titleRect = property("TitleRect");
  // Without a title rectangle every piece takes its default: the whole free width and a height of
  // 24.
  if (titleRect.empty()) titleRect = ",,,";
  {
    auto pieces = sys::split(titleRect, ",");
    double tx = rectPiece(pieces, 0, 0, freeWidth);
    double tw = rectPiece(pieces, 2, freeWidth, freeWidth);
    double th = rectPiece(pieces, 3, 24, H);
    double ty = centred(th);
    // The property can move the title to the right or make it narrower, but cannot put it over the
    // icon or make it wider than the free width.
    if (tx < x) tx = x;
    if (tw > freeWidth) tw = freeWidth;
    if (!titleLabel_) {
      titleLabel_ = std::make_shared<ui::Label>();
      titleLabel_->setFont(gfx::Font::named("HelveticaNeue-Bold", 15));
      titleLabel_->setBackgroundColor(gfx::Color::clear());
      // A title longer than its row (a deep row beside the icon and the arrow) shrinks to fit
      // whole, down to the smallest readable size, rather than losing its end.
      titleLabel_->setAdjustsFontSizeToFitWidth(true);
      titleLabel_->setMinimumFontSize(gfx::kSmallestTextSize);
      content->addSubview(titleLabel_);
    }
    // In a very narrow row the free width can fall below zero, so the width is held at 0 or more.
    titleLabel_->setFrame({{tx, ty}, {std::max(0.0, tw), th}});
    titleLabel_->setText(title_.value_or(""));
  }

  // Background.
  std::string background = property("Background");
  if (!background.empty()) setBackground(background);
  else if (backgroundimageview_) backgroundimageview_->setHidden(true);
  // Comes after the property's background, so the picture of a marked row replaces it.
  if (marked()) setBackground("QZRMenuSelect.png");

  // Runs last because it colours the title label and may exchange the right image, both of which
  // are made above.
  reloadTheme();
}

// The mark shows on a pad only. On other devices the node keeps its selected flag, but the row
// looks the same, which is why some callers reload only on a pad.
bool qzrUITableListCellView::marked() const {
  return ui::Device::current().isPad() && cellinfo_ && cellinfo_->bSelected();
}

void qzrUITableListCellView::reloadTheme() {
  if (nType_ < 1) {
    setBackgroundColor(qzrMenuListColors::background());
    setGridLine(property("GridLine"), qzrMenuListColors::gridColorText());
    // A marked row's picture is navy on both skins: its title is white on both, where the
    // light skin's label colour (near black) would not read.
    if (titleLabel_)
      titleLabel_->setTextColor(marked() ? qzrThemeColor::qzrThemeTextColorSelectedRow() : qzrMenuListColors::titleText());
  } else {
    setBackgroundColor(qzrMenuListColors::quoteBackground());
    // The grid colour is fixed here, while the other branch takes it from the theme.
    setGridLine(property("GridLine"), "43,43,43");
    if (titleLabel_) titleLabel_->setTextColor(qzrMenuListColors::quoteTitleText());
  }
  chooseArrow(backgroundColor());
}

void qzrUITableListCellView::chooseArrow(const gfx::Color& behind) {
  // Only skin index 1 exchanges the arrow; with another skin the image set by the layout stays.
  if (qzrSkinIndex() != 1 || !rightimageview_ || rightimageview_->isHidden()) return;
  // A white arrow on a light skin's pale row would not show at all.
  const bool white = marked() || gfx::contrastRatio(gfx::Color::white(), behind) >= 3;
  const std::string name = white ? "QZRTableArrorRight_white.png"
                                 : right_ && !right_->empty() ? *right_ : "QZRTableArrorRight.png";
  if (auto image = namedImage(name)) rightimageview_->setImage(image);
}

// The line is filled from the first source that works: the named image as a pattern, then the
// colour text, then a fixed dark grey.
void qzrUITableListCellView::setGridLine(const std::string& imageName, const std::string& colorText) {
  if (!gridLine_) {
    gridLine_ = std::make_shared<ui::View>();
    addSubview(gridLine_);
  }
  gridLine_->setFrame({{0, 0}, {bounds().size.width, 1}});
  gridLine_->setAlpha(0.5);
  if (auto image = namedImage(imageName)) {
    gridLine_->setBackgroundColor(gfx::Color::patternImage(image));
  } else if (!colorText.empty()) {
    gridLine_->setBackgroundColor(colorWithQzrRGBStr(colorText));
  } else {
    gridLine_->setBackgroundColor(colorWithRGBULong(0x2F2F2F));
  }
  gridLine_->setHidden(false);
}

void qzrUITableListCellView::setBackground(const std::string& imageName) {
  if (!backgroundimageview_) {
    backgroundimageview_ = std::make_shared<ui::ImageView>();
    // Inserted at index 0 so that it lies behind the other subviews of the cell.
    insertSubview(backgroundimageview_, 0);
  }
  backgroundimageview_->setFrame(bounds());
  auto image = namedImage(imageName);
  backgroundimageview_->setImage(image);
  // With no picture found the view is made clear, so the row's own background colour shows
  // through.
  if (!image) backgroundimageview_->setBackgroundColor(gfx::Color::clear());
  backgroundimageview_->setHidden(false);
}

// ---- section header --------------------------------------------------------------------------

qzrUITableListSectionView::qzrUITableListSectionView(gfx::Rect frame, int32_t type) : ui::View(frame), nType_(type) {
  // The handler holds a plain this: a shared pointer to the view, kept by its own recogniser,
  // would keep the view alive for ever.
  addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureState::Ended) toggleAction();
  }));
  cellview_ = std::make_shared<qzrUITableListCellView>(ui::TableViewCellStyle::Default, "qzrtablesection");
  cellview_->setFrame(bounds());
  // The inner cell takes no touches, so a tap anywhere on the header reaches the header's
  // recogniser.
  cellview_->setUserInteractionEnabled(false);
  cellview_->setNType(nType_);
  addSubview(cellview_);
}

void qzrUITableListSectionView::layoutSubviews() { cellview_->setFrame(bounds()); }

void qzrUITableListSectionView::setSectionProperty(const sys::Value& property) {
  cellview_->setCellproperty(property);
  cellview_->setNeedsLayout();
  cellview_->layoutIfNeeded();
}

// The owner is held weakly, so a header does not keep its list alive.
void qzrUITableListSectionView::setListInfo(const std::shared_ptr<qzrUITableListInfo>& info, long section,
                                            std::weak_ptr<qzrUITableListSectionViewDelegate> delegate) {
  tableinfo_ = info;
  section_ = section;
  delegate_ = std::move(delegate);
  opened_ = info && info->cellExpand();
  // Has to come before setCellInfo, which lays the cell out and turns the arrow by this flag.
  cellview_->setOpened(opened_);
  if (info) cellview_->setCellInfo(info->cellTitle(), info->cellImageName(), std::nullopt, info);
}

// Switches only the header's own state and reports it; the expand flag of the node is switched by
// the list, in flip. The section number is the one given to setListInfo.
void qzrUITableListSectionView::toggleAction() {
  bool wasOpen = opened_;
  opened_ = !opened_;
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (wasOpen) delegate->sectionHeaderView_sectionClosed(*this, section_);
  else delegate->sectionHeaderView_sectionOpened(*this, section_);
}

// ---- list ------------------------------------------------------------------------------------

std::shared_ptr<qzrUITableListView> qzrUITableListView::create(gfx::Rect frame) {
  auto list = std::make_shared<qzrUITableListView>(frame);
  list->tableview_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(list));
  list->tableview_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(list));
  return list;
}

qzrUITableListView::qzrUITableListView(gfx::Rect frame) : ui::View(frame) {
  // Groups open in place on a pad by default; elsewhere a tap goes on to the owner unless the flag
  // is changed.
  bExpandALL_ = ui::Device::current().isPad();
  tableview_ = std::make_shared<ui::TableView>(gfx::Rect{}, ui::TableViewStyle::Plain);
  tableview_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  tableview_->setBounces(false);
  addSubview(tableview_);
  applyTableFrame();
  applyBackground();
}

void qzrUITableListView::applyTableFrame() {
  gfx::Rect b = bounds();
  if (bRound_) {
    tableview_->setFrame(b.inset(10, 10));
    tableview_->layer().cornerRadius = 10;
  } else {
    tableview_->setFrame(b);
    tableview_->layer().cornerRadius = 0;
  }
  // The rows scroll inside the list's frame: unclipped, a list scrolled to an opened group
  // drew its rows over the page's title bar.
  tableview_->setClipsToBounds(true);
}

// Each colour is compared first because every layout pass comes through here, and mostly nothing
// has changed.
void qzrUITableListView::applyBackground() {
  gfx::Color c = nFixBackColor_ != 0 ? qzrMenuListColors::quoteBackground() : qzrMenuListColors::tradeBackground();
  if (backgroundColor() != c) setBackgroundColor(c);
  if (tableview_->backgroundColor() != c) tableview_->setBackgroundColor(c);
}

void qzrUITableListView::layoutSubviews() {
  ui::View::layoutSubviews();
  // The skin's colours again: a skin change lays every view out.
  applyBackground();
}

void qzrUITableListView::setFrame(gfx::Rect frame) {
  ui::View::setFrame(frame);
  // The table is missing until the constructor has made it.
  if (!tableview_) return;
  applyTableFrame();
  // Headers are built with the table's width, so a new frame needs them built again.
  tableview_->reloadData();
}

void qzrUITableListView::setNFixBackColor(int32_t v) {
  nFixBackColor_ = v;
  // A value of 0 is only stored here; its colour is picked up by the next layout.
  if (v != 0) applyBackground();
}

void qzrUITableListView::reloadData() {
  tableview_->reloadData();
  applyTableFrame();
}

void qzrUITableListView::setPlistfile(const std::string& plistfile, const std::string& listname) {
  auto file = qzrLoadMenuPlist(plistfile);
  // Cleared before the load result is checked, so a file that cannot be read leaves an empty list
  // and not the previous menu.
  aylist_.clear();
  if (file) {
    if (std::string property = sys::dictText(*file, "tableproperty"); !property.empty()) {
      // Replaced only when the file has a table property; otherwise the one from an earlier load
      // stays in use.
      tableproperty_ = qzrNSMutableDictionarySeparatedByString(property, "|", qzrEmptyValue::Skip);
      if (std::string border = textIgnoringCase(tableproperty_, "bordercolor"); !border.empty()) {
        tableview_->layer().borderColor = colorWithQzrRGBStr(border);
        tableview_->layer().borderWidth = 1;
      }
    }
  }
  auto login = qzrJYLoginInfo::GetCurJYLoginInfo(0);
  // No login counts as not having the right.
  bool zrt = login && login->haveZRTRight();
  // Points into `file`, so it is valid only as long as that local value is unchanged.
  const sys::Value* list = nullptr;
  if (file && file->is_object())
    if (auto it = file->find(listname); it != file->end() && it->is_array()) list = &*it;
  if (list) {
    for (auto& text : *list) {
      if (!text.is_string()) continue;
      auto item = std::make_shared<qzrUITableListInfo>();
      item->setBLocalTitle(bLocalTitle_);
      // Each item loads the property list again by its name to find its child lists; the title
      // setting must already be in place, as the children copy it.
      item->setPlistfile(plistfile, text.template get<std::string>());
      // Without the right, the items with these two pictures are left out. Only top items are
      // tested, not their children.
      if (!zrt && (item->cellImageName() == "QZRRZRQTrade_ZRT_TCSB.png" || item->cellImageName() == "QZRRZRQTrade_ZRT_Own.png"))
        continue;
      if (item->cellShow()) aylist_.push_back(item);
    }
  }
  showUnhiddenItems();
  reloadData();
}

void qzrUITableListView::setAyListInfo(const sys::Value& items) {
  aylist_.clear();
  // Read once during the fill, so the hidden IDs have to be set before this call to have an
  // effect.
  auto hidden = sys::split(nsHiddenMenuID_, "|");
  if (items.is_array()) {
    for (auto& dict : items) {
      auto item = std::make_shared<qzrUITableListInfo>();
      item->setBLocalTitle(bLocalTitle_);
      item->setQzrTableDictionary(dict);
      // The key is tested first because an item without "Image" has an empty picture name, which
      // could match an empty piece of the hidden text.
      bool dropped = dict.is_object() && dict.contains("Image") &&
                     std::find(hidden.begin(), hidden.end(), item->cellImageName()) != hidden.end();
      if (dropped || !item->cellShow()) continue;
      aylist_.push_back(item);
    }
  }
  showUnhiddenItems();
  reloadData();
}

void qzrUITableListView::setMarketMenu(const std::string& fileName) {
  // An empty name leaves the current menu and outline as they are; a name that fails to load
  // empties the list.
  if (fileName.empty()) return;
  // Kept as a member because later taps and SetMsgType look up the message type and parameters in
  // it by key.
  qzrOutlineData_ = QZROutLineData::initWithFile(fileName);
  aylist_.clear();
  if (qzrOutlineData_) {
    for (long long i = 0; i < qzrOutlineData_->OutlineCount(); ++i) {
      auto entry = qzrOutlineData_->objectAtIndex(i);
      if (!entry) continue;
      std::string key = entry->Image();
      // Key and title must both match before the entry is skipped.
      if (key == "10" && qzrOutlineData_->titleForKey(key) == "场内基金") continue;
      auto item = std::make_shared<qzrUITableListInfo>();
      item->setBLocalTitle(bLocalTitle_);
      // Set before the build, which leaves the picture name of a filled entry alone and clears
      // that of an empty one.
      item->setCellImageName("qzrimage_" + key);
      item->setMarketMenu(entry.get(), *qzrOutlineData_);
      if (item->cellShow()) aylist_.push_back(item);
    }
  }
  showUnhiddenItems();
  reloadData();
}

void qzrUITableListView::setHiddenMsgTypes(std::vector<int64_t> msgTypes) {
  if (msgTypes == hiddenMsgTypes_) return;
  hiddenMsgTypes_ = std::move(msgTypes);
  // Starts again from the full list, so an item hidden earlier returns once its type is no longer
  // in the list. The nodes are shared, so they keep their expansion and marks.
  aylist_ = filledItems_;
  showUnhiddenItems();
  reloadData();
}

// In a market menu the number in the entry's "Image" key serves as the message type.
int64_t qzrUITableListView::itemMsgType(const qzrUITableListInfo& item) const {
  return sys::longLongValue(isMarketMenu_ ? item.infoText("Image") : item.infoText("qzriconmsgtype"));
}

// Expects the unfiltered items in aylist_ and saves them before erasing. Run on a list that is
// already filtered, it would lose the hidden items for good. Only top items are tested.
void qzrUITableListView::showUnhiddenItems() {
  filledItems_ = aylist_;
  std::erase_if(aylist_, [&](const std::shared_ptr<qzrUITableListInfo>& item) {
    return std::find(hiddenMsgTypes_.begin(), hiddenMsgTypes_.end(), itemMsgType(*item)) != hiddenMsgTypes_.end();
  });
}

// Returns false, with nothing changed, when this is no market menu or the owner does not take such
// calls; the caller then tries its next step.
bool qzrUITableListView::dealWithMenu(qzrUITableListInfo& item, bool reload) {
  auto delegate = qzrdelegate_.lock();
  if (!isMarketMenu_ || !delegate || !delegate->respondsDealWithMenu()) return false;
  std::string key = item.infoText("Image");
  // The marks are moved before the reload, which reads them while drawing the rows.
  clearAllMarks();
  item.setBSelected(true);
  if (reload) reloadData();
  if (qzrOutlineData_)
    delegate->DealWithMenu(qzrOutlineData_->msgTypeForKey(key), qzrOutlineData_->nsParamForKey(key),
                           qzrOutlineData_->arrayForKey(key));
  else
    delegate->DealWithMenu(0, {}, std::nullopt);
  return true;
}

std::shared_ptr<qzrUITableListInfo> qzrUITableListView::rowItem(ui::IndexPath path) const {
  if (path.section < 0 || path.section >= static_cast<long>(aylist_.size())) return nullptr;
  // A local copy, because childAtIndex counts it down during the search.
  int32_t index = static_cast<int32_t>(path.row);
  return aylist_[static_cast<std::size_t>(path.section)]->childAtIndex(index);
}

std::optional<long> qzrUITableListView::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<long>(aylist_.size());
}

long qzrUITableListView::numberOfRowsInSection(ui::TableView&, long section) {
  if (section < 0 || section >= static_cast<long>(aylist_.size())) return 0;
  auto& item = aylist_[static_cast<std::size_t>(section)];
  // Must agree with rowItem: a count larger than the rows it can find would give cells without an
  // item.
  return item->cellExpand() ? item->getShowChildCount(false) : 0;
}

std::optional<double> qzrUITableListView::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  double h = sys::doubleValue(textIgnoringCase(tableproperty_, "CellHeight"));
  // A missing, zero or negative height falls back to 44.
  return h > 0 ? h : 44;
}

std::optional<double> qzrUITableListView::heightForHeaderInSection(ui::TableView&, long) {
  double h = sys::doubleValue(textIgnoringCase(tableproperty_, "SectionHeight"));
  // Remembered for viewForHeaderInSection, which makes its header as high as the height asked for
  // last.
  sectionheight_ = h > 0 ? h : 44;
  return sectionheight_;
}

std::optional<long> qzrUITableListView::indentationLevelForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  auto item = rowItem(path);
  return item ? item->cellLevel() : 1;
}

std::optional<std::shared_ptr<ui::View>> qzrUITableListView::viewForHeaderInSection(ui::TableView& table, long section) {
  // A new header is made on each call and takes its open state from the node, so a reload brings
  // headers in line with the tree.
  auto header = std::make_shared<qzrUITableListSectionView>(
      gfx::Rect{{0, 0}, {table.bounds().size.width, sectionheight_}}, isMarketMenu_ ? 1 : 0);
  // Goes in before the list info, whose layout then already uses these properties.
  if (tableproperty_.is_object() && !tableproperty_.empty()) header->setSectionProperty(tableproperty_);
  // The cast takes two steps because the delegate is another base of the list and cannot be
  // reached directly from the shared_from_this pointer.
  if (section >= 0 && section < static_cast<long>(aylist_.size()))
    header->setListInfo(aylist_[static_cast<std::size_t>(section)], section,
                        std::static_pointer_cast<qzrUITableListSectionViewDelegate>(
                            std::static_pointer_cast<qzrUITableListView>(shared_from_this())));
  // The colours are set after setListInfo, because the layout it triggers runs reloadTheme and
  // would put the cell's own colours back.
  header->cellview()->setBackgroundColor(table.backgroundColor());
  // The header takes the table's colour (a light skin's is light): its title reads on it,
  // unless the header is marked and its title lies on the marked row's picture instead.
  ui::Label* title = header->cellview()->titleLabel();
  if (title && !header->cellview()->marked())
    title->setTextColor(gfx::readableOn(title->textColor(), table.backgroundColor()));
  header->cellview()->chooseArrow(table.backgroundColor());
  return std::shared_ptr<ui::View>(header);
}

std::shared_ptr<ui::TableViewCell> qzrUITableListView::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto reused = table.dequeueReusableCellWithIdentifier("qzrTablelistCell");
  auto cell = std::dynamic_pointer_cast<qzrUITableListCellView>(reused);
  if (!cell) {
    cell = std::make_shared<qzrUITableListCellView>(ui::TableViewCellStyle::Subtitle, "qzrTablelistCell");
    // Property, clear background and type are given once, when the cell is made; level, open state
    // and content are set on every use.
    if (tableproperty_.is_object() && !tableproperty_.empty()) cell->setCellproperty(tableproperty_);
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setNType(isMarketMenu_ ? 1 : 0);
  }
  auto item = rowItem(path);
  // Level and open state come before setCellInfo, which lays the cell out and needs both for the
  // indent and the arrow.
  cell->setIndentationLevel(item ? item->cellLevel() : 1);
  cell->setOpened(item && item->cellExpand());
  if (item) cell->setCellInfo(item->cellTitle(), item->cellImageName(), std::nullopt, item);
  return cell;
}

// Switches the node and tells whether visible rows came or went. A closed group with three shown
// children goes from 0 to 3 and returns true; an item without shown children has 0 both times and
// returns false, so the tap counts as a selection.
bool qzrUITableListView::flip(qzrUITableListInfo& item) {
  bool before = item.getShowChildCount(false) > 0;
  item.setCellExpand(!item.cellExpand());
  bool after = item.getShowChildCount(false) > 0;
  if (!before && !after) return false;
  reloadData();
  return true;
}

void qzrUITableListView::clearAllMarks() {
  for (auto& item : aylist_) CancelSelected(*item);
}

// Nothing means the item was not offered, for lack of an owner or of one of the two fields, and
// the caller goes on. An answer of true or false ends the tap. An empty "qzriconinit" is still
// offered, since only its presence is tested.
std::optional<bool> qzrUITableListView::offerToDelegate(qzrUITableListInfo& item) {
  auto delegate = qzrdelegate_.lock();
  if (!delegate || !item.hasInfo("qzriconmsgtype") || !item.hasInfo("qzriconinit")) return std::nullopt;
  return delegate->qzrUITableListView_withMsgType(*this, sys::longLongValue(item.infoText("qzriconmsgtype")),
                                                  item.infoText("qzriconinit"));
}

void qzrUITableListView::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  auto item = rowItem(path);
  if (!item) return;
  nsSelectedTitle_ = item->cellTitle();
  // A tap that opens or closes a group ends here, so the owner is not called for it.
  if (bExpandALL_ && flip(*item)) return;
  if (dealWithMenu(*item, true)) return;
  if (auto handled = offerToDelegate(*item)) {
    // Only an answer of true moves the mark; after false the earlier marks stay.
    if (*handled) {
      clearAllMarks();
      item->setBSelected(true);
      reloadData();
    }
    return;
  }
  if (auto delegate = qzrdelegate_.lock(); delegate && delegate->respondsDidSelectCell())
    delegate->qzrUITableListView_didSelectCell(*this, *item);
}

void qzrUITableListView::headerTapped(long section, bool opened) {
  if (section < 0 || section >= static_cast<long>(aylist_.size())) return;
  auto item = aylist_[static_cast<std::size_t>(section)];
  if (opened) nsSelectedTitle_ = item->cellTitle();
  if (bExpandALL_ && flip(*item)) {
    // Row 0 must exist before the table can scroll to it.
    if (opened && tableview_->numberOfRowsInSection(section) > 0)
      tableview_->scrollToRowAtIndexPath({section, 0}, ui::TableViewScrollPosition::Middle, true);
    return;
  }
  // Only an opening tap goes to the market handling. The reload is limited to a pad because only
  // there is the mark drawn.
  if (opened && dealWithMenu(*item, ui::Device::current().isPad())) return;
  if (auto handled = offerToDelegate(*item)) {
    if (*handled) {
      clearAllMarks();
      item->setBSelected(true);
      if (ui::Device::current().isPad()) reloadData();
    }
    return;
  }
  if (auto delegate = qzrdelegate_.lock(); delegate && delegate->respondsDidSelectSection())
    delegate->qzrUITableListView_didSelectSection(*this, *item);
}

void qzrUITableListView::sectionHeaderView_sectionOpened(qzrUITableListSectionView&, long section) {
  headerTapped(section, true);
}

void qzrUITableListView::sectionHeaderView_sectionClosed(qzrUITableListSectionView&, long section) {
  headerTapped(section, false);
}

void qzrUITableListView::SetMsgType(int64_t msgType) {
  clearAllMarks();
  std::shared_ptr<qzrUITableListInfo> found;
  for (auto& section : aylist_) {
    // The first match in list order wins and the later sections are not searched.
    if ((found = searchTableListInfo(section, msgType))) {
      CancelSelected(*found);
      found->setBSelected(true);
      nsSelectedTitle_ = found->cellTitle();
      break;
    }
  }
  auto delegate = qzrdelegate_.lock();
  // The owner is told the type even when no item has it; there is no init text to pass along then
  // or otherwise.
  if (delegate) delegate->qzrUITableListView_withMsgType(*this, msgType, std::nullopt);
  if (isMarketMenu_ && delegate && delegate->respondsDealWithMenu() && qzrOutlineData_) {
    // Without a match the lookups run with an empty key.
    std::string key = found ? found->infoText("Image") : std::string();
    delegate->DealWithMenu(qzrOutlineData_->msgTypeForKey(key), qzrOutlineData_->nsParamForKey(key),
                           qzrOutlineData_->arrayForKey(key));
  }
  // Comes last, so the table shows the new mark and the groups the search has opened.
  reloadData();
}

std::shared_ptr<qzrUITableListInfo> qzrUITableListView::searchTableListInfo(
    const std::shared_ptr<qzrUITableListInfo>& info, int64_t msgType) {
  if (!info) return nullptr;
  auto valueOf = [&](const qzrUITableListInfo& node) { return itemMsgType(node); };
  // With expanding on, a group is searched down to its leaves and its own type is not compared;
  // with it off, only the given node itself is.
  if (bExpandALL_ && !info->cellayChild().empty()) {
    for (auto& child : info->cellayChild()) {
      if (!child->cellayChild().empty()) {
        if (auto found = searchTableListInfo(child, msgType)) {
          // Set on the way back up, so each group above the match is opened and its row becomes
          // visible.
          info->setCellExpand(true);
          return found;
        }
      } else if (valueOf(*child) == msgType) {
        info->setCellExpand(true);
        return child;
      }
    }
    return nullptr;
  }
  return valueOf(*info) == msgType ? info : nullptr;
}

// Clears the mark on the leaves; a node with children is only walked through and its own flag is
// left alone.
void qzrUITableListView::CancelSelected(qzrUITableListInfo& info) {
  if (info.cellayChild().empty()) {
    info.setBSelected(false);
    return;
  }
  for (auto& child : info.cellayChild()) CancelSelected(*child);
}
