// The fund order forms by message ID.
// The subscription, purchase and redemption form: texts, the list, information and order
// actions. The two fund ID sets (4001-4003, 12710-12712) are one kind each; the
// wealth-product IDs 50122-50124 differ in texts, list actions and the product-code checks.
// The on-exchange and money-market form: title, code information and order actions, and the
// operation that chooses its captions.
#pragma once
#include <cstdint>

struct qzrFundRGSGKind {
  int64_t id, otherId;          // the IDs of the kind (otherId 0 when one)
  const char* title;            // the page's fixed title
  const char* listCaption;      // label 5001
  const char* amountCaption;    // label 7000, and the amount line of the confirmation
  const char* amountHolder;     // placeholder of field 8000
  const char* listHolder;       // placeholder of drop list 5000
  const char* usableCaption;    // label 1010 (nullptr: unchanged)
  const char* verb;             // 认购, 申购, 赎回
  const char* listAction;       // the fund list
  const char* orderAction;      // the order
  bool redemption;              // information 666, usable shares, cells hidden
  bool wealth;                  // wealth products: code checks
};

// The kind of an ID, or nullptr for IDs the form does not know.
const qzrFundRGSGKind* qzrFundRGSGKindOf(int64_t id);

enum class qzrFundCNOperation { None, Subscribe, Purchase, Redeem };

struct qzrFundCNKind {
  int64_t id, otherId;       // the IDs of the kind (otherId 0 when one)
  const char* title;         // the page's fixed title ("" when none)
  const char* infoAction;    // code information: 150 or 151
  const char* orderAction;   // the order (nullptr: none)
  qzrFundCNOperation operation;
  bool withPrice;            // the order carries PRICE (the on-exchange orders)
};

// The on-exchange or money-market kind of an ID, or nullptr.
const qzrFundCNKind* qzrFundCNKindOf(int64_t id);
// The amount caption of an operation: "认购金额", "申购金额", "赎回份额" ("" for None).
const char* qzrFundCNAmountCaption(qzrFundCNOperation operation);
