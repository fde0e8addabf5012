// qzrStockF10ViewController: the tablet viewer of a stock's company data ("F10"), a 600 x 680
// pop-over: the item list at the left, the chosen item's text at the right, and "上一条" /
// "下一条" stepping through the items one at a time. The stock is the base page's
// pStockInfo. A long press on the F10 button of the tablet stock detail panel opens it.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "web/qzr_info_base.h"

class qzrInfoContentView;
class qzrInfoTableView;
namespace ui {
class Button;
}

class qzrStockF10ViewController : public QZRUIBaseViewController,
                                  public qzrInfoDelegate,
                                  public qzrHqBaseViewDelegate {
public:
  static constexpr const char* kClassName = "qzrStockF10ViewController";
  static constexpr double kWidth = 600;
  static constexpr double kHeight = 680;
  static constexpr const char* kFirstItem = "当前是第一条!";
  static constexpr const char* kLastItem = "当前是最后一条!";

  std::string className() const override { return kClassName; }

  // The pop-over size, the base's, the layout and the item list's request.
  void viewDidLoad() override;
  // Title bar "F10" (type 4097, close button), item list on the left third, content beside
  // it, the two step buttons under the content, within the pop-over's size or the page's when
  // smaller; made once and placed again on each call, nothing while the page has no size.
  void LoadLayoutView() override;
  void CreateToolBar() override {}
  // The item list asks for the stock's items (its opened sub-items forgotten).
  void OnRefreshData();
  // One item back / on; at the ends a message box and nothing sent.
  void OnBtnPre();
  void OnBtnNext();
  // An item chosen in the page's own list: the content shows that item alone.
  bool respondsSetInfoItem() const override { return true; }
  void SetInfoItem(ui::View& sender, const std::shared_ptr<qzrInfoItem>& item) override;

  const std::shared_ptr<qzrInfoTableView>& qzrTableInfoView() const { return qzrTableInfoView_; }
  const std::shared_ptr<qzrInfoContentView>& qzrContentInfoView() const { return qzrContentInfoView_; }
  int32_t nLevel() const { return nLevel_; }
  void setNLevel(int32_t v) { nLevel_ = v; }

private:
  std::shared_ptr<qzrInfoTableView> qzrTableInfoView_;
  std::shared_ptr<qzrInfoContentView> qzrContentInfoView_;
  std::shared_ptr<ui::Button> prevButton_, nextButton_;
  int32_t nLevel_ = 0;
};

// The page class (made by name by the tablet stock detail panel).
void qzrRegisterStockF10PageClass();
