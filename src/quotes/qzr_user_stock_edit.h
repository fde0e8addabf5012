// The own-stock editor "编辑自选": a page holding a table of the own stocks, newest first,
// in editing mode (move handles, no delete control). A row's buttons pin the stock to the
// top or delete it (after a question, with the server delete); dragging reorders. Every
// change is saved at once (the list reversed, oldest first) with the "qzrUserStock"
// notification, on which the editor reloads from the file. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/qzr_base_view_controller.h"
#include "framework/qzr_hq_base_view.h"
#include "platform/gfx/color.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/value.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class qzrEditStockTableCell;

// The cell's owner: type 0 delete, 1 pin to top.
class qzrEditStockTableCellDelegate {
public:
  virtual ~qzrEditStockTableCellDelegate() = default;
  virtual void qzrEditStockTableCell_WithType(qzrEditStockTableCell& cell, int32_t type) {}
};

class qzrEditStockTableCell : public ui::TableViewCell {
public:
  static constexpr long kTagDelete = 997;
  static constexpr long kTagName = 998;
  static constexpr long kTagCode = 999;
  static constexpr long kTagTop = 1000;
  static constexpr long kTagMarketIcon = 1002;
  static constexpr int32_t kTypeDelete = 0;
  static constexpr int32_t kTypeTop = 1;

  // initWithStyle:reuseIdentifier: (any style gives the default style), with its subviews.
  static std::shared_ptr<qzrEditStockTableCell> create(const std::string& reuseIdentifier);
  explicit qzrEditStockTableCell(const std::string& reuseIdentifier);
  std::string className() const override { return "qzrEditStockTableCell"; }

  void layoutSubviews() override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;
  // Tag 997 tells the delegate type 0, tag 1000 type 1; other tags nothing.
  void OnButtonClick(ui::View* sender);
  // Shows the market icon of the type (the type itself is not kept).
  void setNStockType(int32_t type);
  void SetContentText(const std::string& name, const std::string& code);
  void SetContentTextColor(const gfx::Color& first, const gfx::Color& second);
  // The name label to x = first with width second; the code label to x = first + second.
  void SetLabel(double first, double second);

  // The market icon of a market type: "QZRUSIcon@2x.png" for 0x5F40-0x5F4F, "QZRHKIcon@2x.png"
  // for 110-112 and the 0x2000 group; nothing otherwise.
  static std::optional<std::string> marketIconName(int32_t type);

  std::shared_ptr<qzrEditStockTableCellDelegate> qzrDelegate() const { return qzrDelegate_.lock(); }
  void setQzrDelegate(std::weak_ptr<qzrEditStockTableCellDelegate> d) { qzrDelegate_ = std::move(d); }
  ui::Button* deleteButton() const { return deleteButton_.get(); }
  ui::Button* topButton() const { return topButton_.get(); }
  ui::Label* nameLabel() const { return nameLabel_.get(); }
  ui::Label* codeLabel() const { return codeLabel_.get(); }
  ui::ImageView* marketIcon() const { return marketIcon_.get(); }

private:
  void build();

  std::weak_ptr<qzrEditStockTableCellDelegate> qzrDelegate_;
  std::shared_ptr<ui::Button> deleteButton_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> codeLabel_;
  std::shared_ptr<ui::ImageView> marketIcon_;
  std::shared_ptr<ui::Button> topButton_;
};

class qzrUserStockEditView : public qzrHqBaseView,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public qzrEditStockTableCellDelegate {
public:
  static constexpr long kRowTagBase = 1024;
  static constexpr const char* kDeleteAsk = "确定删除该股票？";

  // init: observes "qzrUserStock" and loads the list.
  static std::shared_ptr<qzrUserStockEditView> create();
  qzrUserStockEditView();
  std::string className() const override { return "qzrUserStockEditView"; }

  // Ignored for empty rectangles; makes the table on first use, else lays it over the bounds.
  void setFrame(gfx::Rect frame) override;
  // The skin's page colour, taken again on each layout (a skin change lays every view out).
  void layoutSubviews() override;
  // The own stocks newest first; the table reloaded.
  void LoadUserStock();
  void OnUserStockChanged(const sys::Notification& notification);
  // Changes are saved as they are made: nothing to do here.
  void SaveUserStock() {}

  // ---- table
  long numberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<long> numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  std::optional<bool> canMoveRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return true; }
  bool implementsMoveRow() const override { return true; }
  void moveRowAtIndexPath(ui::TableView& table, ui::IndexPath from, ui::IndexPath to) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return 44; }
  std::optional<std::shared_ptr<ui::View>> viewForHeaderInSection(ui::TableView& table, long section) override;
  std::optional<ui::TableViewCellEditingStyle> editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath) override {
    return ui::TableViewCellEditingStyle::None;
  }

  // The cell buttons: pin to top or delete (after the question).
  void qzrEditStockTableCell_WithType(qzrEditStockTableCell& cell, int32_t type) override;

  ui::TableView* pTableView() const { return pTableView_.get(); }
  const sys::Value& pAyStockList() const { return pAyStockList_; }

private:
  // Saves the shown list reversed (oldest first), with the notification.
  void saveShownList(const sys::Value& newestFirst);
  void pinToTop(std::size_t row);
  void deleteRow(const std::string& code);

  std::shared_ptr<ui::TableView> pTableView_;
  sys::Value pAyStockList_ = sys::Value::array();
  sys::ObserverToken userStockObserver_;
};

class qzrUserStockEditViewController : public QZRUIBaseViewController {
public:
  static constexpr const char* kDefaultTitle = "编辑自选";

  std::string className() const override { return "qzrUserStockEditViewController"; }

  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void LoadLayoutView() override;
  // The bottom row from the configuration's "QZRToolUserStockEdit".
  void CreateToolBar() override;
  void CheckLoginStates() {}
  // The log-in page (hub message 3100 with "10090/?logintype=1").
  void OnLogin();

  qzrUserStockEditView* pEditView() const { return pEditView_.get(); }

private:
  std::shared_ptr<qzrUserStockEditView> pEditView_;
};
