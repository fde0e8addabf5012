#include "controls/qzr_outline_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/gfx/font_metrics.h"
#include "platform/sys/main_loop.h"
#include "core/qzr_message_box.h"
#include "core/qzr_view_ext.h"
#include "framework/qzr_msg_text.h"
#include "platform/sys/plist.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "support/home_fixture.h"

namespace {

struct Page : QZRUIBaseTableViewDelegate {
  std::vector<std::pair<int, std::string>> menus;
  std::vector<int> sent;
  bool takeSend = false;
  int defaults = 0;
  std::function<void()> onDefaults;
  int buttons = 0;
  bool SetDefaultData() override {
    ++defaults;
    if (onDefaults) onDefaults();
    return true;
  }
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
    table->m_pTableView()->layoutIfNeeded();
  }
  // The image keys of the rows of section 0, in order.
  std::vector<std::string> rows() const {
    std::vector<std::string> keys;
    for (const auto& n : table->qzrOutlineData()->objectAtIndex(0)->children()) keys.push_back(n->Image());
    return keys;
  }
  void tapHeader(long k) {
    auto* button = dynamic_cast<ui::Button*>(
        table->viewWithTag(QZRUIBaseTableView::kHeaderContainerTag + k)->viewWithTag(QZRUIBaseTableView::kHeaderButtonTag + k));
    ASSERT_NE(button, nullptr);
    table->BtnHeaderClick(button);
    table->m_pTableView()->layoutIfNeeded();
  }
  void tapRow(long section, long row) {
    table->m_pTableView()->layoutIfNeeded();
    table->m_pTableView()->tapRow({section, row});
    table->m_pTableView()->layoutIfNeeded();
  }
  std::shared_ptr<Page> page;
  std::shared_ptr<QZRUIBaseTableView> table;
  sys::Value data;
  gfx::ScopedFontMetrics metrics_{std::make_shared<gfx::FixedMetrics>()};
};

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
  EXPECT_EQ(table->getSectionCount(), 4);

  // Opening 11 lists its children after it; its first child has children of its own and is
  // handed to the page.
  tapRow(0, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "111", "112", "113", "12"}));
  ASSERT_EQ(page->menus.size(), 1u);
  EXPECT_EQ(page->menus.back(), std::make_pair(3202, std::string("1#5")));
  EXPECT_EQ(*table->indentationLevelForRowAtIndexPath(*table->m_pTableView(), {0, 1}), 2);

  // Opening 111 shows its leaf and selects it at once.
  tapRow(0, 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "111", "1111", "112", "113", "12"}));
  EXPECT_EQ(page->menus.back(), std::make_pair(3300, std::string("1#55")));
  EXPECT_EQ(table->m_pCurrentSelect()->Image(), "1111");

  // Closing 11 removes its four shown rows and closes 111 too.
  tapRow(0, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "12"}));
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
  top->setText("Expanded", "1");
  top->children()[0]->setText("Expanded", "1");
  table->reloadTableData();
  tapRow(0, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "12"}));  // 12 is not taken away
  EXPECT_EQ(top->children()[0]->text("Expanded"), "0");
  tapRow(0, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"11", "111", "112", "113", "12"}));

  // The same row last in the list: nothing past the end is removed.
  auto& list = top->mutableChildren();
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
  EXPECT_FALSE(table->GetCheckBoxValueWithTag(101));
  EXPECT_FALSE(table->GetLabelTextWithTag(102));
  // Tag 0 finds the table itself: nothing to set or read.
  table->SetLabelText("x", 0);
  EXPECT_FALSE(table->GetLabelTextWithTag(0));

  // Headers are rebuilt on reload; the page puts its values back when told.
  std::string saved = *table->GetLabelTextWithTag(101);
  page->onDefaults = [&] { table->SetLabelText(saved, 101); };
  int before = page->defaults;
  table->reloadTableData();
  sys::MainLoop::shared().drain();
  EXPECT_GT(page->defaults, before);
  EXPECT_EQ(table->GetLabelTextWithTag(101), "已改");
  EXPECT_FALSE(table->GetCheckBoxValueWithTag(102));
}

