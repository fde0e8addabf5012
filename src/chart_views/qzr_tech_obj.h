// qzrTechObj: one pane of the K-line chart as a quote view. The pane model (visible window,
// indicator lines, value range, geometry) is qzrTechPane; this class gives it the view's
// place in the chart's view tree, its hidden state and the quote view's base. The chart
// owns its panes and feeds them; a pane never joins the quote link itself.
#pragma once
#include <string>

#include "charts/qzr_tech_pane.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/geometry.h"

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
};
