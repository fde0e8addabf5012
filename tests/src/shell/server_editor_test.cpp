// The server-address editor (message 5812): the rows it shows of the shared server list,
// deleting (refused for what is in use), adding (checked texts, saved at once) and moving
// out of the keyboard's way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm/qzr_server_list_deal.h"
#include "controls/qzr_ui_text_field.h"
#include "core/qzr_notification_names.h"
#include "core/qzr_utility.h"
#include "platform/sys/notification_center.h"
#include "platform/sys/plist.h"
#include "platform/ui/label.h"
#include "settings_fixture.h"
#include "shell/qzr_add_or_delet_server_view.h"

namespace {

using Strings = std::vector<std::string>;

// Checks that the editor's table, the shared server list and the saved plist agree after each
// edit. Message 5812 opens the page, whose table shows the lists held by QZRServerListDeal;
// deletions go in through the row's editing control and additions through the end of editing in
// the add row's field. The list object outlives a single case and so does its file, so useLists
// puts both back to a known state. After a change made directly to the list, the table must be
// reloaded before a row is tapped.
class ServerEditorTest : public shelltest::SettingsTest {
protected:
  void SetUp() override {
    SettingsTest::SetUp();
    list = QZRServerListDeal::getShareClass();
    useLists({"10.0.0.1", "10.0.0.2"}, {"7778", "8080"});
  }
  void TearDown() override {
    list.reset();
    SettingsTest::TearDown();
  }
  // Makes the first address and the first port the ones in use for both trade and quotes, so row 0
  // of each section is the row in use. Both lists must be non-empty and the first port numeric,
  // because front() and stoi are applied to them. Removing the file lets saved() show whether the
  // case itself wrote anything.
  void useLists(const Strings& addresses, const Strings& ports) {
    list->setBForce(false);
    list->ayAddList() = addresses;
    list->ayPortList() = ports;
    list->SetJYAddress(addresses.front());
    list->SetHQAddress(addresses.front());
    list->SetJYPort(std::stoi(ports.front()));
    list->SetHQPort(std::stoi(ports.front()));
    std::filesystem::remove(qzrDocumentPlistPath("ipDkDataEx", true).value_or(""));
  }
  // Returns the view of the last shown editor page and keeps the page for its title; null when
  // none is shown, so callers assert the result first.
  std::shared_ptr<qzrAddOrDeletServerView> openEditor() {
    QZRUIBaseVCMsg::OnMsg(5812);
    window_->layoutNow();
    sys::MainLoop::shared().drain();
    auto pages = shownPagesOf<qzrUIAddOrDelectServerViewController>();
    if (pages.empty()) return nullptr;
    page = pages.back();
    return page->pAddView();
  }
  // Lays the table out first, so that the cell asked for belongs to the current rows; a cell of
  // another class gives null.
  qzrAddOrDeletTableCell* cell(qzrAddOrDeletServerView& view, long section, long row) {
    view.tableView()->layoutIfNeeded();
    return dynamic_cast<qzrAddOrDeletTableCell*>(view.tableView()->cellForRowAtIndexPath({section, row}));
  }
  // The saved file's list under the key; {"<no file>"} when nothing was saved.
  static Strings saved(const char* key) {
    auto path = qzrDocumentPlistPath("ipDkDataEx", false);
    auto dict = path ? sys::readPlist(*path) : std::nullopt;
    // The marker keeps "nothing was written" apart from "written without this key", which gives an
    // empty list.
    if (!dict || !dict->is_object() || dict->empty()) return {"<no file>"};
    Strings out;
    if (dict->contains(key))
      for (auto& v : (*dict)[key]) out.push_back(v.get<std::string>());
    return out;
  }
  std::shared_ptr<QZRServerListDeal> list;
  std::shared_ptr<qzrUIAddOrDelectServerViewController> page;
};

TEST_F(ServerEditorTest, TheRowsAreNumberedAndEachSectionEndsWithItsAddRow) {
  auto view = openEditor();
  ASSERT_TRUE(view);
  EXPECT_EQ(page->nsTitle(), "增删服务器地址");
  EXPECT_EQ(current(), tab(kQzrTabService));
  auto& table = *view->tableView();
  EXPECT_TRUE(table.isEditing());
  ASSERT_EQ(table.numberOfSections(), 2);
  // Two entries plus the add row.
  EXPECT_EQ(table.numberOfRowsInSection(0), 3);
  EXPECT_EQ(table.numberOfRowsInSection(1), 3);
  struct Row {
    long section, row;
    std::string number, value, placeholder;
  };
  for (const Row& r : std::vector<Row>{{0, 0, "服务器1:", "10.0.0.1", ""},
                                       {0, 1, "服务器2:", "10.0.0.2", ""},
                                       {0, 2, "", "", "添加服务器地址"},
                                       {1, 1, "端口2:", "8080", ""},
                                       {1, 2, "", "", "添加服务器端口"}}) {
    // Section and row appear as one number in a failure, so 12 means section 1, row 2.
    SCOPED_TRACE(r.section * 10 + r.row);
    auto* c = cell(*view, r.section, r.row);
    ASSERT_TRUE(c);
    // In the expected rows a placeholder marks the add row, which shows its text field where the
    // others show their labels.
    const bool addRow = !r.placeholder.empty();
    EXPECT_EQ(c->textField()->isHidden(), !addRow);
    EXPECT_EQ(c->numberLabel()->isHidden(), addRow);
    if (addRow) {
      EXPECT_EQ(c->textField()->placeholder(), r.placeholder);
      // The offset of 100 per section gives the address field tag 4098 and the port field 4198, so
      // the two add fields can be told apart.
      EXPECT_EQ(c->textField()->tag(), 4098 + 100 * r.section);
      EXPECT_EQ(table.editingStyleFor({r.section, r.row}), ui::TableViewCellEditingStyle::Insert);
    } else {
      EXPECT_EQ(c->numberLabel()->text(), r.number);
      EXPECT_EQ(c->valueLabel()->text(), r.value);
      EXPECT_EQ(c->numberLabel()->tag(), 4096 + 100 * r.section);
      EXPECT_EQ(c->numberLabel()->frame().origin.x, 60);
      EXPECT_EQ(c->valueLabel()->frame().origin.x, 125);
      EXPECT_EQ(table.editingStyleFor({r.section, r.row}), ui::TableViewCellEditingStyle::Delete);
    }
  }
  // Kept: a second 5812 finds the same page.
  QZRUIBaseVCMsg::OnMsg(5812);
  EXPECT_EQ(shownPagesOf<qzrUIAddOrDelectServerViewController>().size(), 1u);
}

TEST_F(ServerEditorTest, DeletingAnAddressAsksTheServerList) {
  struct Case {
    std::string name;
    Strings addresses;
    bool force;
    long row;
    Strings after;
    std::string message, tradeAfter;
    Strings file;
  };
  // The force flag decides what happens to the address in use. When forced, the deletion is
  // refused with a message; otherwise trade and quotes both move to the remaining address, here
  // from a.example to b.example. The last address stays without a message, and neither refusal
  // writes the file.
  const std::vector<Case> cases = {
      {"not in use: removed and saved", {"a.example", "b.example"}, false, 1, {"a.example"}, "", "a.example",
       {"a.example"}},
      {"in use while forced: refused", {"a.example", "b.example"}, true, 0, {"a.example", "b.example"},
       "删除失败，该地址正在使用中!", "a.example", {"<no file>"}},
      {"in use, not forced: the links move", {"a.example", "b.example"}, false, 0, {"b.example"}, "", "b.example",
       {"b.example"}},
      {"the only address stays", {"a.example"}, false, 0, {"a.example"}, "", "a.example", {"<no file>"}},
  };
  auto view = openEditor();
  ASSERT_TRUE(view);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useLists(c.addresses, {"7778"});
    list->setBForce(c.force);
    // The lists were replaced behind the view's back, so the table has to catch up before row
    // numbers mean anything.
    view->tableView()->reloadData();
    view->tapEditingControl({0, c.row});
    EXPECT_EQ(list->ayAddList(), c.after);
    EXPECT_EQ(shownMessage(), c.message);
    EXPECT_EQ(list->strJYAdd(), c.tradeAfter);
    EXPECT_EQ(list->strHQAdd(), c.tradeAfter);
    EXPECT_EQ(saved("ADD_LIST"), c.file);
    // The remaining entries plus the add row.
    EXPECT_EQ(view->tableView()->numberOfRowsInSection(0), static_cast<long>(c.after.size()) + 1);
    while (answerMessage(0)) {
    }
  }
}

