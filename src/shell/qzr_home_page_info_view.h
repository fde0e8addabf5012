// qzrHomePageInfoView: the home page's news box: a strip with the full-screen toggle, three
// news tabs (latest news, new stocks, futures) and "更多", over an information list. The
// toggle's presses alternate between asking the owner for the whole page and giving it back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "framework/qzr_hq_base_view.h"
#include "platform/ui/button.h"
#include "web/qzr_info_base.h"

class qzrHomePageInfoView;
class qzrInfoTableView;
class qzrUISwitch;

class qzrHomePageInfoViewDelegate {
public:
  virtual ~qzrHomePageInfoViewDelegate() = default;
  // The box asks for the whole page (true) or its normal place (false).
  virtual void qzrHomePageInfoView_fullscreen(qzrHomePageInfoView& box, bool full) = 0;
};

class qzrHomePageInfoView : public qzrHqBaseView, public qzrInfoDelegate, public qzrHqBaseViewDelegate {
public:
  // The tabs: title and the category id given to the list.
  struct Tab {
    const char* title;
    const char* category;
  };
  static constexpr Tab kTabs[3] = {{"最新要闻", "0"}, {"新股在线", "3"}, {"期货聚焦", "2"}};
  static constexpr double kStripHeight = 33;

  // `init` (no layout) and `initWithFrame:` (laid out for the frame).
  static std::shared_ptr<qzrHomePageInfoView> create();
  static std::shared_ptr<qzrHomePageInfoView> create(gfx::Rect frame);
  qzrHomePageInfoView();
  ~qzrHomePageInfoView() override;
  std::string className() const override { return "qzrHomePageInfoView"; }

  void setFrame(gfx::Rect frame) override;

  // The list asks for its rows again with the box's stock.
  void RequestData();
  // Tab presses: index 0, 1, 2 of kTabs.
  void OnBtnTab(int index);
  void OnBtnNewInfo() { OnBtnTab(0); }
  void OnBtnNewStockInfo() { OnBtnTab(1); }
  void OnBtnFuturInfo() { OnBtnTab(2); }
  // Odd press counts ask for the whole page, even ones give it back.
  void OnBtnFullScreen();
  // The information tab at its root (3601).
  void OnBtnMore();
  // A chosen row of the box's own list: 3602 with the item and the list.
  bool respondsSetInfoItem() const override { return true; }
  void SetInfoItem(ui::View& sender, const std::shared_ptr<qzrInfoItem>& item) override;
  void SetInfoData(const qzrInfoItems&) override {}
  // Reloads the list's table.
  void reloadAllData();

  ui::View* pView() const { return pView_.get(); }
  ui::Button* pBtnFullScreen() const { return pBtnFullScreen_.get(); }
  qzrUISwitch* tabButton(int index) const;
  ui::Button* pBtnMore() const { return pBtnMore_.get(); }
  const std::shared_ptr<qzrInfoTableView>& pTableInfoView() const { return pTableInfoView_; }
  std::shared_ptr<qzrHomePageInfoViewDelegate> qzrHomePageInfodelegate() const { return delegate_.lock(); }
  void setQzrHomePageInfodelegate(std::weak_ptr<qzrHomePageInfoViewDelegate> d) { delegate_ = std::move(d); }
  int32_t nClickCount() const { return nClickCount_; }

private:
  void initdata();
  void datawithframe();

  std::shared_ptr<ui::View> pView_;
  std::shared_ptr<ui::Button> pBtnFullScreen_;
  std::shared_ptr<qzrUISwitch> tabs_[3];
  std::shared_ptr<ui::Button> pBtnMore_;
  std::shared_ptr<qzrInfoTableView> pTableInfoView_;
  std::weak_ptr<qzrHomePageInfoViewDelegate> delegate_;
  int32_t nClickCount_ = 0;
};
