// Fuzzes the decoders of the packed quote records: the input, as an answer field's text,
// goes into every record kind, then through the records' text accessors and back out as
// answer text, which must decode again. As raw tick bytes it gives whole records only,
// which encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "charts/qzr_quote_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  TNewPriceData price;
  qzrParsePriceData(price, text);
  (void)qzrPriceDataStockName(price);
  (void)qzrPriceDataBlockName(price);
  (void)qzrPriceDataBlockCode(price);
  const std::string priceText = qzrFormatPriceData(price);
  qzrParsePriceData(price, priceText);

  TNewPriceDataEx level2;
  qzrParsePriceDataEx(level2, text);

  TNewKLineHead kline;
  qzrParseKLineHead(kline, text);
  qzrParseKLineHead(kline, qzrFormatKLineHead(text, kline));
  TNewTrendHead trend;
  qzrParseTrendHead(trend, text);
  qzrParseTrendHead(trend, qzrFormatTrendHead(text, trend));
  TNewDetailHead detail;
  qzrParseDetailHead(detail, text);
  qzrParseDetailHead(detail, qzrFormatDetailHead(text, detail));

  const auto ticks = qzrParseTickRecords(text);
  if (ticks.size() * kQzrTickRecordSize != (size % kQzrTickRecordSize == 0 ? size : 0)) std::abort();
  if (!ticks.empty() && qzrFormatTickRecords(ticks) != text) std::abort();
  return 0;
}
