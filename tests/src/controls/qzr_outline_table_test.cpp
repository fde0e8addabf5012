/*
 * Drives a table whose sections, rows and in-row controls are described by data, and checks what
 * the page behind it hears. The "tradelist" tree gives the structure and the open or hidden state,
 * and a "system" string with the same key gives a title, a type number, parameters and controls.
 * Header and row taps change a flat list of shown rows or end in a call to the page, while
 * controls are reached by numeric tag. One fixture holds the table alone; the other puts it on a
 * page in a window, because an open drop list is moved onto that page. Both set the data, then
 * reload, and only then look views up.
 */
#include "controls/qzr_outline_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "core/qzr_http_file_path.h"
#include "core/qzr_message_box.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_msg_text.h"
#include "platform/sys/plist.h"
#include "platform/ui/device.h"
#include "platform/ui/touch.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"

namespace {

// Stands in for the page and records what the table passes on. The counters and vectors only grow,
// so a test compares sizes or the last entry instead of clearing them.
struct Page : QZRUIBaseTableViewDelegate {
  std::vector<std::pair<int, std::string>> menus;
  std::vector<int> sent;
  bool takeSend = false;
  int defaults = 0;
  // Runs inside SetDefaultData, so a test can write control values at the very moment the table
  // asks for them.
  std::function<void()> onDefaults;
  int buttons = 0;
  bool SetDefaultData() override {
    ++defaults;
    if (onDefaults) onDefaults();
    return true;
  }
  // The table offers an entry here first. Returning false sends it on to DealWithMenu, and
  // returning true ends it, so one selection lands in either sent or menus.
  bool sendActionFromId(int type) override {
    if (!takeSend) return false;
    sent.push_back(type);
    return true;
  }
  bool DealWithMenu(int type, const std::string& param, const std::vector<std::string>&) override {
    menus.emplace_back(type, param);
    return true;
  }
  bool OnButton(QZRUIButtonView*) override {
    ++buttons;
    return true;
  }
};

// Node 1 opens to 11 (with three leaves, the first of which has a leaf of its own) and the
// leaf 12; node 2 is hidden; node 3 is a leaf.
sys::Value menu() {
  // A "system" string is split at "|" into key, title, type, parameters, two fields left empty
  // here, and the controls. "12|B股|3202|1#8" therefore reaches the page as type 3202 with "1#8".
  // In the controls field "#" separates controls and "^" separates the values of one control, the
  // first of which is its tag.
  return sys::Value::parse(R"({
    "tradelist": [
      {"Image": "1", "Show": "1", "Expanded": "0", "children": [
        {"Image": "11", "Show": "1", "Expanded": "0", "Level": "1", "children": [
          {"Image": "111", "Show": "1", "Expanded": "0", "Level": "2", "children": [
            {"Image": "1111", "Show": "1", "Expanded": "0", "Level": "3"}]},
          {"Image": "112", "Show": "1", "Expanded": "0", "Level": "2"},
          {"Image": "113", "Show": "1", "Expanded": "0", "Level": "2"}]},
        {"Image": "12", "Show": "1", "Expanded": "0", "Level": "1"}]},
      {"Image": "2", "Show": "0", "Expanded": "0"},
      {"Image": "qzrSelf", "Show": "1", "Expanded": "0"}],
    "system": [
      "1|沪深|3202|1#0", "11|A股|3202|3202#20193", "111|创业板|3202|1#5", "1111|创业板指|3300|1#55",
      "112|中小板|3202|1#6", "113|科创板|3202|1#7", "12|B股|3202|1#8", "2|港股|3202|1#2",
      "qzrSelf|自选|2001|p=3|||QZRLabel=101^初值^Left^15#QZRCheckBox=102^^^^^1^请先同意#QZRSwitch=9"]
  })");
}

