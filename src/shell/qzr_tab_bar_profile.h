// The tab-bar profile: the property list that names the root tabs (one page item per tab:
// page ID, icons, title, two spare fields) and the drawing options of the tab bar, read for
// the current skin, with each tab's status number from the tab status file.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/sys/object.h"
#include "platform/sys/value.h"

// Page IDs the tab bar view treats on its own.
inline constexpr uint32_t kQzrTabPageMore = 0x10005;  // opens the current page's more menu
inline constexpr uint32_t kQzrTabPageHome = 0x10001;
inline constexpr uint32_t kQzrTabPageServiceAlt = 0x10016;

// One tab of the profile.
class QZRPageInfoItem : public sys::Object {
public:
  std::string className() const override { return "QZRPageInfoItem"; }

  // An item from its text "page ID|normal icon|selected icon|page name|rev1|rev2": the page
  // ID scanned as hexadecimal ("0x" accepted; 0 when empty or not starting with a hex
  // digit), icons loaded by name (the names stay when no image exists), a background image
  // when rev2 ends with ".png" (case-sensitive). Fewer fields set only those; nothing for an
  // empty text.
  static std::shared_ptr<QZRPageInfoItem> CreateByString(std::string_view text);

  uint32_t nPageID = 0;
  std::string nsImgNormal;
  gfx::ImagePtr ImgNormal;
  std::string nsImgSelected;
  gfx::ImagePtr ImgSelected;
  gfx::ImagePtr ImgBackground;
  std::string nsPageName;
  std::string pRev1;
  std::string pRev2;
  int32_t nStatus = 0;
};

// The page ID of a profile text: an unsigned hexadecimal number after blanks and an optional
// "0x"; 0 when there is none; saturated at 0xFFFFFFFF.
uint32_t qzrScanHexPageID(std::string_view text);

class QZRTabBarProfile : public sys::Object {
public:
  // The shared profile, made and loaded on first use by whichever user needs it first.
  static std::shared_ptr<QZRTabBarProfile> getShareInstance();
  // The shared profile when one was made (none otherwise).
  static std::shared_ptr<QZRTabBarProfile> existingShareInstance();
  // Registers the shared instance's test reset (called by the shell's registration).
  static void registerSharedInstance();

  QZRTabBarProfile();
  std::string className() const override { return "QZRTabBarProfile"; }

  // The profile name of a skin: 0 "qzrTabBarProfile", 1 "qzrTabBarProfileForWhite", any
  // other none.
  static std::optional<std::string> profileNameForSkin(int32_t skin);

  // Reloads everything: defaults, then (with a configuration and a profile of the current
  // skin holding a non-empty "qzrToolbar" array) the items with their statuses and every
  // option key.
  void LoadTabBarItem();
  // Option defaults: name colours and MaxDisplay -1, every other value 0, no highlight image.
  void DefaultValue();
  bool HaveTabBarItem() const { return !ayTabBarItem.empty(); }
  // Index of the first item with the page ID; -1 when none.
  int GetTabItemIndexByID(uint32_t pageID) const;
  // Reads the tab status file and sets each item's status from "tab<index + 1>".
  void ReloadStatuses();

  // The tab status file as a dictionary (none when missing or unreadable).
  static std::optional<sys::Value> readTabStatusFile();
  // The status under "tab<number>" of the file's dictionary (0 when absent).
  static int32_t statusOf(const std::optional<sys::Value>& statuses, std::size_t number);

  std::vector<std::shared_ptr<QZRPageInfoItem>> ayTabBarItem;
  int32_t nDrawName = 0;
  int32_t nDrawNameColor = -1;
  int32_t nDrawNameColorSel = -1;
  int32_t nAutoLayout = 0;
  int32_t nMaxDisplay = -1;
  gfx::ImagePtr imgHight;
  int32_t nHandleMove = 0;
  int32_t nFixedIconWidth = 0;
  int32_t nDrawIconStyle = 0;
  int32_t nDrawSelectedStyle = 0;
  int32_t nDrawMiddleLine = 0;
  int32_t nMarginHead = 0;
  int32_t nMarginTail = 0;
  int32_t nMarginHeadEx = 0;
  int32_t nMarginTailEx = 0;
  int32_t nSeperator = 0;
  uint64_t nSeperatorColor = 0;
};
