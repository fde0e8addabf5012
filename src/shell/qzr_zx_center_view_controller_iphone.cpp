/*
 * Shows one information list below the title bar and passes a chosen row on to the page hub.
 * viewDidLoad runs LoadLayoutView, which creates the list and requests its rows once; later layout
 * calls change its frame and refresh the title. An item meant to select the content must therefore
 * be set before that first layout.
 */
#include "shell/qzr_zx_center_view_controller_iphone.h"

#include <optional>
#include <vector>

#include "core/qzr_systerm_config.h"
#include "framework/qzr_bar_button_item.h"
#include "platform/gfx/font.h"
#include "platform/sys/hooks.h"
#include "web/qzr_info_table_view.h"

void qzrRegisterZXCenterIphoneHooks() {
  using Page = qzrZXCenterViewController_iphone;
  sys::Hooks::addBuiltin<Page>("qzrZXCenterViewController_iphone", "setPInfoItem:",
                               [](Page& p, const sys::Param& item) { p.setPInfoItem(item.asObject<qzrInfoItem>()); });
}

const std::vector<std::string>& qzrZXCenterViewController_iphone::toolbarTexts() {
  static const std::vector<std::string> texts = {"首页|3200", "自选|3202", "排名|12004", "交易|3818", "设置|5801"};
  return texts;
}

qzrZXCenterViewController_iphone::qzrZXCenterViewController_iphone() = default;

qzrZXCenterViewController_iphone::~qzrZXCenterViewController_iphone() = default;

void qzrZXCenterViewController_iphone::viewDidLoad() {
  QZRUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

bool qzrZXCenterViewController_iphone::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return o == ui::InterfaceOrientation::Portrait;
}

void qzrZXCenterViewController_iphone::LoadLayoutView() {
  auto content = qzrBaseView();
  if (!content) return;
  onSetQzrTitleView(nsTitle().empty() ? std::string("资讯中心") : nsTitle(), 257);
  const gfx::Rect bounds = qzrBounds();
  // The title bar's bottom is made relative to the top of the bounds: with a top of 20 and a bar
  // ending at 64, T is 44, so a height of 548 leaves 504 for the list. A bar that ends at or above
  // the top gives 0.
  const double T = titleBarBottom() > bounds.origin.y ? titleBarBottom() - bounds.origin.y : 0;
  const gfx::Rect frame(bounds.origin.x, bounds.origin.y + T, bounds.size.width, bounds.size.height - T);
  if (qzrInfoView_) {
    qzrInfoView_->setFrame(frame);
    return;
  }
  qzrInfoView_ = qzrInfoTableView::createWithFrame(frame);
  auto self = std::static_pointer_cast<qzrZXCenterViewController_iphone>(shared_from_this());
  qzrInfoView_->setNsBackImage("QZRReportContentBG.png");
  qzrInfoView_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
  qzrInfoView_->setQzrinfodelegate(std::static_pointer_cast<qzrInfoDelegate>(self));
  qzrInfoView_->setPFont(gfx::Font::named("HelveticaNeue", 16));
  // Without an item the list gets no index at all, which differs from an item whose IndexID is
  // empty. The delegates and this index are in place before the rows are requested.
  qzrInfoView_->setStockInfo_HsString(pStockInfo(),
                                      pInfoItem_ ? std::optional<std::string>(pInfoItem_->IndexID) : std::nullopt);
  qzrInfoView_->setStockInfo_Request(pStockInfo(), true);
  content->addSubview(qzrInfoView_);
}

void qzrZXCenterViewController_iphone::CreateToolBar() {
  auto config = QZRCSystermConfig::existingShareClass();
  // A missing configuration counts as permission to show the bar; an existing one can switch it
  // off.
  if (config && !config->bShowbottomTool()) return;
  QZRUIBaseViewController::CreateToolBar();
  if (toolBarItemForContainService()) return;
  // The buttons' callback holds the page weakly, so the bar does not keep its own page alive.
  std::weak_ptr<QZRUIBaseViewController> weak = std::static_pointer_cast<QZRUIBaseViewController>(shared_from_this());
  qzrUIBarButtonItem::GetToolBarItemByArray(toolbarTexts(), weak, [weak](ui::Control& sender) {
    if (auto page = weak.lock()) page->OnToolbarMenuClick(&sender);
  }, toolBar().get());
}

void qzrZXCenterViewController_iphone::SetInfoItem(ui::View& sender, const std::shared_ptr<qzrInfoItem>& item) {
  // Comparing addresses accepts rows from this page's own list and ignores any other sender.
  if (!item || &sender != qzrInfoView_.get()) return;
  qzrPageHub::OnMsg(3602, sys::Param(std::static_pointer_cast<sys::Object>(item)),
                    sys::Param(std::static_pointer_cast<sys::Object>(qzrInfoView_)));
}
