/*
 * Lays out three panes and passes a chosen row from one to the next. A row chosen in the tree
 * points the list at that row's IndexID; a row chosen in the list either grows the tree with
 * sub-columns or loads an article. Both lists report back through the delegates set in makeList,
 * and SetInfoItem tells them apart by comparing the sender's address with the panes held here.
 * After the tree or the list is asked for rows, showWaits brings the loading signs into line.
 */
#include "web/qzr_zx_center_view_controller.h"

#include <string>

#include "web/qzr_info_content_view.h"
#include "web/qzr_info_table_view.h"

qzrZXCenterViewController::qzrZXCenterViewController() = default;

qzrZXCenterViewController::~qzrZXCenterViewController() = default;

void qzrZXCenterViewController::viewDidLoad() {
  setTitle("资讯中心");
  QZRUIBaseViewController::viewDidLoad();
}

void qzrZXCenterViewController::viewDidAppear(bool animated) {
  QZRUIBaseViewController::viewDidAppear(animated);
  // The panes must exist before the refresh, since OnRefreshData returns at once without a tree.
  LoadLayoutView();
  OnRefreshData();
}

std::shared_ptr<qzrInfoTableView> qzrZXCenterViewController::makeList(gfx::Rect frame, int64_t minRows,
                                                                      int64_t maxCount, const char* backImage) {
  auto list = qzrInfoTableView::createWithFrame(frame);
  // shared_from_this needs a controller already owned by a shared_ptr, so this cannot run from the
  // constructor.
  auto self = std::static_pointer_cast<qzrZXCenterViewController>(shared_from_this());
  list->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
  list->setQzrinfodelegate(std::static_pointer_cast<qzrInfoDelegate>(self));
  list->setNMinShowRow(minRows);
  list->setNMaxCount(maxCount);
  list->setNsBackImage(backImage);
  return list;
}

void qzrZXCenterViewController::LoadLayoutView() {
  const gfx::Rect bounds = qzrBounds();
  // Without a size no pane is made; a later call with real bounds makes them.
  if (bounds.isNull() || bounds.isEmpty()) return;
  const double W = bounds.size.width, H = bounds.size.height;
  onSetQzrTitleView(std::string("资讯中心"), 4096);
  const double y = titleBarBottom();
  const double h = H - y;
  auto content = qzrBaseView();
  if (!content) return;

  const gfx::Rect tree(0, y, kTreeWidth, h);
  gfx::Rect list, article;
  // For example, with a title bar ending at 64, 1024 x 768 gives a list at x 222 and an article at
  // x 552, 472 wide. 768 x 1024 gives both a width of 546 and a height of 480, the article
  // starting at y 544. Equal sides take the stacked layout.
  if (W > H) {
    list = gfx::Rect(kTreeWidth, y, kListWidth, h);
    article = gfx::Rect(kTreeWidth + kListWidth, y, W - kTreeWidth - kListWidth, h);
  } else {
    list = gfx::Rect(kTreeWidth, y, W - kTreeWidth, h / 2);
    article = gfx::Rect(kTreeWidth, y + h / 2, W - kTreeWidth, h / 2);
  }

  if (qzrFirstInfoView_) {
    qzrFirstInfoView_->setFrame(tree);
  } else {
    qzrFirstInfoView_ = makeList(tree, 21, 100, "QZRZXListbg.png");
    content->addSubview(qzrFirstInfoView_);
  }
  if (qzrSecondInfoView_) {
    qzrSecondInfoView_->setFrame(list);
  } else {
    qzrSecondInfoView_ = makeList(list, 15, 15, "QZRZXsecendBG.png");
    content->addSubview(qzrSecondInfoView_);
  }
  if (qzrContentInfoView_) {
    qzrContentInfoView_->setFrame(article);
  } else {
    qzrContentInfoView_ = qzrInfoContentView::createWithFrame(article);
    auto self = std::static_pointer_cast<qzrZXCenterViewController>(shared_from_this());
    qzrContentInfoView_->setQzrdelegate(std::static_pointer_cast<qzrHqBaseViewDelegate>(self));
    content->addSubview(qzrContentInfoView_);
  }
}

void qzrZXCenterViewController::OnRefreshData() {
  if (!qzrFirstInfoView_) return;
  qzrFirstInfoView_->setStockInfo_HsString(nullptr, std::nullopt);
  qzrFirstInfoView_->setStockInfo_Request(nullptr, true);
  qzrFirstInfoView_->aySubMenuData().clear();
  showWaits();
}

void qzrZXCenterViewController::InfoListChanged(ui::View&) { showWaits(); }

void qzrZXCenterViewController::showWaits() {
  if (!qzrContentInfoView_) return;
  const bool tree = qzrFirstInfoView_ && qzrFirstInfoView_->isAwaitingFirstPage();
  const bool list = qzrSecondInfoView_ && qzrSecondInfoView_->isAwaitingFirstPage();
  // While the tree waits, both other panes show it; once only the list waits, just the article
  // pane does.
  if (qzrSecondInfoView_) qzrSecondInfoView_->setAwaitingList(tree);
  qzrContentInfoView_->setAwaitingList(tree || list);
}

void qzrZXCenterViewController::SetInfoItem(ui::View& sender, const std::shared_ptr<qzrInfoItem>& item) {
  if (!item || !dynamic_cast<qzrInfoTableView*>(&sender)) return;
  if (&sender == qzrFirstInfoView_.get()) {
    if (qzrSecondInfoView_) {
      qzrSecondInfoView_->setStockInfo_HsString(nullptr, item->IndexID);
      qzrSecondInfoView_->setStockInfo_Request(nullptr, true);
    }
    // Remembered as the parent under which a later choice in the list inserts its sub-columns.
    qzrFirstInfoView_->setPSelItem(item);
    showWaits();
    return;
  }
  if (&sender != qzrSecondInfoView_.get()) return;
  // A non-zero nIsIndex marks a row that stands for a column: all rows of the list move into the
  // tree, not only the chosen one, and no article is requested.
  if (item->nIsIndex != 0) {
    if (!qzrFirstInfoView_) return;
    // The sub-columns go into the tree under its chosen row; the tree keeps copies of its own.
    qzrInfoItems children;
    for (const auto& row : qzrSecondInfoView_->ayInfoData()) children.push_back(std::make_shared<qzrInfoItem>(*row));
    auto parent = qzrFirstInfoView_->pSelItem();
    qzrFirstInfoView_->aySubMenuData().push_back({parent, children});
    // With no row selected in the tree, the level passed is 0.
    qzrFirstInfoView_->InsertSubMenu(children, parent ? parent->nLevel : 0);
    return;
  }
  if (qzrContentInfoView_) {
    qzrContentInfoView_->setStockInfo_HsString(nullptr, item->IndexID);
    qzrContentInfoView_->setStockInfo_Request(nullptr, true);
  }
}
