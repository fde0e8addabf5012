/*
 * Checks where cached web files live under the home's library folder, where their check list is
 * kept, and that the existence test accepts files and folders alike.
 */
#include "core/qzr_http_file_path.h"

#include <gtest/gtest.h>

#include "support/home_fixture.h"

namespace {

class HttpFilePathTest : public qzrtest::HomeTest {};

TEST_F(HttpFilePathTest, TextsJoinTheCacheFolderWithOneSlash) {
  const std::string site = (libraryDocuments() / "HttpServer" / "qzrSite").string();
  struct Case {
    const char* text;
    std::string expected;
  };
  // A leading slash is optional and never doubled: "service" and "/service" give one path. An
  // empty text gives the folder itself, without a trailing slash.
  const Case cases[] = {
      {"service", site + "/service"},
      {"/service", site + "/service"},
      {"service/js/a.js", site + "/service/js/a.js"},
      {"qzrTabbarStatusFile", site + "/qzrTabbarStatusFile"},
      {"", site},
  };
  for (const auto& c : cases) EXPECT_EQ(qzrHttpfilepath(c.text), c.expected) << c.text;
  EXPECT_EQ(qzrHttpfilepath(kQzrTabbarStatusFile), site + "/qzrTabbarStatusFile");
}

TEST_F(HttpFilePathTest, CheckListLivesInTheConfigFolderBesideTheCache) {
  EXPECT_EQ(qzrhttpcrcPath(), (libraryDocuments() / "HttpServer" / "Config" / "qzrhttpfile.plist").string());
}

TEST_F(HttpFilePathTest, FileExistsAnswersForFilesAndFolders) {
  EXPECT_FALSE(FileExists(qzrHttpfilepath("pub")));
  // Writing the page also creates the folder "pub", which was absent a line earlier.
  writeFile(home(), "Library/Documents/HttpServer/qzrSite/pub/index.html", "<html/>");
  EXPECT_TRUE(FileExists(qzrHttpfilepath("pub")));
  EXPECT_TRUE(FileExists(qzrHttpfilepath("pub/index.html")));
  EXPECT_FALSE(FileExists(qzrHttpfilepath("pub/other.html")));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
