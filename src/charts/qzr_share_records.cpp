/*
 * Decodes small fixed-length binary records into objects. The factories create an empty object and
 * let its setdata fill it, and setdata checks the length before it reads or writes anything.
 * Numbers are read byte by byte, low byte first, because fields may lie at unaligned offsets.
 * Order signals are turned into display texts and a colour while decoding, whereas the two
 * indicator points keep their raw numbers. The fund flow type has no record form and is filled
 * through its setters.
 */
#include "charts/qzr_share_records.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include "platform/sys/text.h"
#include "charts/qzr_tech_setting.h"

namespace {

// Does not check bounds: the caller must have made sure that at + 4 bytes are present, which each
// setdata does with its length test.
uint32_t shareRecordU32(qzrRecordBytes r, std::size_t at) {
  return static_cast<uint32_t>(r[at]) | static_cast<uint32_t>(r[at + 1]) << 8 | static_cast<uint32_t>(r[at + 2]) << 16 |
         static_cast<uint32_t>(r[at + 3]) << 24;
}

int32_t shareRecordI32(qzrRecordBytes r, std::size_t at) { return static_cast<int32_t>(shareRecordU32(r, at)); }

// The shared body of the three factories. A refused record drops the new object and returns null,
// so callers must test the result.
template <class T>
std::shared_ptr<T> makeShareRecord(qzrRecordBytes record) {
  auto object = std::make_shared<T>();
  if (!object->setdata(record)) return nullptr;
  return object;
}

}  // namespace

// ---- qzrShareData

std::shared_ptr<qzrShareData> qzrShareData::initwithdata(qzrRecordBytes record) {
  return makeShareRecord<qzrShareData>(record);
}

bool qzrShareData::setdata(qzrRecordBytes record) {
  // Must stay ahead of every read and assignment; that is what leaves the object unchanged on
  // refusal. Longer records pass, and their extra bytes are ignored.
  if (record.size() < kRecordLength) return false;
  const int32_t date = shareRecordI32(record, 0);
  const int32_t time = shareRecordI32(record, 4);
  // The one-byte fields are plain numbers: kind 1 buy / 2 sell, account 1 real / 2 simulated.
  const uint8_t kind = record[8];
  const uint8_t account = record[9];
  const uint8_t decimals = record[10];
  const int32_t price = shareRecordI32(record, 11);

  nsDate_ = fmt::format("{}", date);
  // Splits hhmm by its decimal digits: 1430 gives "14:30".
  nsTime_ = fmt::format("{}:{}", time / 100, time % 100);
  // An object can be filled more than once, and the account mark below is added to this text, so
  // the earlier text has to go first.
  nsWTType_.clear();
  if (kind == 1) {
    nsWTType_ = "委买";
    color_ = qzrTechSetting::getInstance().upColor();
  } else if (kind == 2) {
    nsWTType_ = "委卖";
    color_ = qzrTechSetting::getInstance().downColor();
  }
  // The account mark follows the order text, as in "委买(实)".
  if (account == 1) nsWTType_ = fmt::sprintf("%s(实)", nsWTType_);
  else if (account == 2) nsWTType_ = fmt::sprintf("%s(模)", nsWTType_);
  // Ten to the power of decimals, held as a double so that the division below keeps the fraction:
  // price 12345 with 3 decimals is 12.345.
  double divisor = 1;
  for (int i = 0; i < decimals; ++i) divisor *= 10;
  nsPrice_ = fmt::sprintf("%2f", price / divisor);
  return true;
}

bool qzrShareData::isVaild() const {
  // After a successful setdata only the kind text can still be empty, which happens when neither
  // the order kind nor the account kind is a known number.
  return !nsTime_.empty() && !nsPrice_.empty() && !nsWTType_.empty() && !nsDate_.empty();
}

// ---- qzrZJZS

std::shared_ptr<qzrZJZS> qzrZJZS::initwithdata(qzrRecordBytes record) { return makeShareRecord<qzrZJZS>(record); }

bool qzrZJZS::setdata(qzrRecordBytes record) {
  if (record.size() < kRecordLength) return false;
  m_ulTime_ = shareRecordU32(record, 0);
  m_ZLline_ = shareRecordU32(record, 4);
  m_SHline_ = shareRecordU32(record, 8);
  return true;
}

// Zero stands for a missing value, so a newly made object is not usable until it is filled.
bool qzrZJZS::isVaild() const { return m_ulTime_ != 0 && m_ZLline_ != 0 && m_SHline_ != 0; }

// ---- qzrQBTS

const std::array<const char*, qzrQBTS::kFieldCount>& qzrQBTS::fieldNames() {
  // Static, so the returned reference stays valid. The order must match the record, because
  // position i here names values_[i]; there is no NewPr5, so NewPr6 sits at position 10.
  static const std::array<const char*, kFieldCount> names = {
      "ulTime", "line1",  "line2",  "buy",    "Con1",   "Con2",   "NewPr1", "NewPr2", "NewPr3",
      "NewPr4", "NewPr6", "NewPr7", "lNum1",  "lNum2",  "lNum3",  "lNum4",  "A1",     "A2",
      "A3",     "A4",     "A5",     "A6",     "A7",     "A8",     "A9",     "A10",    "A11",
      "A12",    "A13",    "A14",    "A15",    "A16",    "A17",    "A18"};
  return names;
}

std::shared_ptr<qzrQBTS> qzrQBTS::initwithdata(qzrRecordBytes record) { return makeShareRecord<qzrQBTS>(record); }

bool qzrQBTS::setdata(qzrRecordBytes record) {
  if (record.size() < kRecordLength) return false;
  // Field i starts at byte 4 * i; the last, 33, ends at byte 136, exactly the length checked
  // above.
  for (std::size_t i = 0; i < kFieldCount; ++i) values_[i] = shareRecordU32(record, i * 4);
  return true;
}

// ---- qzrTrendFundFlows

void qzrTrendFundFlows::setNsKind(const std::string& kind) {
  if (kind.empty()) return;
  nsKind_ = kind;
  // The numbers are written out because they do not follow the order of the entries: "主力" is 4 and
  // "散户" is 3.
  static constexpr std::pair<const char*, int32_t> kKinds[] = {{"机构", 1}, {"大户", 2}, {"主力", 4}, {"散户", 3}};
  for (const auto& [name, number] : kKinds) {
    if (sys::equalsIgnoreCase(kind, name)) {
      nKind_ = number;
      return;
    }
  }
}
