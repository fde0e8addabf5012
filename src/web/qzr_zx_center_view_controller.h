// qzrZXCenterViewController: the tablet information centre (tab page 4096): the menu tree of
// information columns, the list of the chosen column and the chosen article, side by side
// in landscape, list over article in portrait. Each appearance reloads the root menu. While a
// list's first page is on its way, its pane says so and the article pane shows its loading
// sign, so no pane stands blank.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "web/qzr_info_base.h"

class qzrInfoContentView;
class qzrInfoTableView;

class qzrZXCenterViewController : public QZRUIBaseViewController,
                                  public qzrInfoDelegate,
                                  public qzrHqBaseViewDelegate {
public:
  static constexpr double kTreeWidth = 222;
  static constexpr double kListWidth = 330;

  qzrZXCenterViewController();
  ~qzrZXCenterViewController() override;
  std::string className() const override { return "qzrZXCenterViewController"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // Makes the three panes on the first call; later calls only move them.
  void LoadLayoutView() override;
  // Asks the tree for the root menu and forgets its expanded entries.
  void OnRefreshData();
  // A row chosen in the tree or the column list.
  bool respondsSetInfoItem() const override { return true; }
  void SetInfoItem(ui::View& sender, const std::shared_ptr<qzrInfoItem>& item) override;
  // A list took its rows: the other panes' waits follow.
  void InfoListChanged(ui::View& sender) override;
  void CreateToolBar() override {}

  const std::shared_ptr<qzrInfoTableView>& qzrFirstInfoView() const { return qzrFirstInfoView_; }
  const std::shared_ptr<qzrInfoTableView>& qzrSecondInfoView() const { return qzrSecondInfoView_; }
  const std::shared_ptr<qzrInfoContentView>& qzrContentInfoView() const { return qzrContentInfoView_; }

private:
  std::shared_ptr<qzrInfoTableView> makeList(gfx::Rect frame, int64_t minRows, int64_t maxCount,
                                             const char* backImage);
  // The column list waits while the tree waits for its first page, the article pane while
  // either does.
  void showWaits();

  std::shared_ptr<qzrInfoTableView> qzrFirstInfoView_;
  std::shared_ptr<qzrInfoTableView> qzrSecondInfoView_;
  std::shared_ptr<qzrInfoContentView> qzrContentInfoView_;
};