// Fixture for a table without a window. Every test starts with all nodes closed and the page's
// records as the first load left them.
class OutlineTableTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
    page = std::make_shared<Page>();
    table = QZRUIBaseTableView::create({0, 0, 320, 600}, 0, false, page);
    table->setM_nRowHeight(44);
    data = menu();
    table->setTableDataEx(&data);
    table->reloadTableData();
    // Lays the inner table out at once, so that the header views exist when tapHeader looks them
    // up by tag.
    table->m_pTableView()->layoutIfNeeded();
  }
  // The image keys of the rows of section 0, in order.
  std::vector<std::string> rows() const {
    // An open node's children are spliced into this same list after their parent, so the children
    // of the top node are the rows on show, whatever their depth, and not just its direct
    // children.
    std::vector<std::string> keys;
    for (const auto& n : table->qzrOutlineData()->objectAtIndex(0)->children()) keys.push_back(n->Image());
    return keys;
  }
  // Here k is the node's place in the data with hidden nodes counted, not the section number: node
  // 3 is tapHeader(2) although it is shown as section 1.
  void tapHeader(long k) {
    auto* button = dynamic_cast<ui::Button*>(
        table->viewWithTag(QZRUIBaseTableView::kHeaderContainerTag + k)->viewWithTag(QZRUIBaseTableView::kHeaderButtonTag + k));
    ASSERT_NE(button, nullptr);
    table->BtnHeaderClick(button);
    table->m_pTableView()->layoutIfNeeded();
  }
  // Takes the shown section and the row's place among the rows now on show, so the same node has
  // another row number once something above it opens. Layout runs before the tap to bring the
  // cells up to date and after it to settle the change.
  void tapRow(long section, long row) {
    table->m_pTableView()->layoutIfNeeded();
    table->m_pTableView()->tapRow({section, row});
    table->m_pTableView()->layoutIfNeeded();
  }
  std::shared_ptr<Page> page;
  std::shared_ptr<QZRUIBaseTableView> table;
  sys::Value data;
  // Fixed text measures keep the layout independent of the fonts on the machine. The member is
  // built with the fixture, so it is in force before SetUp creates the table.
  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
};

// The inner table keeps a section for each of the three nodes, but the shown ones are packed to
// the front: sections 0 and 1 carry the tags of nodes 0 and 2, and the spare section at the end
// has no header. Two headers of 44 points give the height of 88.
TEST_F(OutlineTableTest, HiddenNodesShiftTheHeaders) {
  auto* inner = table->m_pTableView();
  ASSERT_EQ(inner->numberOfSections(), 3);
  EXPECT_EQ(inner->headerViewForSection(0)->tag(), QZRUIBaseTableView::kHeaderContainerTag + 0);
  EXPECT_EQ(inner->headerViewForSection(1)->tag(), QZRUIBaseTableView::kHeaderContainerTag + 2);
  EXPECT_EQ(inner->headerViewForSection(2), nullptr);
  EXPECT_EQ(table->getSectionCount(), 2);
  EXPECT_EQ(table->frame().size.height, 88);  // sized to its rows, scrolling off
  EXPECT_FALSE(inner->isScrollEnabled());
}

TEST_F(OutlineTableTest, ExpandAndCollapseNestedRows) {
  tapHeader(0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "12"}));
  EXPECT_EQ(table->m_pTableView()->numberOfRowsInSection(0), 2);
  // Despite its name the count covers lines on show: two headers plus the two rows of the open
  // section.
  EXPECT_EQ(table->getSectionCount(), 4);

  // Opening 11 lists its children after it; its first child has children of its own and is
  // handed to the page.
  tapRow(0, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "111", "112", "113", "12"}));
  ASSERT_EQ(page->menus.size(), 1u);
  EXPECT_EQ(page->menus.back(), std::make_pair(3202, std::string("1#5")));
  // Row 1 is now 111, whose "Level" in the data is 2.
  EXPECT_EQ(*table->indentationLevelForRowAtIndexPath(*table->m_pTableView(), {0, 1}), 2);

  // Opening 111 shows its leaf and selects it at once.
  tapRow(0, 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "111", "1111", "112", "113", "12"}));
  EXPECT_EQ(page->menus.back(), std::make_pair(3300, std::string("1#55")));
  EXPECT_EQ(table->m_pCurrentSelect()->Image(), "1111");

  // Closing 11 removes its four shown rows and closes 111 too.
  tapRow(0, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "12"}));
  // Nodes hold their own children apart from the list on show, so 111 can still be inspected
  // through 11 after its row has gone.
  auto eleven = table->qzrOutlineData()->objectAtIndex(0)->children()[0];
  EXPECT_EQ(eleven->text("Expanded"), "0");
  EXPECT_EQ(eleven->children()[0]->text("Expanded"), "0");

  // A leaf row goes to the page.
  tapRow(0, 1);
  EXPECT_EQ(page->menus.back(), std::make_pair(3202, std::string("1#8")));
}

