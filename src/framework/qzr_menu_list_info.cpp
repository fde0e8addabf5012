/*
 * Builds menu trees from an item text with its child lists, a nested dictionary or a market
 * outline entry, and maps a tree to the flat row numbers of a table. A build replaces the node's
 * old children and keeps a child only when its show flag came out true. The recursive builders
 * hand the title setting down before they build a child, because the child passes it on in turn.
 * Counting and finding rows read the same show and expand flags and must agree, as a table first
 * asks for the count and then for the rows.
 */
#include "framework/qzr_menu_list_info.h"

#include <algorithm>

#include "core/qzr_base_exten.h"
#include "framework/qzr_outline_data.h"
#include "core/qzr_utility.h"
#include "framework/qzr_msg_text.h"
#include "platform/sys/plist.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"

std::optional<sys::Value> qzrLoadMenuPlist(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string file = std::string(name) + ".plist";
  if (auto path = qzrDocumentPath(file, false)) {
    auto dict = sys::readPlist(*path);
    if (dict && dict->is_object() && !dict->empty()) return dict;
  }
  if (auto path = qzrBundlePlistPath(name)) {
    auto dict = sys::readPlist(*path);
    // An empty dictionary is accepted here, unlike above, because no further source follows; the
    // caller then gets a value without lists.
    if (dict && dict->is_object()) return dict;
  }
  return std::nullopt;
}

// A missing item and a missing key both give an empty text; hasInfo tells whether the key is
// there.
std::string qzrUITableListInfo::infoText(std::string_view key) const {
  return cellInfo_ ? sys::dictText(*cellInfo_, key) : std::string();
}

bool qzrUITableListInfo::hasInfo(std::string_view key) const {
  return cellInfo_ && cellInfo_->is_object() && cellInfo_->contains(std::string(key));
}

void qzrUITableListInfo::setPlistfile(const std::optional<std::string>& plistfile, std::string_view listValue) {
  std::optional<sys::Value> file;
  if (plistfile && !plistfile->empty()) {
    file = qzrLoadMenuPlist(*plistfile);
    if (!file) file = sys::Value();  // named but unreadable: no children
  }
  // Holds the names of the child lists open above the node being built, so it starts empty for
  // each root.
  std::vector<std::string> path;
  buildFromText(file ? &*file : nullptr, listValue, path);
}

void qzrUITableListInfo::buildFromText(const sys::Value* file, std::string_view listValue,
                                       std::vector<std::string>& path) {
  cellInfo_ = qzrPropertySeparatedByString(listValue, "|");
  cellayChild_.clear();
  cellExpand_ = false;
  // A text without fields leaves the node hidden, which makes the building parent drop it.
  if (!cellInfo_ || cellInfo_->empty()) {
    cellShow_ = false;
    cellImageName_.clear();
    cellTitle_.clear();
    return;
  }
  cellShow_ = true;
  cellImageName_ = infoText("qzriconname");
  cellTitle_ = infoText("qzricontitle");
  if (!file || !file->is_object() || !hasInfo("qzriconchild")) return;
  std::string child = infoText("qzriconchild");
  auto it = file->find(child);
  if (child.empty() || it == file->end() || !it->is_array()) return;
  // A child list that is already being built above this node (or a tree deeper than the
  // limit) would never end: it is dropped and logged.
  if (std::find(path.begin(), path.end(), child) != path.end() || static_cast<int>(path.size()) >= kMaxDepth) {
    qzrWriteLog("menu list \"" + child + "\" names one of its ancestors or is too deep; dropped",
                qzrLogMask() & kQzrLogToFile);
    return;
  }
  // The name goes on the path before the children are built, so a descendant that names it again
  // is caught: with list A naming B and B naming A, the second A is found in the path A, B.
  path.push_back(child);
  for (auto& text : *it) {
    if (!text.is_string()) continue;
    auto node = std::make_shared<qzrUITableListInfo>();
    // Set before the build, which derives the next level from it: a root at the default level 1
    // has children at 2 and grandchildren at 3.
    node->setCellLevel(cellLevel_ + 1);
    node->setBLocalTitle(bLocalTitle_);
    node->buildFromText(file, text.get<std::string>(), path);
    if (node->cellShow()) cellayChild_.push_back(node);
  }
  // Only ancestors count as a loop; after this a sibling may use the same list again.
  path.pop_back();
}

void qzrUITableListInfo::setQzrTableDictionary(const sys::Value& dict) { buildFromDictionary(dict); }

