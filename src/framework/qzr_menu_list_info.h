// qzrUITableListInfo: one node of a menu tree. Built from a menu item text of a menu
// property list (with its child lists), from a dictionary item, or from an entry of the
// market outline; counts and finds its visible rows for the list view.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

class QZROutlineNode;
class QZROutLineData;

class qzrUITableListInfo : public sys::Object {
public:
  // Child lists deeper than this are not built.
  static constexpr int kMaxDepth = 16;

  qzrUITableListInfo() = default;
  std::string className() const override { return "qzrUITableListInfo"; }

  // Builds the node and its subtree from an item text; the child field names a list of the
  // property list `plistfile` (none: no children).
  void setPlistfile(const std::optional<std::string>& plistfile, std::string_view listValue);
  void setQzrTableDictionary(const sys::Value& dict);
  void setAyNSDictionaryChild(const sys::Value& children);
  // Builds the node and its subtree from an entry of the market outline; the title comes
  // from the outline's table by the entry's "Image" key.
  void setMarketMenu(const QZROutlineNode* entry, const QZROutLineData& from);

  // Visible rows below the node, plus its own row when `withSelf`.
  int32_t getShowChildCount(bool withSelf) const;
  // The node at a visible row below this one; `index` is consumed as the walk goes.
  std::shared_ptr<qzrUITableListInfo> childAtIndex(int32_t& index) const;

  // The title to show: the function title of the item's message ID when allowed and known,
  // else the stored title.
  std::string cellTitle() const;
  const std::string& storedTitle() const { return cellTitle_; }
  void setCellTitle(std::string v) { cellTitle_ = std::move(v); }

  bool cellShow() const { return cellShow_; }
  void setCellShow(bool v) { cellShow_ = v; }
  bool cellExpand() const { return cellExpand_; }
  void setCellExpand(bool v) { cellExpand_ = v; }
  int32_t cellLevel() const { return cellLevel_; }
  void setCellLevel(int32_t v) { cellLevel_ = v; }
  const std::string& cellImageName() const { return cellImageName_; }
  void setCellImageName(std::string v) { cellImageName_ = std::move(v); }
  // The parsed item text or the outline entry; none when absent.
  const std::optional<sys::Value>& cellInfo() const { return cellInfo_; }
  void setCellInfo(std::optional<sys::Value> v) { cellInfo_ = std::move(v); }
  const std::vector<std::shared_ptr<qzrUITableListInfo>>& cellayChild() const { return cellayChild_; }
  bool bSelected() const { return bSelected_; }
  void setBSelected(bool v) { bSelected_ = v; }
  bool bLocalTitle() const { return bLocalTitle_; }
  void setBLocalTitle(bool v) { bLocalTitle_ = v; }

  // A text entry of the item ("" when absent).
  std::string infoText(std::string_view key) const;
  bool hasInfo(std::string_view key) const;

private:
  void buildFromText(const sys::Value* file, std::string_view listValue, std::vector<std::string>& path);
  void buildFromDictionary(const sys::Value& dict);
  void buildFromOutline(const QZROutlineNode* entry, const QZROutLineData& from, int depth);

  bool cellShow_ = false;
  bool cellExpand_ = false;
  int32_t cellLevel_ = 1;
  std::string cellImageName_;
  std::string cellTitle_;
  std::optional<sys::Value> cellInfo_;
  std::vector<std::shared_ptr<qzrUITableListInfo>> cellayChild_;
  bool bSelected_ = false;
  bool bLocalTitle_ = true;
};

// The menu property list of a name: the Documents copy when it reads as a non-empty
// dictionary, else the brand bundle's plist folder; nothing when neither loads.
std::optional<sys::Value> qzrLoadMenuPlist(std::string_view name);

// The value an item text hands on with its message (its fifth field, "qzriconvalue"); empty
// when the text has none.
std::string qzrMenuItemValue(std::string_view itemText);
