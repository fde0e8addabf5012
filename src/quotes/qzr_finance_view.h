// The finance panel of one security: its key financial figures ("每股收益:0.52" and the like),
// asked for with action 37 and drawn as 30-point name/value lines, inside a scroll view of
// its own or directly in the panel when the owner scrolls.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/context.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

// The drawing view: one 30-point line per row that has a name, "暂无资讯内容" before data.
class qzrFinaceInView : public ui::View {
public:
  static constexpr double kRowHeight = 30;
  // Rows past this many are not drawn.
  static constexpr std::size_t kMaxLines = 38;

  explicit qzrFinaceInView(gfx::Rect frame);
  std::string className() const override { return "qzrFinaceInView"; }

  // Rows of the answer's Grid; only column 0 ("name:value") is read.
  void setFinaceData(std::optional<std::vector<std::vector<std::string>>> rows);
  const std::vector<std::vector<std::string>>& ayData() const { return ayData_; }
  bool bHaveFinace() const { return bHaveFinace_; }

  void DrawBackground(gfx::Context& context);
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  std::vector<std::vector<std::string>> ayData_;
  bool bHaveFinace_ = false;
};

class qzrFinanceView : public qzrHqBaseView {
public:
  static constexpr const char* kFinanceAction = "37";

  // insertToScroll YES: the drawing view sits in the panel and the owner scrolls it.
  static std::shared_ptr<qzrFinanceView> create(gfx::Rect frame, bool insertToScroll = false);
  qzrFinanceView(gfx::Rect frame, bool insertToScroll);
  std::string className() const override { return "qzrFinanceView"; }

  void initdata();
  void initsubframe();
  void setFrame(gfx::Rect frame) override;
  double GetFinaceViewHeight() const;
  // Redraws the panel and its drawing view.
  void setNeedsDisplay();

  void onRequestData(bool newStock) override;
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  void onClearData() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

  ui::ScrollView* scrollView() const { return scrollView_.get(); }
  qzrFinaceInView* finaceInView() const { return finaceInView_.get(); }
  bool bInsertToScroll() const { return bInsertToScroll_; }

private:
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<qzrFinaceInView> finaceInView_;
  bool bInsertToScroll_ = false;
};