TEST_F(OutlineTableTest, CollapsingRowsMarkedOpenInTheDataStaysInsideTheirBranch) {
  // 11 arrives marked open although its children are not listed after it; 12 follows it.
  auto top = table->qzrOutlineData()->objectAtIndex(0);
  // The marks are written straight into the nodes, past the table's own opening code, so the flag
  // says open while the list still holds only 11 and 12.
  top->setText("Expanded", "1");
  top->children()[0]->setText("Expanded", "1");
  table->reloadTableData();
  tapRow(0, 0);
  // The tap reads the flag and closes 11. Removing as many rows as 11 has children, three, would
  // take 12 as well; only rows that belong to the branch may go.
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "12"}));  // 12 is not taken away
  EXPECT_EQ(top->children()[0]->text("Expanded"), "0");
  tapRow(0, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "111", "112", "113", "12"}));

  // The same row last in the list: nothing past the end is removed.
  auto& list = top->mutableChildren();
  // The list held 11, 111, 112, 113, 12, so places 4 and 0 are 12 and 11. The braces copy both
  // pointers before the vector is overwritten, which is why reading from the list being replaced
  // works.
  list = {top->children()[4], top->children()[0]};
  list[1]->setText("Expanded", "1");
  table->reloadTableData();
  tapRow(0, 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"12", "11"}));
}

TEST_F(OutlineTableTest, LeafHeadersAndSelectionByKey) {
  tapHeader(2);
  ASSERT_EQ(page->menus.size(), 1u);
  EXPECT_EQ(page->menus[0], std::make_pair(2001, std::string("p=3")));
  // From here the page accepts the entry in sendActionFromId, so the second tap adds to sent and
  // menus stays at one entry.
  page->takeSend = true;
  tapHeader(2);
  EXPECT_EQ(page->sent, (std::vector<int>{2001}));
  EXPECT_EQ(page->menus.size(), 1u);

  // A key that differs only in case finds the node.
  page->takeSend = false;
  table->setCurrentSelected("QZRSELF");
  EXPECT_EQ(page->menus.size(), 2u);
  EXPECT_EQ(table->m_pCurrentSelect()->Image(), "qzrSelf");
  // A row under a closed node is opened before it is selected.
  table->setCurrentSelected("12");
  // Node 1 was closed and 12 had no row on show; the table finds the key in the tree, marks the
  // parent open and then reports 12 as a tap would.
  EXPECT_EQ(table->qzrOutlineData()->objectAtIndex(0)->text("Expanded"), "1");
  EXPECT_EQ(page->menus.back(), std::make_pair(3202, std::string("1#8")));
  EXPECT_EQ(table->m_pCurrentSelect()->Image(), "12");
}

TEST_F(OutlineTableTest, ControlsInRowsAreAddressedByTagAndRefilledByThePage) {
  // Node 3's header carries a label and a check box; the switch makes nothing.
  auto* label = dynamic_cast<ui::Label*>(table->viewWithTag(101));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(table->GetLabelTextWithTag(101), "初值");
  EXPECT_EQ(label->textAlignment(), gfx::TextAlignment::Left);
  table->SetLabelText("已改", 101);
  table->SetCheckBoxValue(true, 102);
  EXPECT_EQ(table->GetLabelTextWithTag(101), "已改");
  EXPECT_TRUE(table->GetCheckBoxValueWithTag(102));
  // A getter checks the kind of the view it finds: asking for a check box under a label's tag
  // gives false, and asking for a label under a check box's tag gives no value.
  EXPECT_FALSE(table->GetCheckBoxValueWithTag(101));
  EXPECT_FALSE(table->GetLabelTextWithTag(102));
  // Tag 0 finds the table itself: nothing to set or read.
  table->SetLabelText("x", 0);
  EXPECT_FALSE(table->GetLabelTextWithTag(0));

  // Headers are rebuilt on reload; the page puts its values back when told.
  std::string saved = *table->GetLabelTextWithTag(101);
  page->onDefaults = [&] { table->SetLabelText(saved, 101); };
  // SetUp has already loaded the table once, so the test compares with the count so far and not
  // with zero.
  int before = page->defaults;
  table->reloadTableData();
  // Runs whatever the reload has queued on the main loop, so the page has been asked for its
  // values before the checks below.
  sys::MainLoop::shared().drain();
  EXPECT_GT(page->defaults, before);
  EXPECT_EQ(table->GetLabelTextWithTag(101), "已改");
  // The box was ticked before the reload, but the page restores only the label, so the rebuilt box
  // is back to unticked.
  EXPECT_FALSE(table->GetCheckBoxValueWithTag(102));
}

