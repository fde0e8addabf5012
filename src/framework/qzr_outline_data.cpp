/*
 * Keeps an outline in two parts: a tree of nodes, and a table of cell definitions whose lines are
 * cut at "|" and looked up by their first field. Both parts come either from a dictionary with
 * "tradelist" and "system" lists or from plain titles and contents, for which the lines are
 * composed and split here. A reader walks the nodes by index and then asks the table for a cell's
 * fields, control descriptions or colours by key. Control descriptions are nested text: "#" parts
 * the controls, "=" the type from its options, "^" the options. Either part may be unset, and
 * lookups then answer with nothing or an empty text.
 */
#include "framework/qzr_outline_data.h"

#include <nlohmann/json.hpp>

#include "core/image_ext.h"
#include "core/qzr_utility.h"
#include "platform/gfx/image.h"
#include "platform/sys/format.h"
#include "platform/sys/plist.h"
#include "platform/sys/text.h"

namespace {

// Integers are tested before numbers in general because "%g" keeps six digits: 1234567 would
// become "1.23457e+06". Null, lists and dictionaries give an empty text.
std::string valueText(const sys::Value& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) return sys::sprintf("%g", v.get<double>());
  return {};
}

}  // namespace

// ---------------------------------------------------------------- QZROutlineNode

QZROutlineNode::QZROutlineNode() : entries_(std::make_unique<sys::Value>(sys::Value::object())) {}
QZROutlineNode::~QZROutlineNode() = default;

// Recursive. A value that is not a dictionary gives an empty node, never null.
QZROutlineNodePtr QZROutlineNode::fromValue(const sys::Value& dict) {
  auto node = std::make_shared<QZROutlineNode>();
  if (!dict.is_object()) return node;
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    // The sub-nodes live only in children_; toValue() puts them back under this key.
    if (it.key() == "children") continue;
    (*node->entries_)[it.key()] = it.value();
  }
  auto children = dict.find("children");
  if (children != dict.end() && children->is_array()) {
    std::vector<QZROutlineNodePtr> list;
    for (const auto& child : *children) {
      // Entries that are not dictionaries are dropped, so a child's position counts dictionaries
      // only.
      if (child.is_object()) list.push_back(fromValue(child));
    }
    node->children_ = std::move(list);
  }
  return node;
}

QZROutlineNodePtr QZROutlineNode::makeLeaf(std::string image) {
  auto node = std::make_shared<QZROutlineNode>();
  node->setText("Image", std::move(image));
  node->setText("Expanded", "0");
  node->setText("Show", "1");
  return node;
}

// "children" is written whenever the list exists, even when empty, so a node read with an empty
// list keeps it and a node read without one gets none.
sys::Value QZROutlineNode::toValue() const {
  sys::Value v = *entries_;
  if (children_) {
    sys::Value list = sys::Value::array();
    for (const auto& child : *children_) list.push_back(child->toValue());
    v["children"] = std::move(list);
  }
  return v;
}

// A missing key and a null value both give an empty text; has() tells them apart.
std::string QZROutlineNode::text(std::string_view key) const {
  auto it = entries_->find(std::string(key));
  return it == entries_->end() ? std::string() : valueText(*it);
}

bool QZROutlineNode::has(std::string_view key) const {
  return entries_->contains(std::string(key));
}

void QZROutlineNode::setText(std::string_view key, std::string value) {
  (*entries_)[std::string(key)] = std::move(value);
}

// The flags are read through text(), so a boolean true, the number 1 and the text "1" are treated
// alike.
bool QZROutlineNode::isShown() const { return sys::boolValue(text("Show")); }
int QZROutlineNode::expandedValue() const { return sys::intValue(text("Expanded")); }
// Tells a stored "0" from no entry at all, which the number from expandedValue() alone does not
// show.
bool QZROutlineNode::hasExpandedValue() const { return !text("Expanded").empty(); }

// Without a "Level" entry, or with an empty one, the node counts as level 1; a stored "0" stays 0.
int QZROutlineNode::level() const {
  std::string v = text("Level");
  return v.empty() ? 1 : sys::intValue(v);
}

// Nodes without a list share one static empty vector, so the reference stays valid and reading
// does not create a list.
const std::vector<QZROutlineNodePtr>& QZROutlineNode::children() const {
  static const std::vector<QZROutlineNodePtr> kNone;
  return children_ ? *children_ : kNone;
}

// Creates the list on first use, after which toValue() writes a "children" entry even if nothing
// was added.
std::vector<QZROutlineNodePtr>& QZROutlineNode::mutableChildren() {
  if (!children_) children_.emplace();
  return *children_;
}

// ---------------------------------------------------------------- control descriptions

QZROutlineControlDesc QZROutlineControlDesc::parse(std::string_view description) {
  QZROutlineControlDesc desc;
  // "QZRLabel=0^abc^Left^15" gives the type "QZRLabel" and the options "0", "abc", "Left" and
  // "15".
  std::vector<std::string> parts = sys::split(description, "=");
  desc.type = parts.empty() ? std::string() : parts[0];
  // Only the text between the first and a second "=" is the option list.
  if (parts.size() >= 2) desc.options = sys::split(parts[1], "^");
  return desc;
}

