/*
 * Turns the text answers of a quote server into packed records and back again. A decoder zeroes
 * its record, splits the text at "|", converts each piece and copies the bytes to a fixed offset,
 * so whatever a piece does not supply stays zero. The formatters walk the same layout the other
 * way, and the price record uses one slot table for both directions. Trades, price levels and
 * K-line rows are instead moved byte by byte, low byte first, so their form does not depend on the
 * machine's byte order or struct padding. No state is kept between calls.
 */
#include "charts/qzr_quote_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sys/crypto.h"
#include "platform/sys/encoding.h"
#include "platform/sys/text.h"

namespace {

// How the bytes of a slot are carried in the text: binary fields as Base64, names as text stored
// in GB18030, codes as plain ASCII.
enum class Encoding { Base64, GB18030, Ascii };

// An empty piece counts as not convertible, so its slot stays zero just as it does for a piece the
// decoder refuses.
std::optional<std::string> convert(std::string_view piece, Encoding encoding) {
  if (piece.empty()) return std::nullopt;
  switch (encoding) {
    case Encoding::Base64: return sys::base64Decode(piece);
    case Encoding::GB18030: return sys::encodeGB18030(piece);
    case Encoding::Ascii: return sys::encodeAscii(piece);
  }
  return std::nullopt;
}

// Copies at most `length` bytes of the converted piece to `offset`; a piece that does not
// convert leaves the slot as it is (zero).
void fillSlot(void* record, std::size_t offset, std::size_t length, std::string_view piece, Encoding encoding) {
  const std::optional<std::string> bytes = convert(piece, encoding);
  if (!bytes) return;
  // The smaller of the two lengths rules: surplus bytes are cut, so they cannot run into the next
  // slot, and a short piece leaves the tail of its slot zero.
  std::memcpy(static_cast<char*>(record) + offset, bytes->data(), std::min(length, bytes->size()));
}

// Serves all three heads because each starts with a 16-byte name; the Base64 piece fills what
// follows, which is 34 bytes for the K-line head, 31 for the trend head and 5 for the detail head.
// Pieces after the second are ignored.
template <class Head>
void parseHead(Head& head, std::string_view text) {
  std::memset(&head, 0, sizeof head);
  if (text.empty()) return;
  const std::vector<std::string> pieces = sys::split(text, "|");
  if (pieces.size() < 2) return;
  fillSlot(&head, 0, 16, pieces[0], Encoding::GB18030);
  fillSlot(&head, 16, sizeof head - 16, pieces[1], Encoding::Base64);
}

// One byte range of TNewPriceData and its encoding. The slots in the table touch without gaps and
// cover all 241 bytes: slot 2 starts at 17 and takes 142 bytes, so slot 3 starts at 159. A change
// to the record's layout must be carried into these offsets by hand, since the size assertion does
// not see a field that moves.
struct Slot {
  std::size_t offset;
  std::size_t length;
  Encoding encoding;
};

// Piece k of a quote text fills slot k.
constexpr Slot kPriceSlots[] = {
    {0, 1, Encoding::Base64},    {1, 16, Encoding::GB18030},  {17, 142, Encoding::Base64},
    {159, 17, Encoding::Base64}, {176, 16, Encoding::GB18030}, {192, 6, Encoding::Ascii},
    {198, 4, Encoding::Base64},  {202, 16, Encoding::Base64},  {218, 12, Encoding::Base64},
    {230, 3, Encoding::GB18030}, {233, 8, Encoding::Base64},
};

}  // namespace

void qzrParseKLineHead(TNewKLineHead& head, std::string_view text) { parseHead(head, text); }
void qzrParseTrendHead(TNewTrendHead& head, std::string_view text) { parseHead(head, text); }
void qzrParseDetailHead(TNewDetailHead& head, std::string_view text) { parseHead(head, text); }

// There is no "|" split here. A text that decodes to fewer than 108 bytes fills the front levels
// and leaves the rest zero.
void qzrParsePriceDataEx(TNewPriceDataEx& record, std::string_view text) {
  std::memset(&record, 0, sizeof record);
  fillSlot(&record, 0, sizeof record, text, Encoding::Base64);
}

