/*
 * Hosts a single query list under a title bar. viewDidLoad builds the layout and then starts the
 * list's first request; later layout passes reuse the same list and only refresh its title, page
 * ID and frame. Tool bar clicks go to the list before the base page.
 */
#include "trade/qzr_comm_requst_view_controller.h"

#include <algorithm>

#include "core/qzr_device_facts.h"
#include "core/qzr_systerm_config.h"
#include "framework/qzr_base_title_view.h"
#include "platform/sys/class_registry.h"
#include "platform/sys/hooks.h"
#include "platform/ui/device.h"
#include "trade/qzr_trade_search_view.h"

namespace {
constexpr int32_t kCommRequstTitleType = 257;
}  // namespace

void qzrCommRequstViewController::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  // The request comes after the layout because LoadLayoutView creates the list and gives it the
  // page ID. The list can still be null when the layout found no loaded view.
  if (pCommView_) pCommView_->OnRequestData();
}

void qzrCommRequstViewController::LoadLayoutView() {
  std::string title = nsTitle();
  if (title.empty())
    if (auto config = QZRCSystermConfig::existingShareClass()) title = config->strMainTitle();
  onSetQzrTitleView(title, kCommRequstTitleType);
  ui::View* page = viewIfLoaded();
  if (!page) return;
  const gfx::Rect b = page->bounds();
  const double top = titleBarBottom();
  // The list gets what the title bar leaves: a page 600 high with the bar ending at 60 gives 540,
  // and never less than 0.
  const gfx::Rect frame(0, top, b.size.width, std::max(0.0, b.size.height - top));
  if (!pCommView_) {
    pCommView_ = std::make_shared<qzrTradeSearchView>();
    // The page owns the list, so it passes itself as a weak pointer, which adds no ownership back.
    pCommView_->setDelegate(weak_from_this());
    if (auto base = qzrBaseView()) base->addSubview(pCommView_);
    else page->addSubview(pCommView_);
  }
  pCommView_->setNMsgType(nMsgType());
  pCommView_->setFrame(frame);
}

bool qzrCommRequstViewController::OnToolbarMenuClick(ui::View* sender) {
  if (pCommView_ && pCommView_->OnToolbarMenuClick(sender)) return true;
  return QZRUIBaseViewController::OnToolbarMenuClick(sender);
}

bool qzrCommRequstViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  if (qzrDeviceIsPad())
    return o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight;
  return o == ui::InterfaceOrientation::Portrait;
}

unsigned qzrCommRequstViewController::supportedInterfaceOrientations() const {
  return qzrDeviceIsPad() ? ui::InterfaceOrientationMaskLandscape : ui::InterfaceOrientationMaskPortrait;
}

void qzrCommRequstViewController::SetTitle(const std::string& title) {
  setNsTitle(title);
  if (auto bar = qzrTitleView()) bar->setTitle(title);
}

void qzrCommRequstViewController::registerClass() {
  using Page = qzrCommRequstViewController;
  sys::ClassRegistry::shared().addBuiltin(
      kClassName, [] { return std::static_pointer_cast<sys::Object>(std::make_shared<Page>()); },
      "QZRUIBaseViewController");
  // The hook lets a caller set the title by name on an existing page, with the parameter read as
  // text.
  sys::Hooks::addBuiltin<Page>(kClassName, "setTitle:", [](Page& page, const sys::Param& text) {
    page.SetTitle(text.asText());
  });
}
