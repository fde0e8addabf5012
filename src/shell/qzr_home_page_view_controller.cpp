/*
 * Builds the home page from top to bottom and turns presses in its parts into page messages.
 * CreateSigleView serves both viewDidLoad and later layout passes: a part that exists is
 * re-framed, not made again. bIsFull_ records whether the news box covers the page, and
 * infoBoxFrame turns that flag into a frame for the animation and for later layouts. bLoad_ links
 * creation, appearance and disappearance so that the news is requested once per showing.
 */
#include "shell/qzr_home_page_view_controller.h"

#include <vector>

#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"

void qzrRegisterHomePageHooks() {
  using Page = qzrHomePageViewController_iphone;
  // The method is reached by class and method name, so both strings must stay as the caller spells
  // them.
  sys::Hooks::addBuiltin<Page>("qzrHomePageViewController_iphone", "setInfoViewFrame",
                               [](Page& p) { p.setInfoViewFrame(); });
}

qzrHomePageViewController_iphone::qzrHomePageViewController_iphone() = default;

qzrHomePageViewController_iphone::~qzrHomePageViewController_iphone() = default;

void qzrHomePageViewController_iphone::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  CreateSigleView();
}

void qzrHomePageViewController_iphone::CreateSigleView() {
  auto content = qzrBaseView();
  // Without a base view nothing is made, and a later call can still build the page.
  if (!content) return;
  auto config = QZRCSystermConfig::existingShareClass();
  onSetQzrTitleView(config ? config->strMainTitle() : std::string(), kTitleType);
  const gfx::Rect bounds = qzrBounds();
  const double x = bounds.origin.x, w = bounds.size.width;
  // Layout starts under the title bar, or at the top of the bounds when the bar ends above it; Y
  // then moves down past each part.
  double Y = titleBarBottom() > bounds.origin.y ? titleBarBottom() : bounds.origin.y;
  auto self = std::static_pointer_cast<qzrHomePageViewController_iphone>(shared_from_this());

  // The ranking strip belongs to the quote pages; without that class the place stays empty.
  const gfx::Rect reportFrame(x, Y, w, kReportHeight);
  if (!pReportPageView_) {
    // A failed lookup, or a class that is not a qzrHqBaseView, leaves the pointer null, so the
    // next layout pass tries again.
    pReportPageView_ = std::dynamic_pointer_cast<qzrHqBaseView>(sys::ClassRegistry::shared().create("qzrReportPage"));
    if (pReportPageView_) {
      pReportPageView_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
      pReportPageView_->setFrame(reportFrame);
      content->addSubview(pReportPageView_);
    }
  } else {
    pReportPageView_->setFrame(reportFrame);
  }
  if (pReportPageView_) pReportPageView_->setStockInfo(nullptr, 1);
  Y += kReportHeight;

  const gfx::Rect gridFrame(x, Y, w, kGridHeight);
  if (!pNineGridView_) {
    std::vector<std::string> cells;
    if (config && config->pDict().is_object())
      if (auto it = config->pDict().find("QZRMainGrid"); it != config->pDict().end())
        cells = qzrUINineGridView::cellTexts(*it);
    pNineGridView_ = qzrUINineGridView::create();
    pNineGridView_->setRowCount(2);
    // Two rows need half the cells as columns, rounded up: 7 cells give (7 + 1) / 2 = 4 columns,
    // and 8 cells give 4 too.
    pNineGridView_->setColCount((static_cast<int64_t>(cells.size()) + 1) / 2);
    pNineGridView_->setNFixCol(4);
    pNineGridView_->setBIsMoreView(false);
    pNineGridView_->setQzrdelegate(std::static_pointer_cast<sys::Object>(self));
    pNineGridView_->setFCellSize(46);
    pNineGridView_->setFrame(gridFrame);
    pNineGridView_->setAyCellDataAll(cells);
    pNineGridView_->setAyCellData(cells);
    content->addSubview(pNineGridView_);
  } else {
    pNineGridView_->setFrame(gridFrame);
  }
  Y += kGridHeight;

  const gfx::Rect boxFrame(x, Y, w, bounds.maxY() - Y);
  if (!pInfoTableView_) {
    pInfoTableView_ = qzrHomePageInfoView::create(boxFrame);
    // Marks the request below as made, so that the viewWillAppear following viewDidLoad does not
    // send it a second time.
    bLoad_ = true;
    pInfoTableView_->setQzrHomePageInfodelegate(std::static_pointer_cast<qzrHomePageInfoViewDelegate>(self));
    content->addSubview(pInfoTableView_);
    pInfoTableView_->RequestData();
  } else {
    // A layout pass while the box is enlarged keeps it enlarged; boxFrame would shrink it while
    // bIsFull_ still said full.
    pInfoTableView_->setFrame(bIsFull_ ? infoBoxFrame() : boxFrame);
  }
  CreateToolBar();
}

