/*
 * Shows one grid row as title and value pairs in a table that fills a scroll view. setFrame makes
 * the table and must have run before SetDetailData can display anything; until then the pairs are
 * only stored. Both SetDetailData forms go through showPairs, which matches values to titles by
 * position, so the values-only form relies on titles given earlier. On closing, the owner is told
 * first and the view is removed afterwards.
 */
#include "trade/qzr_list_detail_view.h"

#include <algorithm>
#include <cmath>

#include "controls/qzr_ui_base_controls_view.h"
#include "core/qzr_skin.h"
#include "framework/qzr_theme_color.h"
#include "platform/gfx/color.h"
#include "platform/sys/hooks.h"
#include "platform/ui/gesture_recognizer.h"
#include "trade/qzr_base_trade_view.h"

std::vector<std::string> qzrListDetailView::textsOf(const std::vector<QZRGridDataTitlePtr>& titles) {
  std::vector<std::string> texts;
  texts.reserve(titles.size());
  // A null title still takes a place, so later titles stay level with their cells.
  for (const auto& title : titles) texts.push_back(title ? title->text : std::string());
  return texts;
}

std::vector<std::string> qzrListDetailView::textsOf(const QZRGridRow& cells) {
  std::vector<std::string> texts;
  texts.reserve(cells.size());
  for (const auto& cell : cells) texts.push_back(cell ? cell->text : std::string());
  return texts;
}

void qzrListDetailView::setFrame(gfx::Rect frame) {
  ui::ScrollView::setFrame(frame);
  setBackgroundColor(qzrThemeColor::qzrThemeBackgroundColorJY());
  if (!table_) {
    table_ = std::make_shared<qzrUIBaseControlsView>();
    table_->setClBackground(qzrThemeColor::qzrThemeBackgroundColorJY());
    table_->setBGridLine(false);
    table_->setBDetailShow(true);
    table_->setNRadius(0);
    table_->setBAutoCalcul(false);
    addSubview(table_);
  }
  table_->setFrame(gfx::Rect(0, 0, frame.size.width, frame.size.height));
  // Runs on later calls too, so with qzrBlackTitle() false the table ends up white, not in the
  // trade colour set when it was made.
  if (!qzrBlackTitle()) table_->setClBackground(gfx::Color::white());
}

bool qzrListDetailView::gestureRecognizerShouldBegin(ui::GestureRecognizer& g) {
  if (&g == panGestureRecognizer() && contentSize().width <= bounds().size.width) {
    const gfx::Point moved = panGestureRecognizer()->translationInView(this);
    // A move of (12, 5) is refused here, while (5, 12) goes on to the base class's own decision.
    if (std::abs(moved.x) > std::abs(moved.y)) return false;
  }
  return ui::ScrollView::gestureRecognizerShouldBegin(g);
}

void qzrListDetailView::SetDetailData(const std::vector<std::string>& titles, const std::vector<std::string>& content) {
  pAyTitle_ = titles;
  pAyContent_ = content;
  showPairs();
}

void qzrListDetailView::SetDetailData(const std::vector<std::string>& content) {
  pAyContent_ = content;
  showPairs();
  setContentOffset(gfx::Point(0, 0));
}

void qzrListDetailView::showPairs() {
  setContentOffset(gfx::Point(0, 0));
  if (!table_) return;
  // One row per title: a row with fewer cells than titles shows "" for the missing ones,
  // cells beyond the titles are left out (the table takes pairs only).
  std::vector<std::string> values = pAyContent_;
  values.resize(pAyTitle_.size());
  table_->setListViewData(pAyTitle_, values);
  const gfx::Size tableSize = table_->frame().size;
  if (tableSize.height != bounds().size.height - 20) setContentSize(tableSize);
}

void qzrListDetailView::OnReturnBack() {
  // Holds the view until this method ends, since the owner's setToolBarBtn or leaving the
  // superview may drop the last other reference.
  auto keep = weak_from_this().lock();
  if (auto owner = qzrdelegate()) {
    // An owner that is not a qzrBaseTradeView gets the same call by method name.
    if (auto* form = dynamic_cast<qzrBaseTradeView*>(owner.get())) form->setToolBarBtn();
    else sys::perform(*owner, "setToolBarBtn");
  }
  removeFromSuperview();
}
