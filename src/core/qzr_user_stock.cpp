#include "core/qzr_user_stock.h"

#include <nlohmann/json.hpp>

#include "core/qzr_systerm_config.h"

sys::Value qzrUserStock::defaultUserStockList() {
  sys::Value list = QZRCSystermConfig::getShareClass()->ayDefaultUserStock();
  return list.is_array() ? list : sys::Value::array();
}
