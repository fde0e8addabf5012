// qzrZXContentViewController: the article page ("资讯正文") the hub's 3602 opens for one
// item of a list, with the title bar's previous and next buttons stepping through that list.
// It keeps the item and the list's rows; the list itself only weakly.
#pragma once
#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "web/qzr_info_base.h"

class qzrInfoContentView;
class qzrInfoTableView;

class qzrZXContentViewController : public QZRUIBaseViewController, public qzrHqBaseViewDelegate {
public:
  qzrZXContentViewController();
  ~qzrZXContentViewController() override;
  std::string className() const override { return "qzrZXContentViewController"; }

  void viewWillAppear(bool animated) override;
  // Title bar and article view; the view is made and asked for the article once.
  void LoadLayoutView() override;
  void OnBtnPreStock(ui::View* sender) override;
  void OnBtnNextStock(ui::View* sender) override;
  bool responds(qzrOwnerOp op) const override;
  void CreateToolBar() override {}

  // The article id requested for an item: its IndexID, or the fixed id of the three special
  // columns named by its InfoTitle.
  static std::string articleIdOf(const qzrInfoItem& item);

  const std::shared_ptr<qzrInfoContentView>& qzrInfoContent() const { return qzrInfoContent_; }
  const std::shared_ptr<qzrInfoItemList>& pAyInfo() const { return pAyInfo_; }
  void setPAyInfo(std::shared_ptr<qzrInfoItemList> rows) { pAyInfo_ = std::move(rows); }
  const std::shared_ptr<qzrInfoItem>& pInfoItem() const { return pInfoItem_; }
  void setPInfoItem(std::shared_ptr<qzrInfoItem> item) { pInfoItem_ = std::move(item); }
  std::shared_ptr<qzrInfoTableView> pListView() const { return pListView_.lock(); }
  void setPListView(std::weak_ptr<qzrInfoTableView> list) { pListView_ = std::move(list); }

private:
  std::shared_ptr<qzrInfoContentView> qzrInfoContent_;
  std::shared_ptr<qzrInfoItemList> pAyInfo_;
  std::shared_ptr<qzrInfoItem> pInfoItem_;
  std::weak_ptr<qzrInfoTableView> pListView_;
};

// Registers the hooks the hub calls on the article page (setPInfoItem:, setPListView:,
// setPAyInfo:).
void qzrRegisterZXContentHooks();
