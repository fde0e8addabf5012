// Fixture of the shell's tab-bar tests: a fresh home, an empty resources root where tests
// write their tab-bar profiles, registered images of chosen sizes, fixed font metrics, the
// virtual clock, a clean platform and a loaded configuration.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "core/qzr_http_file_path.h"
#include "core/qzr_systerm_config.h"
#include "framework_ui_fixture.h"
#include "platform/sys/plist.h"
#include "platform/sys/resources.h"
#include "platform/ui/application.h"
#include "shell/qzr_tab_bar_profile.h"

namespace shelltest {

class ShellTest : public qzrtest::FrameworkUiTest {
protected:
  void SetUp() override {
    FrameworkUiTest::SetUp();
    ui::resetPlatformState();
    QZRCSystermConfig::getShareClass();
  }
  void TearDown() override {
    ui::resetPlatformState();
    FrameworkUiTest::TearDown();
  }

  // The entries of a profile's "qzrToolbar" array, one per item text.
  static sys::Value toolbarEntries(const std::vector<std::string>& texts) {
    sys::Value list = sys::Value::array();
    for (const auto& text : texts) list.push_back(sys::Value{{"qzrToolbarItem", text}});
    return list;
  }
  // Writes a profile into the generic bundle (or, with `folder`, below it).
  void writeProfile(const std::string& name, const sys::Value& dict, const std::string& bundle = "qzr.bundle",
                    const std::string& folder = "plist") {
    const auto path = sys::Resources::root() / bundle / folder / (name + ".plist");
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(sys::writePlist(path, dict)) << path;
  }
  // The tab status file, as the hub writes it.
  static void writeStatuses(const sys::Value& dict) {
    const std::filesystem::path path = qzrHttpfilepath(kQzrTabbarStatusFile);
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(sys::writePlist(path, dict));
  }
};

}  // namespace shelltest
