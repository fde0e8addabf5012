// Puts the configuration with the brand's main title in place (the Documents copy, which is
// read first), or the sample one, for the information tests.
#pragma once
#include <filesystem>

#include <gtest/gtest.h>

#include "core/qzr_systerm_config.h"
#include "platform/sys/home.h"

namespace infotest {

inline void useMainTitle(bool brand) {
  const auto copy = sys::Home::documentsDir() / "qzrSystermSetting.plist";
  std::filesystem::remove(copy);
  if (brand) std::filesystem::copy_file(std::filesystem::path(QZR_FIXTURE_DIR) / "config" / "brand_title.plist", copy);
  QZRCSystermConfig::freeShareClass();
  auto config = QZRCSystermConfig::getShareClass();
  ASSERT_TRUE(config);
  ASSERT_EQ(config->strMainTitle() == "澄岭宝利通", brand);
}

}  // namespace infotest
