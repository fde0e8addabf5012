// The technical indicators as data: one row per indicator with its ID, name, default
// parameter set, value scale and range, and calculation. The pane, the chart settings and
// the indicator names all read this table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class qzrTechPane;

// Indicator IDs of the panes.
enum qzrTechIndex : int32_t {
  kTechKLine = 1900, kTechVOL = 1901, kTechMACD = 1902, kTechDMI = 1903, kTechDMA = 1904,
  kTechTRIX = 1905, kTechBRAR = 1906, kTechVR = 1907, kTechOBV = 1908, kTechASI = 1909,
  kTechEMV = 1910, kTechWVAD = 1911, kTechRSI = 1912, kTechWR = 1913, kTechKDJ = 1914,
  kTechCCI = 1915, kTechROC = 1916, kTechBOLL = 1917, kTechBIAS = 1918, kTechEXPMA = 1919,
  kTechCR = 1920, kTechSAR = 1921, kTechMIKE = 1922, kTechZJZB = 1923,
};

// How an indicator's values are scaled for its texts. Price-unit lines follow the K-line
// head (whichever pane shows them); every other unit names its divisor power and decimals,
// so a pane's texts never depend on the indicator it showed before. Volume texts are counts
// of shares written as the volume pane writes them (万, 亿), signed; their divisor is the one
// the calculation divides the volumes by.
struct qzrTechValueScale {
  bool priceUnits;
  int32_t power;
  int32_t decimals;
  bool volumeText = false;
};

struct qzrTechIndicator {
  int32_t id;
  const char* name;
  // The default parameter set the chart settings start from (none when hasDefaults is
  // false): title format, lines shown, line labels and parameters. The tablet shows more
  // moving averages, so a row may give its own tablet title and line count.
  bool hasDefaults;
  const char* kindName;
  int32_t valueNums;
  std::vector<std::string> names;
  std::vector<int32_t> params;
  const char* padKindName;  // nullptr: as on the phone
  int32_t padValueNums;     // 0: as on the phone
  // The pane's value range and scale.
  bool volumeRange;   // the range starts at 0
  bool percentRange;  // the range is at least 0 to 10000
  qzrTechValueScale scale;
  int32_t paramSetId;  // the parameter set shown; 0: the indicator's own
  // The calculation filling the pane's lines; nullptr: the indicator has no lines of its own.
  void (qzrTechPane::*calculate)();
};

// Every indicator, in ID order.
const std::vector<qzrTechIndicator>& qzrTechIndicators();
// The row of an ID, or nullptr.
const qzrTechIndicator* qzrFindTechIndicator(int32_t id);
