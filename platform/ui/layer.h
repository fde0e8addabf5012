// ui::Layer: the drawing attributes every view carries (background, corner radius, border,
// shadow, clipping, z position) and the animations running on it.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"

namespace ui {

class Animation;

class Layer {
public:
  Layer();
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  gfx::Color backgroundColor;
  double cornerRadius = 0;
  double borderWidth = 0;
  gfx::Color borderColor;
  gfx::Color shadowColor;
  gfx::Size shadowOffset{0, -3};
  double shadowOpacity = 0;
  double shadowRadius = 3;
  std::optional<gfx::Rect> shadowPath;  // a rect path; none = the layer's bounds
  bool masksToBounds = false;
  double zPosition = 0;

  // Animations by key. Adding under a key in use replaces (and stops) the old one.
  void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  std::shared_ptr<Animation> animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  // Running animations that change the named property ("position", "bounds", "opacity",
  // "transform", "backgroundColor"), oldest first.
  std::vector<std::shared_ptr<Animation>> animationsFor(const std::string& keyPath) const;
  bool hasAnimations() const { return !animations_.empty(); }

  // Called by the animation when it ends.
  void forget(const Animation* animation);

private:
  std::vector<std::pair<std::string, std::shared_ptr<Animation>>> animations_;
};

}  // namespace ui
