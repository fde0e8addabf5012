// Stock search on the phone: qzrUISearchStockView sends one search (action 32 on the quote
// link) for every change of the typed text and lists the answer's stocks, each row with an
// add/remove-own-stock button; a chosen row goes to the owner or opens the stock detail page
// (hub message 3300). qzrUISearchStockTableCell is the result row of the phone view and the
// tablet pop-over. qzrSearchStockResults reads a search answer for both front ends.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/qzr_control_contract.h"
#include "framework/qzr_hq_base_view.h"
#include "framework/qzr_stock_info.h"
#include "platform/gfx/color.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class qzrNewMSParse;
class qzrUIVCBaseView;

// The search action on the quote link.
inline constexpr const char* kQzrSearchStockAction = "32";
// The search form's configuration and its text field.
inline constexpr const char* kQzrSearchStockForm = "qzrUIStockSearch";
inline constexpr int64_t kQzrSearchStockField = 2000;
inline constexpr const char* kQzrSearchStockNotFound = "    股票代码不存在";

// Words typed into the phone's search field that open maintenance functions when the
// developer setting is on (compared without regard to case): the server-address editor
// (hub 5812), the local test page (hub 3101), and the wipe of the stored mobile number and
// user record (after a confirmation). "hovbe0" to "hovbe2" switch the skin and are searched.
inline constexpr const char* kQzrSearchWordServers = ".kwpmv";
inline constexpr const char* kQzrSearchWordTestPage = "..fobr";
inline constexpr const char* kQzrSearchWordWipe = ".wunsi";
inline constexpr const char* kQzrSearchWipeQuestion = "确定要清除保存的手机号码和用户信息吗？";

// The configuration's developer setting (off without a configuration).
bool qzrSearchDeveloperWordsOn();
// The stored mobile number becomes empty and the stored user record an empty dictionary;
// the user record is read again.
void qzrSearchWipeStoredLogin();
// Skin n through the application's own URL handler ("<own scheme>://ui=n").
void qzrSearchApplySkin(int skin);

// The fields of a search answer the results are made from.
struct qzrSearchStockAnswer {
  std::string binData;                     // "code|name|code|name|..."
  std::optional<std::string> newMarketNo;  // the types joined by "|"
  std::optional<std::string> stockType;
  std::optional<std::string> deviceType;

  static qzrSearchStockAnswer from(qzrNewMSParse& answer);
};

// The results of an answer: the code/name pairs of BinData (a trailing "|" ignored), each
// with its type; pairs beyond the number of types are dropped. The types come from
// NewMarketNo, else (when that is absent or empty) the phone takes stockType for a single
// result and DeviceType otherwise, while the tablet takes stockType and falls back to
// DeviceType only for a number of results other than one.
std::vector<std::shared_ptr<qzrStockInfo>> qzrSearchStockResults(const qzrSearchStockAnswer& answer, bool tablet);

// The search request's fields for the text and request number.
sys::Value qzrSearchStockRequest(const std::string& text, const std::string& reqno);

class qzrUISearchStockTableCell : public ui::TableViewCell {
public:
  static constexpr long kTagCode = 4369;
  static constexpr long kTagName = 4370;
  static constexpr long kButtonTagBase = 8738;

  // The row's labels and its button (tag row + 8738) whose touch-up calls `action` on the
  // target.
  static std::shared_ptr<qzrUISearchStockTableCell> create(const std::string& reuseIdentifier, int64_t row,
                                                           std::weak_ptr<void> target,
                                                           std::function<void(ui::Button*)> action);
  qzrUISearchStockTableCell(const std::string& reuseIdentifier, int64_t row);
  std::string className() const override { return "qzrUISearchStockTableCell"; }

  // Code, name and the add or remove image of the button, laid out in the cell's bounds.
  void SetContentText(const std::shared_ptr<qzrStockInfo>& stock);
  void SetContentTextColor(const gfx::Color& first, const gfx::Color& second);
  // The row's colour behind the labels and the button. The add image is a white ring: on a
  // row where white would not show, a grey disc lies behind it.
  void SetRowColor(const gfx::Color& row);

