// qzrWebInfoContentViewController: the web page other pages and web links open through hub
// 10061 with a description of its title-bar buttons: a web page under a title bar whose left
// and right buttons are chosen by number and filled from the page's web parameters (texts,
// image names, URLs, script names). It adds a text-size menu whose choice is kept for later
// pages ("qzrFontSize" in the web-file tree), and gives the left button's return a meaning
// of its own. Everything else is the web page's (qzrWebViewController).
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/qzr_message_box.h"
#include "web/qzr_web_view_controller.h"

class qzrWebInfoContentViewController : public qzrWebViewController, public QZRUIMessageBoxDelegate {
public:
  static constexpr const char* kClassName = "qzrWebInfoContentViewController";
  // Text sizes of the menu's cells, and the one a number outside them becomes.
  static constexpr int64_t kSizeSmall = 75;
  static constexpr int64_t kSizeMiddle = 100;
  static constexpr int64_t kSizeBig = 125;
  // The right button (the title bar's fourth) carries this tag.
  static constexpr long kRightButtonTag = 3313;
  static constexpr int32_t kCloseBox = 4369;
  // The text-size menu's cell height.
  static constexpr int64_t kMenuCellHeight = 40;

  std::string className() const override { return kClassName; }

  int32_t nFullScreen() const { return nFullScreen_; }
  void setNFullScreen(int32_t v) { nFullScreen_ = v; }
  int32_t nFirstType() const { return nFirstType_; }
  void setNFirstType(int32_t v) { nFirstType_ = v; }
  int32_t nSecondType() const { return nSecondType_; }
  void setNSecondType(int32_t v) { nSecondType_ = v; }
  const std::string& nsCurrenctURL() const { return nsCurrenctURL_; }
  void setNsCurrenctURL(std::string v) { nsCurrenctURL_ = std::move(v); }
  const std::string& nsFirstURL() const { return nsFirstURL_; }
  void setNsFirstURL(std::string v) { nsFirstURL_ = std::move(v); }
  const std::string& nsSecondURL() const { return nsSecondURL_; }
  void setNsSecondURL(std::string v) { nsSecondURL_ = std::move(v); }
  // A hosting page; nothing in the application sets it.
  const std::shared_ptr<ui::ViewController>& parentVC() const { return parentVC_; }
  void setParentVC(std::shared_ptr<ui::ViewController> v) { parentVC_ = std::move(v); }

  // ---- page protocol
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void LoadLayoutView() override;
  void CreateToolBar() override {}
  // nil: nothing; 3313: the right button's action; any other tag to the hub.
  bool OnToolbarMenuClick(ui::View* sender) override;
  void OnReturnBack() override;
  // The text-size menu, or its removal.
  void OnMore() override;
  void qzrNineGridView_clickCellData(ui::View* gridView, int64_t cmdid) override;

  // The title bar (kind 1, or 769 with a right button) and its two buttons.
  void DealTitleView();
  // Dresses one title-bar button by its type.
  void DealNavButton(ui::Button* button, int32_t type, bool left);
  // The right button's action by nSecondType.
  void OnBtnClickDeal();
  // Runs the text-size script of a menu number (75, 100 or 125; anything else is 100).
  void setTextSize(int64_t size);

  // The kept text size runs again on a page of a text-size page; then the title as usual.
  void qzrWebViewWithTitle(qzrHTTPWebView& web, const std::string& title) override;

  void QZRUIMessageBox_clickedButtonAtIndex(QZRUIMessageBox& box, int64_t index) override;
  using QZRUIBaseViewController::clickedButtonAtIndex;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  // The hub's text for a page of this kind showing a URL: type 9, full screen.
  static std::string pageLinkFor(const std::string& url);

  // The class (base "qzrWebViewController") and the setters the hub calls.
  static void registerClass();

private:
  std::string param(const char* key) const;
  void sendLink(const std::string& url);
  void closeOnConfirm(int64_t tag, int64_t index);

  int32_t nFullScreen_ = 0;
  int32_t nFirstType_ = 0;
  int32_t nSecondType_ = 0;
  std::string nsCurrenctURL_;
  std::string nsFirstURL_;
  std::string nsSecondURL_;
  std::shared_ptr<ui::ViewController> parentVC_;
};