// The message box showing in the view's tree, if any.
const QZRUIMessageBox* findBox(const ui::View& view) {
  // Tests the view itself, then goes depth first through the subviews in order, so the first box
  // met wins. The pointer is borrowed from the tree and must not be kept once the box is removed.
  if (auto* box = dynamic_cast<const QZRUIMessageBox*>(&view)) return box;
  for (const auto& sub : view.subviews()) {
    if (auto* box = findBox(*sub)) return box;
  }
  return nullptr;
}

TEST_F(OutlineTableTest, InputCheckStopsButtonsUntilRequiredBoxesAreTicked) {
  // The warning is searched for in this window's tree, so the window is key and visible, with the
  // table in it, before the check runs.
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  window->addSubview(table);
  EXPECT_FALSE(table->CheckInput(*table));
  const QZRUIMessageBox* box = findBox(*window);
  ASSERT_NE(box, nullptr);
  // The message is the last value of the check box's description, so each required box brings its
  // own wording.
  EXPECT_EQ(box->m_nsContent(), "请先同意");
  table->SetCheckBoxValue(true, 102);
  EXPECT_TRUE(table->CheckInput(*table));

  auto gen = QZRUIBaseTableView::create({0, 0, 320, 600}, 1, false, page);
  gen->setM_nRowHeight(44);
  std::vector<std::string> titles = {"账号", "新增"};
  std::vector<std::string> contents = {"123", "请输入账号"};
  gen->setTableData(titles, &contents, 3000, false);
  gen->m_pTableView()->layoutIfNeeded();
  auto* button = dynamic_cast<QZRUIButtonView*>(gen->viewWithTag(3001));
  ASSERT_NE(button, nullptr);
  // Calls the table's handler directly, as a press would, and expects exactly one call to the
  // page.
  gen->OnButton(button);
  EXPECT_EQ(page->buttons, 1);
}

TEST_F(OutlineTableTest, LeafWithoutAPageHandlerGoesToTheMessageHub) {
  // Message 1901 keeps its parameters as the tab status file.
  sys::Value def = sys::Value::parse(R"({
    "tradelist": [{"Image": "t", "Show": "1", "Expanded": "0"}],
    "system": ["t|标签|1901|Tab=2"]
  })");
  // The empty delegate leaves no page to take the entry. No reload is needed, since OnSelected is
  // given the node itself and not a row.
  auto plain = QZRUIBaseTableView::create({0, 0, 320, 400}, 0, false, {});
  plain->setTableDataEx(&def);
  plain->OnSelected(plain->qzrOutlineData()->objectAtIndex(0));
  // Reading the file back shows that "Tab=2" was split into a key and a value and written out, not
  // just held in memory.
  auto saved = sys::readPlist(qzrHttpfilepath(kQzrTabbarStatusFile));
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["Tab"], "2");
}

// Stores the field's text at the time of each call, so the order and the content of the reports
// can both be checked.
struct FieldPage : Page {
  std::vector<std::string> changes;
  bool DealWithSysTextField(QZRUITextField* field) override {
    changes.push_back(field->text());
    return true;
  }
};

