// The indicator calculations in their straightforward form, as the pane first computed
// them: every window summed term by term in floating point, every highest high and lowest
// low found by a loop, new lines for every calculation. The pane's calculations must give
// these values bit for bit.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "charts/qzr_tech_param_set.h"
#include "charts/qzr_tech_value.h"

namespace indicatorref {

class ReferencePane {
public:
  using Line = std::vector<int64_t>;

  // lDiv: the pane's display divisor (VR and WVAD divide volumes by it).
  ReferencePane(const std::vector<qzrTechValue>& bars, int32_t id, std::optional<qzrtechParamSet> set, int32_t lDiv)
      : bars_(bars), KLineZhibiao_(id), techParamSet_(std::move(set)), lDiv_(lDiv) {}

  // The lines of the indicator, as the pane's CalculateParamValues fills them.
  std::vector<Line> calculate();

private:
  const std::vector<qzrTechValue>& bars() const { return bars_; }
  bool beginLines();
  void makeLines(int32_t n);
  void markNoValue(std::size_t count);
  bool makeParameterLines();
  const std::vector<int32_t>& params() const { return techParamSet_->ayParams(); }
  int32_t valueNums() const { return techParamSet_->valueNums(); }

  void CalculateMAParamValues();
  void CalculateMACDValues();
  void CalculateKDJValues();
  void CalculateRSIValues();
  void CalculateWRValues();
  void CalculateBOLLValues();
  void CalculateDMIValues();
  void CalculateDMAValues();
  void CalculateTRIXValues();
  void CalculateBRARValues();
  void CalculateCRValues();
  void CalculateVRValues();
  void CalculateOBVValues();
  void CalculateASIValues();
  void CalculateEMVValues();
  void CalculateWVADValues();
  void CalculateSARValues();
  void CalculateCCIValues();
  void CalculateROCValues();
  void CalculateBIASValues();

  const std::vector<qzrTechValue>& bars_;
  int32_t KLineZhibiao_;
  std::optional<qzrtechParamSet> techParamSet_;
  int32_t lDiv_;
  std::vector<Line> ayParamsValue_;
};

}  // namespace indicatorref
