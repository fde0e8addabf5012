// ui::SidePanelController: a container around a centre controller that slides the centre
// aside to uncover a panel on its left or on its right. Each side holds a preloaded
// controller and an offset: the points of the centre that stay visible while that side is
// open. Opening and closing animate on the clock; a pan follows the finger and, released,
// opens the side when the centre travelled past half of the way (more than half of the
// width less the offset), else closes it. While closed a pan starts only on the views the
// interaction flags name; while a side is open the visible strip of the centre takes a
// pan or a tap (a tap closes). The delegate hears will/did open and close, names extra
// views that carry the pan, and may limit the sides a pan on a view moves.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/ui/view_controller.h"

namespace ui {

class GestureRecognizer;
class PanGestureRecognizer;
class SidePanelController;
class View;

// Sides, as bits (the values are what the application reports as the side to close).
enum SidePanelSide : unsigned {
  SidePanelNone = 0,
  SidePanelLeft = 2,
  SidePanelRight = 4,
  SidePanelTop = 8,
  SidePanelBottom = 16,
};

// Where a pan may start while no side is open, besides the views the delegate names (those
// always carry the pan).
enum SidePanelInteraction : unsigned {
  SidePanelInteractionNone = 0,
  SidePanelInteractionNavigationBar = 2,  // the centre's navigation bar(s)
  SidePanelInteractionContentView = 4,    // anywhere on the centre
};

class SidePanelControllerDelegate {
public:
  virtual ~SidePanelControllerDelegate() = default;
  virtual void sidePanelWillOpen(SidePanelController&, ViewController& panel, SidePanelSide side) {}
  virtual void sidePanelDidOpen(SidePanelController&, ViewController& panel, SidePanelSide side) {}
  virtual void sidePanelWillClose(SidePanelController&, ViewController& panel, SidePanelSide side) {}
  virtual void sidePanelDidClose(SidePanelController&, ViewController& panel, SidePanelSide side) {}
  // Views that carry the container's pan besides those the interaction flags give, open or
  // closed; asked again by refreshGestureViews.
  virtual std::vector<std::shared_ptr<View>> sidePanelPanGestureViews(SidePanelController&) { return {}; }
  // The sides (SidePanelSide bits) a pan starting on the view may move; nothing = any.
  virtual std::optional<unsigned> sidePanelDirectionsAllowedForPanning(SidePanelController&, View& view) {
    return std::nullopt;
  }
};

class SidePanelController : public ViewController {
public:
  static constexpr double kAnimationSeconds = 0.3;
  static constexpr double kDefaultOffset = 70;
  static constexpr double kBounceDistance = 10;

  static std::shared_ptr<SidePanelController> create(std::shared_ptr<ViewController> centre);
  // Use create(); public for make_shared only.
  explicit SidePanelController(std::shared_ptr<ViewController> centre);
  ~SidePanelController() override;
  std::string className() const override { return "SidePanelController"; }

  const std::shared_ptr<ViewController>& centreViewController() const { return centre_; }
  void setDelegate(std::weak_ptr<SidePanelControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<SidePanelControllerDelegate> delegate() const { return delegate_.lock(); }

  // ---- sides
  // Hands a controller to a side (left or right) with that side's offset; its view is made
  // at once and waits hidden under the centre. A side that is open keeps its controller.
  void preloadViewController(const std::shared_ptr<ViewController>& controller, SidePanelSide side, double offset);
  std::shared_ptr<ViewController> viewControllerForSide(SidePanelSide side) const;
  double offsetForSide(SidePanelSide side) const;
  // Changes a side's offset; an open side moves the centre to it (animated or at once).
  void changeOffset(double offset, SidePanelSide side, bool animated);

  // Opens the side with its preloaded controller; NO without one, with another side open
  // or while a pan runs. The side counts as open from the call on.
  bool openSide(SidePanelSide side, bool animated);
  // Closes the open side (nothing when none is open). The side counts as closed from the
  // call on; the panel's view goes away when the animation ends.
  bool popViewControllerAnimated(bool animated);

  // The open side (4 right, 2 left, 0 none).
  SidePanelSide sideToClose() const { return open_; }
  bool wasClosed() const { return open_ == SidePanelNone; }
  // YES unless the container is busy with a touch or a move of the centre: a pan is being
  // followed or an opening, closing or offset animation runs.
  bool ignoredTouch() const { return !panning_ && animations_ == 0; }
  bool isAnimating() const { return animations_ > 0; }
  bool isPanning() const { return panning_; }

  // ---- options
  bool bouncesWhenOpening() const { return bounce_; }
  void setBouncesWhenOpening(bool v) { bounce_ = v; }
  unsigned panInteractionsWhenClosed() const { return interactionsClosed_; }
  void setPanInteractionsWhenClosed(unsigned flags);
  // Installs the pan again on the navigation bars, the centre and the delegate's views.
  void refreshGestureViews();

  // ---- container duties
  void loadView() override;
  void viewDidLoad() override;
  std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
  bool shouldAutorotate() const override;
  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const override;
  // Places the centre, the panels and the cover for the current state.
  void layoutPanels();

  // The centre's x for a state (0 closed; open left: width - offset; open right: its
  // negative). Public for tests.
  double centreXForSide(SidePanelSide side) const;
  // The strip over the visible part of the centre while a side is open; none when closed.
  View* coverView() const { return cover_.get(); }

private:
  class ContainerView;
  class PanGate;
  struct Panel {
    std::shared_ptr<ViewController> controller;
    double offset = kDefaultOffset;
  };
  Panel* panelFor(SidePanelSide side);
  const Panel* panelFor(SidePanelSide side) const;
  double width() const;
  void moveCentre(double x, bool animated, double seconds, std::function<void()> done);
  void showPanelView(SidePanelSide side);
  void hidePanelView(SidePanelSide side);
  void installCover();
  void removeCover();
  void handlePan(GestureRecognizer& g);
  bool panMayBegin(GestureRecognizer& g);
  void finishOpen(SidePanelSide side, unsigned generation);
  void finishClose(SidePanelSide side, unsigned generation);
  void startClose(bool animated);

  std::shared_ptr<ViewController> centre_;
  std::weak_ptr<SidePanelControllerDelegate> delegate_;
  Panel left_;
  Panel right_;
  double offsetTop_ = kDefaultOffset;
  double offsetBottom_ = kDefaultOffset;
  SidePanelSide open_ = SidePanelNone;
  bool bounce_ = true;
  unsigned interactionsClosed_ = SidePanelInteractionNavigationBar | SidePanelInteractionContentView;
  bool panning_ = false;
  SidePanelSide panSide_ = SidePanelNone;
  double panStartX_ = 0;
  int animations_ = 0;
  unsigned generation_ = 0;
  std::shared_ptr<View> cover_;
  std::shared_ptr<PanGate> gate_;
  // Pans installed on views this container does not own, with the view they sit on.
  std::vector<std::pair<std::weak_ptr<View>, std::shared_ptr<PanGestureRecognizer>>> installed_;
};

// The side-panel container holding a controller: its nearest ancestor of that kind.
SidePanelController* sidePanelControllerOf(const ViewController& controller);

}  // namespace ui