TEST_F(OutlineTableTest, TextFieldsTheirValuesAndTheirChecks) {
  auto fieldPage = std::make_shared<FieldPage>();
  auto form = QZRUIBaseTableView::create({0, 0, 320, 600}, 1, false, fieldPage);
  form->setM_nRowHeight(44);
  sys::Value def = sys::Value::parse(R"({
    "tradelist": [{"Image": "a", "Show": "1", "Expanded": "0"}, {"Image": "b", "Show": "1", "Expanded": "0"}],
    "system": ["a|账号|||||QZREditor=201^请输入账号", "b|密码|||||QZREditorSys=202^请输入密码^^Password^6^0"]
  })");
  form->setTableDataEx(&def);
  form->reloadTableData();
  auto* account = dynamic_cast<QZRUITextField*>(form->viewWithTag(201));
  auto* password = dynamic_cast<QZRUITextField*>(form->viewWithTag(202));
  ASSERT_NE(account, nullptr);
  ASSERT_NE(password, nullptr);
  // A bare "QZREditor" is a plain field of at most 20 characters that must be filled.
  EXPECT_EQ(account->maxlen(), 20);
  EXPECT_TRUE(account->bNeedCheck);
  EXPECT_FALSE(account->isSecureTextEntry());
  // Traced from "202^请输入密码^^Password^6^0": "Password" hides the typed text, 6 is the length limit
  // and the final 0 turns the fill check off.
  EXPECT_TRUE(password->isSecureTextEntry());
  EXPECT_EQ(password->maxlen(), 6);
  EXPECT_FALSE(password->bNeedCheck);

  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  window->addSubview(form);
  // Both fields are empty, but only the account field is checked, so its prompt becomes the
  // warning.
  EXPECT_FALSE(form->CheckInput(*form));
  EXPECT_EQ(findBox(*window)->m_nsContent(), "请输入账号");
  form->SetSysEditorText("123456", 201);
  EXPECT_EQ(form->GetSysEditorTextWithTag(201), "123456");
  EXPECT_TRUE(form->CheckInput(*form));
  // Emptying the field would make the check fail again, as it did at first; turning editing off is
  // what lets it pass.
  form->SetSysEditorText("", 201);
  form->SetSysEditorEditable(false, 201);
  EXPECT_TRUE(form->CheckInput(*form));  // a disabled field is not checked
  EXPECT_FALSE(form->GetSysEditorTextWithTag(102));

  // Typing the last allowed character closes the keyboard, then the page hears of it.
  password->becomeFirstResponder();
  password->setText("12345");
  // setText is followed by a direct call to the change handler, which plays the part of typing.
  // Five of six characters leave the keyboard up, the sixth closes it, and the page gets a report
  // both times.
  form->qzrUIBaseView_textchange(*password, "12345");
  EXPECT_TRUE(password->isFirstResponder());
  password->setText("123456");
  form->qzrUIBaseView_textchange(*password, "123456");
  EXPECT_FALSE(password->isFirstResponder());
  EXPECT_EQ(fieldPage->changes, (std::vector<std::string>{"12345", "123456"}));
}

// Both a view and a delegate, so the table can sit inside the very page it reports to.
struct HostView : ui::View, QZRUIBaseTableViewDelegate {};

TEST_F(OutlineTableTest, KeyboardMovesTheTablesOnceAndBack) {
  auto host = std::make_shared<HostView>();
  host->setFrame(ui::Device::current().screenBounds());
  auto form = QZRUIBaseTableView::create({0, 300, 320, 268}, 1, false, host);
  form->setM_nRowHeight(44);
  sys::Value def = sys::Value::parse(R"({
    "tradelist": [{"Image": "a", "Show": "1", "Expanded": "0"}],
    "system": ["a|账号|||||QZREditor=201^请输入账号"]
  })");
  form->setTableDataEx(&def);
  // Places the table low, so that its field would lie under the keyboard.
  form->setFrame({0, 500, 320, 60});
  form->reloadTableData();
  host->addSubview(form);
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  window->addSubview(host);
  auto* field = dynamic_cast<QZRUITextField*>(form->viewWithTag(201));
  ASSERT_NE(field, nullptr);
  // Both positions are read after the reload and before the keyboard shows, because the reload may
  // resize the table and the keyboard moves it.
  const double top = form->frame().origin.y;
  const double bottom = getqzrwindowy(*field, nullptr) + field->frame().size.height;
  form->showSysKeyboard(field, true);
  // The repeated call must not add a second shift; moving focus from one field to another would
  // otherwise push the table further up each time.
  form->showSysKeyboard(field, true);
  // The shift is the amount by which the field's bottom plus 216 passes 568, with the fraction cut
  // off: a bottom at 540.5 would give 188.
  const double shift = std::trunc(216 + bottom - 568);
  // keyboardHeight holds the distance the table was moved, not the height of the keyboard. It is
  // what the way back relies on being 0 again afterwards.
  EXPECT_EQ(form->keyboardHeight(), static_cast<int>(shift));
  EXPECT_EQ(form->frame().origin.y, top - shift);
  form->showSysKeyboard(nullptr, false);
  EXPECT_EQ(form->frame().origin.y, top);
  EXPECT_EQ(form->keyboardHeight(), 0);
}

