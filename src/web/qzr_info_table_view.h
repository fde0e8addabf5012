// qzrInfoTableView: a list of information rows (a menu of columns or a list of articles) on
// a table. It owns one request engine (qzrInfoBase), shows a cached first page while the
// server answers, pulls the next page through a loading row, expands and collapses
// sub-menus as a tree, and hands a chosen row to its owner (qzrinfodelegate).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/ui/table_view.h"
#include "quotes/qzr_info_panels.h"
#include "web/qzr_info_base.h"

// One expanded sub-menu of a list: the parent row and its child rows.
struct qzrInfoSubMenu {
  std::shared_ptr<qzrInfoItem> parent;
  qzrInfoItems children;
};

class qzrInfoTableView : public qzrHqBaseView,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public qzrInfoDelegate,
                         public qzrInfoListPanel {
public:
  static constexpr const char* kCellIdentifier = "InfoCell";

  // `init`: the multi-line style and bRequestList on.
  static std::shared_ptr<qzrInfoTableView> create();
  // `initWithFrame:`: the one-line style and bRequestList off; lays the table out.
  static std::shared_ptr<qzrInfoTableView> createWithFrame(gfx::Rect frame);
  qzrInfoTableView();
  ~qzrInfoTableView() override;
  std::string className() const override { return "qzrInfoTableView"; }

  void setFrame(gfx::Rect frame) override;
  // Makes the table once (later calls only move it).
  void LoadPageInfo(gfx::Rect rect);
  // Keeps the stock; with the flag, sends the menu request and shows the cached first page.
  void setStockInfo_Request(const std::shared_ptr<qzrStockInfo>& stock, bool request) override;
  // Keeps the stock; a non-empty id becomes hsString; reloads a table that has rows.
  void setStockInfo_HsString(const std::shared_ptr<qzrStockInfo>& stock, const std::optional<std::string>& id);
  // The engine's stock, nothing without an engine.
  std::shared_ptr<qzrStockInfo> GetCurrentStock() const;
  // The first page is on its way and no row is there to show meanwhile.
  bool isAwaitingFirstPage() const;
  // The list whose choice this list will show waits for its rows (its owner says so).
  void setAwaitingList(bool awaiting);
  // The loading row stands in the first row: no rows, and the first page or the list before
  // this one is on its way.
  bool showsWait() const { return rows_->items.empty() && (awaitingList_ || isAwaitingFirstPage()); }
  // The text of the loading row in this list's style.
  std::string loadingText() const;

  // New rows from the engine.
  void SetInfoData(const qzrInfoItems& rows) override;
  // Expands the selected row with its children, one level below `parentLevel`.
  void InsertSubMenu(const qzrInfoItems& children, int32_t parentLevel);
  // Collapses the expanded entry whose parent has the item's text.
  void DeleteSubMenu(const std::shared_ptr<qzrInfoItem>& item);

  // Leaves the quote link (the engine's listener) with the view.
  void removeFromSuperview() override;

  // ---- table
  long numberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<long> numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<long> indentationLevelForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath path) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;

  // ---- fields
  ui::TableView* tableView() const { return tableView_.get(); }
  const qzrInfoItems& ayInfoData() const { return rows_->items; }
  // The rows as one object (what the hook "ayInfoData" hands out); kept alive by the view.
  const std::shared_ptr<qzrInfoItemList>& ayInfoDataObject() const { return rows_; }
  int64_t nSelectRow() const { return nSelectRow_; }
  void setNSelectRow(int64_t v) { nSelectRow_ = v; }
  const std::shared_ptr<qzrInfoBase>& infoBase() const { return infoBase_; }
  const std::string& hsString() const override { return hsString_; }
  void setHsString(std::string v) override { hsString_ = std::move(v); }
  int64_t nMinShowRow() const { return nMinShowRow_; }
  void setNMinShowRow(int64_t v) { nMinShowRow_ = v; }
  const std::string& nsBackImage() const { return nsBackImage_; }
  void setNsBackImage(std::string v) override { nsBackImage_ = std::move(v); }
  double nTableRowHeight() const { return nTableRowHeight_; }
  void setNTableRowHeight(double v) { nTableRowHeight_ = v; }
  int64_t nCellRow() const { return nCellRow_; }
  void setNCellRow(int64_t v) override { nCellRow_ = v; }
  int64_t nMaxCount() const { return nMaxCount_; }
  void setNMaxCount(int64_t v) { nMaxCount_ = v; }
  const gfx::Font& pFont() const { return pFont_; }
  void setPFont(gfx::Font f) { pFont_ = std::move(f); }
  const std::string& nsOp_Type() const { return nsOp_Type_; }
  void setNsOp_Type(std::string v) { nsOp_Type_ = std::move(v); }
  std::vector<qzrInfoSubMenu>& aySubMenuData() { return aySubMenuData_; }
  const std::shared_ptr<qzrInfoItem>& pSelItem() const { return pSelItem_; }
  void setPSelItem(std::shared_ptr<qzrInfoItem> v) { pSelItem_ = std::move(v); }
  bool bIsSubMenu() const { return bIsSubMenu_; }
  std::shared_ptr<qzrInfoDelegate> qzrinfodelegate() const { return qzrinfodelegate_.lock(); }
  void setQzrinfodelegate(std::weak_ptr<qzrInfoDelegate> d) { qzrinfodelegate_ = std::move(d); }
  // An owner of the quote pages (which cannot see qzrInfoDelegate): told of chosen rows
  // through a relay the list keeps, which becomes the information delegate.
  void setInfoListOwner(std::weak_ptr<qzrInfoListOwner> owner) override;
  void scrollToFirstRow() override;
  bool bRequestList() const { return bRequestList_; }
  void setBRequestList(bool v) { bRequestList_ = v; }
  bool bShowSelect() const { return bShowSelect_; }
  void setBShowSelect(bool v) { bShowSelect_ = v; }
  const std::string& menuKind() const { return menuKind_; }
  void setMenuKind(std::string v) { menuKind_ = std::move(v); }

