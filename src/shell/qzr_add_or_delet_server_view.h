// The server-address editor: a two-section table, always editing, of the shared server
// list's addresses (section 0) and ports (section 1), each ending with an add row whose text
// field takes a new entry. Deleting asks the server list (which refuses the address or port
// in use), adding checks the text (host names and IPv4 or IPv6 addresses by syntax, ports 1
// to 65535); every accepted change is saved at once. The view moves up while the keyboard
// would cover the field being edited. qzrUIAddOrDelectServerViewController (message 5812,
// "增删服务器地址") hosts it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/qzr_base_view.h"
#include "framework/qzr_base_view_controller.h"
#include "platform/sys/notification_center.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

class qzrTouchTableView;
class qzrUITextField;

// Touches on the table, reported after the table's own handling.
class qzrTouchTableViewDelegate {
public:
  virtual ~qzrTouchTableViewDelegate() = default;
  virtual void tableView_touchesBegan(qzrTouchTableView&, const ui::TouchSet&, const ui::Event&) {}
  virtual void tableView_touchesCancelled(qzrTouchTableView&, const ui::TouchSet&, const ui::Event&) {}
  virtual void tableView_touchesEnded(qzrTouchTableView&, const ui::TouchSet&, const ui::Event&) {}
  virtual void tableView_touchesMoved(qzrTouchTableView&, const ui::TouchSet&, const ui::Event&) {}
};

class qzrTouchTableView : public ui::TableView {
public:
  using ui::TableView::TableView;
  std::string className() const override { return "qzrTouchTableView"; }

  std::shared_ptr<qzrTouchTableViewDelegate> touchDelegate() const { return touchDelegate_.lock(); }
  void setTouchDelegate(std::weak_ptr<qzrTouchTableViewDelegate> d) { touchDelegate_ = std::move(d); }

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;

private:
  std::weak_ptr<qzrTouchTableViewDelegate> touchDelegate_;
};

class qzrAddOrDeletServerView;

// One row of the editor: number and value labels for an entry, or the text field of the add
// row. Tags: 4096 + 100 s (number), 4097 + 100 s (value), 4098 + 100 s (text field), with s
// the section. The left 38 points show the row's editing control (delete or insert); a tap
// there works it.
class qzrAddOrDeletTableCell : public ui::TableViewCell {
public:
  static constexpr long kNumberTag = 4096, kValueTag = 4097, kFieldTag = 4098;
  static constexpr double kEditingControlWidth = 38;

  // initWithStyle:reuseIdentifier:withSection: with the editor as delegate.
  static std::shared_ptr<qzrAddOrDeletTableCell> create(const std::string& identifier, int64_t section,
                                                        std::weak_ptr<qzrAddOrDeletServerView> delegate);
  qzrAddOrDeletTableCell(const std::string& identifier, int64_t section);
  std::string className() const override { return "qzrAddOrDeletTableCell"; }

  // Entry row: the labels at x (widths w1 and their own), the field hidden.
  void SetLabel(int x, int w1, int w2);
  // Add row: the field at x, w1 + w2 wide, shown; the labels hidden.
  void SetTextField(int x, int w1, int w2);
  // The labels' texts; the field emptied, text1 its placeholder.
  void SetContentText(const std::string& text1, const std::string& text2);

  int64_t section() const { return section_; }
  std::shared_ptr<qzrAddOrDeletServerView> qzrdelegate() const { return delegate_.lock(); }
  ui::Label* numberLabel() const;
  ui::Label* valueLabel() const;
  qzrUITextField* textField() const;

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void drawRect(gfx::Context& context, gfx::Rect rect) override;

private:
  int64_t section_;
  std::weak_ptr<qzrAddOrDeletServerView> delegate_;
  std::shared_ptr<ui::Label> number_, value_;
  std::shared_ptr<qzrUITextField> field_;
};

class qzrAddOrDeletServerView : public QZRUIBaseView,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::TextFieldDelegate,
                                public qzrTouchTableViewDelegate {
public:
  // init: observes the keyboard notices.
  static std::shared_ptr<qzrAddOrDeletServerView> create();
  std::string className() const override { return "qzrAddOrDeletServerView"; }

  // The table over the bounds (made at the first non-empty frame, then re-framed).
  void setFrame(gfx::Rect frame) override;

  // ---- table
  std::optional<long> numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  long numberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<bool> canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return true; }
  bool implementsCommitEditingStyle() const override { return true; }
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 40; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return 40; }
  std::optional<std::shared_ptr<ui::View>> viewForHeaderInSection(ui::TableView& table, long section) override;
  std::optional<ui::TableViewCellEditingStyle> editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<std::optional<ui::IndexPath>> willSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override {
    return std::optional<ui::IndexPath>();
  }

  // ---- text fields of the add rows
  std::optional<bool> textFieldShouldReturn(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;
  // Adds a typed address (section 0) or port (section 1); a refused text is named in a
  // message. Answers whether the list took it (a listed address counts: it is saved again).
  bool addEntry(int64_t section, const std::string& text);
  // Works the editing control of a row (delete for an entry, insert for the add row).
  void tapEditingControl(ui::IndexPath path);

  // Closes the keyboard of every text control in the table.
  void keyboardDidHide();
  void tableView_touchesBegan(qzrTouchTableView&, const ui::TouchSet&, const ui::Event&) override { keyboardDidHide(); }

  // ---- keyboard avoidance ("QZR_ShowKeyBoard" / "QZR_HideKeyBoard")
  void keyboardWasShown(const sys::Notification& notification);
  void keyboardWasHidden(const sys::Notification& notification);

  const std::shared_ptr<qzrTouchTableView>& tableView() const { return tableView_; }
  double keyboardHeight() const { return keyboardHeight_; }

  // A host name or an IPv4 or IPv6 address, by syntax.
  static bool isServerAddress(std::string_view text);
  // A port: decimal digits only, 1 to 65535.
  static std::optional<int32_t> serverPort(std::string_view text);

private:
  std::shared_ptr<qzrTouchTableView> tableView_;
  std::shared_ptr<ui::View> background_;
  double keyboardHeight_ = 0;
  sys::ObserverToken showToken_, hideToken_;
};

class qzrUIAddOrDelectServerViewController : public QZRUIBaseViewController {
public:
  std::string className() const override { return "qzrUIAddOrDelectServerViewController"; }
  void viewDidLoad() override;
  // Title "增删服务器地址" (type 257); the editor made once below it, then moved.
  void LoadLayoutView() override;
  void CreateToolBar() override {}
  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

  const std::shared_ptr<qzrAddOrDeletServerView>& pAddView() const { return pAddView_; }

private:
  std::shared_ptr<qzrAddOrDeletServerView> pAddView_;
};
