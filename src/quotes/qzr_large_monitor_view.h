// The large-order monitor of one security: how much of the day's active buying and selling
// fell into four order-size classes, as two tables, a pie of the eight class values and, on
// phones, a small extra table. It asks with action 20119 on every refresh tick once its
// host has given it a stock with a request.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/geometry.h"

class qzrLargeMonitorView : public qzrHqBaseView {
public:
  static constexpr const char* kLargeMonitorAction = "20119";
  using Rows = std::vector<std::vector<std::string>>;

  static std::shared_ptr<qzrLargeMonitorView> create(gfx::Rect frame);
  explicit qzrLargeMonitorView(gfx::Rect frame);
  ~qzrLargeMonitorView() override;
  std::string className() const override { return "qzrLargeMonitorView"; }

  // Joins the quote link's listeners but asks nothing until a host turns requests on.
  void initdata();

  void onRequestData(bool newStock) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  void onClearData() override;

  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  void onDrawView(gfx::Context& context, gfx::Rect rect);
  void drawBackGroundRect(gfx::Context& context, gfx::Rect rect);
  void drawLargeInfo(gfx::Context& context, gfx::Rect rect);
  // Slices from angle 0 in the order of the values, each in its colour; nothing when the
  // values add up to 1e-6 or less.
  void DrawPie(gfx::Context& context, gfx::Point center, double radius, const std::vector<double>& values,
               const std::vector<gfx::Color>& colours);
  void drawOther(gfx::Context& context, gfx::Rect rect);

  const Rows& ayGridData() const { return ayGridData_; }
  void setAyGridData(Rows rows) { ayGridData_ = std::move(rows); }
  const Rows& ayOtherData() const { return ayOtherData_; }
  void setAyOtherData(Rows rows) { ayOtherData_ = std::move(rows); }
  const std::vector<std::string>& ayRGB() const { return ayRGB_; }
  void setAyRGB(std::vector<std::string> colours) { ayRGB_ = std::move(colours); }
  const std::vector<std::string>& ayPieData() const { return ayPieData_; }
  void setAyPieData(std::vector<std::string> values) { ayPieData_ = std::move(values); }
  const std::vector<gfx::Color>& ayBinData() const { return ayBinData_; }
  void setAyBinData(std::vector<gfx::Color> colours) { ayBinData_ = std::move(colours); }

  gfx::Rect rcPie() const { return rcPie_; }
  gfx::Rect rcInfo() const { return rcInfo_; }
  gfx::Rect rcOhter() const { return rcOhter_; }
  bool bHave() const { return bHave_; }

private:
  Rows ayGridData_;
  Rows ayOtherData_;
  std::vector<std::string> ayRGB_;
  std::vector<std::string> ayPieData_;
  // The class (0-7) of each pie value, so a missing class row shifts no colour.
  std::vector<std::size_t> pieClasses_;
  std::vector<gfx::Color> ayBinData_;
  gfx::Rect rcPie_;
  gfx::Rect rcInfo_;
  gfx::Rect rcOhter_;
  bool bHave_ = false;
};
