/*
 * Shows one article below a title bar and hands the bar's previous and next buttons on to the
 * article view. The item and list arrive through setters, which can also be reached by name
 * through the registered hooks. They must be set before the first layout, because LoadLayoutView
 * reads them only while making the article view; later appearances just move it.
 */
#include "web/qzr_zx_content_view_controller.h"

#include <optional>

#include "framework/qzr_base_title_view.h"
#include "platform/sys/hooks.h"
#include "platform/sys/param.h"
#include "platform/ui/device.h"
#include "web/qzr_info_content_view.h"
#include "web/qzr_info_table_view.h"

// Each hook turns its untyped parameter into the object type its setter takes.
void qzrRegisterZXContentHooks() {
  using Page = qzrZXContentViewController;
  const std::string cls = "qzrZXContentViewController";
  sys::Hooks::addBuiltin<Page>(cls, "setPInfoItem:",
                               [](Page& p, const sys::Param& item) { p.setPInfoItem(item.asObject<qzrInfoItem>()); });
  sys::Hooks::addBuiltin<Page>(cls, "setPListView:",
                               [](Page& p, const sys::Param& list) { p.setPListView(list.asObject<qzrInfoTableView>()); });
  sys::Hooks::addBuiltin<Page>(cls, "setPAyInfo:",
                               [](Page& p, const sys::Param& rows) { p.setPAyInfo(rows.asObject<qzrInfoItemList>()); });
}

qzrZXContentViewController::qzrZXContentViewController() = default;

qzrZXContentViewController::~qzrZXContentViewController() = default;

// Titles are compared whole, and a match wins over the item's own id: "今日关注" gives 805632192
// whatever its IndexID holds.
std::string qzrZXContentViewController::articleIdOf(const qzrInfoItem& item) {
  if (item.InfoTitle == "特别提示") return "2002";
  if (item.InfoTitle == "今日关注") return "805632192";
  if (item.InfoTitle == "股评天地") return "2081";
  return item.IndexID;
}

void qzrZXContentViewController::viewWillAppear(bool animated) {
  QZRUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
}

void qzrZXContentViewController::LoadLayoutView() {
  const gfx::Rect bounds = qzrBounds();
  onSetQzrTitleView(std::string("资讯正文"), 257);
  if (ui::isPad()) {
    if (auto bar = qzrTitleView()) {
      bar->setBShowSearchBar(false);
      bar->setBHasCloseBtn(true);
      bar->setNType(4096);
      // Set again so the bar lays itself out with the close button.
      bar->setFrame(bar->frame());
    }
  }
  // Read after the title bar is set up, so that the article starts below it: with bounds 320 x 480
  // at the origin and a bar ending at 64, the frame starts at y 64 and is 416 high.
  const double top = titleBarBottom();
  const gfx::Rect frame(bounds.origin.x, bounds.origin.y + top, bounds.size.width, bounds.size.height - top);
  if (qzrInfoContent_) {
    qzrInfoContent_->setFrame(frame);
    return;
  }
  auto content = qzrBaseView();
  if (!content) return;
  qzrInfoContent_ = qzrInfoContentView::createWithFrame(frame);
  auto self = std::static_pointer_cast<qzrZXContentViewController>(shared_from_this());
  qzrInfoContent_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
  qzrInfoContent_->setPFont(gfx::Font::named("HelveticaNeue", 16));
  // The item's date, title and content are handed over before the request; without an item the
  // request goes out with no article id.
  if (pInfoItem_) {
    qzrInfoContent_->setDate(pInfoItem_->InfoTime);
    qzrInfoContent_->setMenu(pInfoItem_->InfoTitle, pInfoItem_->InfoContent);
    qzrInfoContent_->setStockInfo_HsString(pStockInfo(), articleIdOf(*pInfoItem_));
  } else {
    qzrInfoContent_->setStockInfo_HsString(pStockInfo(), std::nullopt);
  }
  qzrInfoContent_->setStockInfo_Request(pStockInfo(), true);
  // The list is held weakly, so it may be gone by now; the article view is then given none.
  if (auto list = pListView_.lock()) qzrInfoContent_->setPListView(list);
  content->addSubview(qzrInfoContent_);
}

// The two stepping operations are answered here, and the base class decides for the rest.
bool qzrZXContentViewController::responds(qzrOwnerOp op) const {
  return op == qzrOwnerOp::OnBtnPreStock || op == qzrOwnerOp::OnBtnNextStock || QZRUIBaseViewController::responds(op);
}

// Does nothing until the first layout has made the article view.
void qzrZXContentViewController::OnBtnPreStock(ui::View*) {
  if (qzrInfoContent_) qzrInfoContent_->onPreInfo();
}

void qzrZXContentViewController::OnBtnNextStock(ui::View*) {
  if (qzrInfoContent_) qzrInfoContent_->onNextInfo();
}