// The fallback stands in only for a position past the end of the list; an option that is present
// but empty is returned empty. The number and flag variants follow the same rule.
std::string QZROutlineControlDesc::option(std::size_t i, std::string_view fallback) const {
  return i < options.size() ? options[i] : std::string(fallback);
}

long long QZROutlineControlDesc::intOption(std::size_t i, long long fallback) const {
  return i < options.size() ? sys::longLongValue(options[i]) : fallback;
}

bool QZROutlineControlDesc::boolOption(std::size_t i, bool fallback) const {
  return i < options.size() ? sys::boolValue(options[i]) : fallback;
}

// ---------------------------------------------------------------- QZROutLineData

std::shared_ptr<QZROutLineData> QZROutLineData::initWithFile(std::string_view name) {
  // Null is returned only for an empty name; when no file is found the caller gets an object
  // without an outline.
  if (name.empty()) return nullptr;
  auto data = std::make_shared<QZROutLineData>();
  // The copy in Documents takes precedence over the one in the bundle.
  std::optional<std::string> path = qzrDocumentPlistPath(name, false);
  if (!path) path = qzrBundlePlistPath(name);
  if (!path) return data;
  // A Documents copy that does not read leaves the outline empty; the bundle is not tried.
  if (auto dict = sys::readPlistDictionary(*path)) data->index(*dict);
  return data;
}

std::shared_ptr<QZROutLineData> QZROutLineData::initWithData(const sys::Value* dict) {
  auto data = std::make_shared<QZROutLineData>();
  if (dict && dict->is_object()) data->index(*dict);
  return data;
}

// Each part is replaced only when its list is present, so a dictionary without "system" still
// fills the nodes.
void QZROutLineData::index(const sys::Value& dict) {
  auto list = dict.find("tradelist");
  if (list != dict.end() && list->is_array()) {
    std::vector<QZROutlineNodePtr> nodes;
    for (const auto& node : *list) {
      if (node.is_object()) nodes.push_back(QZROutlineNode::fromValue(node));
    }
    outlinelist_ = std::move(nodes);
  }
  auto system = dict.find("system");
  if (system != dict.end() && system->is_array()) {
    std::map<std::string, Fields> cells;
    for (const auto& line : *system) {
      Fields fields = sys::split(valueText(line), "|");
      // The key is copied before the fields are moved into the table, and it also stays there as
      // field 0. A line without text is filed under the empty key.
      std::string key = fields.empty() ? std::string() : fields[0];
      cells[key] = std::move(fields);  // the later definition of a key wins
    }
    outlineCell_ = std::move(cells);
  }
}

namespace {

// The titles decide the number of rows; a missing or shorter content list just leaves the
// remaining contents empty.
std::string contentAt(const std::vector<std::string>* contents, std::size_t i) {
  return contents && i < contents->size() ? (*contents)[i] : std::string();
}

}  // namespace

std::shared_ptr<QZROutLineData> QZROutLineData::initWithData(
    const std::vector<std::string>& titles, const std::vector<std::string>* contents) {
  auto data = std::make_shared<QZROutLineData>();
  if (titles.empty()) return data;
  std::vector<QZROutlineNodePtr> nodes;
  std::map<std::string, Fields> cells;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    std::string key = sys::sprintf("%d", static_cast<int>(i));
    // The node's "Image" text is the key of its cell, which is the link between tree and table.
    nodes.push_back(QZROutlineNode::makeLeaf(key));
    // The five bars after the title leave fields 2 to 5 empty and put the control description in
    // field 6, where controlTypeForKey() reads it. Titles and contents must be free of the
    // separators, since the line is split again at once.
    std::string line = sys::sprintf("%@|%@|||||QZRLabel=0^%@^Left^15", key, titles[i],
                                    contentAt(contents, i));
    cells[key] = sys::split(line, "|");
  }
  data->outlinelist_ = std::move(nodes);
  data->outlineCell_ = std::move(cells);
  return data;
}

