// The packed quote records of the quote servers (1-byte packing, little-endian), the
// decoders that fill them from answer text, and the accessors of their text fields.
// A decoder always clears the whole record first, so a record is never half old.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)

struct TNewStockData {
  int32_t nBuyPrice1;  uint32_t ulBuyVolume1;
  int32_t nBuyPrice2;  uint32_t ulBuyVolume2;
  int32_t nBuyPrice3;  uint32_t ulBuyVolume3;
  int32_t nSellPrice1; uint32_t ulSellVolume1;
  int32_t nSellPrice2; uint32_t ulSellVolume2;
  int32_t nSellPrice3; uint32_t ulSellVolume3;
  int32_t nBuyPrice4;  uint32_t ulBuyVolume4;
  int32_t nBuyPrice5;  uint32_t ulBuyVolume5;
  int32_t nSellPrice4; uint32_t ulSellVolume4;
  int32_t nSellPrice5; uint32_t ulSellVolume5;
  uint16_t usReserved1;
  uint16_t usReserved2;
  int32_t nCurVolume;
};

struct TNewIndexData {
  uint16_t usUpCount;
  uint16_t usDownCount;
  uint16_t usReserved1;
  int32_t nBuyHands;
  int32_t nSellHands;
  uint16_t usReserved2[3];
  int16_t sReserved3;
  int32_t nReserved4;
  int16_t sReserved5[2];
  uint16_t usTotalCount;
  int32_t nReserved6;
  int16_t sReserved7;
  int32_t nReserved8[12];
  uint16_t usReserved9;
};

struct TNewPriceData {
  char cReserved0;
  char sName[16];
  uint8_t ucReserved1;
  char sReserved2[6];
  int32_t nPreClosePrice;
  int32_t nOpenPrice;
  int32_t nHighPrice;
  int32_t nLowPrice;
  int32_t nNewPrice;
  uint32_t ulTotalVolume;
  float fTotalAmount;
  union {
    TNewStockData stockData;
    TNewIndexData indexData;
  };
  uint8_t ucDecimal;
  uint8_t ucHour;
  uint8_t ucMinute;
  int32_t nTurnoverRate;
  int32_t nInnerVolume;
  int32_t nOuterVolume;
  int32_t nAvgPrice;
  int32_t nChange;
  int32_t nChangeRatio;
  int32_t nAmplitude;
  int32_t nVolumeRatio;
  char cReserved3;
  char sBlockName[16];
  char sBlockCode[6];
  int32_t nBlockRatio;
  int32_t nPERatio;
  int32_t nNetAssets;
  int32_t nTotalShares;
  int32_t nFloatShares;
  int32_t nReserved4[3];
  char sReserved5[3];
  int32_t nOrderRatio;
  int32_t nOrderDiff;
};

struct TNewPriceDataEx {
  struct { int32_t nPrice; uint32_t ulVolume; } levels[10];
  float fReserved;
  uint32_t ulReserved[6];
};

struct TNewTrendHead {
  char sName[16];
  int32_t nPreClosePrice;
  int32_t nReserved1;
  uint8_t ucDecimal;
  uint8_t ucDivPower;
  int32_t nLowPrice;
  int64_t llReserved2;
  int32_t nHighPrice;
  char cReset;
  int32_t nReserved3;
};

struct TNewKLineHead {
  char sName[16];
  uint8_t ucDecimal;
  uint8_t ucDivPower;
  int32_t nReserved1;
  int32_t nReserved2;
  int64_t llReserved3;
  int32_t nWeekRatio;
  int32_t nMonthRatio;
  int32_t nIncomePer10K;
  int32_t nYield7Day;
};

struct TNewDetailHead {
  char sName[16];
  int32_t nPreClosePrice;
  uint8_t ucDecimal;
};

#pragma pack(pop)

static_assert(sizeof(TNewStockData) == 88 && sizeof(TNewIndexData) == 88);
static_assert(sizeof(TNewPriceData) == 241);
static_assert(sizeof(TNewPriceDataEx) == 108);
static_assert(sizeof(TNewTrendHead) == 47);
static_assert(sizeof(TNewKLineHead) == 50);
static_assert(sizeof(TNewDetailHead) == 21);

