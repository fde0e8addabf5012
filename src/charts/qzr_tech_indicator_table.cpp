/*
 * Holds the fixed description of each indicator and the lookup by ID. The rows are built on the
 * first call and shared by all later callers. A pane finds its row by ID and calls the row's
 * member pointer on itself, so adding a calculation means adding a row here, not a branch in the
 * pane. A row with a null pointer makes the pane's calculation step return before it touches the
 * lines.
 */
#include "charts/qzr_tech_indicator_table.h"

#include "charts/qzr_tech_pane.h"

namespace {

// Price lines take their scale from the K-line head, so the two zeros set nothing of their own.
constexpr qzrTechValueScale kPriceScale{true, 0, 0};
// Two decimal places are carried inside the integer: the KDJ starting value 5000 reads as 50.00.
constexpr qzrTechValueScale kHundredthsScale{false, 2, 2};
// WVAD sums volumes divided by 100 and multiplies by 100: its values are shares.
constexpr qzrTechValueScale kSharesScale{false, 2, 0, true};

using TechPane = qzrTechPane;

}  // namespace

// Fields are filled by position, so a new field in the struct shifts every row. Parameter order
// matters too: BOLL reads {20, 2} as window, then deviations. The counts must satisfy the
// calculation: MACD makes no lines with fewer than three parameters or three lines. The K-line row
// has five parameters but shows 3 lines, so min(3, 5) = 3 averages (5, 10, 20) are calculated;
// with the tablet's 5 lines, 60 and 120 join them. VOL borrows the K-line's parameter set and
// method, which switches to volumes by the pane's indicator ID.
const std::vector<qzrTechIndicator>& qzrTechIndicators() {
  // id, name, | defaults: has, title, lines, labels, parameters, tablet title, tablet lines,
  // | volume range, percent range, scale, parameter set, | calculation
  static const std::vector<qzrTechIndicator> kRows = {
      {kTechKLine, "K线", true, "MA(%d,%d,%d)", 3, {"%d", "%d", "%d", "%d", "%d"}, {5, 10, 20, 60, 120},
       "MA(%d,%d,%d,%d,%d)", 5, false, false, kPriceScale, 0, &TechPane::CalculateMAParamValues},
      {kTechVOL, "VOL", false, "", 0, {}, {}, nullptr, 0,
       true, false, {false, 0, 0}, kTechKLine, &TechPane::CalculateMAParamValues},
      {kTechMACD, "MACD", true, "", 3, {"MACD(%d,%d,%d)", "DIF", "DEA"}, {9, 12, 26}, nullptr, 0,
       false, false, kPriceScale, 0, &TechPane::CalculateMACDValues},
      {kTechDMI, "DMI", true, "DMI(%d)", 4, {"+DI", "-DI", "ADX", "ADXR"}, {7}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateDMIValues},
      {kTechDMA, "DMA", true, "DMA(%d,%d)", 2, {"DMA", "AMA"}, {10, 50}, nullptr, 0,
       false, false, kPriceScale, 0, &TechPane::CalculateDMAValues},
      // thousandths of a percent
      {kTechTRIX, "TRIX", true, "TRIX(%d,%d)", 2, {"TRIX", "TMA"}, {12, 20}, nullptr, 0,
       false, false, {false, 3, 3}, 0, &TechPane::CalculateTRIXValues},
      {kTechBRAR, "BRAR", true, "BRAR(%d,%d)", 2, {"BR", "AR"}, {26}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateBRARValues},
      {kTechVR, "VR", true, "VR(%d)", 1, {" "}, {24}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateVRValues},
      {kTechOBV, "OBV", true, "OBV", 1, {" "}, {}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateOBVValues},
      {kTechASI, "ASI", true, "ASI", 1, {" "}, {}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateASIValues},
      {kTechEMV, "EMV", true, "EMV(%d,%d)", 2, {"EMV", "EMVA"}, {14, 9}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateEMVValues},
      {kTechWVAD, "WVAD", true, "WVAD(%d)", 1, {" "}, {6}, nullptr, 0,
       false, false, kSharesScale, 0, &TechPane::CalculateWVADValues},
      {kTechRSI, "RSI", true, "RSI(%d,%d)", 3, {"%d", "%d", "%d"}, {6, 12, 24}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateRSIValues},
      {kTechWR, "W%R", true, "", 1, {"WR(%d)"}, {10}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateWRValues},
      {kTechKDJ, "KDJ", true, "KDJ(%d)", 3, {"K", "D", "J"}, {9}, nullptr, 0,
       false, true, kHundredthsScale, 0, &TechPane::CalculateKDJValues},
      {kTechCCI, "CCI", true, "CCI(%d)", 1, {" "}, {14}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateCCIValues},
      {kTechROC, "ROC", true, "ROC(%d)", 1, {" "}, {12}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateROCValues},
      {kTechBOLL, "BOLL", true, "BOLL(%d,%d)", 3, {"MID", "UP", "LOW"}, {20, 2}, nullptr, 0,
       false, false, kPriceScale, 0, &TechPane::CalculateBOLLValues},
      // whole percent
      {kTechBIAS, "BIAS", true, "BIAS(%d,%d,%d)", 3, {"%d", "%d", "%d"}, {6, 12, 24}, nullptr, 0,
       false, false, {false, 0, 0}, 0, &TechPane::CalculateBIASValues},
      {kTechEXPMA, "EXPMA", true, "EXPMA(%d,%d)", 2, {"%d", "%d"}, {12, 50}, nullptr, 0,
       false, false, kPriceScale, 0, nullptr},
      {kTechCR, "CR", true, "CR(%d,%d,%d,%d,%d)", 5, {"CR", "A", "B", "C", "D"}, {26, 10, 20, 40, 62}, nullptr, 0,
       false, false, kHundredthsScale, 0, &TechPane::CalculateCRValues},
      {kTechSAR, "SAR", true, "SAR(%d)", 4, {" ", " ", " ", " "}, {4}, nullptr, 0,
       false, false, kPriceScale, 0, &TechPane::CalculateSARValues},
      {kTechMIKE, "MIKE", false, "", 0, {}, {}, nullptr, 0,
       false, false, kPriceScale, 0, nullptr},
      {kTechZJZB, "资金指数", false, "", 0, {}, {}, nullptr, 0,
       false, false, kPriceScale, 0, nullptr},
  };
  // The vector is const and static, so row pointers taken from it stay valid between calls.
  return kRows;
}

// Compares IDs rather than using id - 1900 as an index, so a lookup does not depend on row order.
const qzrTechIndicator* qzrFindTechIndicator(int32_t id) {
  for (const qzrTechIndicator& row : qzrTechIndicators()) {
    if (row.id == id) return &row;
  }
  // Callers must check for this. No row has ID 0, which leaves 0 free to mean "own set" in
  // paramSetId.
  return nullptr;
}