std::shared_ptr<QZROutLineData> QZROutLineData::initWithData(
    const std::vector<std::string>& titles, const std::vector<std::string>* contents,
    int buttonTag, bool bShowAdd) {
  auto data = std::make_shared<QZROutLineData>();
  if (titles.empty()) return data;
  std::vector<QZROutlineNodePtr> nodes;
  std::map<std::string, Fields> cells;
  const std::size_t n = titles.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Keys start at 1024 here, so three titles get "1024", "1025" and "1026", while their tags run
    // from buttonTag to buttonTag + 2.
    std::string key = sys::sprintf("%d", static_cast<int>(1024 + i));
    nodes.push_back(QZROutlineNode::makeLeaf(key));
    std::string content = contentAt(contents, i);
    int tag = buttonTag + static_cast<int>(i);
    std::string line;
    // With bShowAdd the first row has a button with tag 0 and no image, and the last row an
    // editor. A single title is both first and last; this test comes first, so it gets no editor.
    if (bShowAdd && i == 0) {
      line = sys::sprintf("%@|%@|||||QZRLabel=0^%@^Left^15#QZRButton=0^^^^^Customer^15^0|||",
                          key, titles[i], content);
    } else if (bShowAdd && i == n - 1) {
      line = sys::sprintf(
          "%@|%@|||||QZREditorSys=2000^%@^^Comm^16#QZRButton=%d^^QZRTradeSelectAccount.png^^^"
          "Customer^15^1|||",
          key, titles[i], content, tag);
    } else {
      // Used for the rows in between, and for every row when bShowAdd is off.
      line = sys::sprintf(
          "%@|%@|||||QZRLabel=0^%@^Left^15#QZRButton=%d^^QZRBaseTextFieldClear.png^^^"
          "Customer^15^0|||",
          key, titles[i], content, tag);
    }
    cells[key] = sys::split(line, "|");
  }
  data->outlinelist_ = std::move(nodes);
  data->outlineCell_ = std::move(cells);
  return data;
}

long long QZROutLineData::OutlineCount() const {
  return outlinelist_ ? static_cast<long long>(outlinelist_->size()) : 0;
}

QZROutlineNodePtr QZROutLineData::objectAtIndex(long long index) const {
  // OutlineCount() is 0 while the list is unset, so this test also guards the dereference below.
  if (index < 0 || index >= OutlineCount()) return nullptr;
  return (*outlinelist_)[static_cast<std::size_t>(index)];
}

// The pointer leads into the table and must not be kept once the table is replaced; arrayForKey()
// hands out a copy instead.
const QZROutLineData::Fields* QZROutLineData::fieldsFor(std::string_view key) const {
  if (!outlineCell_) return nullptr;
  auto it = outlineCell_->find(std::string(key));
  return it == outlineCell_->end() ? nullptr : &it->second;
}

// An unknown key, an index out of range and an empty field all give an empty text; arrayForKey()
// shows whether the key exists.
std::string QZROutLineData::objectForKey(std::string_view key, int index) const {
  const Fields* fields = fieldsFor(key);
  if (!fields || index < 0 || static_cast<std::size_t>(index) >= fields->size()) return {};
  return (*fields)[static_cast<std::size_t>(index)];
}

std::optional<QZROutLineData::Fields> QZROutLineData::arrayForKey(std::string_view key) const {
  const Fields* fields = fieldsFor(key);
  if (!fields) return std::nullopt;
  return *fields;
}

int QZROutLineData::msgTypeForKey(std::string_view key) const {
  return sys::intValue(objectForKey(key, 2));
}

std::optional<std::vector<std::string>> QZROutLineData::controlTypeForKey(
    std::string_view key) const {
  std::string field = objectForKey(key, 6);
  if (field.empty()) return std::nullopt;
  // Each piece is one control in the form that QZROutlineControlDesc::parse() takes, so a label
  // followed by a button gives two.
  return sys::split(field, "#");
}

std::optional<gfx::Color> QZROutLineData::colorFromField(std::string_view field) {
  // The length test must come first: on a shorter text the subtraction would wrap round and substr
  // would throw.
  if (field.size() >= 4 && field.substr(field.size() - 4) == ".png") {
    gfx::ImagePtr image = imageQzrNamed(field);
    // A missing image paints nothing rather than leaving the colour without a pattern.
    if (!image) image = gfx::Image::blank({1, 1});
    return gfx::Color::patternImage(std::move(image));
  }
  std::vector<std::string> parts = sys::split(field, ",");
  // "255,128,0" becomes 1, about 0.5 and 0 with full opacity. Parts after the third are ignored,
  // and an empty one among the first three means no colour.
  if (parts.size() < 3) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    if (parts[i].empty()) return std::nullopt;
  }
  return gfx::Color::rgba(sys::doubleValue(parts[0]) / 255, sys::doubleValue(parts[1]) / 255,
                          sys::doubleValue(parts[2]) / 255, 1);
}

std::optional<gfx::Color> QZROutLineData::BackColorForKey(std::string_view key) const {
  return colorFromField(objectForKey(key, 9));
}

std::optional<gfx::Color> QZROutLineData::SelectColorForKey(std::string_view key) const {
  return colorFromField(objectForKey(key, 10));
}

// Overwrites existing fields only: an unknown key or an index past the end changes nothing, and no
// field is added. Writing field 0 does not move the cell to another key.
void QZROutLineData::setObjecyForKey(std::string_view key, int index, std::string value) {
  if (!outlineCell_) return;
  auto it = outlineCell_->find(std::string(key));
  if (it == outlineCell_->end() || index < 0 ||
      static_cast<std::size_t>(index) >= it->second.size()) {
    return;
  }
  it->second[static_cast<std::size_t>(index)] = std::move(value);
}