// A page that is a view and hears the drop lists.
struct DropPage : ui::View, QZRUIBaseTableViewDelegate, qzrUIDroplistViewDelegate {
  std::vector<std::int64_t> selected;
  std::vector<std::int64_t> deleted;
  // Counts how often a list without entries asked to be filled.
  int dataRequests = 0;
  void qzrDroplistView_didSelectIndex(qzrUIDroplistView&, std::int64_t index) override { selected.push_back(index); }
  std::optional<bool> qzrDroplistView_didDeleteIndex(qzrUIDroplistView&, std::int64_t index) override {
    deleted.push_back(index);
    return false;
  }
  void qzrDroplistViewGetData(qzrUIDroplistView&) override { ++dataRequests; }
};

// Fixture with two drop lists in a form, on a page, in a window, so that points convert between
// the three and an open list has a page to go to.
class OutlineDropListTest : public qzrtest::HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::Device::reset();
    page = ui::View::create<DropPage>();
    page->setFrame(ui::Device::current().screenBounds());
    form = QZRUIBaseTableView::create({0, 40, 320, 300}, 1, false, std::static_pointer_cast<DropPage>(page));
    form->setM_nRowHeight(44);
    def = sys::Value::parse(R"({
      "tradelist": [{"Image": "a", "Show": "1", "Expanded": "0"}, {"Image": "b", "Show": "1", "Expanded": "0"}],
      "system": ["a|账户|||||QZRComBox=301^请选择账户^100^1", "b|方式|||||QZRComBox=302^请选择方式^200^0^17^0"]
    })");
    form->setTableDataEx(&def);
    form->reloadTableData();
    page->addSubview(form);
    window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
    window->makeKeyAndVisible();
    window->addSubview(page);
    window->layoutIfNeeded();
    // These plain pointers are owned by the form's view tree. A reload builds the controls anew,
    // so a test that reloads must look them up again.
    account = dynamic_cast<qzrUIDroplistView*>(form->viewWithTag(301));
    mode = dynamic_cast<qzrUIDroplistView*>(form->viewWithTag(302));
    ASSERT_NE(account, nullptr);
    ASSERT_NE(mode, nullptr);
  }
  // Asks for both conditions, so a list that is hidden and one that is shrunk to nothing both
  // count as closed.
  bool listOpen(qzrUIDroplistView* list) const {
    return !list->listView()->isHidden() && list->listView()->frame().size.height > 0;
  }
  std::shared_ptr<DropPage> page;
  std::shared_ptr<QZRUIBaseTableView> form;
  std::shared_ptr<ui::Window> window;
  sys::Value def;
  qzrUIDroplistView* account = nullptr;
  qzrUIDroplistView* mode = nullptr;
  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
};

TEST_F(OutlineDropListTest, DescriptionsMakeDropListsInTheRows) {
  // A list narrower than 150 points is widened; type 0 and a drop button by default.
  EXPECT_EQ(account->listviewwidth, 150);
  EXPECT_TRUE(account->droplistdel);
  EXPECT_EQ(account->droplistViewType, 0);
  EXPECT_TRUE(account->dropbtnMode);
  EXPECT_EQ(account->placeholder(), "请选择账户");
  // The drop list reports to the table, which keeps its own state in step and passes the event on
  // to the page.
  EXPECT_EQ(account->qzrdelegate().get(), static_cast<qzrUIDroplistViewDelegate*>(form.get()));
  EXPECT_EQ(mode->listviewwidth, 200);
  // Traced from "302^请选择方式^200^0^17^0": the width of 200 is kept, 17 is the two flags combined,
  // and the last 0 turns the drop button mode off.
  EXPECT_EQ(mode->droplistViewType, qzrUIDroplistView::kListEdit | qzrUIDroplistView::kListSecure);
  EXPECT_FALSE(mode->dropbtnMode);
  EXPECT_TRUE(account->isDescendantOf(form.get()));
}

