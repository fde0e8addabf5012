/*
 * Brackets each test with the same storage reset, run before the home root is set and again before
 * it is cleared, so a derived fixture must call both SetUp and TearDown.
 */
#include "support/home_fixture.h"

#include <fstream>

#include "platform/sys/app_info.h"
#include "platform/sys/clock.h"
#include "platform/sys/home.h"
#include "platform/sys/resources.h"
#include "platform/sys/shared_reset.h"
#include "platform/sys/user_defaults.h"

namespace fs = std::filesystem;

namespace qzrtest {

void HomeTest::resetStorage() {
  sys::SharedReset::resetAll();
  sys::Resources::reset();
  sys::AppInfo::reset();
  sys::UserDefaults::shared().reload();
}

void HomeTest::SetUp() {
  resetStorage();
  sys::Home::setRoot(home_.path());
  sys::Clock::useVirtual();
}

void HomeTest::TearDown() {
  resetStorage();
  sys::Home::setRoot({});
}

fs::path HomeTest::documents() const { return sys::Home::documentsDir(); }

fs::path HomeTest::libraryDocuments() const { return sys::Home::libraryDocumentsDir(); }

// The reference belongs to the TempDir in resources_, so a second call ends it.
const fs::path& HomeTest::useTemporaryResources() {
  resources_ = std::make_unique<TempDir>();
  sys::Resources::setRoot(resources_->path());
  sys::AppInfo::reset();
  return resources_->path();
}

// An existing file is replaced. An absolute `relative` would discard `root` when joined.
void HomeTest::writeFile(const fs::path& root, const fs::path& relative, std::string_view bytes) {
  fs::path p = root / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed assertion returns from this helper alone; the calling test goes on.
  ASSERT_TRUE(out.good()) << p;
}

}  // namespace qzrtest
