// ui::AddressBook: the device's address book as the platform offers it. Its authorisation
// status and records can be set (tests inject them); a run without injected records reads
// the small demo file "AddressBook.plist" in the home folder (an array of dictionaries with
// "FirstName", "LastName" and "Phones", an array of number texts). The access request asks
// the user, who answers later: the stand-in records the request and answers nothing.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class AddressBookAuthorization { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

struct AddressBookRecord {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::vector<std::string> phoneNumbers;
};

class AddressBook {
public:
  // The name of the demo file in the home folder.
  static constexpr const char* kDemoFileName = "AddressBook.plist";

  static AddressBook& shared();

  AddressBookAuthorization authorizationStatus() const { return status_; }
  void setAuthorizationStatus(AddressBookAuthorization status) { status_ = status; }

  // Asks the user for access; the answer is not awaited (the callback is kept and called only
  // when a test answers with answerAccessRequest).
  void requestAccess(std::function<void(bool granted)> done);
  int accessRequests() const { return accessRequests_; }
  // The user's answer to the pending request: the status follows it, then the callback runs.
  void answerAccessRequest(bool granted);

  // Every record: the injected ones, else the demo file's (none when it is missing or bad).
  std::vector<AddressBookRecord> copyAllPeople() const;
  void setRecords(std::vector<AddressBookRecord> records) { records_ = std::move(records); }
  // Back to no injected records (the demo file is read again).
  void clearRecords() { records_.reset(); }

  void reset();

private:
  AddressBookAuthorization status_ = AddressBookAuthorization::Authorized;
  int accessRequests_ = 0;
  std::function<void(bool)> pending_;
  std::optional<std::vector<AddressBookRecord>> records_;
};

}  // namespace ui