TEST_F(OutlineDropListTest, ValuesAreWrittenAndReadByTag) {
  using Strings = std::optional<std::vector<std::string>>;
  const Strings codes = std::vector<std::string>{"A1", "A2", "A3"};
  const Strings names = std::vector<std::string>{"沪A", "深A", "京A"};
  struct Case {
    const char* name;
    Strings titles, contents;
    std::int64_t index;
    std::string text;
    std::int64_t selected;
  };
  // With three entries, index 5 and index -4 both fall back to 0 and show "A1". Without titles the
  // text is empty, yet index 1 is kept because the contents still have that entry.
  const Case cases[] = {
      {"in range", codes, names, 2, "A3", 2},
      {"past the end", codes, names, 5, "A1", 0},
      {"negative", codes, names, -4, "A1", 0},
      {"no titles", std::nullopt, names, 1, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->SetComBoxDataWith(301, c.titles, c.contents, c.index);
    // Starts at a value no case expects, which proves that the getter writes the index itself.
    std::int64_t index = -9;
    EXPECT_EQ(form->GetComBoxTextWithTag(301, index), c.text);
    EXPECT_EQ(index, c.selected);
    EXPECT_EQ(form->GetComBoxSelectedIndex(301), c.selected);
    EXPECT_FALSE(listOpen(account));
  }
  form->SetComBoxDataWith(301, codes, names, 1);
  EXPECT_EQ(form->GetComBoxSelectedCellDataWithTag(301), "A2");
  // Arrays of different lengths change nothing.
  form->SetComBoxDataWith(301, std::vector<std::string>{"x", "y", "z", "w"}, names, 3);
  // Four titles against three contents make the whole call void, index 3 included, so the choice
  // of "A2" stands.
  EXPECT_EQ(form->GetComBoxSelectedIndex(301), 1);
  EXPECT_EQ(account->text(), "A2");

  // Selection by shown text: exact matches only.
  form->SetComBoxSelectWithValue("京A", 301);
  EXPECT_EQ(form->GetComBoxSelectedIndex(301), 2);
  // The search runs through the contents and shows the match, while the cell data below still
  // comes from the titles at the same index. Code that needs the code value must therefore not
  // read the shown text.
  EXPECT_EQ(account->text(), "京A");
  EXPECT_EQ(form->GetComBoxSelectedCellDataWithTag(301), "A3");
  form->SetComBoxSelectWithValue("京", 301);
  form->SetComBoxSelectWithValue(std::nullopt, 301);
  EXPECT_EQ(form->GetComBoxSelectedIndex(301), 2);

  form->SetComBoxTitleWithTag("自填", 302);
  EXPECT_EQ(mode->text(), "自填");

  // The editable bit follows for a typed list; a list of type 0 is left alone.
  form->SetComBoxEditable(false, 302);
  EXPECT_EQ(mode->droplistViewType & qzrUIDroplistView::kListEdit, 0);
  EXPECT_EQ(mode->text(), "自填");
  form->SetComBoxEditable(true, 302);
  // The full combination is back, so switching editing off cleared only its own bit.
  EXPECT_EQ(mode->droplistViewType, qzrUIDroplistView::kListEdit | qzrUIDroplistView::kListSecure);
  form->SetComBoxEditable(true, 301);
  EXPECT_EQ(account->droplistViewType, 0);

  // Tag 0 and tags of other kinds answer nothing.
  std::int64_t index = 7;
  EXPECT_FALSE(form->GetComBoxTextWithTag(0, index));
  // A failed lookup overwrites the caller's index with -1 and does not leave the old 7 in place.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(form->GetComBoxSelectedIndex(0), -1);
  EXPECT_FALSE(form->GetComBoxSelectedCellDataWithTag(0));
  EXPECT_FALSE(form->GetLabelTextWithTag(301));
}

TEST_F(OutlineDropListTest, EmptyDropListFailsTheInputCheckWithItsPrompt) {
  // Fills the second list, so that only the empty first one can stop the check.
  form->SetComBoxTitleWithTag("x", 302);
  EXPECT_FALSE(form->CheckInput(*form));
  EXPECT_EQ(findBox(*window)->m_nsContent(), "请选择账户");
  form->SetComBoxDataWith(301, std::vector<std::string>{"A1"}, std::vector<std::string>{"沪A"}, 0);
  EXPECT_TRUE(form->CheckInput(*form));
}

TEST_F(OutlineDropListTest, OpenListGoesOnThePageAndItsChoiceReachesThePage) {
  form->SetComBoxDataWith(301, std::vector<std::string>{"A1", "A2", "A3"},
                          std::vector<std::string>{"沪A", "深A", "京A"}, 0, true);
  ASSERT_TRUE(listOpen(account));
  ui::TableView* list = account->listView();
  EXPECT_EQ(list->superview(), page.get());
  // The table remembers which list is open; the touch handling uses this to tell the list's own
  // button from a touch elsewhere.
  EXPECT_EQ(form->m_pFocuesSlider(), account);
  EXPECT_TRUE(account->nShowSuper);
  // The list hangs under the row's text button, in the page's space.
  EXPECT_EQ(list->frame().origin.y,
            std::trunc(getqzrwindowy(*account, page.get()) + account->textbtn()->frame().size.height));
  list->layoutIfNeeded();
  list->tapRow({0, 1});
  // The choice travels from the list through the table to the page, and the table's getters
  // already answer with the new row.
  EXPECT_EQ(page->selected, (std::vector<std::int64_t>{1}));
  EXPECT_EQ(form->GetComBoxSelectedIndex(301), 1);
  EXPECT_EQ(form->GetComBoxSelectedCellDataWithTag(301), "A2");

  // An empty list asks the page for its data instead of opening.
  form->SetComBoxDataWith(302, std::nullopt, std::nullopt, 0, true);
  EXPECT_EQ(page->dataRequests, 1);
}

TEST_F(OutlineDropListTest, NarrowListIsCentredAndKeptOnScreen) {
  auto lone = qzrUIDroplistView::create({0, 0, 100, 44});
  lone->droplistViewType = 0;
  lone->listviewwidth = 150;
  // The list is 150 wide under a control of 100, so it starts 25 to the left: 50 gives 25. For 250
  // that would be 225 to 375, past a 320 wide screen, so it is moved back to 320 - 150 = 170.
  struct Case {
    double x;
    double expected;
  };
  // Centred: 25 points to the left; at the right edge moved back onto the screen.
  for (const Case c : {Case{50, 25}, Case{250, 170}}) {
    lone->setFrame({c.x, 100, 100, 44});
    page->addSubview(lone);
    auto p = form->qzrDroplistView_point(*lone, {0, 0});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, c.expected) << c.x;
    EXPECT_EQ(p->y, 100 + std::trunc(lone->textbtn()->frame().size.height));
  }
  // Without a page the point stays (then only the screen edge applies).
  auto bare = QZRUIBaseTableView::create({0, 0, 320, 300}, 1, false, {});
  EXPECT_EQ(bare->qzrDroplistView_point(*lone, {12, 34}), (gfx::Point{12, 34}));
}

