// The model of one K-line chart pane: which bars are visible, the indicator it shows with its
// lines and value range, the scale of its value texts, how many bars the chart must ask
// for, and the mapping between values and vertical positions. The pane view qzrTechObj
// (src/chart_views) is this model as a quote view.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/qzr_tech_indicator_table.h"
#include "charts/qzr_tech_param_set.h"
#include "charts/qzr_tech_value.h"
#include "charts/tech_window.h"
#include "platform/gfx/geometry.h"

class qzrTechPane;

// Points the price pane keeps between its drawing rectangle's top and bottom and the highest
// and lowest value drawn: a line at either end of the range (an average lowest in view) would
// otherwise lie on the border with half its stroke cut off.
inline constexpr double kQzrKLineStrokeRoom = 2;

// The pane's owner (the chart): hands out the bar list, oldest first.
class qzrTechObjDelegate {
public:
  virtual ~qzrTechObjDelegate() = default;
  virtual const std::vector<qzrTechValue>& qzrTechObjAyValue(const qzrTechPane& pane) = 0;
};

class qzrTechPane {
public:
  using Line = std::vector<int64_t>;

  qzrTechPane();
  virtual ~qzrTechPane() = default;

  void initdata();
  void onClearData();

  // Owner
  void setTechView(std::weak_ptr<qzrTechObjDelegate> owner) { techView_ = std::move(owner); }

  // Indicator: storing it resets the range, names the indicator and takes its parameter set.
  int32_t KLineZhibiao() const { return KLineZhibiao_; }
  void setKLineZhibiao(int32_t id);
  const std::string& techName() const { return techName_; }
  const std::optional<qzrtechParamSet>& techParamSet() const { return techParamSet_; }
  void setTechParamSet(std::optional<qzrtechParamSet> set) { techParamSet_ = std::move(set); }
  // The chart settings' set stored under the ID, or none.
  void initParams(int32_t id);

  // Visible window
  int32_t KLineStart() const { return KLineStart_; }
  void setKLineStart(int32_t v) { KLineStart_ = v; }
  int32_t KLineCount() const { return KLineCount_; }
  int32_t KLineCellWidth() const { return KLineCellWidth_; }
  void setKLineCellWidth(int32_t points);  // values below 1 are ignored
  int32_t KLineWidth() const { return KLineWidth_; }
  void setKLineWidth(int32_t v) { KLineWidth_ = v; }
  int32_t KLineCurIndex() const { return KLineCurIndex_; }
  void setKLineCurIndex(int32_t v) { KLineCurIndex_ = v; }
  bool KLineDrawCursor() const { return KLineDrawCursor_; }
  gfx::Point KLineCursor() const { return KLineCursor_; }
  void setKLineCursor(gfx::Point p) { KLineCursor_ = p; }
  int64_t KLineCursorValue() const { return KLineCursorValue_; }
  // Sets the window and cursor and recomputes; NO when the cell width is below 1, the
  // window is empty or there are no bars.
  bool setDrawcursor(bool show, gfx::Point point, int32_t curIndex, int32_t start, int32_t end);

  // Price scale of the K-line head (divisor 10^power, power 0 to 9; larger is refused).
  // Panes in price units take it for their value texts.
  void setDiv(int32_t power, int32_t decimals);
  int32_t lDiv() const { return lDiv_; }
  int32_t lDecimal() const { return lDecimal_; }

  // Flags and layout state
  int32_t kLineOutFund() const { return kLineOutFund_; }
  void setKLineOutFund(int32_t v) { kLineOutFund_ = v; }
  int32_t KLineAxisStyle() const { return KLineAxisStyle_; }
  void setKLineAxisStyle(int32_t v) { KLineAxisStyle_ = v; }
  int32_t KLineCycleStyle() const { return KLineCycleStyle_; }
  void setKLineCycleStyle(int32_t v) { KLineCycleStyle_ = v; }
  bool bIsDrawParams() const { return bIsDrawParams_; }
  void setBIsDrawParams(bool v) { bIsDrawParams_ = v; }
  bool bIsShowCheDan() const { return bIsShowCheDan_; }
  void setBIsShowCheDan(bool v) { bIsShowCheDan_ = v; }
  bool bShowLeftInSide() const { return bShowLeftInSide_; }
  void setBShowLeftInSide(bool v) { bShowLeftInSide_ = v; }
  bool bShowMaxMin() const { return bShowMaxMin_; }
  void setBShowMaxMin(bool v) { bShowMaxMin_ = v; }
  double fKLineViewChangeHeight() const { return fKLineViewChangeHeight_; }
  void setFKLineViewChangeHeight(double v) { fKLineViewChangeHeight_ = v; }
  double YAxisWidth() const { return YAxisWidth_; }
  void setYAxisWidth(double v) { YAxisWidth_ = v; }

  // Lines and range
  const std::vector<Line>& ayParamsValue() const { return ayParamsValue_; }
  int64_t MaxValue() const { return MaxValue_; }
  int64_t MinValue() const { return MinValue_; }
  void setMaxValue(int64_t v) { MaxValue_ = v; }
  void setMinValue(int64_t v) { MinValue_ = v; }

