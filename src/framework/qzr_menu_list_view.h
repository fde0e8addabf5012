// qzrUITableListView: a menu tree shown as a list of sections. Every top-level item is a
// section whose header row is tappable; the section's rows are the visible descendants of
// that item. A tap expands or collapses an item, or goes to the owner as the item's message
// ID and text. qzrUITableListSectionView is the header, qzrUITableListCellView draws header
// and body rows from a dictionary of layout settings.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qzr_menu_list_info.h"
#include "platform/gfx/color.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

class QZROutLineData;
class qzrUITableListView;
class qzrUITableListSectionView;

// The owner of a list. Every operation is optional: nothing means "not implemented".
class qzrUITableListViewDelegate {
public:
  virtual ~qzrUITableListViewDelegate() = default;
  virtual std::optional<bool> qzrUITableListView_withMsgType(qzrUITableListView&, int64_t msgType,
                                                             const std::optional<std::string>& msgValue) {
    return std::nullopt;
  }
  virtual bool respondsDidSelectCell() const { return false; }
  virtual void qzrUITableListView_didSelectCell(qzrUITableListView&, qzrUITableListInfo&) {}
  virtual bool respondsDidSelectSection() const { return false; }
  virtual void qzrUITableListView_didSelectSection(qzrUITableListView&, qzrUITableListInfo&) {}
  // A market-menu selection: the outline's message ID, parameter and row for the item's key.
  virtual bool respondsDealWithMenu() const { return false; }
  virtual void DealWithMenu(int64_t msgType, const std::string& param,
                            const std::optional<std::vector<std::string>>& row) {}
};

class qzrUITableListSectionViewDelegate {
public:
  virtual ~qzrUITableListSectionViewDelegate() = default;
  virtual void sectionHeaderView_sectionOpened(qzrUITableListSectionView&, long section) = 0;
  virtual void sectionHeaderView_sectionClosed(qzrUITableListSectionView&, long section) = 0;
};

class qzrUITableListCellView : public ui::TableViewCell {
public:
  qzrUITableListCellView(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "qzrUITableListCellView"; }

  void setCellInfo(const std::optional<std::string>& title, const std::optional<std::string>& icon,
                   const std::optional<std::string>& right, const std::shared_ptr<qzrUITableListInfo>& info);
  void layoutSubviews() override;
  void reloadTheme();
  void setGridLine(const std::string& imageName, const std::string& colorText);
  void setBackground(const std::string& imageName);

  const sys::Value& cellproperty() const { return cellproperty_; }
  void setCellproperty(sys::Value v) { cellproperty_ = std::move(v); }
  bool opened() const { return opened_; }
  void setOpened(bool v) { opened_ = v; }
  int32_t nType() const { return nType_; }
  void setNType(int32_t v) { nType_ = v; }
  // On the tablet, a row whose item is selected shows "QZRMenuSelect.png" behind its title.
  bool marked() const;
  // The arrow for the row's background `behind`: on the light skin the white arrow where white
  // reads on it (a dark row, a marked one), else the picture the layout chose, whose grey
  // reads on pale rows; the dark skin keeps the layout's.
  void chooseArrow(const gfx::Color& behind);

  ui::ImageView* iconimageview() const { return iconimageview_.get(); }
  ui::Label* titleLabel() const { return titleLabel_.get(); }
  ui::ImageView* rightimageview() const { return rightimageview_.get(); }
  ui::ImageView* backgroundimageview() const { return backgroundimageview_.get(); }
  ui::View* gridLine() const { return gridLine_.get(); }

private:
  std::string property(const char* key) const;

  std::shared_ptr<ui::ImageView> iconimageview_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> rightimageview_;
  std::shared_ptr<ui::ImageView> backgroundimageview_;
  std::shared_ptr<ui::View> gridLine_;
  sys::Value cellproperty_;
  std::optional<std::string> title_, icon_, right_;
  std::shared_ptr<qzrUITableListInfo> cellinfo_;
  bool opened_ = false;
  int32_t nType_ = 0;
};

class qzrUITableListSectionView : public ui::View {
public:
  qzrUITableListSectionView(gfx::Rect frame, int32_t type);
  std::string className() const override { return "qzrUITableListSectionView"; }

  void setSectionProperty(const sys::Value& property);
  void setListInfo(const std::shared_ptr<qzrUITableListInfo>& info, long section,
                   std::weak_ptr<qzrUITableListSectionViewDelegate> delegate);
  // The header's tap.
  void toggleAction();

  qzrUITableListCellView* cellview() const { return cellview_.get(); }
  long section() const { return section_; }
  bool opened() const { return opened_; }
  const std::shared_ptr<qzrUITableListInfo>& tableinfo() const { return tableinfo_; }
  int32_t nType() const { return nType_; }
  void layoutSubviews() override;

private:
  std::shared_ptr<qzrUITableListCellView> cellview_;
  long section_ = 0;
  bool opened_ = false;
  std::weak_ptr<qzrUITableListSectionViewDelegate> delegate_;
  std::shared_ptr<qzrUITableListInfo> tableinfo_;
  int32_t nType_ = 0;
};

