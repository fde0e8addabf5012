// qzrZXCenterViewController_iphone: the phone information centre: one information list under
// the title bar, the top information menu or the columns of one item. A chosen row goes to
// the hub as 3602 (a further column list of this class, or the article).
#pragma once
#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "web/qzr_info_base.h"

class qzrInfoTableView;

class qzrZXCenterViewController_iphone : public QZRUIBaseViewController,
                                         public qzrInfoDelegate,
                                         public qzrHqBaseViewDelegate {
public:
  // The bottom bar's items: title "|" message ID.
  static const std::vector<std::string>& toolbarTexts();

  qzrZXCenterViewController_iphone();
  ~qzrZXCenterViewController_iphone() override;
  std::string className() const override { return "qzrZXCenterViewController_iphone"; }

  void viewDidLoad() override;
  // Title bar and the list under it; the list is made (and asked for its rows) once.
  void LoadLayoutView() override;
  // With the bottom-tool-bar flag (or no configuration): the base bar and the five items
  // unless the service bar took it.
  void CreateToolBar() override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  bool respondsSetInfoItem() const override { return true; }
  void SetInfoItem(ui::View& sender, const std::shared_ptr<qzrInfoItem>& item) override;

  const std::shared_ptr<qzrInfoTableView>& qzrInfoView() const { return qzrInfoView_; }
  const std::shared_ptr<qzrInfoItem>& pInfoItem() const { return pInfoItem_; }
  void setPInfoItem(std::shared_ptr<qzrInfoItem> v) { pInfoItem_ = std::move(v); }
  const std::string& stockCode() const { return stockCode_; }
  void setStockCode(std::string v) { stockCode_ = std::move(v); }

private:
  std::shared_ptr<qzrInfoTableView> qzrInfoView_;
  std::shared_ptr<qzrInfoItem> pInfoItem_;
  std::string stockCode_;
};

// The hub's setter of the page ("setPInfoItem:").
void qzrRegisterZXCenterIphoneHooks();
