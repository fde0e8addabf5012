// Values attached to platform objects from outside (associated objects): one table per key; an entry lives as long as its object (a value whose object
// went away is never handed to a new object at the same address). Main thread only.
#pragma once
#include <map>
#include <memory>
#include <utility>

template <class Owner, class T>
class QzrAssociated {
public:
  void set(const Owner& owner, T value) {
    prune();
    auto shared = owner.weak_from_this().lock();
    entries_[&owner] = Entry{std::weak_ptr<const void>(shared), shared != nullptr, std::move(value)};
  }
  // The value attached to the object, or nullptr.
  T* get(const Owner& owner) {
    auto it = entries_.find(&owner);
    if (it == entries_.end()) return nullptr;
    if (it->second.owned && it->second.owner.expired()) {
      entries_.erase(it);
      return nullptr;
    }
    return &it->second.value;
  }
  void remove(const Owner& owner) { entries_.erase(&owner); }
  void clear() { entries_.clear(); }

private:
  struct Entry {
    std::weak_ptr<const void> owner;
    bool owned = false;
    T value;
  };
  void prune() {
    for (auto it = entries_.begin(); it != entries_.end();)
      it = it->second.owned && it->second.owner.expired() ? entries_.erase(it) : std::next(it);
  }
  std::map<const Owner*, Entry> entries_;
};