TEST_F(ServerEditorTest, TheTradePortIsRefusedAndAnotherIsRemoved) {
  auto view = openEditor();
  ASSERT_TRUE(view);
  // Port 7778 is in use. Unlike an address, it is refused even though useLists left the force flag
  // off.
  view->tapEditingControl({1, 0});
  EXPECT_EQ(shownMessage(), "删除失败，该端口正在使用中!");
  EXPECT_EQ(list->ayPortList(), (Strings{"7778", "8080"}));
  EXPECT_EQ(saved("PORT_LIST"), Strings{"<no file>"});
  // The box must be closed, or the empty message expected after the next deletion could not be
  // seen.
  answerMessage(0);
  view->tapEditingControl({1, 1});
  EXPECT_EQ(shownMessage(), "");
  EXPECT_EQ(list->ayPortList(), Strings{"7778"});
  EXPECT_EQ(saved("PORT_LIST"), Strings{"7778"});
  // The insert control only reloads.
  view->tapEditingControl({1, 1});
  // One port is left, so row 1 is now the add row, and tapping it must neither add nor remove
  // anything.
  EXPECT_EQ(list->ayPortList(), Strings{"7778"});
}

TEST_F(ServerEditorTest, TypedEntriesAreCheckedThenAddedAndSaved) {
  struct Case {
    long section;
    std::string text;
    bool added;
    std::string message;
  };
  const std::string badPort = "添加失败，端口应为1到65535之间的数字!";
  const std::string badHost = "添加失败，服务器地址格式不正确!";
  const std::vector<Case> cases = {
      {1, "8081", true, ""},         {1, "0", false, badPort},          {1, "abc", false, badPort},
      {1, "70000", false, badPort},  {1, "80a", false, badPort},        {1, "", false, ""},
      {0, "quote.example.com", true, ""}, {0, "192.168.1.20", true, ""}, {0, "fe80::1", true, ""},
      {0, "bad host!", false, badHost}, {0, "a..b", false, badHost},   {0, "1.2.3.999", false, badHost},
      {0, "-x.example", false, badHost}, {0, "10.0.0.1", true, ""},
  };
  auto view = openEditor();
  ASSERT_TRUE(view);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Without a leftover file, a rejected entry can be recognised by the marker from saved().
    std::filesystem::remove(qzrDocumentPlistPath("ipDkDataEx", true).value_or(""));
    const Strings before = c.section == 0 ? list->ayAddList() : list->ayPortList();
    // Through the add row's field, as the user ends editing it.
    auto* field = cell(*view, c.section, c.section == 0 ? static_cast<long>(list->ayAddList().size())
                                                         : static_cast<long>(list->ayPortList().size()))
                      ->textField();
    ASSERT_TRUE(field);
    field->setText(c.text);
    view->textFieldDidEndEditing(*field);
    const Strings after = c.section == 0 ? list->ayAddList() : list->ayPortList();
    const bool listed = std::find(after.begin(), after.end(), c.text) != after.end();
    EXPECT_EQ(listed, c.added);
    if (c.added) {
      const bool duplicate = std::find(before.begin(), before.end(), c.text) != before.end();
      EXPECT_EQ(after.size(), before.size() + (duplicate ? 0 : 1)) << "one copy of each entry";
      EXPECT_EQ(saved(c.section == 0 ? "ADD_LIST" : "PORT_LIST"), after) << "saved at once";
    } else {
      EXPECT_EQ(after, before);
      // One key is enough for both sections, because the marker means there is no file at all.
      EXPECT_EQ(saved("ADD_LIST"), Strings{"<no file>"});
    }
    EXPECT_EQ(shownMessage(), c.message);
    while (answerMessage(0)) {
    }
  }
}

