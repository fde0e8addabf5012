/*
 * Reads and compares the tagged word held in one variant, whose alternatives stand in the same
 * order as Kind, so the index serves as the kind.
 */
#include "platform/sys/param.h"

#include <nlohmann/json.hpp>

namespace sys {

Param::Param(std::shared_ptr<Value> dictionary) {
  // A null pointer leaves the word as None, so a Dictionary built here has a value to dereference
  // when compared.
  if (dictionary) v_ = std::move(dictionary);
}

Param Param::dictionary(const Value& value) { return Param(std::make_shared<Value>(value)); }

int64_t Param::asInt(int64_t fallback) const {
  if (auto* i = std::get_if<int64_t>(&v_)) return *i;
  return fallback;
}

const std::string& Param::asText() const {
  static const std::string empty;
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  return empty;
}

Value* Param::asValue() const {
  if (auto* d = std::get_if<std::shared_ptr<Value>>(&v_)) return d->get();
  return nullptr;
}

std::shared_ptr<Value> Param::valueRef() const {
  if (auto* d = std::get_if<std::shared_ptr<Value>>(&v_)) return *d;
  return nullptr;
}

bool Param::isExpiredObject() const {
  auto* ref = std::get_if<std::weak_ptr<Object>>(&v_);
  return ref && ref->expired();
}

bool operator==(const Param& a, const Param& b) {
  if (a.v_.index() != b.v_.index()) return false;
  switch (a.kind()) {
    case Param::Kind::None: return true;
    case Param::Kind::Int: return a.asInt() == b.asInt();
    case Param::Kind::Text: return a.asText() == b.asText();
    case Param::Kind::Dictionary: return *a.asValue() == *b.asValue();
    case Param::Kind::Object: {
      const auto& x = std::get<std::weak_ptr<Object>>(a.v_);
      const auto& y = std::get<std::weak_ptr<Object>>(b.v_);
      // Compares the control blocks instead of locking, so two words for the same object stay
      // equal after it has gone.
      return !x.owner_before(y) && !y.owner_before(x);
    }
  }
  return false;
}

}  // namespace sys
