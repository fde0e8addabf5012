// qzr-make-stock-db CSV DB: writes the stock-information database the client ships (table
// "qzrStockInfo") from the stock CSV, with the same code the client uses at first start.
#include <cstdio>

#include "core/qzr_data_base.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qzr-make-stock-db STOCKS.csv OUT.db\n");
    return 2;
  }
  if (!qzrWriteStockDataBase(argv[1], argv[2])) {
    std::fprintf(stderr, "qzr-make-stock-db: cannot build %s from %s\n", argv[2], argv[1]);
    return 1;
  }
  return 0;
}
