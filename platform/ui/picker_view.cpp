/*
 * Keeps one selected row per component and draws the rows around it, asking the data source and
 * delegate afresh for counts, titles and heights instead of caching them. Reloading sizes the
 * selection list to the component count and pulls each selection back into range. Selections from
 * code and from the user share one path, and the user's pick adds the delegate call.
 */
#include "platform/ui/picker_view.h"

#include <algorithm>

#include "platform/gfx/context.h"

namespace ui {

PickerView::PickerView() : PickerView(gfx::Rect(0, 0, 320, kHeight)) {}

PickerView::PickerView(gfx::Rect frame) : View(frame) { setBackgroundColor(gfx::Color::white()); }

long PickerView::numberOfComponents() const {
  auto ds = dataSource_.lock();
  // The data source takes a non-const picker, hence the cast in this const getter. A source that
  // is gone and one that returns no value both give the default.
  auto n = ds ? ds->numberOfComponentsInPickerView(const_cast<PickerView&>(*this)) : std::nullopt;
  return std::max(0L, n.value_or(1));
}

long PickerView::numberOfRowsInComponent(long component) const {
  auto ds = dataSource_.lock();
  auto n = ds ? ds->numberOfRowsInComponent(const_cast<PickerView&>(*this), component) : std::nullopt;
  return std::max(0L, n.value_or(0));
}

std::string PickerView::titleForRow(long row, long component) const {
  auto d = delegate_.lock();
  auto t = d ? d->titleForRow(const_cast<PickerView&>(*this), row, component) : std::nullopt;
  return t.value_or("");
}

double PickerView::rowHeightForComponent(long component) const {
  auto d = delegate_.lock();
  auto h = d ? d->rowHeightForComponent(const_cast<PickerView&>(*this), component) : std::nullopt;
  return h.value_or(kRowHeight);
}

void PickerView::reloadAllComponents() {
  long n = numberOfComponents();
  // Selections of components that remain are kept, new ones start at row 0, and the loop below
  // then fits each to its row count.
  selected_.resize(static_cast<std::size_t>(n), 0);
  for (long c = 0; c < n; ++c) reloadComponent(c);
  setNeedsDisplay();
}

void PickerView::reloadComponent(long component) {
  if (component < 0 || component >= static_cast<long>(selected_.size())) return;
  long rows = numberOfRowsInComponent(component);
  long& sel = selected_[static_cast<std::size_t>(component)];
  // With no rows the clamp's upper bound would be -1, so that case is set to 0 by hand. A
  // selection of 9 with 5 rows left becomes 4.
  sel = rows == 0 ? 0 : std::clamp(sel, 0L, rows - 1);
  setNeedsDisplay();
}

long PickerView::selectedRowInComponent(long component) const {
  if (component < 0 || component >= static_cast<long>(selected_.size())) return -1;
  if (numberOfRowsInComponent(component) == 0) return -1;
  return selected_[static_cast<std::size_t>(component)];
}

void PickerView::selectRow(long row, long component, bool) {
  if (component < 0) return;
  // The list may grow here, so a component can be selected before a reload has made room for it.
  if (component >= static_cast<long>(selected_.size())) selected_.resize(static_cast<std::size_t>(component) + 1, 0);
  long rows = numberOfRowsInComponent(component);
  if (rows == 0) return;
  selected_[static_cast<std::size_t>(component)] = std::clamp(row, 0L, rows - 1);
  setNeedsDisplay();
}

void PickerView::pickRow(long row, long component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return;
  selectRow(row, component, true);
  // The delegate may drop the last reference to this picker during the call, so a strong one is
  // held until it returns. The new row is already stored, so the delegate can read it back.
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->didSelectRow(*this, row, component);
}

void PickerView::drawRect(gfx::Context& ctx, gfx::Rect) {
  gfx::Rect b = bounds();
  long components = numberOfComponents();
  if (components == 0) return;
  double w = b.size.width / static_cast<double>(components);
  const auto& m = gfx::FontMetrics::current();
  gfx::Font font = gfx::Font::system(20);
  for (long c = 0; c < components; ++c) {
    double rh = rowHeightForComponent(c);
    long sel = selectedRowInComponent(c);
    long rows = numberOfRowsInComponent(c);
    double mid = b.midY();
    // Up to seven rows show, three on either side of the selection. At the default height they
    // cover 7 * 32 = 224 points, enough for the default 216. An empty component has selection -1
    // and no rows, so the loop does not run.
    for (long r = std::max(0L, sel - 3); r < rows && r <= sel + 3; ++r) {
      // The selected row is centred: in a 216-point view with 32-point rows it starts at 108 - 16
      // = 92, and the next row at 124.
      double y = mid + (r - sel) * rh - rh / 2;
      ctx.setFillColor(r == sel ? gfx::Color::black() : gfx::Color::grey(0.45));
      gfx::TextOptions o;
      o.alignment = gfx::TextAlignment::Center;
      o.lineBreak = gfx::LineBreakMode::TruncatingTail;
      ctx.drawText(titleForRow(r, c), gfx::Point{c * w, y + (rh - m.lineHeight(font)) / 2}, w, font, o);
    }
  }
  ctx.setFillColor(gfx::Color::grey(0.8));
  // The two lines frame the centre row by the first component's row height, across the full width.
  double rh = rowHeightForComponent(0);
  ctx.fillRect(gfx::Rect(0, b.midY() - rh / 2, b.size.width, 0.5));
  ctx.fillRect(gfx::Rect(0, b.midY() + rh / 2, b.size.width, 0.5));
}

}  // namespace ui