  int64_t nBtnTag() const { return nBtnTag_; }
  int64_t nRowIndex() const { return nRowIndex_; }
  void setNRowIndex(int64_t v) { nRowIndex_ = v; }
  ui::Label* codeLabel() const { return codeLabel_.get(); }
  ui::Label* nameLabel() const { return nameLabel_.get(); }
  ui::Button* button() const { return button_.get(); }
  // Whether the button shows the remove image (the stock is an own stock).
  bool showsRemove() const { return showsRemove_; }

private:
  int64_t nBtnTag_ = 0;
  int64_t nRowIndex_ = 0;
  bool showsRemove_ = false;
  std::shared_ptr<ui::Label> codeLabel_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Button> button_;
};

class qzrUISearchStockView : public qzrHqBaseView,
                             public qzrUIBaseViewTextDelegate,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
public:
  // Joins the quote link (it leaves with removeFromSuperview or its end).
  static std::shared_ptr<qzrUISearchStockView> create(gfx::Rect frame, bool showSearchView);
  qzrUISearchStockView(gfx::Rect frame, bool showSearchView);
  std::string className() const override { return "qzrUISearchStockView"; }

  // Background, search form (with the search view), not-found line and result table;
  // ignored for an empty rectangle.
  void setFrame(gfx::Rect frame) override;
  // The result table placed again: the keyboard may have come or gone.
  void layoutSubviews() override;
  void didMoveToWindow() override;
  // Empty text: the results emptied, nothing sent; else a new request number and action 32.
  void RequestStock(const std::string& text);
  // Nothing: the results replaced (none for nothing); the table or the not-found line shown.
  void refreshUI(std::optional<std::vector<std::shared_ptr<qzrStockInfo>>> results);
  std::optional<uint64_t> OnCommNotify(qzrNewMSParse* answer, const qzrMessageEvent* event) override;
  // Searches only when typed: no periodic re-search.
  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override { return 0; }
  bool wantsRefreshTicks() const override { return false; }
  // The form's text field changed: the text is searched.
  void qzrUIBaseView_textchange(ui::View& control, const std::string& text) override;
  // The row's button: adds a stock that is not an own stock, removes one that is.
  void OnBtnAddOrDelStock(ui::Button* button);
  // A chosen row: the owner's qzrhqView_setStockCode, else hub 3300 with the stock.
  void selectRow(long row);

  // ---- table
  long numberOfRowsInSection(ui::TableView&, long) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<long> numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 40; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;

  // ---- fields
  const std::shared_ptr<qzrUIVCBaseView>& searchView() const { return searchView_; }
  const std::shared_ptr<ui::TableView>& pContentView() const { return pContentView_; }
  const std::vector<std::shared_ptr<qzrStockInfo>>& pStockArray() const { return pStockArray_; }
  const std::shared_ptr<ui::Label>& pLabel() const { return pLabel_; }
  bool bShowSearchView() const { return bShowSearchView_; }
  const std::string& nsURL() const { return nsURL_; }
  void setNsURL(std::string v) { nsURL_ = std::move(v); }
  const std::optional<gfx::Color>& clBackColor() const { return clBackColor_; }
  void setClBackColor(std::optional<gfx::Color> c) { clBackColor_ = c; }
  // The text of the form's field (empty without a form).
  std::string searchText() const;

private:
  // Where the result table lies: under the form down to the view's foot, or to the keyboard's
  // top while the keyboard covers the view's foot, so every row can be scrolled into sight.
  gfx::Rect tableRect() const;
  void watchKeyboard();

  std::shared_ptr<qzrUIVCBaseView> searchView_;
  std::shared_ptr<ui::TableView> pContentView_;
  std::vector<std::shared_ptr<qzrStockInfo>> pStockArray_;
  std::shared_ptr<ui::Label> pLabel_;
  bool bShowSearchView_ = false;
  std::string nsURL_;
  std::optional<gfx::Color> clBackColor_;
  sys::ObserverToken keyboardShown_;
  sys::ObserverToken keyboardHidden_;
};