// Head decoders: "name|Base64". The name is GB18030, cut at 16 bytes; the Base64 data
// fills the rest of the record. Fewer than two pieces leave the record zero.
void qzrParseKLineHead(TNewKLineHead& head, std::string_view text);
void qzrParseTrendHead(TNewTrendHead& head, std::string_view text);
void qzrParseDetailHead(TNewDetailHead& head, std::string_view text);
// The whole text is Base64 for the 108 bytes.
void qzrParsePriceDataEx(TNewPriceDataEx& record, std::string_view text);
// Eight to eleven "|"-separated pieces of Base64, GB18030 and ASCII text.
void qzrParsePriceData(TNewPriceData& record, std::string_view text);

// Text fields back as UTF-8: the names (trailing NULs kept as in the record; nothing when
// the bytes are not GB18030) and the sector code without its blank or NUL padding.
std::optional<std::string> qzrPriceDataStockName(const TNewPriceData& record);
std::optional<std::string> qzrPriceDataBlockName(const TNewPriceData& record);
std::string qzrPriceDataBlockCode(const TNewPriceData& record);

// The answer texts the decoders above read, made from records: what a quote server sends.
// Names are given as UTF-8 and written in GB18030.
std::string qzrFormatKLineHead(std::string_view name, const TNewKLineHead& head);
std::string qzrFormatTrendHead(std::string_view name, const TNewTrendHead& head);
std::string qzrFormatDetailHead(std::string_view name, const TNewDetailHead& head);
std::string qzrFormatPriceData(const TNewPriceData& record);
// The level-2 record as the Base64 text of its 108 bytes.
std::string qzrFormatPriceDataEx(const TNewPriceDataEx& record);

// One 24-byte row of a K-line answer's "Grid": date or time, four prices, volume in the
// answer's unit.
struct QzrKLineRow {
  uint32_t time = 0;
  int32_t open = 0, high = 0, low = 0, close = 0;
  uint32_t volume = 0;
};
// The "Grid" text of a K-line answer (the rows little-endian, in Base64) and its "price"
// text (one year byte per bar, in Base64).
std::string qzrFormatKLineGrid(const std::vector<QzrKLineRow>& rows);
std::string qzrFormatKLineYears(const std::vector<uint8_t>& years);

// One 11-byte trade of a tick answer's "Grid" (packed, little-endian): hour, minute, price in
// thousandths, volume in shares, direction flag (1 rising, 2 falling, other neutral). The
// client's tick list and the simulator's tick answer share this codec.
struct QzrTickRecord {
  uint8_t hour = 0;
  uint8_t minute = 0;
  int32_t price = 0;
  int32_t volume = 0;
  uint8_t flag = 0;
};
inline constexpr std::size_t kQzrTickRecordSize = 11;
// The records of the raw (Base64-decoded) bytes; nothing unless the length is a positive
// multiple of 11.
std::vector<QzrTickRecord> qzrParseTickRecords(std::string_view bytes);
// The raw bytes of the records.
std::string qzrFormatTickRecords(const std::vector<QzrTickRecord>& records);

// One 8-byte price level of a volume-by-price answer's "Grid" (little-endian): uint32 price in
// thousandths, uint32 volume in shares. The client's price distribution and the simulator
// share this codec.
struct QzrPriceLevelRecord {
  uint32_t price = 0;
  uint32_t volume = 0;
  bool operator==(const QzrPriceLevelRecord&) const = default;
};
inline constexpr std::size_t kQzrPriceLevelRecordSize = 8;
// The records of the raw bytes; nothing unless the length is a positive multiple of 8.
std::vector<QzrPriceLevelRecord> qzrParsePriceLevelRecords(std::string_view bytes);
std::string qzrFormatPriceLevelRecords(const std::vector<QzrPriceLevelRecord>& records);
