// qzrMessageLabel: a transient notice: a rounded label with a message over a dimmed screen
// (the message box's dimming view, tag 629145, shared with it) that goes away by itself
// after 2 seconds.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/ui/view.h"

namespace sys {
class Timer;
}
namespace ui {
class Label;
}

// Style entries of setArrtibuteForShow: a font, a colour, an integer or a decimal value.
using QzrLabelAttribute = std::variant<gfx::Font, gfx::Color, int64_t, double>;
using QzrLabelAttributes = std::map<std::string, QzrLabelAttribute>;

class qzrMessageLabel : public ui::View {
public:
  static constexpr double kShowSeconds = 2.0;
  static constexpr double kHideSeconds = 0.2;
  static constexpr const char* kHideAnimation = "hideSelectionView";

  qzrMessageLabel();
  explicit qzrMessageLabel(gfx::Rect frame);
  ~qzrMessageLabel() override;
  std::string className() const override { return "qzrMessageLabel"; }

  // Keys: "qzrLabelContentFont" (font), "qzrLabelTextColor", "qzrLabelBackgroudnColor"
  // (colours), "qzrLabelTextAligment", "qzrLabelShowPosition" (integers),
  // "qzrLabelCornRadius" (decimal). A missing key leaves its field as it is.
  void setArrtibuteForShow(const QzrLabelAttributes& attributes);

  // The view is not used: the notice goes onto the key window. An empty message shows
  // nothing and starts no timer.
  void ShowForView(ui::View* view);
  void hide();

  int32_t nTextAlignment() const { return nTextAlignment_; }
  void setNTextAlignment(int32_t v) { nTextAlignment_ = v; }
  double fCornRadius() const { return fCornRadius_; }
  void setFCornRadius(double v) { fCornRadius_ = v; }
  int32_t nShowPosition() const { return nShowPosition_; }
  void setNShowPosition(int32_t v) { nShowPosition_ = v; }
  ui::Label* pLabel() const { return pLabel_.get(); }
  const gfx::Font& pContentFont() const { return pContentFont_; }
  void setPContentFont(gfx::Font f) { pContentFont_ = std::move(f); }
  const gfx::Font& pTitleFont() const { return pTitleFont_; }
  const std::string& nsContent() const { return nsContent_; }
  void setNsContent(std::string v) { nsContent_ = std::move(v); }
  ui::View* pBackView() const { return pBackView_.get(); }
  const gfx::Color& pBackColor() const { return pBackColor_; }
  void setPBackColor(gfx::Color c) { pBackColor_ = std::move(c); }
  const gfx::Color& pTextColor() const { return pTextColor_; }
  void setPTextColor(gfx::Color c) { pTextColor_ = std::move(c); }

private:
  int32_t nTextAlignment_ = -1;
  double fCornRadius_ = 2.5;
  int32_t nShowPosition_ = 0;
  std::shared_ptr<ui::Label> pLabel_;
  gfx::Font pContentFont_;
  gfx::Font pTitleFont_;
  std::string nsContent_;
  std::shared_ptr<ui::View> pBackView_;
  gfx::Color pBackColor_;
  gfx::Color pTextColor_;
  std::shared_ptr<sys::Timer> timer_;
};
