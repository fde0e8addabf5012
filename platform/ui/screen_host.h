// ui::ScreenHost: what shows the screen of ui::Application. A host presents frames of
// Renderer::renderScreen only when the screen-changed signal is up; the desktop window
// (app/) uploads them to its texture, the headless host keeps the last one for scripted
// walks and tests. Input reaches the platform through ui::HostInput.
#pragma once
#include <cstddef>
#include <memory>

namespace gfx {
class CairoContext;
}

namespace ui {

class ScreenHost {
public:
  virtual ~ScreenHost() = default;

  // Pixels per point of the frames (the window's zoom).
  virtual double frameScale() const = 0;
  // When the screen changed: renders it and presents the frame. Answers whether it did.
  bool presentIfChanged();
  // Renders and presents whatever the signal says (a window uncovered, a forced frame).
  void presentNow();
  std::size_t framesPresented() const { return frames_; }

protected:
  // Shows a rendered frame; the host may keep it.
  virtual void present(std::unique_ptr<gfx::CairoContext> frame) = 0;

private:
  std::size_t frames_ = 0;
};

// A host without a display: frames are kept, not shown.
class HeadlessScreenHost : public ScreenHost {
public:
  explicit HeadlessScreenHost(double scale = 0);
  ~HeadlessScreenHost() override;
  double frameScale() const override;
  // The last frame presented (nullptr before the first).
  const gfx::CairoContext* lastFrame() const { return last_.get(); }

protected:
  void present(std::unique_ptr<gfx::CairoContext> frame) override;

private:
  double scale_;
  std::unique_ptr<gfx::CairoContext> last_;
};

}  // namespace ui
