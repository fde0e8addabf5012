// QZROutLineData: one outline (a menu or a small form) in memory: a tree of nodes and a
// table of row definitions ("key|title|message type|parameter|...|controls|...|colours"),
// joined by the node's "Image" value. Read from a property list (the Documents copy first,
// then the resource bundle), from a dictionary of the same shape, or generated from title
// and content lists. Nothing here writes an outline back.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/sys/value.h"

class QZROutlineNode;
using QZROutlineNodePtr = std::shared_ptr<QZROutlineNode>;

// One node of an outline: its entries ("Image", "Show", "Expanded", "Level", "MenuData" and
// whatever else the file holds) and its children. Nodes are shared objects: the outline
// table writes "Show" and "Expanded" into them and lists the children of an open row after
// it in its section's children, so the same node can sit in two lists at once.
class QZROutlineNode {
public:
  // A node from its dictionary form; the "children" array (when it is one) becomes child
  // nodes, recursively. Entries that are not dictionaries in that array are skipped.
  static QZROutlineNodePtr fromValue(const sys::Value& dict);
  // A node with the entries a generated list gives: Image, Expanded "0", Show "1".
  static QZROutlineNodePtr makeLeaf(std::string image);

  // Dictionary form, children included (as they are now).
  sys::Value toValue() const;

  // The entry as text: a text as it is, a number or flag as text; "" when absent.
  std::string text(std::string_view key) const;
  bool has(std::string_view key) const;
  void setText(std::string_view key, std::string value);
  const sys::Value& entries() const { return *entries_; }

  std::string Image() const { return text("Image"); }
  // "Show" read as a flag; an absent entry is false.
  bool isShown() const;
  // "Expanded" read as an integer; absent or empty is 0.
  int expandedValue() const;
  // Whether "Expanded" is present and not empty (a header tap needs one).
  bool hasExpandedValue() const;
  // "Level" as an integer; absent or empty is 1.
  int level() const;

  // Whether the node has a "children" list at all, and the list.
  bool hasChildren() const { return children_.has_value(); }
  // True when the node has a non-empty children list.
  bool hasChildNodes() const { return children_ && !children_->empty(); }
  const std::vector<QZROutlineNodePtr>& children() const;
  std::vector<QZROutlineNodePtr>& mutableChildren();  // made empty when missing
  void setChildren(std::optional<std::vector<QZROutlineNodePtr>> children) {
    children_ = std::move(children);
  }

  QZROutlineNode();
  ~QZROutlineNode();
  QZROutlineNode(const QZROutlineNode&) = delete;
  QZROutlineNode& operator=(const QZROutlineNode&) = delete;

private:
  std::unique_ptr<sys::Value> entries_;  // a dictionary, without "children"
  std::optional<std::vector<QZROutlineNodePtr>> children_;
};

// One control description of a definition's field 6: "Type=opt0^opt1^...". The options are
// positional; a missing one reads as the empty text and each reader applies its default.
struct QZROutlineControlDesc {
  std::string type;
  std::vector<std::string> options;

  static QZROutlineControlDesc parse(std::string_view description);
  // Option i, or `fallback` when it is missing (an empty option is returned as empty).
  std::string option(std::size_t i, std::string_view fallback = {}) const;
  // Integer reading of option i (leading digits), or the fallback when missing.
  long long intOption(std::size_t i, long long fallback) const;
  // Flag reading of option i, or the fallback when missing.
  bool boolOption(std::size_t i, bool fallback) const;
};

class QZROutLineData {
public:
  using Fields = std::vector<std::string>;

  // The file `name`.plist: the Documents copy when it exists, else the resource bundle's
  // "plist" folder. Nothing for an empty name; an unreadable file gives an empty outline.
  static std::shared_ptr<QZROutLineData> initWithFile(std::string_view name);
  // A dictionary of the file's shape ("tradelist", "system"); nothing gives an empty outline.
  static std::shared_ptr<QZROutLineData> initWithData(const sys::Value* dict);
  static std::shared_ptr<QZROutLineData> initWithData(const sys::Value& dict) {
    return initWithData(&dict);
  }
  // Generated two-column list: one label row per title with the content beside it.
  static std::shared_ptr<QZROutLineData> initWithData(const std::vector<std::string>& titles,
                                                      const std::vector<std::string>* contents);
  // Generated list with a button in each row (keys from 1024); with `bShowAdd` the first
  // row has a plain button and the last one a text field and a checking button.
  static std::shared_ptr<QZROutLineData> initWithData(const std::vector<std::string>& titles,
                                                      const std::vector<std::string>* contents,
                                                      int buttonTag, bool bShowAdd = true);

  // The top-level nodes; nothing when the source had no "tradelist".
  const std::optional<std::vector<QZROutlineNodePtr>>& Outlinelist() const { return outlinelist_; }
  std::optional<std::vector<QZROutlineNodePtr>>& Outlinelist() { return outlinelist_; }
  // Key to definition fields; nothing when the source had no "system".
  const std::optional<std::map<std::string, Fields>>& OutlineCell() const { return outlineCell_; }

  long long OutlineCount() const;
  // The top-level node, or nullptr outside 0..count-1.
  QZROutlineNodePtr objectAtIndex(long long index) const;

  // Field `index` of the key's definition; "" when there is none.
  std::string objectForKey(std::string_view key, int index) const;
  std::string stringForKey(std::string_view key, int index) const { return objectForKey(key, index); }
  std::optional<Fields> arrayForKey(std::string_view key) const;
  std::string titleForKey(std::string_view key) const { return objectForKey(key, 1); }
  int msgTypeForKey(std::string_view key) const;
  std::string nsParamForKey(std::string_view key) const { return objectForKey(key, 3); }
  // Field 6 split at "#"; nothing when it is empty.
  std::optional<std::vector<std::string>> controlTypeForKey(std::string_view key) const;
  // Field 9 / 10 as a colour: "name.png" is a pattern of that image (a transparent pattern
  // when the image is missing), "r,g,b" on 0-255; nothing when it does not parse.
  std::optional<gfx::Color> BackColorForKey(std::string_view key) const;
  std::optional<gfx::Color> SelectColorForKey(std::string_view key) const;
  // Replaces one field of an existing definition; nothing when the key or index is absent.
  void setObjecyForKey(std::string_view key, int index, std::string value);

  // The colour reading of a definition field (shared with the table).
  static std::optional<gfx::Color> colorFromField(std::string_view field);

private:
  void index(const sys::Value& dict);
  const Fields* fieldsFor(std::string_view key) const;

  std::optional<std::vector<QZROutlineNodePtr>> outlinelist_;
  std::optional<std::map<std::string, Fields>> outlineCell_;
};