private:
  void applyDeviceDefaults();
  void reloadTable();
  // Stops the table's scrolling at its last item (or loading row), short of the blank rows.
  void keepBlankRowsOutOfReach();
  // Selects the row of the item, or the row `otherwise` when the item is no longer listed.
  void keepSelectionOn(const std::shared_ptr<qzrInfoItem>& item, int64_t otherwise);
  void setRows(qzrInfoItems rows);
  // Whether the owner (qzrdelegate) is a page that wants the first row chosen for it.
  bool ownerSelectsFirstRow() const;
  void releaseEngine();

  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<qzrInfoItemList> rows_ = std::make_shared<qzrInfoItemList>();
  int64_t nSelectRow_ = -1;
  std::shared_ptr<qzrInfoBase> infoBase_;
  std::string hsString_;
  int64_t nMinShowRow_ = 11;
  std::string nsBackImage_;
  double nTableRowHeight_ = 44;
  int64_t nCellRow_ = 0;
  int64_t nMaxCount_ = 10;
  gfx::Font pFont_;
  std::string nsOp_Type_ = "0";
  std::vector<qzrInfoSubMenu> aySubMenuData_;
  std::shared_ptr<qzrInfoItem> pSelItem_;
  bool bIsSubMenu_ = false;
  std::weak_ptr<qzrInfoDelegate> qzrinfodelegate_;
  std::shared_ptr<qzrInfoDelegate> ownerRelay_;
  bool bRequestList_ = false;
  bool bShowSelect_ = true;
  bool awaitingList_ = false;
  std::string menuKind_ = "0";
  // The row count at which the loading row last asked for the next page; asked again only
  // after new rows arrive, so a table reload while a page is on its way skips no page.
  std::optional<std::size_t> nextPageAskedAt_;
};

// Registers the hooks the hub reads of a list ("pStockInfo", "ayInfoData").
void qzrRegisterInfoTableViewHooks();
