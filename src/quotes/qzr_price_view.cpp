#include "quotes/qzr_price_view.h"

#include <algorithm>
#include <cstring>

qzrPriceView::qzrPriceView() { onClearData(); }

void qzrPriceView::setPriceData(const void* data, std::size_t len) {
  std::memset(&priceData_, 0, sizeof priceData_);
  if (data) std::memcpy(&priceData_, data, std::min(len, sizeof priceData_));
}

void qzrPriceView::setPriceDataEx(const void* data, std::size_t len) {
  std::memset(&priceDataEx_, 0, sizeof priceDataEx_);
  if (data) std::memcpy(&priceDataEx_, data, std::min(len, sizeof priceDataEx_));
}

void qzrPriceView::onClearData() {
  qzrHqBaseView::onClearData();
  std::memset(&priceData_, 0, sizeof priceData_);
  std::memset(&priceDataEx_, 0, sizeof priceDataEx_);
}
