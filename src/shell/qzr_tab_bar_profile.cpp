/*
 * Reads the tab bar's description from the property list of the current skin: the page items, the
 * integer options, the separator colour and the highlight image. LoadTabBarItem() first resets
 * everything and then fills it, so an unusable list leaves an empty bar with default options. Item
 * texts are split by CreateByString(), and each item's status comes from a separate file that
 * ReloadStatuses() can read again without rebuilding the items. One shared profile serves the
 * application and is loaded when it is first made.
 */
#include "shell/qzr_tab_bar_profile.h"

#include <limits>

#include "core/color_ext.h"
#include "core/image_ext.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_skin.h"
#include "core/qzr_systerm_config.h"
#include "core/qzr_utility.h"
#include "platform/sys/plist.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"
#include "platform/sys/value_text.h"

namespace {

sys::SharedInstance<QZRTabBarProfile>& sharedTabBarProfile() {
  static sys::SharedInstance<QZRTabBarProfile> profile("QZRTabBarProfile", [] {
    auto made = std::make_shared<QZRTabBarProfile>();
    made->LoadTabBarItem();
    return made;
  });
  return profile;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The integer option keys of the profile and the fields they fill.
struct ProfileIntKey {
  const char* key;
  int32_t QZRTabBarProfile::*field;
};
// One table drives both DefaultValue() and LoadTabBarItem(), so a new integer option needs a field
// and a row here. The separator colour is not in it because it is stored as a colour text.
constexpr ProfileIntKey kProfileIntKeys[] = {
    {"DrawName", &QZRTabBarProfile::nDrawName},
    {"DrawNameColor", &QZRTabBarProfile::nDrawNameColor},
    {"DrawNameColorSel", &QZRTabBarProfile::nDrawNameColorSel},
    {"AutoLayout", &QZRTabBarProfile::nAutoLayout},
    {"MaxDisplay", &QZRTabBarProfile::nMaxDisplay},
    {"ShowSeperator", &QZRTabBarProfile::nSeperator},
    {"HandleMove", &QZRTabBarProfile::nHandleMove},
    {"FixedIconWidth", &QZRTabBarProfile::nFixedIconWidth},
    {"DrawIconStyle", &QZRTabBarProfile::nDrawIconStyle},
    {"DrawSelectedStyle", &QZRTabBarProfile::nDrawSelectedStyle},
    {"DrawMiddleLine", &QZRTabBarProfile::nDrawMiddleLine},
    {"MarginHead", &QZRTabBarProfile::nMarginHead},
    {"MarginTail", &QZRTabBarProfile::nMarginTail},
    {"MarginHeadEx", &QZRTabBarProfile::nMarginHeadEx},
    {"MarginTailEx", &QZRTabBarProfile::nMarginTailEx},
};

}  // namespace

// ---- page items

uint32_t qzrScanHexPageID(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  // The prefix is skipped only when a hex digit follows it. "0x1F" gives 31; "0x" alone is read as
  // the digit 0 and stops at "x", giving 0.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      hexDigitValue(text[i + 2]) >= 0) {
    i += 2;
  }
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hexDigitValue(text[i]);
    if (digit < 0) break;
    value = value * 16 + static_cast<uint64_t>(digit);
    // Checked after each digit, so the 64-bit value cannot overflow: it is at most 0xFFFFFFFF
    // before the next multiplication. "123456789" is held at 0xFFFFFFFF.
    if (value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(value);
}

// The text is "id|normal image|selected image|name|extra|extra", and fields missing at the end
// keep their defaults. "0x10|a.png|b.png|Home" gives page 16 with two images and a name. An
// unreadable id gives page 0, not a null item.
std::shared_ptr<QZRPageInfoItem> QZRPageInfoItem::CreateByString(std::string_view text) {
  if (text.empty()) return nullptr;
  const auto fields = sys::split(text, "|");
  if (fields.empty()) return nullptr;
  auto item = std::make_shared<QZRPageInfoItem>();
  if (!fields[0].empty()) item->nPageID = qzrScanHexPageID(fields[0]);
  if (fields.size() > 1 && !fields[1].empty()) {
    item->nsImgNormal = fields[1];
    item->ImgNormal = imageQzrNamed(fields[1]);
  }
  if (fields.size() > 2 && !fields[2].empty()) {
    item->nsImgSelected = fields[2];
    item->ImgSelected = imageQzrNamed(fields[2]);
  }
  if (fields.size() > 3 && !fields[3].empty()) item->nsPageName = fields[3];
  if (fields.size() > 4) item->pRev1 = fields[4];
  if (fields.size() > 5) item->pRev2 = fields[5];
  // The last extra field doubles as a background image, but only when it ends in ".png", in lower
  // case.
  if (!item->pRev2.empty() && endsWith(item->pRev2, ".png")) item->ImgBackground = imageQzrNamed(item->pRev2);
  return item;
}

// ---- profile

std::shared_ptr<QZRTabBarProfile> QZRTabBarProfile::getShareInstance() { return sharedTabBarProfile().get(); }

// Peeks without making or loading the profile; the answer is null while none is held.
std::shared_ptr<QZRTabBarProfile> QZRTabBarProfile::existingShareInstance() { return sharedTabBarProfile().peek(); }

void QZRTabBarProfile::registerSharedInstance() { sharedTabBarProfile(); }

QZRTabBarProfile::QZRTabBarProfile() { DefaultValue(); }

std::optional<std::string> QZRTabBarProfile::profileNameForSkin(int32_t skin) {
  if (skin == 0) return std::string("qzrTabBarProfile");
  if (skin == 1) return std::string("qzrTabBarProfileForWhite");
  return std::nullopt;
}

void QZRTabBarProfile::DefaultValue() {
  // Everything is zeroed first, then the three options whose default is -1 are set; the reverse
  // order would wipe them out.
  for (const auto& k : kProfileIntKeys) this->*(k.field) = 0;
  nDrawNameColor = -1;
  nDrawNameColorSel = -1;
  nMaxDisplay = -1;
  nSeperatorColor = 0;
}

void QZRTabBarProfile::LoadTabBarItem() {
  imgHight.reset();
  ayTabBarItem.clear();
  DefaultValue();
  if (!QZRCSystermConfig::existingShareClass()) return;
  // Skins other than 0 and 1 have no profile, so the bar stays empty.
  const auto name = profileNameForSkin(qzrSkinIndex());
  if (!name) return;
  const auto dict = qzrLoadDictionaryPlist(*name);
  if (!dict || !dict->is_object()) return;
  auto list = dict->find("qzrToolbar");
  if (list == dict->end() || !list->is_array() || list->empty()) return;

  const auto statuses = readTabStatusFile();
  // Entries that give no item still use up their position: status keys follow the array.
  for (std::size_t i = 0; i < list->size(); ++i) {
    const sys::Value& entry = (*list)[i];
    if (!entry.is_object()) continue;
    auto item = QZRPageInfoItem::CreateByString(sys::dictText(entry, "qzrToolbarItem"));
    if (!item) continue;
    // Status numbers start at 1: if the second of three entries is unusable, the third still reads
    // "tab3" although it lands at index 1.
    item->nStatus = statusOf(statuses, i + 1);
    ayTabBarItem.push_back(std::move(item));
  }

  for (const auto& k : kProfileIntKeys) {
    auto it = dict->find(k.key);
    // Once a profile is loaded, an absent key gives 0, also for the options that default to -1.
    this->*(k.field) = it == dict->end() ? 0 : sys::intValue(*it);
  }
  if (const std::string color = sys::dictText(*dict, "SeperatorColor"); !color.empty()) {
    nSeperatorColor = colorToRGBULong(colorWithQzrRGBStr(color));
  }
  if (const std::string image = sys::dictText(*dict, "HightImage"); !image.empty()) imgHight = imageQzrNamed(image);
}

int QZRTabBarProfile::GetTabItemIndexByID(uint32_t pageID) const {
  for (std::size_t i = 0; i < ayTabBarItem.size(); ++i) {
    // If two items share a page id, the first one wins.
    if (ayTabBarItem[i]->nPageID == pageID) return static_cast<int>(i);
  }
  return -1;
}

void QZRTabBarProfile::ReloadStatuses() {
  const auto statuses = readTabStatusFile();
  for (std::size_t i = 0; i < ayTabBarItem.size(); ++i) ayTabBarItem[i]->nStatus = statusOf(statuses, i + 1);
}

std::optional<sys::Value> QZRTabBarProfile::readTabStatusFile() {
  auto dict = sys::readPlist(qzrHttpfilepath(kQzrTabbarStatusFile));
  if (!dict || !dict->is_object()) return std::nullopt;
  return dict;
}

// The number is 1-based, so 1 looks up "tab1". A missing file or key means status 0.
int32_t QZRTabBarProfile::statusOf(const std::optional<sys::Value>& statuses, std::size_t number) {
  if (!statuses) return 0;
  auto it = statuses->find("tab" + std::to_string(number));
  return it == statuses->end() ? 0 : sys::intValue(*it);
}
