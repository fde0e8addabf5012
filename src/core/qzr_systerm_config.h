// QZRCSystermConfig: the process-wide configuration of the client, read once from the
// property list "qzrSystermSetting" (documents copy first, then the brand bundle's plist
// folder, then the generic bundle) and never written back. Every subsystem reads its typed
// settings; some read their own keys straight from the loaded dictionary (pDict()).
// Texts that the file does not give read as "".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/value.h"

// The client version text sent with start-up, login and push requests: the configuration's
// "SysFromVer" when set, else the application's short version.
const std::string& qzrGetSysFromVer();
void qzrSetSysFromVer(std::string version);

// The internal version text put into the About text (a build setting).
inline constexpr std::string_view kQzrInternalVersion = "20150528[001]";

// The configuration key of the application's own URL scheme (read from pDict()).
inline constexpr const char* kQzrOwnSchemeKey = "qzrAppURLScheme";

// Every typed setting: (getter, setter) for texts, (type, getter, setter, default) for
// numbers and flags. Expanded into the accessors and into the reset of the defaults.
#define QZR_CONFIG_PROPERTIES(TEXT, VALUE) \
  VALUE(int32_t, nDefaultIndex, setNDefaultIndex, 0) \
  TEXT(strMainTitle, setStrMainTitle) \
  TEXT(strCompanyName, setStrCompanyName) \
  TEXT(strSysFrom, setStrSysFrom) \
  TEXT(sYYBCode, setSYYBCode) \
  TEXT(sRZRQYYBCode, setSRZRQYYBCode) \
  VALUE(bool, bRZRQHZLogin, setBRZRQHZLogin, true) \
  VALUE(bool, biPadPureBg, setBiPadPureBg, false) \
  TEXT(strRegAction, setStrRegAction) \
  TEXT(strDefWAPURL, setStrDefWAPURL) \
  TEXT(strDefURLSTR, setStrDefURLSTR) \
  TEXT(strKHURL, setStrKHURL) \
  VALUE(int32_t, nJYServerPort, setNJYServerPort, 0) \
  VALUE(int32_t, nHQServerPort, setNHQServerPort, 0) \
  VALUE(int32_t, nZXServerPort, setNZXServerPort, 0) \
  VALUE(int32_t, nKHServerPort, setNKHServerPort, 0) \
  TEXT(strAboutCopyright, setStrAboutCopyright) \
  TEXT(strMZTK, setStrMZTK) \
  VALUE(bool, bNeedRegist, setBNeedRegist, false) \
  VALUE(bool, bUserStockNeedLogin, setBUserStockNeedLogin, false) \
  VALUE(bool, bRegistSucToDownload, setBRegistSucToDownload, false) \
  TEXT(qzrJHServer, setQzrJHServer) \
  VALUE(int32_t, qzrJHPort, setQzrJHPort, 0) \
  VALUE(int32_t, bJHOpen, setBJHOpen, 0) \
  TEXT(qzriniturl, setQzriniturl) \
  VALUE(bool, bSupportTBF10, setBSupportTBF10, false) \
  VALUE(bool, bNSupportInfoMine, setBNSupportInfoMine, false) \
  VALUE(bool, bShowbottomTool, setBShowbottomTool, true) \
  VALUE(bool, bOldDFCGPWShow, setBOldDFCGPWShow, false) \
  VALUE(bool, bJJDTWithoutModify, setBJJDTWithoutModify, false) \
  TEXT(nsFundGSDM, setNsFundGSDM) \
  TEXT(nsFundCode, setNsFundCode) \
  TEXT(defDownColor, setDefDownColor) \
  TEXT(sellAction, setSellAction) \
  VALUE(bool, bSupportChangeFundPW, setBSupportChangeFundPW, true) \
  VALUE(bool, bSupportChangeTXPW, setBSupportChangeTXPW, false) \
  VALUE(bool, bGPAndZJ, setBGPAndZJ, false) \
  VALUE(int32_t, nToolBarHeight, setNToolBarHeight, 0) \
  VALUE(bool, bFenShiSupportTrade, setBFenShiSupportTrade, false) \
  VALUE(bool, bSBSpecialPriceType, setBSBSpecialPriceType, false) \
  VALUE(bool, bSelectFirstRow, setBSelectFirstRow, false) \
  VALUE(bool, bBuySellWithTrend, setBBuySellWithTrend, false) \
  VALUE(bool, bNSearchFunc, setBNSearchFunc, false) \
  VALUE(bool, bNSearchFuncJY, setBNSearchFuncJY, false) \
  VALUE(bool, bSelectJYTabbar, setBSelectJYTabbar, false) \
  VALUE(bool, bTransType2Content, setBTransType2Content, false) \
  VALUE(bool, bNStockNeedHQ, setBNStockNeedHQ, false) \
  VALUE(bool, bWudangOnly, setBWudangOnly, false) \
  TEXT(etfWithdrawAction, setEtfWithdrawAction) \
  TEXT(rzrqDRLS, setRzrqDRLS) \
  TEXT(nineBackColor, setNineBackColor) \
  TEXT(themeColor, setThemeColor) \
  TEXT(hasServiceTool, setHasServiceTool) \
  TEXT(nsOrderIconString, setNsOrderIconString) \
  VALUE(int32_t, nSecLength, setNSecLength, 0) \
  /* "DeveloperCommands": the search field's maintenance words (off by default) */ \
  VALUE(bool, bDeveloperCommands, setBDeveloperCommands, false)

