// QZRUIFundFlowsView: the intraday fund-flow chart of one stock. It requests the day's
// points on the quote link (action 20118), then on every refresh tick only what follows the
// last point held, and draws the accumulated net inflow as a line coloured by its sign on
// the trend chart's time axis (its owner hands it the trend chart's point count and axis
// width), with a value axis, a cursor line and a top row naming the net, main-force, large,
// medium and small flows at the cursor. qzrFundFlowsValue is one point as the server sent it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/geometry.h"
#include "platform/sys/object.h"
#include "platform/ui/touch.h"

// One point: the texts the server sent ("-356.80万", "0.05亿"); a column the answer left
// empty is absent.
class qzrFundFlowsValue : public sys::Object {
public:
  using Text = std::optional<std::string>;
  std::string className() const override { return "qzrFundFlowsValue"; }

  const Text& pTime() const { return pTime_; }
  void setPTime(Text v) { pTime_ = std::move(v); }
  const Text& pJing() const { return pJing_; }
  void setPJing(Text v) { pJing_ = std::move(v); }
  const Text& pZhuLi() const { return pZhuLi_; }
  void setPZhuLi(Text v) { pZhuLi_ = std::move(v); }
  const Text& pDaHu() const { return pDaHu_; }
  void setPDaHu(Text v) { pDaHu_ = std::move(v); }
  const Text& pZhongHu() const { return pZhongHu_; }
  void setPZhongHu(Text v) { pZhongHu_ = std::move(v); }
  const Text& pSanHu() const { return pSanHu_; }
  void setPSanHu(Text v) { pSanHu_ = std::move(v); }

private:
  Text pTime_;     // time of the point
  Text pJing_;     // net inflow
  Text pZhuLi_;    // main force
  Text pDaHu_;     // large orders
  Text pZhongHu_;  // medium orders
  Text pSanHu_;    // small orders
};

class QZRUIFundFlowsView : public qzrHqBaseView {
public:
  // A net value the range and the line skip (2 to the 31st); no answer text gives it.
  static constexpr float kInvalidValue = 2147483648.0f;
  // The most points the chart keeps: a first request asks for this many, and rows that
  // would go past it are dropped.
  static constexpr std::size_t kMaxPoints = 1000;
  // The point count used while the owner has given none (a trading day's minutes).
  static constexpr int32_t kDefaultMaxCount = 241;
  // Room above the plot for the top row.
  static constexpr float kTopHeight = 20;

  // A chart that has joined the quote link's listeners (it leaves them when hidden or
  // removed from its superview).
  static std::shared_ptr<QZRUIFundFlowsView> create(gfx::Rect frame);
  explicit QZRUIFundFlowsView(gfx::Rect frame);
  std::string className() const override { return "QZRUIFundFlowsView"; }

  // The base's set-up, the quote background, no points, listener of the quote link,
  // cursor off, no drag.
  void initdata();

  // Sends the request when requests are on and a stock with a code is set; a new code
  // drops the points first. The argument is not used.
  void onRequestData(bool newStock) override;
  // Takes the answer to this chart's current request (always answers 0).
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Hidden: no requests and off the listener list; shown: on it, and a request at once.
  void setHidden(bool hidden) override;

  // ---- drawing: net line, axis, cursor line, top row
  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void DrawMap(gfx::Rect rect);
  void DrawBG(gfx::Rect rect);
  void DrawCurLine(gfx::Rect rect);
  void DrawTop(gfx::Rect rect);
  // A line 1.0 wide; nothing when both ends are one point.
  void DrawLine(gfx::Point first, gfx::Point second, const gfx::Color& color);
  // The line through the first count values; invalid values are skipped without a step.
  void DrawPointChangeLineMap(std::span<const float> values, std::size_t count);
  // y of a value in the plot: the range spans the plot from a point below the top row (the
  // maximum) to a point above the bottom edge (the minimum); an empty range is a flat line
  // through the plot's middle.
  float ValueToPoint(float value) const;
  // The range of the valid net values held (0 to 0 when there is none).
  void GetMinAndMax();

  // ---- texts
  // The number of a value text in ten thousand: a trailing "万" or "亿" (times 10,000) is
  // taken off; no text gives 0.
  static float NSstringChangFloat(const std::optional<std::string>& text);
  // How the top row shows a value: "-356.80万" as "-356万"; any other text as it is.
  static std::string ValueSubstring(std::string_view text);
  // An axis label: "1.23亿" from 12300, "356.80万" from 356.8.
  static std::string AxisLabelText(float value);
  // The width the widest of the three axis labels (minimum, middle, maximum) needs in
  // "HelveticaNeue" 12. The labels shrink (to 8 points at the least) when it is wider than
  // the axis area the trend chart above leaves, so they keep their sign and digits.
  float GetLeftMargin() const;
  // The axis labels' font, sized by GetLeftMargin against fLeftWidth.
  gfx::Font axisLabelFont() const;

  // ---- touch: a drag moves the cursor, lifting the finger toggles it (a drag leaves it on)
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

  // ---- state
  const std::vector<std::shared_ptr<qzrFundFlowsValue>>& ayFundFlowsValues() const { return ayFundFlowsValues_; }
  const std::string& pPreStockCode() const { return pPreStockCode_; }
  // The net value of point i at index i, one per point held.
  std::span<const float> fFundFlowsJinE() const { return fFundFlowsJinE_; }
  std::span<float> fFundFlowsJinE() { return fFundFlowsJinE_; }
  int32_t nMaxCount() const { return nMaxCount_; }
  void setNMaxCount(int32_t count) { nMaxCount_ = count; }
  float fLeftWidth() const { return fLeftWidth_; }
  void setFLeftWidth(float width) { fLeftWidth_ = width; }
  gfx::Point pCurPoint() const { return pCurPoint_; }
  void setPCurPoint(gfx::Point point) { pCurPoint_ = point; }
  bool bCursorLine() const { return bCursorLine_; }
  void setBCursorLine(bool on) { bCursorLine_ = on; }
  bool Move() const { return Move_; }
  float fTwoPointWidth() const { return fTwoPointWidth_; }
  float fMinValue() const { return fMinValue_; }
  float fMaxValue() const { return fMaxValue_; }

private:
  void sendFundFlowsRequest();
  void clearPoints();
  // Puts an answer's data row at a position: over the point held there, or as the next one.
  void placeRow(const std::vector<std::string>& columns, std::size_t position);
  // x of point i.
  float pointX(std::size_t index) const;

  std::vector<std::shared_ptr<qzrFundFlowsValue>> ayFundFlowsValues_;
  std::string pPreStockCode_;
  gfx::Context* context_ = nullptr;  // the context of the drawing pass in progress
  std::vector<float> fFundFlowsJinE_;
  float fTwoPointWidth_ = 0;
  float fMinValue_ = 0;
  float fMaxValue_ = 0;
  bool bCursorLine_ = false;
  bool Move_ = false;
  int32_t nMaxCount_ = 0;
  float fLeftWidth_ = 0;
  gfx::Point pCurPoint_;
  // The position the current request asked from: its answer's rows start there.
  std::size_t nRequestStart_ = 0;
};
