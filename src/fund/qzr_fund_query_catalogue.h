// The fund query catalogue: every page id the fund query list knows, with the server action
// it asks, the fixed title of its page, the fields added to its request and whether it is a
// one-page id (200 rows in one window, no paging, the configured fund row filter).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where an extra request field takes its value from.
enum class qzrFundQuerySource {
  Literal,       // the text given
  CardAccount,   // the card account the host handed over (left out when none)
  CardPassword,  // the card password (left out when none)
};

struct qzrFundQueryField {
  const char* name;
  const char* value;
  qzrFundQuerySource source = qzrFundQuerySource::Literal;
};

enum class qzrFundQueryKind {
  Fixed,        // the action given
  None,         // nothing is sent
  EtfWithdraw,  // the configured ETF withdraw action, else 522
};

struct qzrFundQuery {
  std::vector<int64_t> ids;
  qzrFundQueryKind kind = qzrFundQueryKind::Fixed;
  const char* action = "";
  const char* title = "";  // "" when the page has only the localized title
  std::vector<qzrFundQueryField> fields;
  bool onePage = false;
};

// The action of the lists of fixed-investment plans.
inline constexpr const char* kQzrFundPlanListAction = "553";

// The catalogue, one row per group of ids.
const std::vector<qzrFundQuery>& qzrFundQueryCatalogue();
// The row of an id, or nullptr for an id outside the catalogue.
const qzrFundQuery* qzrFundQueryFor(int64_t id);
// The action of an id: nothing outside the catalogue, "" for the ids that send nothing.
std::optional<std::string> qzrFundQueryActionFor(int64_t id);
// The fixed title of an id ("" when none).
std::string qzrFundQueryTitle(int64_t id);
// YES for the one-page ids 50122-50126, 50128, 50129, 50132, 50133 and 50137.
bool qzrFundQueryIsOnePage(int64_t id);
