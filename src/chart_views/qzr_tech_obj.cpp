/*
 * Setup and clearing exist in both bases, so each call runs through both.
 */
#include "chart_views/qzr_tech_obj.h"

void qzrTechObj::initdata() {
  qzrHqBaseView::initdata();
  qzrTechPane::initdata();
}

void qzrTechObj::onClearData() {
  qzrHqBaseView::onClearData();
  qzrTechPane::onClearData();
}

// p must be in KLineParamRect's coordinates; no conversion happens here.
bool qzrTechObj::ParamRectContainsPoint(gfx::Point p) const { return !isHidden() && KLineParamRect().contains(p); }