void qzrUITableListInfo::buildFromDictionary(const sys::Value& dict) {
  cellShow_ = sys::boolValue(sys::dictText(dict, "Show"));
  cellExpand_ = sys::boolValue(sys::dictText(dict, "Expanded"));
  cellImageName_ = sys::dictText(dict, "Image");
  cellTitle_ = sys::dictText(dict, "MenuTitle");
  cellInfo_.reset();
  std::string data = sys::dictText(dict, "MenuData");
  if (!data.empty()) {
    cellInfo_ = qzrPropertySeparatedByString(data, "|");
    // The title of the item text replaces "MenuTitle", even when it is empty.
    if (cellInfo_) cellTitle_ = infoText("qzricontitle");
    auto pieces = sys::split(data, "|");
    // A last piece "F" or "f" hides the item whatever "Show" says; another last piece leaves
    // "Show" in force.
    if (!pieces.empty() && sys::equalsIgnoreCase(pieces.back(), "F")) cellShow_ = false;
  }
  cellLevel_ = sys::intValue(sys::dictText(dict, "Level"));
  auto it = dict.is_object() ? dict.find("children") : dict.end();
  setAyNSDictionaryChild(it != dict.end() ? *it : sys::Value());
}

void qzrUITableListInfo::setAyNSDictionaryChild(const sys::Value& children) {
  cellayChild_.clear();
  if (!children.is_array()) return;
  for (auto& child : children) {
    if (!child.is_object()) continue;
    auto node = std::make_shared<qzrUITableListInfo>();
    node->setBLocalTitle(bLocalTitle_);
    node->buildFromDictionary(child);
    if (node->cellShow()) cellayChild_.push_back(node);
  }
}

void qzrUITableListInfo::setMarketMenu(const QZROutlineNode* entry, const QZROutLineData& from) {
  buildFromOutline(entry, from, 0);
}

void qzrUITableListInfo::buildFromOutline(const QZROutlineNode* entry, const QZROutLineData& from, int depth) {
  cellayChild_.clear();
  // Keeps the entry's fields on the node, so that infoText("Image") works for market items too.
  cellInfo_ = entry ? std::optional<sys::Value>(entry->entries()) : std::nullopt;
  if (!entry || entry->entries().empty()) {
    cellShow_ = false;
    cellExpand_ = false;
    cellImageName_.clear();
    cellTitle_.clear();
    return;
  }
  // The picture name is not touched for a filled entry, so one the caller set beforehand stays.
  cellShow_ = sys::boolValue(entry->text("Show"));
  cellExpand_ = sys::boolValue(entry->text("Expanded"));
  cellTitle_ = from.titleForKey(entry->Image());
  // Outline files come from the server too: a tree deeper than the limit is cut there.
  if (depth >= kMaxDepth) return;
  for (auto& child : entry->children()) {
    auto node = std::make_shared<qzrUITableListInfo>();
    node->setBLocalTitle(bLocalTitle_);
    node->setCellLevel(sys::intValue(child->text("Level")));
    node->buildFromOutline(child.get(), from, depth + 1);
    if (node->cellShow()) cellayChild_.push_back(node);
  }
}

// A hidden node counts 0 with everything below it, a closed one only itself. An open node with
// shown children A (open, three shown leaves) and B gives 4 + 1 = 5, or 6 with itself.
int32_t qzrUITableListInfo::getShowChildCount(bool withSelf) const {
  if (!cellShow_) return 0;
  int32_t n = withSelf ? 1 : 0;
  if (!cellExpand_) return n;
  for (auto& child : cellayChild_) n += child->getShowChildCount(true);
  return n;
}

// Walks the rows in display order. With open A (three leaves) and B below, index 4 passes A and
// becomes 3, A's subtree takes 3 more and leaves 0, and B is returned.
std::shared_ptr<qzrUITableListInfo> qzrUITableListInfo::childAtIndex(int32_t& index) const {
  if (!cellExpand_ || !cellShow_ || cellayChild_.empty()) return nullptr;
  int32_t below = getShowChildCount(false);
  if (index >= below) {
    index -= below;
    return nullptr;
  }
  for (auto& child : cellayChild_) {
    // Hidden children take no row in the count, so they must not use up the index here either.
    if (!child->cellShow()) continue;
    if (index == 0) return child;
    --index;
    if (auto found = child->childAtIndex(index)) return found;
  }
  return nullptr;
}

// A title given to setCellTitle comes back only while no non-empty function title is found.
std::string qzrUITableListInfo::cellTitle() const {
  if (cellInfo_ && bLocalTitle_) {
    if (auto title = qzrLocalizedFunctionName(sys::longLongValue(infoText("qzriconmsgtype"))); title && !title->empty())
      return *title;
  }
  return cellTitle_;
}

std::string qzrMenuItemValue(std::string_view itemText) {
  const std::optional<sys::Value> item = qzrPropertySeparatedByString(itemText, "|");
  return item ? sys::dictText(*item, "qzriconvalue") : std::string();
}