TEST_F(OutlineDropListTest, TouchElsewhereOrDragHidesOpenLists) {
  auto open = [&] {
    form->SetComBoxDataWith(301, std::vector<std::string>{"A1", "A2"}, std::vector<std::string>{"沪A", "深A"}, 0,
                            true);
    ASSERT_TRUE(listOpen(account));
  };
  // Builds a touch by hand and asks the table whether its pan recogniser may have it. False leaves
  // the touch to the view under the finger.
  auto touchAt = [&](gfx::Point inWindow, const std::shared_ptr<ui::View>& view) {
    ui::Touch touch(window.get(), inWindow, 0);
    touch.setView(view);
    ui::PanGestureRecognizer pan([](ui::GestureRecognizer&) {});
    return form->gestureRecognizerShouldReceiveTouch(pan, touch);
  };
  // The focused list's own drop button leaves it to the list.
  open();
  // A point just inside the button, converted to window coordinates, as the touch expects.
  gfx::Point onButton = account->dropbtn()->convertPointTo({1, 1}, nullptr);
  EXPECT_EQ(touchAt(onButton, account->dropbtn()->sharedView()), false);
  EXPECT_TRUE(listOpen(account));
  // Another drop list's button closes the open one.
  gfx::Point onOther = mode->dropbtn()->convertPointTo({1, 1}, nullptr);
  EXPECT_EQ(touchAt(onOther, mode->dropbtn()->sharedView()), false);
  EXPECT_FALSE(listOpen(account));
  // A touch on the table away from the list closes it; read-only tables take the touch.
  open();
  form->setM_bOnlyRead(true);
  EXPECT_EQ(touchAt({300, 290}, form->sharedView()), true);
  EXPECT_FALSE(listOpen(account));
  // A drag (scroll) closes it too.
  open();
  // Called directly in place of a real drag; the list is open again from the line before, so the
  // check cannot pass by accident.
  form->handelSingleTap();
  EXPECT_FALSE(listOpen(account));
}

}  // namespace