class qzrUITableListView : public ui::View,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public qzrUITableListSectionViewDelegate {
public:
  // Makes the list with its table; call create() so the table can refer back to the list.
  static std::shared_ptr<qzrUITableListView> create(gfx::Rect frame);
  explicit qzrUITableListView(gfx::Rect frame);
  std::string className() const override { return "qzrUITableListView"; }

  void setFrame(gfx::Rect frame) override;
  // The list's and its table's colour taken from the skin again.
  void layoutSubviews() override;
  void setNFixBackColor(int32_t v);
  int32_t nFixBackColor() const { return nFixBackColor_; }

  // Fills the list with the named list of a menu property list.
  void setPlistfile(const std::string& plistfile, const std::string& listname);
  // Fills the list with dictionary items.
  void setAyListInfo(const sys::Value& items);
  // Fills the list from a market outline file.
  void setMarketMenu(const std::string& fileName);
  const std::shared_ptr<QZROutLineData>& qzrOutlineData() const { return qzrOutlineData_; }
  void reloadData();
  // Selects the item of a message ID.
  void SetMsgType(int64_t msgType);
  std::shared_ptr<qzrUITableListInfo> searchTableListInfo(const std::shared_ptr<qzrUITableListInfo>& info,
                                                          int64_t msgType);
  void CancelSelected(qzrUITableListInfo& info);

  ui::TableView* tableview() const { return tableview_.get(); }
  const std::vector<std::shared_ptr<qzrUITableListInfo>>& aylist() const { return aylist_; }
  const sys::Value& tableproperty() const { return tableproperty_; }
  void setQzrdelegate(std::weak_ptr<qzrUITableListViewDelegate> d) { qzrdelegate_ = std::move(d); }
  bool bExpandALL() const { return bExpandALL_; }
  void setBExpandALL(bool v) { bExpandALL_ = v; }
  bool bLocalTitle() const { return bLocalTitle_; }
  void setBLocalTitle(bool v) { bLocalTitle_ = v; }
  const std::string& nsSelectedTitle() const { return nsSelectedTitle_; }
  double sectionheight() const { return sectionheight_; }
  bool bRound() const { return bRound_; }
  void setBRound(bool v) { bRound_ = v; }
  const std::string& nsHiddenMenuID() const { return nsHiddenMenuID_; }
  void setNsHiddenMenuID(std::string v) { nsHiddenMenuID_ = std::move(v); }
  bool isMarketMenu() const { return isMarketMenu_; }
  void setIsMarketMenu(bool v) { isMarketMenu_ = v; }
  // Leaves the top-level items of these message IDs out of the list, until a later call no
  // longer names them; the items keep their state meanwhile, and the lists filled later obey
  // it too. The owner shows an item only while it can do something (a log-out while a login is
  // on).
  void setHiddenMsgTypes(std::vector<int64_t> msgTypes);
  const std::vector<int64_t>& hiddenMsgTypes() const { return hiddenMsgTypes_; }

  // Table data source and delegate.
  long numberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<long> numberOfSectionsInTableView(ui::TableView&) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override;
  std::optional<std::shared_ptr<ui::View>> viewForHeaderInSection(ui::TableView&, long section) override;
  std::optional<long> indentationLevelForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;

  void sectionHeaderView_sectionOpened(qzrUITableListSectionView&, long section) override;
  void sectionHeaderView_sectionClosed(qzrUITableListSectionView&, long section) override;

private:
  std::shared_ptr<qzrUITableListInfo> rowItem(ui::IndexPath path) const;
  // The message ID an item stands for (its outline key in a market menu).
  int64_t itemMsgType(const qzrUITableListInfo& item) const;
  // aylist_ from filledItems_, less the hidden top-level items.
  void showUnhiddenItems();
  void applyTableFrame();
  void applyBackground();
  // Flips an item; true when it had or has visible rows below it (the list reloaded).
  bool flip(qzrUITableListInfo& item);
  void clearAllMarks();
  std::optional<bool> offerToDelegate(qzrUITableListInfo& item);
  // The market-menu selection of an item; false when it does not apply.
  bool dealWithMenu(qzrUITableListInfo& item, bool reload);
  void headerTapped(long section, bool opened);

  std::shared_ptr<ui::TableView> tableview_;
  std::vector<std::shared_ptr<qzrUITableListInfo>> aylist_;
  // Every top-level item the last fill made, hidden ones included.
  std::vector<std::shared_ptr<qzrUITableListInfo>> filledItems_;
  std::vector<int64_t> hiddenMsgTypes_;
  sys::Value tableproperty_;
  std::weak_ptr<qzrUITableListViewDelegate> qzrdelegate_;
  bool bExpandALL_ = false;
  bool bLocalTitle_ = true;
  std::string nsSelectedTitle_;
  double sectionheight_ = 44;
  bool bRound_ = true;
  std::string nsHiddenMenuID_;
  bool isMarketMenu_ = false;
  int32_t nFixBackColor_ = 0;
  std::shared_ptr<QZROutLineData> qzrOutlineData_;
};

// The theme colours the menu lists use.
struct qzrMenuListColors {
  static gfx::Color background();
  static gfx::Color tradeBackground();
  static gfx::Color quoteBackground();
  static gfx::Color titleText();
  static gfx::Color quoteTitleText();
  static std::string gridColorText();
};
