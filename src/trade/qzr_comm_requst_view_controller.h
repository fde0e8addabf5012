// qzrCommRequstViewController: the small page that shows one trade query list by page ID.
// The hub opens it for message 5808 ("有效期查询", the list of action 10125) on the service
// tab. Title bar of kind 257, the list under it filling the page, no tool bar; portrait
// only on a phone, landscape only on a tablet.
// Main thread only.
#pragma once
#include <memory>
#include <string>

#include "framework/qzr_base_view_controller.h"

class qzrTradeSearchView;

class qzrCommRequstViewController : public QZRUIBaseViewController {
public:
  static constexpr const char* kClassName = "qzrCommRequstViewController";

  std::string className() const override { return kClassName; }

  // The base's, the layout, then the list's first query.
  void viewDidLoad() override;
  // The title bar (the title, or the configured main title), the list made once and later
  // only moved, with the page's ID.
  void LoadLayoutView() override;
  // The page has no tool bar.
  void CreateToolBar() override {}
  // Offered to the list first, then the base page's.
  bool OnToolbarMenuClick(ui::View* sender) override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  unsigned supportedInterfaceOrientations() const override;
  // The title becomes the page's title and shows when the bar exists.
  void SetTitle(const std::string& title);

  const std::shared_ptr<qzrTradeSearchView>& pCommView() const { return pCommView_; }
  void setPCommView(std::shared_ptr<qzrTradeSearchView> view) { pCommView_ = std::move(view); }

  // The page class and its "setTitle:" hook (the hub's name for SetTitle:).
  static void registerClass();

private:
  std::shared_ptr<qzrTradeSearchView> pCommView_;
};
