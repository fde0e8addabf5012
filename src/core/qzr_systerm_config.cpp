/*
 * Fills the typed settings from a dictionary and answers the fund-row filter from two of them.
 * Construction resets each member to its default and then loads the file. A loaded dictionary goes
 * first through a table of plain rules, then through separate steps for the keys whose value
 * depends on another key, the application's info or the device. The reset has to come first,
 * because some rules leave a member alone when its key is missing. The client version is kept
 * apart from the object, and the reset does not clear it.
 */
#include "core/qzr_systerm_config.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/qzr_device_facts.h"
#include "core/qzr_utility.h"
#include "platform/sys/app_info.h"
#include "platform/sys/format.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/text.h"

namespace {

sys::SharedInstance<QZRCSystermConfig>& sharedConfig() {
  static sys::SharedInstance<QZRCSystermConfig> config("QZRCSystermConfig");
  return config;
}

std::string& clientVersion() {
  static sys::SharedState<std::string> version("qzrGetSysFromVer");
  return version.get();
}

// A setting as text: texts as stored, numbers in decimal, flags as "1"/"0"; nothing for an
// absent key or a value of another kind.
std::optional<std::string> textSetting(const sys::Value& dict, std::string_view key) {
  const auto it = dict.find(key);
  if (it == dict.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // Integers are tested before numbers in general, because is_number() is true for them too. "%g"
  // keeps six significant digits, so 1234567 would come out as "1.23457e+06".
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  if (it->is_number()) return sys::sprintf("%g", it->get<double>());
  if (it->is_boolean()) return std::string(it->get<bool>() ? "1" : "0");
  return std::nullopt;
}

// An absent key and a stored 0 both give 0, so a caller cannot tell them apart.
int32_t intSetting(const sys::Value& dict, std::string_view key) {
  const auto text = textSetting(dict, key);
  return text ? sys::intValue(*text) : 0;
}

// The order of the first two tests matters: an empty code never matches, while an empty list
// accepts any other code. With the list "12&34", the code "3456" matches and "5634" does not,
// since just the start is compared.
bool matchesPrefixList(std::string_view code, const std::string& list) {
  if (code.empty()) return false;
  if (list.empty()) return true;
  for (const auto& prefix : sys::split(list, "&")) {
    // An empty piece, as in "12&&34", has to be skipped because it would match every code. A code
    // shorter than the prefix yields itself from substr and so compares unequal.
    if (!prefix.empty() && code.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

using C = QZRCSystermConfig;

// How a key of the file is read.
enum class Rule {
  Text,            // the value as stored
  Int,             // integer reading
  IntNonZero,      // flag: integer reading not 0
  Bool,            // boolean reading
  BoolIfNonEmpty,  // boolean reading only for a present, non-empty text
  BoolIfPresent,   // boolean reading only for a present key
};

// One row of the settings table. The rule decides which setter pointer is called, and applyRow()
// does not test it for null, so the pointer must fit the rule. The three helpers below fill in the
// matching one and leave the others null.
struct Row {
  const char* key;
  Rule rule;
  void (C::*text)(std::string) = nullptr;
  void (C::*integer)(int32_t) = nullptr;
  void (C::*flag)(bool) = nullptr;
};

Row textRow(const char* key, void (C::*set)(std::string)) { return {key, Rule::Text, set}; }
Row intRow(const char* key, void (C::*set)(int32_t)) { return {key, Rule::Int, nullptr, set}; }
Row flagRow(const char* key, Rule rule, void (C::*set)(bool)) { return {key, rule, nullptr, nullptr, set}; }

// The settings with a plain rule, in the file's table order. Rows with special rules are
// applied around them in loadDictionary().
const std::vector<Row>& plainRows() {
  static const std::vector<Row> rows = {
      intRow("DefaultIndex", &C::setNDefaultIndex),
      textRow("MainTitle", &C::setStrMainTitle),
      textRow("CompanyName", &C::setStrCompanyName),
      textRow("YYBCode", &C::setSYYBCode),
      textRow("RZRQYYBCode", &C::setSRZRQYYBCode),
      flagRow("RZRQHZLogin", Rule::BoolIfNonEmpty, &C::setBRZRQHZLogin),
      flagRow("iPadPureBg", Rule::BoolIfNonEmpty, &C::setBiPadPureBg),
      textRow("RegAction", &C::setStrRegAction),
      textRow("DefWAPURL", &C::setStrDefWAPURL),
      textRow("DefURLSTR", &C::setStrDefURLSTR),
      textRow("KHURL", &C::setStrKHURL),
      intRow("JYServerPort", &C::setNJYServerPort),
      textRow("Disclaimer", &C::setStrMZTK),
      flagRow("NeedRegist", Rule::IntNonZero, &C::setBNeedRegist),
      flagRow("UserStockNeedLogin", Rule::IntNonZero, &C::setBUserStockNeedLogin),
      flagRow("RegistSucToDownload", Rule::IntNonZero, &C::setBRegistSucToDownload),
      textRow("qzrJHServer", &C::setQzrJHServer),
      intRow("qzrJHPort", &C::setQzrJHPort),
      intRow("qzrJHOpen", &C::setBJHOpen),
      flagRow("SupportTBF10", Rule::Bool, &C::setBSupportTBF10),
      flagRow("NSupportInfoMine", Rule::Bool, &C::setBNSupportInfoMine),
      flagRow("OldDFCGPWShow", Rule::BoolIfNonEmpty, &C::setBOldDFCGPWShow),
      flagRow("JJDTWithoutModify", Rule::BoolIfNonEmpty, &C::setBJJDTWithoutModify),
      textRow("FundGSDM", &C::setNsFundGSDM),
      textRow("FundCode", &C::setNsFundCode),
      textRow("DefDownColor", &C::setDefDownColor),
      textRow("SellAction", &C::setSellAction),
      flagRow("SupportChangeFundPW", Rule::BoolIfPresent, &C::setBSupportChangeFundPW),
      flagRow("SupportChangeTXPW", Rule::BoolIfPresent, &C::setBSupportChangeTXPW),
      flagRow("GPAndZJ", Rule::BoolIfPresent, &C::setBGPAndZJ),
      flagRow("FenShiSupportTrade", Rule::IntNonZero, &C::setBFenShiSupportTrade),
      flagRow("SBSpecialPriceType", Rule::IntNonZero, &C::setBSBSpecialPriceType),
      flagRow("SelectFirstRow", Rule::IntNonZero, &C::setBSelectFirstRow),
      flagRow("BuySellWithTrend", Rule::IntNonZero, &C::setBBuySellWithTrend),
      flagRow("NSearchFunc", Rule::Bool, &C::setBNSearchFunc),
      flagRow("NSearchFuncJY", Rule::Bool, &C::setBNSearchFuncJY),
      flagRow("SelectJYTabbar", Rule::IntNonZero, &C::setBSelectJYTabbar),
      flagRow("TransType2Content", Rule::Bool, &C::setBTransType2Content),
      flagRow("NStockNeedHQ", Rule::Bool, &C::setBNStockNeedHQ),
      flagRow("WudangOnly", Rule::Bool, &C::setBWudangOnly),
      textRow("ETFWithdrawAction", &C::setEtfWithdrawAction),
      textRow("RZRQDRLS", &C::setRzrqDRLS),
      textRow("NineBackColor", &C::setNineBackColor),
      textRow("ThemeColor", &C::setThemeColor),
      textRow("HasServiceTool", &C::setHasServiceTool),
      intRow("SecLength", &C::setNSecLength),
      flagRow("DeveloperCommands", Rule::Bool, &C::setBDeveloperCommands),
  };
  return rows;
}

// Text, Int, IntNonZero and Bool always write: a missing key stores "", 0 or false over whatever
// default the member had. The last two rules can leave the member as it is, so a setting whose
// default is true needs one of them to keep it when the key is absent.
void applyRow(C& config, const sys::Value& dict, const Row& row) {
  const auto text = textSetting(dict, row.key);
  switch (row.rule) {
    case Rule::Text: (config.*row.text)(text.value_or(std::string())); break;
    case Rule::Int: (config.*row.integer)(text ? sys::intValue(*text) : 0); break;
    case Rule::IntNonZero: (config.*row.flag)(text && sys::intValue(*text) != 0); break;
    case Rule::Bool: (config.*row.flag)(text && sys::boolValue(*text)); break;
    // For example, bRZRQHZLogin starts as true and stays true when "RZRQHZLogin" is missing or "",
    // but "0" goes through the boolean reading.
    case Rule::BoolIfNonEmpty:
      if (text && !text->empty()) (config.*row.flag)(sys::boolValue(*text));
      break;
    // Unlike the rule above, a present but empty text is read as a boolean here and overwrites the
    // default.
    case Rule::BoolIfPresent:
      if (text) (config.*row.flag)(sys::boolValue(*text));
      break;
  }
}

}  // namespace

const std::string& qzrGetSysFromVer() { return clientVersion(); }

void qzrSetSysFromVer(std::string version) { clientVersion() = std::move(version); }

std::shared_ptr<QZRCSystermConfig> QZRCSystermConfig::getShareClass() { return sharedConfig().get(); }

void QZRCSystermConfig::initShareClass() { sharedConfig().get(); }

void QZRCSystermConfig::freeShareClass() { sharedConfig().free(); }

std::shared_ptr<QZRCSystermConfig> QZRCSystermConfig::existingShareClass() { return sharedConfig().peek(); }

QZRCSystermConfig::QZRCSystermConfig() { CSystermConfig_(); }

// Running this again rereads the file, because the reset clears the loaded mark that would stop
// InitPath().
void QZRCSystermConfig::CSystermConfig_() {
  _CSystermConfig();
  InitPath("qzrSystermSetting");
}

void QZRCSystermConfig::_CSystermConfig() {
#define QZR_CONFIG_RESET_TEXT(getter, setter) getter##_.clear();
#define QZR_CONFIG_RESET_VALUE(type, getter, setter, initial) getter##_ = initial;
  // Expands to one assignment per entry of the property list, so a setting added there is reset
  // without a change here.
  QZR_CONFIG_PROPERTIES(QZR_CONFIG_RESET_TEXT, QZR_CONFIG_RESET_VALUE)
#undef QZR_CONFIG_RESET_TEXT
#undef QZR_CONFIG_RESET_VALUE
  nsOrderIconString_ = "⋮";
  pDict_ = sys::Value::object();
  loaded_ = false;
}

void QZRCSystermConfig::InitPath(std::string_view name) {
  // The mark is set in loadDictionary(), so a failed read leaves it false and a later call tries
  // again.
  if (name.empty() || loaded_) return;
  auto dict = qzrLoadDictionaryPlist("qzrSystermSetting");
  if (!dict || !dict->is_object()) return;
  loadDictionary(std::move(*dict));
}

// Does not reset anything itself: over an earlier load, flags with the two conditional rules keep
// their old values when the new dictionary lacks their keys.
void QZRCSystermConfig::loadDictionary(sys::Value dict) {
  pDict_ = std::move(dict);
  loaded_ = true;
  const sys::Value& d = pDict_;
  // The table has to run before the steps below, since the HQ port falls back on the JY port read
  // here.
  for (const Row& row : plainRows()) applyRow(*this, d, row);

  const auto from = textSetting(d, "CFrom");
  strSysFrom_ = from && !from->empty() ? *from : std::string("qzr.iphone");

  const auto version = textSetting(d, "SysFromVer");
  // A version in the file replaces one set earlier. Without it, a version already set is kept, and
  // the application's own is used just when there is none.
  if (version && !version->empty()) {
    qzrSetSysFromVer(*version);
  } else if (qzrGetSysFromVer().empty()) {
    qzrSetSysFromVer(sys::AppInfo::value("CFBundleShortVersionString"));
  }

  const auto hqPort = textSetting(d, "HQServerPort");
  // With "JYServerPort" 8000 and no "HQServerPort", both ports are 8000. A stored "0" counts as
  // given and is not replaced.
  nHQServerPort_ = hqPort && !hqPort->empty() ? sys::intValue(*hqPort) : nJYServerPort_;
  nZXServerPort_ = intSetting(d, "ZXServerPort");
  // Below 1 covers an absent key as well as zero and negative numbers.
  if (nZXServerPort_ < 1) nZXServerPort_ = 7778;
  nKHServerPort_ = intSetting(d, "KHServerPort");
  if (nKHServerPort_ < 1) nKHServerPort_ = 7778;

  strAboutCopyright_ = sys::replaceAll(textSetting(d, "AboutCopyright").value_or(std::string()), "[-SysVersion-]",
                                      sys::AppInfo::value("CFBundleVersion"));
  strAboutCopyright_ = sys::replaceAll(strAboutCopyright_, "[-InVersion-]", kQzrInternalVersion);

  // There is no fallback between the two keys: a pad whose file has just "qzriniturl" gets "".
  qzriniturl_ = textSetting(d, qzrDeviceIsPad() ? "qzriniturlipad" : "qzriniturl")
                    .value_or(std::string());

  const auto showBottom = textSetting(d, "ShowbottomTool");
  if (showBottom && !showBottom->empty()) bShowbottomTool_ = sys::boolValue(*showBottom);
  bShowbottomTool_ = false;

  (void)intSetting(d, "ToolBarHeight");
  nToolBarHeight_ = 49;

  // A present but empty text replaces the default icon text; an absent key keeps it.
  if (const auto icon = textSetting(d, "qzrShowOrderIcon")) nsOrderIconString_ = *icon;
}

sys::Value QZRCSystermConfig::ayDefaultUserStock() const {
  const auto it = pDict_.find("qzrDefaultUserStock");
  return it == pDict_.end() ? sys::Value() : *it;
}

bool QZRCSystermConfig::IsFundCompany(std::string_view code) const {
  return matchesPrefixList(code, nsFundGSDM_);
}

bool QZRCSystermConfig::IsFundCode(std::string_view code) const { return matchesPrefixList(code, nsFundCode_); }

namespace {

// The wealth-product lists whose rows the configured prefixes filter.
bool configIsFilteredFundList(int64_t nMsgType) {
  static constexpr int64_t kFundLists[] = {50122, 50123, 50124, 50125, 50126, 50128, 50129, 50132, 50133, 50137};
  return std::find(std::begin(kFundLists), std::end(kFundLists), nMsgType) != std::end(kFundLists);
}

}  // namespace

// Answers in three stages: rows outside the filter's scope are kept, rows that cannot be judged
// are kept, and the rest depend on the cell's text. An index below 1 or another message type ends
// at the first stage.
int QZRCSystermConfig::CheckValidRow(const sys::Value* row, int64_t nRowIndex, int64_t nComIndex,
                                     int64_t nMsgType, bool bCodeCheck) const {
  if (nRowIndex < 1 || !configIsFilteredFundList(nMsgType)) return 1;
  // The negative test must come before the cast to an unsigned index below, where -1 would turn
  // into a huge number.
  if (!row || !row->is_array() || nComIndex < 0 || nComIndex >= static_cast<int64_t>(row->size())) return 1;
  const sys::Value& cell = (*row)[static_cast<std::size_t>(nComIndex)];
  // A cell that is not a text, such as the number 12, counts as empty and drops the row.
  const std::string text = cell.is_string() ? cell.get<std::string>() : std::string();
  if (text.empty()) return 0;
  // With "FundCode" set to "12&34" and bCodeCheck true, the cell "1299" gives 1 and "5599" gives
  // 0. When the chosen list is empty, any non-empty cell gives 1.
  return (bCodeCheck ? IsFundCode(text) : IsFundCompany(text)) ? 1 : 0;
}

// Repeats the rules of the overload above for cells that are already texts; a change to one
// belongs in the other, or the same grid would be filtered differently by its form.
int QZRCSystermConfig::CheckValidRow(const std::vector<std::string>* row, int64_t nRowIndex, int64_t nComIndex,
                                     int64_t nMsgType, bool bCodeCheck) const {
  if (nRowIndex < 1 || !configIsFilteredFundList(nMsgType)) return 1;
  if (!row || nComIndex < 0 || nComIndex >= static_cast<int64_t>(row->size())) return 1;
  const std::string& text = (*row)[static_cast<std::size_t>(nComIndex)];
  if (text.empty()) return 0;
  return (bCodeCheck ? IsFundCode(text) : IsFundCompany(text)) ? 1 : 0;
}
