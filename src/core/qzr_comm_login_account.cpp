/*
 * Gates a stored account record behind a separate flag file, so the record is read only once the
 * flag has passed.
 */
#include "core/qzr_comm_login_account.h"

#include <optional>
#include <string>

#include "core/qzr_utility.h"
#include "core/qzr_zj_account_info.h"
#include "platform/sys/file.h"
#include "platform/sys/text.h"

std::shared_ptr<qzrZJAccountInfo> qzrGetSavedCommLoginAccount() {
  auto path = qzrDocumentPlistPath("qzrLoginFlag", false);
  if (!path) return nullptr;
  // A file that cannot be read becomes an empty text, which then counts as no login.
  const std::string flag = sys::readFile(*path).value_or(std::string());
  if (flag.empty() || sys::intValue(flag) < 1) return nullptr;
  auto account = std::make_shared<qzrZJAccountInfo>();
  account->ReadLastSaveData(kQzrCommLoginType, kQzrCustomerFile);
  account->setGgt_rights("");
  account->setGgt_rightsEndDate("");
  return account;
}
