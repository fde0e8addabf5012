// The stock search pages the hub opens with 3302 / 12057. On a phone,
// qzrUISearchStockViewController ("个股查询") is presented over the current stack and hosts
// the search view with its form; a chosen row opens the stock detail page with the results
// as the list it steps through. On a tablet, qzrUISearchStockViewController_iPad is a
// 600 x 300 pop-over from the title bar's search bar with its own key pad (digits with
// prefix keys, or letters) at the right and the results at the left; the typed text is
// mirrored into the search bar and a chosen row goes to the tablet quote page.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/qzr_gcd_data_socket.h"
#include "comm/qzr_new_reqno.h"
#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/ui/table_view.h"

class qzrUISearchStockView;
namespace ui {
class Button;
class SearchBar;
}  // namespace ui

class qzrUISearchStockViewController : public QZRUIBaseViewController, public qzrHqBaseViewDelegate {
public:
  static constexpr const char* kClassName = "qzrUISearchStockViewController";
  static constexpr const char* kDefaultTitle = "个股查询";

  std::string className() const override { return kClassName; }

  // Hides the bottom bar when pushed, the base's, then the layout.
  void viewDidLoad() override;
  // Title (the message's function name, else "个股查询"), title bar type 1 without its search
  // bar, and the search view below it (made once, the page its owner).
  void LoadLayoutView() override;
  // No tool bar.
  void CreateToolBar() override {}
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
  // A row chosen in the page's own view: the detail page (hub 3300) with the stock and the
  // results as the list it steps through, starting at the chosen one.
  void qzrhqView_setStockCode(qzrHqBaseView& view, const std::shared_ptr<qzrStockInfo>& stock) override;
  // The search view listens on the quote link while the page is shown.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Closes the presented page of the current stack.
  void OnReturnBack() override;

  const std::shared_ptr<qzrUISearchStockView>& pSearchStockView() const { return pSearchStockView_; }
  bool bShowSearchView() const { return bShowSearchView_; }
  void setBShowSearchView(bool v) { bShowSearchView_ = v; }
  const std::string& nsURL() const { return nsURL_; }
  void setNsURL(std::string v) { nsURL_ = std::move(v); }
  bool bUsePush() const { return bUsePush_; }
  void setBUsePush(bool v) { bUsePush_ = v; }

private:
  std::shared_ptr<qzrUISearchStockView> pSearchStockView_;
  bool bShowSearchView_ = false;
  std::string nsURL_;
  bool bUsePush_ = false;
};

class qzrUISearchStockViewController_iPad : public QZRUIBaseViewController,
                                            public qzrSocketDataDelegate,
                                            public QzrListenerKey,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate {
public:
  static constexpr const char* kClassName = "qzrUISearchStockViewController_iPad";
  static constexpr double kWidth = 600;
  static constexpr double kHeight = 300;
  // The key pads' special keys.
  static constexpr const char* kKeySH = "     03\r\n上证指数";
  static constexpr const char* kKeySZ = "     04\r\n深证指数";
  static constexpr const char* kKeyDelete = "删除";
  static constexpr const char* kKeyHide = "隐藏";
  static constexpr const char* kKeyOK = "确定";
  static constexpr const char* kKeyLetters = "ABC";
  static constexpr const char* kKeyDigits = "123";

  std::string className() const override { return kClassName; }

  // The pop-over size 600 x 300, before and after the base's.
  void viewDidLoad() override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return false; }
  // Joins the quote link while shown, and lays out.
  void viewWillAppear(bool animated) override;
  // Empties the search bar's text and leaves the quote link.
  void viewWillDisappear(bool animated) override;
  // Result table at the left half, key pad at the right.
  void LoadLayoutView() override;
  void CreateToolBar() override {}

  // Key pad: -1 none, 0 digits, 1 letters; a change replaces the keys.
  void setNKeyBordType(int32_t type);
  int32_t nKeyBordType() const { return nKeyBordType_; }
  // Places the keys in the right half of showRect with even gaps.
  void setKeyBordFrame();
  std::shared_ptr<ui::Button> CreateButtonWithTitle(const std::string& title);
  void OnKeyBordButton(ui::Button* button);
  // The same as a press of the key with that title.
  void pressKey(const std::string& title);

  // Mirrors the text into the search bar; empty text empties the results, any other text is
  // searched with a new request number.
  void RequestStockCode(const std::string& text);
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  using qzrSocketDataDelegate::OnCommNotify;

  // The row's button: adds or removes the own stock.
  void OnBtnAddOrDelStock(ui::Button* button);
  // A chosen row: shown on the tablet quote page when it is on top; the pop-over closes.
  void selectRow(long row);

  // ---- table
  long numberOfRowsInSection(ui::TableView&, long) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<long> numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override { selectRow(path.row); }

  // ---- fields
  const std::vector<std::shared_ptr<ui::Button>>& pAyKeyBord() const { return pAyKeyBord_; }
  const std::shared_ptr<ui::TableView>& pContentView() const { return pContentView_; }
  const std::vector<std::shared_ptr<qzrStockInfo>>& pStockArray() const { return pStockArray_; }
  gfx::Rect showRect() const { return showRect_; }
  std::shared_ptr<ui::SearchBar> pSearchBar() const { return pSearchBar_.lock(); }
  void setPSearchBar(std::weak_ptr<ui::SearchBar> bar) { pSearchBar_ = std::move(bar); }
  const std::string& nsInputValue() const { return nsInputValue_; }
  void setNsInputValue(std::string v) { nsInputValue_ = std::move(v); }

private:
  // The key-pad page's listener entry (the list holds it strongly while shown).
  std::shared_ptr<qzrSocketDataDelegate> selfListener();
  // The top page's pop-over closes.
  static void closeTopPopover();
  // The top page when it is the tablet quote page.
  static std::shared_ptr<ui::ViewController> quotePageOnTop();

  int32_t nKeyBordType_ = -1;
  std::vector<std::shared_ptr<ui::Button>> pAyKeyBord_;
  std::shared_ptr<ui::TableView> pContentView_;
  std::vector<std::shared_ptr<qzrStockInfo>> pStockArray_;
  gfx::Rect showRect_;
  std::weak_ptr<ui::SearchBar> pSearchBar_;
  std::string nsInputValue_;
};

// Both page classes and the setters the hub calls on them.
void qzrRegisterSearchStockPageClasses();