class QZRCSystermConfig : public sys::Object {
public:
  // The shared object, made (and the file read) on first use.
  static std::shared_ptr<QZRCSystermConfig> getShareClass();
  static void initShareClass();
  static void freeShareClass();
  // The process-wide reference as it is: nullptr before the configuration is made.
  static std::shared_ptr<QZRCSystermConfig> existingShareClass();

  QZRCSystermConfig();  // CSystermConfig_
  std::string className() const override { return "QZRCSystermConfig"; }

  // Sets every default, then loads the file.
  void CSystermConfig_();
  // Drops what was loaded and sets the defaults.
  void _CSystermConfig();
  // Loads "qzrSystermSetting" once (the argument only has to be non-empty).
  void InitPath(std::string_view name);
  // Applies a loaded dictionary: keeps it as pDict and reads every setting from it.
  void loadDictionary(sys::Value dict);

  // The loaded dictionary (an empty object when nothing loaded).
  const sys::Value& pDict() const { return pDict_; }
  void setPDict(sys::Value v) { pDict_ = std::move(v); }
  // The entry "qzrDefaultUserStock": the default own-stock list (null when absent).
  sys::Value ayDefaultUserStock() const;

  // Prefix tests against the "&"-separated lists "FundGSDM" and "FundCode".
  bool IsFundCompany(std::string_view code) const;
  bool IsFundCode(std::string_view code) const;
  // The fund-list row filter: 1 keeps the row, 0 drops it.
  int CheckValidRow(const sys::Value* row, int64_t nRowIndex, int64_t nComIndex, int64_t nMsgType,
                    bool bCodeCheck) const;
  // The same over a row of texts, as answers give their grids.
  int CheckValidRow(const std::vector<std::string>* row, int64_t nRowIndex, int64_t nComIndex, int64_t nMsgType,
                    bool bCodeCheck) const;


#define QZR_CONFIG_ACCESS_TEXT(getter, setter)               \
  const std::string& getter() const { return getter##_; } \
  void setter(std::string v) { getter##_ = std::move(v); }
#define QZR_CONFIG_ACCESS_VALUE(type, getter, setter, initial) \
  type getter() const { return getter##_; }                  \
  void setter(type v) { getter##_ = v; }
  QZR_CONFIG_PROPERTIES(QZR_CONFIG_ACCESS_TEXT, QZR_CONFIG_ACCESS_VALUE)
#undef QZR_CONFIG_ACCESS_TEXT
#undef QZR_CONFIG_ACCESS_VALUE

private:
#define QZR_CONFIG_FIELD_TEXT(getter, setter) std::string getter##_;
#define QZR_CONFIG_FIELD_VALUE(type, getter, setter, initial) type getter##_ = initial;
  QZR_CONFIG_PROPERTIES(QZR_CONFIG_FIELD_TEXT, QZR_CONFIG_FIELD_VALUE)
#undef QZR_CONFIG_FIELD_TEXT
#undef QZR_CONFIG_FIELD_VALUE
  sys::Value pDict_;
  bool loaded_ = false;
};