void qzrParsePriceData(TNewPriceData& record, std::string_view text) {
  std::memset(&record, 0, sizeof record);
  if (text.empty()) return;
  const std::vector<std::string> pieces = sys::split(text, "|");
  // Eight pieces fill slots 0 to 7, bytes 0 to 217, which end with nFloatShares. The last three
  // slots may be missing and then stay zero.
  if (pieces.size() < 8) return;
  // Bounded by the table as well, so pieces beyond the eleventh are never looked up.
  const std::size_t count = std::min(pieces.size(), std::size(kPriceSlots));
  for (std::size_t k = 0; k < count; ++k) {
    const Slot& slot = kPriceSlots[k];
    fillSlot(&record, slot.offset, slot.length, pieces[k], slot.encoding);
  }
}

std::optional<std::string> qzrPriceDataStockName(const TNewPriceData& record) {
  // The width is passed explicitly because a name that uses all 16 bytes has no terminating NUL.
  return sys::decodeGB18030(std::string_view(record.sName, sizeof record.sName));
}

std::optional<std::string> qzrPriceDataBlockName(const TNewPriceData& record) {
  return sys::decodeGB18030(std::string_view(record.sBlockName, sizeof record.sBlockName));
}

// Bytes that do not decode as ASCII give an empty code, where the two name accessors give nothing.
std::string qzrPriceDataBlockCode(const TNewPriceData& record) {
  // A short code is padded with blanks or NULs; neither belongs to it.
  std::string code = sys::decodeAscii(std::string_view(record.sBlockCode, sizeof record.sBlockCode)).value_or("");
  // Blanks and NULs are dropped wherever they stand, not just at the end. remove_if only moves the
  // kept characters forward; erase then cuts the leftover tail.
  code.erase(std::remove_if(code.begin(), code.end(), [](char c) { return c == ' ' || c == '\0'; }), code.end());
  return code;
}

namespace {

// The text of a fixed-width GB18030 field, up to its first NUL.
std::string fieldText(const char* field, std::size_t width) {
  // Without a NUL, find returns the end of the field and the full width is used. Cutting at the
  // NUL keeps the padding out of the answer text.
  const std::size_t n = std::find(field, field + width, '\0') - field;
  return sys::decodeGB18030(std::string_view(field, n)).value_or("");
}

// The name comes from the argument alone; sName inside the head is not read. The bytes from 16 on
// go out as one Base64 piece, the form parseHead takes apart.
template <class Head>
std::string formatHead(std::string_view name, const Head& head) {
  const auto* raw = reinterpret_cast<const char*>(&head);
  return std::string(name) + "|" + sys::base64Encode(std::string_view(raw + 16, sizeof head - 16));
}

}  // namespace

std::string qzrFormatKLineHead(std::string_view name, const TNewKLineHead& head) { return formatHead(name, head); }
std::string qzrFormatTrendHead(std::string_view name, const TNewTrendHead& head) { return formatHead(name, head); }
std::string qzrFormatDetailHead(std::string_view name, const TNewDetailHead& head) { return formatHead(name, head); }

std::string qzrFormatPriceDataEx(const TNewPriceDataEx& record) {
  return sys::base64Encode(std::string_view(reinterpret_cast<const char*>(&record), sizeof record));
}

// Writes all eleven pieces, even for zero fields, so the piece count meets the minimum of
// qzrParsePriceData. In the text slots, bytes after the first NUL are not written.
std::string qzrFormatPriceData(const TNewPriceData& record) {
  const auto* raw = reinterpret_cast<const char*>(&record);
  std::string text;
  for (std::size_t k = 0; k < std::size(kPriceSlots); ++k) {
    const Slot& slot = kPriceSlots[k];
    if (k) text += '|';
    switch (slot.encoding) {
      case Encoding::Base64: text += sys::base64Encode(std::string_view(raw + slot.offset, slot.length)); break;
      case Encoding::GB18030: text += fieldText(raw + slot.offset, slot.length); break;
      // strnlen stops at the slot's end, which matters because a six-character code fills its
      // field without a NUL.
      case Encoding::Ascii: text += std::string(raw + slot.offset, strnlen(raw + slot.offset, slot.length)); break;
    }
  }
  return text;
}

