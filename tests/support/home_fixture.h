// qzrtest::HomeTest: a fixture giving each test a fresh temporary application home and the
// repository's resources (or, on request, an empty temporary resources root). Every shared
// instance and process-wide value is reset before and after the test, and the clock is
// virtual (at Clock::kDefaultVirtualStart) during it.
#pragma once
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace qzrtest {

class HomeTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& home() const { return home_.path(); }
  std::filesystem::path documents() const;
  std::filesystem::path libraryDocuments() const;

  // Points the resources root at a new empty temporary folder and returns it.
  const std::filesystem::path& useTemporaryResources();

  // Writes `bytes` to root/relative, creating the folders on the way.
  static void writeFile(const std::filesystem::path& root, const std::filesystem::path& relative,
                        std::string_view bytes);

private:
  static void resetStorage();

  TempDir home_;
  std::unique_ptr<TempDir> resources_;
};

}  // namespace qzrtest