TEST_F(ServerEditorTest, TheViewMovesOutOfTheKeyboardsWayAndBack) {
  auto view = openEditor();
  ASSERT_TRUE(view);
  const gfx::Rect before = view->frame();
  // A field whose bottom is 388 on the 568-point phone: 216 + (388 - 568) + 44 = 80.
  auto field = qzrUITextField::initWithProperty("textAlignment=left");
  field->setFrame(gfx::Rect(0, 364, 100, 24));
  // The field goes into the window and not into the editor, so its position does not shift when
  // the view moves.
  window_->addSubview(field);
  sys::NotificationCenter::shared().post(kQzrShowKeyBoard, sys::Param(std::static_pointer_cast<sys::Object>(field)));
  sys::MainLoop::shared().drain();
  EXPECT_EQ(view->keyboardHeight(), 80);
  EXPECT_EQ(view->frame().origin.y, before.origin.y - 80);
  sys::NotificationCenter::shared().post(kQzrHideKeyBoard, sys::Param());
  sys::MainLoop::shared().drain();
  EXPECT_EQ(view->keyboardHeight(), 0);
  // The whole frame is compared, so the size must come back as well as the origin.
  EXPECT_EQ(view->frame(), before);
  // A field above the keyboard moves nothing.
  field->setFrame(gfx::Rect(0, 100, 100, 24));
  sys::NotificationCenter::shared().post(kQzrShowKeyBoard, sys::Param(std::static_pointer_cast<sys::Object>(field)));
  EXPECT_EQ(view->frame(), before);
  field->removeFromSuperview();
}

}  // namespace
