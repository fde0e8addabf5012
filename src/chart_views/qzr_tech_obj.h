// qzrTechObj: one pane of the K-line chart as a quote view. The pane model (visible window,
// indicator lines, value range, geometry) is qzrTechPane; this class gives it the view's
// place in the chart's view tree, its hidden state and the quote view's base. The chart
// owns its panes and feeds them; a pane never joins the quote link itself. The chart draws
// each pane from its own drawing: the frame (drawBackGround with a context), then drawKLine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "charts/qzr_tech_pane.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/geometry.h"

struct TNewKLineHead;
struct TNewPriceData;
namespace gfx {
class Context;
}

class qzrTechObj : public qzrHqBaseView, public qzrTechPane {
public:
  qzrTechObj() = default;
  explicit qzrTechObj(gfx::Rect frame) : qzrHqBaseView(frame) {}
  std::string className() const override { return "qzrTechObj"; }

  // The quote view's defaults first, then the pane's.
  void initdata();
  // The quote view's clear first, then the pane forgets its lines and range.
  void onClearData() override;

  // Whether a touch at p lands on the parameter row; NO while the pane is hidden.
  bool ParamRectContainsPoint(gfx::Point p) const;

  // ---- drawing (qzr_tech_obj_draw.cpp), in the pane's geometry and range
  // The geometry alone (nothing drawn).
  using qzrTechPane::drawBackGround;
  // The geometry, then the frame: background, outline and the separators.
  bool drawBackGround(const gfx::Rect& paneRect, double alpha, gfx::Context& context);
  // Bars, lines, parameter row, axes and cursor at the alpha, in that order.
  void drawKLine(double alpha, gfx::Context& context);
  void onDrawKLineValues(gfx::Context& context);
  void onDrawParamLines(gfx::Context& context);
  void onDrawParams(gfx::Context& context);
  void onDrawOutFundParams(gfx::Context& context);
  // The tablet's fund figures at the right end of the parameter row; nothing without a record.
  void onDrawOutFundParams_ipadAdd(gfx::Context& context, const TNewPriceData* record, const TNewKLineHead& head,
                                   bool isHB);
  void onDrawAxis(gfx::Context& context);
  void onDrawYAxis(gfx::Context& context, int32_t nums);
  void onDrawXAxis(gfx::Context& context);
  void onDrawCursor(gfx::Context& context);
  void onDrawPKLineStyle(gfx::Context& context);
  void onDrawAmericaLineStyle(gfx::Context& context);
  void onDrawOutFundLineStyle(gfx::Context& context);
  void onDrawVolStyle(gfx::Context& context, const gfx::Rect& rect, const std::vector<qzrTechValue>& values,
                      int64_t maxvalue);
  void onDrawLinesStyle(gfx::Context& context, const gfx::Rect& rect, int32_t valueIndex, int64_t maxValue,
                        int64_t minValue);
  // Bars of the values from the position of the reference; the scale is the rectangle's
  // height over maxdiff, no bars when maxdiff is 0.
  void onDrawMACDStyle(gfx::Context& context, const gfx::Rect& rect, const Line& values, int64_t reference,
                       int64_t maxdiff);
  void drawCircle(gfx::Context& context, gfx::Point center, int32_t type);
};
