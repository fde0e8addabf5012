// The sample screen: a navigation controller with a title bar over a table of 30 rows of
// Chinese stock names, a tool bar at the bottom and an alert on top. Used by the render
// tests and the render benchmark.
#pragma once
#include <memory>
#include <string>

#include <fmt/format.h>

#include "platform/ui/alert_view.h"
#include "platform/ui/bars.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace qzrsample {

// Page and table client in one: loadView builds the views, viewDidLoad connects the table to the
// page itself, and the table then asks the page for its rows. The row contents follow from the row
// number alone, so two renders give the same picture.
class ListPage : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
  static constexpr long kRows = 30;
  static constexpr const char* kCellIdentifier = "qzrTablelistCell";

  void loadView() override {
    // A first size only. When the page later gets its final frame, the masks below pass the
    // difference on: on a 568-high screen with the page cut to 504, the table loses 64 in height
    // and the tool bar moves up by 64.
    auto root = std::make_shared<ui::View>(ui::Device::current().screenBounds());
    root->setBackgroundColor(gfx::Color::white());
    gfx::Rect b = root->bounds();
    table_ = std::make_shared<ui::TableView>(gfx::Rect(0, 0, b.size.width, b.size.height - ui::Toolbar::kHeight));
    table_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table_->setRowHeight(50);
    toolbar_ = std::make_shared<ui::Toolbar>(gfx::Rect(0, b.size.height - ui::Toolbar::kHeight, b.size.width, ui::Toolbar::kHeight));
    toolbar_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    toolbar_->setBarStyle(ui::BarStyle::Black);
    toolbar_->setItems({std::make_shared<ui::BarButtonItem>("刷新", ui::BarButtonItemStyle::Plain),
                        std::make_shared<ui::BarButtonItem>("自选股", ui::BarButtonItemStyle::Plain),
                        std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
                        std::make_shared<ui::BarButtonItem>("设置", ui::BarButtonItemStyle::Done)});
    root->addSubview(table_);
    root->addSubview(toolbar_);
    setView(root);
  }
  void viewDidLoad() override {
    // Needs the page to be owned by a shared_ptr already, since shared_from_this has nothing to
    // share otherwise; for that reason it can't be done in the constructor.
    auto self = std::dynamic_pointer_cast<ListPage>(shared_from_this());
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  }

  long numberOfRowsInSection(ui::TableView&, long) override { return kRows; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override {
    static const char* names[] = {"平安银行", "万科Ａ", "浦发银行", "中国石化", "贵州茅台", "招商银行",
                                  "中信证券", "中国平安", "格力电器", "五粮液"};
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A reused cell can still carry another row's content, so everything that depends on the row
    // is set below for new and reused cells alike.
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    long r = path.row;
    // The ten names repeat, so the number tells the rows apart: row 12 gets the third name and 13.
    // Its second line reads 600084, 10 + 12 x 1.37 = 26.44 and (12 % 7 - 3) x 0.85 = +1.70%.
    cell->textLabel()->setText(fmt::format("{} {:02d}", names[r % 10], r + 1));
    cell->detailTextLabel()->setText(fmt::format("{:06d}  最新 {:.2f}  涨跌 {:+.2f}%", 600000 + r * 7,
                                                 10 + r * 1.37, (r % 7 - 3) * 0.85));
    // Red marks a rise and green a fall, as is usual on Chinese exchanges; the bound 3 puts an
    // unchanged 0.00 with red.
    cell->detailTextLabel()->setTextColor(r % 7 >= 3 ? gfx::Color::red() : gfx::Color::rgb255(0, 150, 0));
    cell->setAccessoryType(ui::TableViewCellAccessory::DisclosureIndicator);
    return cell;
  }

  // Does not own the table, and is null until loadView has run.
  ui::TableView* table() const { return table_.get(); }
  ui::Toolbar* toolbar() const { return toolbar_.get(); }

private:
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::Toolbar> toolbar_;
};

// Shares ownership of the parts, so holding it keeps them alive. alert stays null when none was
// asked for.
struct SampleScreen {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> navigation;
  std::shared_ptr<ListPage> page;
  std::shared_ptr<ui::AlertView> alert;
};

// Builds the screen for the current device profile and shows it (alert included).
inline SampleScreen buildSampleScreen(bool withAlert = true) {
  SampleScreen s;
  s.page = std::make_shared<ListPage>();
  s.page->setTitle("行情列表");
  // Lets the page start below the navigation bar instead of under it, so the first row is not
  // covered.
  s.page->setEdgesForExtendedLayout(ui::RectEdgeNone);
  s.page->navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>("搜索", ui::BarButtonItemStyle::Plain));
  s.navigation = std::make_shared<ui::NavigationController>(s.page);
  s.navigation->navigationBar()->setBarTintColor(gfx::Color::rgb255(200, 30, 30));
  s.navigation->navigationBar()->setTitleColor(gfx::Color::white());
  s.navigation->navigationBar()->setTintColor(gfx::Color::white());
  s.window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  s.window->setBackgroundColor(gfx::Color::white());
  s.window->setRootViewController(s.navigation);
  s.window->makeKeyAndVisible();
  s.window->layoutNow();
  if (withAlert) {
    s.alert = std::make_shared<ui::AlertView>("提示", "网络连接已断开，是否重新连接行情服务器？",
                                              std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                              std::vector<std::string>{"重试"});
    s.alert->show();
  }
  return s;
}

}  // namespace qzrsample