  // Recomputes the indicator lines and the value range of the visible window. The price
  // pane's range reaches past its bars and lines by kQzrKLineStrokeRoom points at either end
  // of its drawing rectangle, so a line at the top or bottom of the range is drawn whole.
  void CalculateValue();
  // Bars the chart must request so the visible width and the warm-up are covered.
  int32_t getNeedNumber() const;
  double ValueToVertPos(const gfx::Rect& rect, int64_t value) const;
  void onGetCursorValue();
  std::string getValueString(int64_t value) const;
  // A bar's time as the time axis prints it: "MM/DD HH:MM" for the minute cycles, whose
  // times are MMDDHHMM, "YYYY/MM/DD" for the others.
  std::string getTimeString(uint32_t time) const;
  // Whether the cycle's bar times carry the clock (the minute cycles).
  bool cycleHasClock() const;

  // Geometry: lays out the drawing and parameter rectangles inside the pane rectangle,
  // with h the height of one Chinese character in the chart font. NO when nothing is left
  // to draw in.
  bool drawBackGround(const gfx::Rect& paneRect, double alpha);
  gfx::Rect getDrawRect() const { return KLineDrawRect_; }
  gfx::Rect KLineParamRect() const { return KLineParamRect_; }

  // Storage for the lines of the indicator shown over the bars there are now, made ahead of
  // the next calculation, which then allocates no line.
  void reserveLines();
  // Indicator calculations, each replacing the lines.
  void CalculateParamValues();
  void CalculateKLineValues();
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

protected:
  // The owner's bars; empty when the owner is gone.
  const std::vector<qzrTechValue>& bars() const;
  // Empties the lines; false when the pane has no parameter set (no lines then).
  bool beginLines();
  // Makes n empty lines.
  void makeLines(int32_t n);
  // Makes n lines of `size` entries whose values are left unspecified: the calculation
  // writes every entry. A line of an earlier calculation at least that long is cut to size
  // without a write, so a recalculation writes each entry once.
  void makeSizedLines(int32_t n, std::size_t size);
  // An empty line, with the capacity of a line of an earlier calculation when there is one.
  Line takeLine();
  // Per-bar terms and window queues of the calculation running, in storage kept between
  // calculations (grown, never shrunk), so a recalculation allocates nothing.
  double* realScratch(std::size_t count);
  int64_t* wholeScratch(std::size_t count);
  // Gives the first count lines one no-value entry per bar.
  void markNoValue(std::size_t count);
  // Makes one empty line per parameter shown; false, with the lines made so far left
  // empty, when a parameter below 1 is met.
  bool makeParameterLines();
  const std::vector<int32_t>& params() const { return techParamSet_->ayParams(); }
  int32_t valueNums() const { return techParamSet_->valueNums(); }

private:
  void initZhibiaoData();
  void applyValueScale();
  // Takes the lines back for the next calculation, storage and entries kept.
  void recycleLines();
  // A line of an earlier calculation (entries kept) or a new empty one.
  Line takeSpareLine();
  void CalculateVolMaxMinValue();
  void CalculatePriceMaxMinValue();
  void CalculateParamMaxMinValue();
  void LeaveStrokeRoom();
  int32_t visibleCount(std::size_t total) const;

  std::weak_ptr<qzrTechObjDelegate> techView_;
  gfx::Rect KLineDrawRect_;
  gfx::Rect KLineParamRect_;
  int32_t KLineZhibiao_ = kTechKLine;
  bool bIsDrawParams_ = true;
  double fKLineViewChangeHeight_ = 0;
  int32_t kLineOutFund_ = 0;
  bool bIsShowCheDan_ = true;
  int32_t KLineStart_ = 0;
  int32_t KLineCount_ = 2147483647;
  int32_t KLineCellWidth_ = 0;
  int32_t KLineWidth_ = 0;
  double YAxisWidth_ = 0;
  int32_t KLineAxisStyle_ = 3;
  gfx::Point KLineCursor_;
  int32_t KLineCurIndex_ = 0;
  bool KLineDrawCursor_ = false;
  int64_t KLineCursorValue_ = 0;
  std::string techName_;
  std::optional<qzrtechParamSet> techParamSet_;
  std::vector<Line> ayParamsValue_;
  std::vector<Line> spareLines_;  // lines of earlier calculations, last line first
  std::vector<double> realScratch_;
  std::vector<int64_t> wholeScratch_;
  int64_t MaxValue_ = 0;
  int64_t MinValue_ = 2147483647;
  int32_t lDiv_ = 1;
  int32_t lDecimal_ = 0;
  int32_t priceDivPower_ = 0;   // last K-line head scale
  int32_t priceDecimal_ = 0;
  bool bShowLeftInSide_ = false;
  bool bShowMaxMin_ = false;
  int32_t KLineCycleStyle_ = 0;
};