std::string qzrFormatKLineGrid(const std::vector<QzrKLineRow>& rows) {
  std::string bytes;
  bytes.reserve(rows.size() * 24);
  for (const QzrKLineRow& row : rows) {
    // The order here is the row layout on the wire. The casts to unsigned keep the bit pattern of
    // a negative price and make the shifts below well defined.
    const uint32_t fields[] = {row.time,
                               static_cast<uint32_t>(row.open),
                               static_cast<uint32_t>(row.high),
                               static_cast<uint32_t>(row.low),
                               static_cast<uint32_t>(row.close),
                               row.volume};
    for (uint32_t f : fields) {
      // Low byte first: 0x01020304 is written as 04 03 02 01.
      for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>(f >> (8 * k)));
    }
  }
  return sys::base64Encode(bytes);
}

std::string qzrFormatKLineYears(const std::vector<uint8_t>& years) {
  return sys::base64Encode(std::string(years.begin(), years.end()));
}

namespace {

// The bytes are joined as unsigned, since shifting a high byte into the sign bit of a signed
// integer must be avoided; the last cast restores the sign, so FF FF FF FF reads as -1.
int32_t tickRecordInt32(const unsigned char* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

// The inverse of tickRecordInt32.
void tickRecordPut32(std::string& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

std::vector<QzrTickRecord> qzrParseTickRecords(std::string_view bytes) {
  std::vector<QzrTickRecord> records;
  // A length that is not a whole number of records rejects everything, not just the tail: 33 bytes
  // give three trades, 34 give none. The loop can therefore read a full record at each step
  // without further checks.
  if (bytes.empty() || bytes.size() % kQzrTickRecordSize != 0) return records;
  records.reserve(bytes.size() / kQzrTickRecordSize);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += kQzrTickRecordSize) {
    QzrTickRecord r;
    // Each field is read at its wire offset because QzrTickRecord is not packed; copying 11 bytes
    // over it would put the price and volume in the wrong place.
    r.hour = p[at];
    r.minute = p[at + 1];
    r.price = tickRecordInt32(p + at + 2);
    r.volume = tickRecordInt32(p + at + 6);
    r.flag = p[at + 10];
    records.push_back(r);
  }
  return records;
}

// Writes the fields in the order and widths qzrParseTickRecords reads, 11 bytes a trade.
std::string qzrFormatTickRecords(const std::vector<QzrTickRecord>& records) {
  std::string out;
  out.reserve(records.size() * kQzrTickRecordSize);
  for (const QzrTickRecord& r : records) {
    out.push_back(static_cast<char>(r.hour));
    out.push_back(static_cast<char>(r.minute));
    tickRecordPut32(out, r.price);
    tickRecordPut32(out, r.volume);
    out.push_back(static_cast<char>(r.flag));
  }
  return out;
}

std::vector<QzrPriceLevelRecord> qzrParsePriceLevelRecords(std::string_view bytes) {
  std::vector<QzrPriceLevelRecord> records;
  if (bytes.empty() || bytes.size() % kQzrPriceLevelRecordSize != 0) return records;
  records.reserve(bytes.size() / kQzrPriceLevelRecordSize);
  // Reads from the highest byte down, shifting as it goes: 10 27 00 00 becomes 0x2710, or 10000.
  // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended over the
  // others.
  const auto u32At = [&](std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  for (std::size_t at = 0; at < bytes.size(); at += kQzrPriceLevelRecordSize)
    records.push_back({u32At(at), u32At(at + 4)});
  return records;
}

std::string qzrFormatPriceLevelRecords(const std::vector<QzrPriceLevelRecord>& records) {
  std::string out;
  out.reserve(records.size() * kQzrPriceLevelRecordSize);
  for (const QzrPriceLevelRecord& r : records) {
    // Price before volume, as the parser expects them at offsets 0 and 4.
    for (const uint32_t v : {r.price, r.volume})
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  return out;
}
