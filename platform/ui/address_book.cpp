/*
 * Serves contact records and plays the part of the access prompt. copyAllPeople() prefers injected
 * records and otherwise parses the demo file on each call, while a request waits in pending_ until
 * answerAccessRequest() settles it.
 */
#include "platform/ui/address_book.h"

#include <utility>

#include "platform/sys/home.h"
#include "platform/sys/plist.h"
#include "platform/sys/shared_instance.h"
#include "platform/sys/value.h"

namespace ui {

namespace {

// A missing key and a value that is not text both give nullopt, so an empty name stays distinct
// from none.
std::optional<std::string> addressBookText(const sys::Value& entry, const char* key) {
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::vector<AddressBookRecord> readAddressBookDemoFile() {
  std::vector<AddressBookRecord> out;
  auto list = sys::readPlistArray(sys::Home::root(false) / AddressBook::kDemoFileName);
  if (!list) return out;
  for (const sys::Value& entry : *list) {
    if (!entry.is_object()) continue;
    AddressBookRecord record;
    record.firstName = addressBookText(entry, "FirstName");
    record.lastName = addressBookText(entry, "LastName");
    if (auto phones = entry.find("Phones"); phones != entry.end() && phones->is_array()) {
      for (const sys::Value& phone : *phones)
        if (phone.is_string()) record.phoneNumbers.push_back(phone.get<std::string>());
    }
    // An entry without names or phones still becomes a record; only non-dictionaries are skipped.
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace

AddressBook& AddressBook::shared() {
  static sys::SharedState<AddressBook> book("ui.addressBook", [](AddressBook& b) { b.reset(); });
  return book.get();
}

void AddressBook::requestAccess(std::function<void(bool granted)> done) {
  ++accessRequests_;
  // Only the latest callback is kept, while the counter includes each request.
  pending_ = std::move(done);
}

void AddressBook::answerAccessRequest(bool granted) {
  status_ = granted ? AddressBookAuthorization::Authorized : AddressBookAuthorization::Denied;
  // Emptied before the call, so a callback that asks again keeps its new request.
  auto done = std::exchange(pending_, nullptr);
  if (done) done(granted);
}

std::vector<AddressBookRecord> AddressBook::copyAllPeople() const {
  // An injected empty list counts as injected, and the file is not read.
  if (records_) return *records_;
  return readAddressBookDemoFile();
}

void AddressBook::reset() {
  status_ = AddressBookAuthorization::Authorized;
  accessRequests_ = 0;
  pending_ = nullptr;
  records_.reset();
}

}  // namespace ui