void qzrHomePageViewController_iphone::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  if (pInfoTableView_ && !bLoad_) {
    pInfoTableView_->RequestData();
    bLoad_ = true;
  }
  if (pReportPageView_) pReportPageView_->onSetViewRequest(true);
}

void qzrHomePageViewController_iphone::viewDidDisappear(bool animated) {
  QZRUIBaseViewController::viewDidDisappear(animated);
  // Cleared so that the next viewWillAppear asks for the news again.
  bLoad_ = false;
  if (pReportPageView_) pReportPageView_->onSetViewRequest(false);
}

bool qzrHomePageViewController_iphone::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  if (ui::isPad()) return o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight;
  return o == ui::InterfaceOrientation::Portrait;
}

void qzrHomePageViewController_iphone::qzrNineGridView_clickCellData(ui::View*,
                                                                     const std::shared_ptr<qzrNineCellData>& data) {
  if (!data) return;
  qzrPageHub::OnMsg(data->cmdid(), sys::Param(), sys::Param());
}

void qzrHomePageViewController_iphone::qzrhqView_setStockCode(qzrHqBaseView&, const std::shared_ptr<qzrStockInfo>& stock) {
  qzrPageHub::OnMsg(3300, sys::Param(std::static_pointer_cast<sys::Object>(stock)), sys::Param());
}

void qzrHomePageViewController_iphone::qzrHomePageInfoView_fullscreen(qzrHomePageInfoView&, bool full) {
  auto title = qzrTitleView();
  // The check comes before bIsFull_ changes, so a dropped request leaves flag and frame in
  // agreement.
  if (!pInfoTableView_ || !title || !pNineGridView_) return;
  bIsFull_ = full;
  const gfx::Rect target = infoBoxFrame();
  // The completion may run after the page has gone, so it holds the box weakly. It reloads the
  // rows once the box has its new size.
  std::weak_ptr<qzrHomePageInfoView> box = pInfoTableView_;
  ui::AnimationOptions options;
  options.duration = 0.15;
  options.curve = ui::AnimationCurve::Linear;
  ui::animate(options, [&] { pInfoTableView_->setFrame(target); }, [box](bool) {
    if (auto b = box.lock()) b->reloadAllData();
  });
}

// On a page 568 high with a title of 64, a grid of 150 and a strip of 48, the box starts at 262
// and is 306 high; enlarged, it starts at 64 and is 504 high.
gfx::Rect qzrHomePageViewController_iphone::infoBoxFrame() const {
  const gfx::Rect bounds = qzrBounds();
  const double W = bounds.size.width, H = bounds.size.height;
  auto title = qzrTitleView();
  const double T = title ? title->frame().size.height : 0;
  if (bIsFull_) return gfx::Rect(0, T, W, H - T);
  // The strip's place is kept even while its class is not there.
  const double G = pNineGridView_ ? pNineGridView_->frame().size.height : kGridHeight;
  const double R = pReportPageView_ ? pReportPageView_->frame().size.height : kReportHeight;
  return gfx::Rect(0, T + G + R, W, H - T - G - R);
}

void qzrHomePageViewController_iphone::setInfoViewFrame() {
  // Goes through the box's own button handler, so that its press count moves along with the frame
  // and the next press enlarges it again. The bIsFull_ test matters: in the normal place this same
  // call would enlarge the box.
  if (pInfoTableView_ && bIsFull_) pInfoTableView_->OnBtnFullScreen();
}

void qzrHomePageViewController_iphone::OnMore() { toggleMorePanel("QZRToolbarMoreSys"); }
