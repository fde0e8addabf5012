// qzrListDetailView: one grid row shown as a vertical list of column titles and their
// values, in the read-only table of the form controls inside a scrolling view. A trade form
// lays it over its grid (tag 8995) and the row-detail page shows it as its content.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "controls/qzr_grid_data.h"
#include "platform/ui/scroll_view.h"

class qzrUIBaseControlsView;

class qzrListDetailView : public ui::ScrollView {
public:
  qzrListDetailView() = default;
  explicit qzrListDetailView(gfx::Rect frame) : ui::ScrollView(frame) {}
  std::string className() const override { return "qzrListDetailView"; }

  // The trade background; the table is made on the first call (no border, detail rows, no
  // rounded corners, fixed row heights) and covers the bounds on every call.
  void setFrame(gfx::Rect frame) override;
  // A sideways drag is left to the swipes that step through rows: the view scrolls only
  // vertically, so its own drag does not begin for a mostly horizontal movement.
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override;
  // New titles and values (the texts of the grid's titles and cells; a missing one is "").
  void SetDetailData(const std::vector<std::string>& titles, const std::vector<std::string>& content);
  // New values under the same titles.
  void SetDetailData(const std::vector<std::string>& content);
  // The texts of grid titles and cells ("" for a missing one).
  static std::vector<std::string> textsOf(const std::vector<QZRGridDataTitlePtr>& titles);
  static std::vector<std::string> textsOf(const QZRGridRow& cells);
  // Takes no button: always NO.
  bool OnToolbarMenuClick(ui::View* sender) { return false; }
  // Closes: the form gets setToolBarBtn, then the view leaves its superview.
  void OnReturnBack();

  const std::vector<std::string>& pAyTitle() const { return pAyTitle_; }
  const std::vector<std::string>& pAyContent() const { return pAyContent_; }
  std::shared_ptr<sys::Object> qzrdelegate() const { return qzrdelegate_.lock(); }
  void setQzrdelegate(std::weak_ptr<sys::Object> d) { qzrdelegate_ = std::move(d); }
  qzrUIBaseControlsView* table() const { return table_.get(); }

private:
  void showPairs();

  std::shared_ptr<qzrUIBaseControlsView> table_;
  std::vector<std::string> pAyTitle_;
  std::vector<std::string> pAyContent_;
  std::weak_ptr<sys::Object> qzrdelegate_;
};