// The message box showing in the view's tree, if any.
const QZRUIMessageBox* findBox(const ui::View& view) {
  if (auto* box = dynamic_cast<const QZRUIMessageBox*>(&view)) return box;
  for (const auto& sub : view.subviews()) {
    if (auto* box = findBox(*sub)) return box;
  }
  return nullptr;
}

TEST_F(OutlineTableTest, InputCheckStopsButtonsUntilRequiredBoxesAreTicked) {
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  window->addSubview(table);
  EXPECT_FALSE(table->CheckInput(*table));
  const QZRUIMessageBox* box = findBox(*window);
  ASSERT_NE(box, nullptr);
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
  gen->OnButton(button);
  EXPECT_EQ(page->buttons, 1);
}

TEST_F(OutlineTableTest, LeafWithoutAPageHandlerGoesToTheMessageHub) {
  // Message 1901 keeps its parameters as the tab status file.
  sys::Value def = sys::Value::parse(R"({
    "tradelist": [{"Image": "t", "Show": "1", "Expanded": "0"}],
    "system": ["t|标签|1901|Tab=2"]
  })");
  auto plain = QZRUIBaseTableView::create({0, 0, 320, 400}, 0, false, {});
  plain->setTableDataEx(&def);
  plain->OnSelected(plain->qzrOutlineData()->objectAtIndex(0));
  auto saved = sys::readPlist(qzrHttpfilepath("qzrTabbarStatusFile"));
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["Tab"], "2");
}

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
  EXPECT_TRUE(password->isSecureTextEntry());
  EXPECT_EQ(password->maxlen(), 6);
  EXPECT_FALSE(password->bNeedCheck);

  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  window->addSubview(form);
  EXPECT_FALSE(form->CheckInput(*form));
  EXPECT_EQ(findBox(*window)->m_nsContent(), "请输入账号");
  form->SetSysEditorText("123456", 201);
  EXPECT_EQ(form->GetSysEditorTextWithTag(201), "123456");
  EXPECT_TRUE(form->CheckInput(*form));
  form->SetSysEditorText("", 201);
  form->SetSysEditorEditable(false, 201);
  EXPECT_TRUE(form->CheckInput(*form));  // a disabled field is not checked
  EXPECT_FALSE(form->GetSysEditorTextWithTag(102));

  // Typing the last allowed character closes the keyboard, then the page hears of it.
  password->becomeFirstResponder();
  password->setText("12345");
  form->qzrUIBaseView_textchange(*password, "12345");
  EXPECT_TRUE(password->isFirstResponder());
  password->setText("123456");
  form->qzrUIBaseView_textchange(*password, "123456");
  EXPECT_FALSE(password->isFirstResponder());
  EXPECT_EQ(fieldPage->changes, (std::vector<std::string>{"12345", "123456"}));
}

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
  form->setFrame({0, 500, 320, 60});
  form->reloadTableData();
  host->addSubview(form);
  auto window = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window->makeKeyAndVisible();
  window->addSubview(host);
  auto* field = dynamic_cast<QZRUITextField*>(form->viewWithTag(201));
  ASSERT_NE(field, nullptr);
  const double top = form->frame().origin.y;
  const double bottom = getqzrwindowy(*field, nullptr) + field->frame().size.height;
  form->showSysKeyboard(field, true);
  form->showSysKeyboard(field, true);
  const double shift = std::trunc(216 + bottom - 568);
  EXPECT_EQ(form->keyboardHeight(), static_cast<int>(shift));
  EXPECT_EQ(form->frame().origin.y, top - shift);
  form->showSysKeyboard(nullptr, false);
  EXPECT_EQ(form->frame().origin.y, top);
  EXPECT_EQ(form->keyboardHeight(), 0);
}

}  // namespace
