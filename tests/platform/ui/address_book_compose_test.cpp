// The address book and text-message composer stand-ins: the demo file in the home folder,
// injected records, the access request that is not awaited, and the composer's finish.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "platform/sys/value.h"
#include "platform/ui/address_book.h"
#include "platform/ui/message_compose.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

namespace {

class AddressBookTest : public qzrtest::UiTest {
protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the home folder is switched while
    // the UI environment stands.
    UiTest::SetUp();
    sys::Home::setRoot(home_.path());
  }
  void TearDown() override {
    // The root is reset before home_ is destroyed, since members outlive TearDown; otherwise the
    // home would still point at a deleted folder.
    sys::Home::setRoot({});
    UiTest::TearDown();
  }
  qzrtest::TempDir home_;
};

TEST_F(AddressBookTest, TheDemoFileGivesTheRecordsUntilSomeAreInjected) {
  // Nothing has been written to the fresh home yet, so a missing demo file reads as no people.
  EXPECT_TRUE(ui::AddressBook::shared().copyAllPeople().empty());
  sys::Value list = sys::Value::array();
  list.push_back(sys::Value{{"FirstName", "张"}, {"LastName", "三"}, {"Phones", sys::Value::array({"138", "139"})}});
  // Phones is a number and no list: the record is kept, with no phone numbers. The plain string
  // after it is dropped, so three entries give two people.
  list.push_back(sys::Value{{"LastName", "王"}, {"Phones", 7}});
  list.push_back("not a record");
  ASSERT_TRUE(sys::writePlist(home_.path() / ui::AddressBook::kDemoFileName, list));
  auto people = ui::AddressBook::shared().copyAllPeople();
  ASSERT_EQ(people.size(), 2u);
  EXPECT_EQ(people[0].firstName, std::optional<std::string>("张"));
  EXPECT_EQ(people[0].phoneNumbers, (std::vector<std::string>{"138", "139"}));
  EXPECT_EQ(people[1].firstName, std::nullopt);
  EXPECT_TRUE(people[1].phoneNumbers.empty());
  // An injected empty list still counts as injected: the demo file remains on disk but is no
  // longer consulted.
  ui::AddressBook::shared().setRecords({});
  EXPECT_TRUE(ui::AddressBook::shared().copyAllPeople().empty());
}

TEST_F(AddressBookTest, AnAccessRequestWaitsForTheUsersAnswer) {
  auto& book = ui::AddressBook::shared();
  book.setAuthorizationStatus(ui::AddressBookAuthorization::NotDetermined);
  std::vector<bool> answers;
  book.requestAccess([&](bool granted) { answers.push_back(granted); });
  EXPECT_EQ(book.accessRequests(), 1);
  // The request returns without having called the block; both the answer and the new status come
  // only with answerAccessRequest.
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(book.authorizationStatus(), ui::AddressBookAuthorization::NotDetermined);
  book.answerAccessRequest(true);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(book.authorizationStatus(), ui::AddressBookAuthorization::Authorized);
}

// Keeps each result with the body the composer held at that moment, so that a test can check both
// afterwards.
class ComposeRecorder : public ui::MessageComposeViewControllerDelegate {
public:
  void messageComposeViewControllerDidFinishWithResult(ui::MessageComposeViewController& c,
                                                       ui::MessageComposeResult r) override {
    results.push_back(r);
    bodies.push_back(c.body());
  }
  std::vector<ui::MessageComposeResult> results;
  std::vector<std::string> bodies;
};

TEST_F(AddressBookTest, TheComposerIsOffUntilTurnedOnAndReportsItsResult) {
  // The switches are static, shared by all composers, so they are turned on before one is made.
  EXPECT_FALSE(ui::MessageComposeViewController::isAvailable());
  EXPECT_FALSE(ui::MessageComposeViewController::canSendText());
  ui::MessageComposeViewController::setAvailable(true);
  ui::MessageComposeViewController::setCanSendText(true);
  EXPECT_TRUE(ui::MessageComposeViewController::canSendText());
  auto recorder = std::make_shared<ComposeRecorder>();
  auto composer = std::make_shared<ui::MessageComposeViewController>();
  composer->setBody("8");
  composer->setRecipients({"10690001"});
  // Finishing with no delegate set must be harmless. This result is not kept for later either: the
  // recorder set next sees Cancelled alone.
  composer->finishWithResult(ui::MessageComposeResult::Sent);
  composer->setMessageComposeDelegate(recorder);
  composer->finishWithResult(ui::MessageComposeResult::Cancelled);
  EXPECT_EQ(recorder->results, std::vector<ui::MessageComposeResult>{ui::MessageComposeResult::Cancelled});
  EXPECT_EQ(recorder->bodies, std::vector<std::string>{"8"});
  // Resetting the shared state turns the composer off again, so one test's setting does not reach
  // the next.
  sys::SharedReset::resetAll();
  EXPECT_FALSE(ui::MessageComposeViewController::isAvailable());
}

}  // namespace
