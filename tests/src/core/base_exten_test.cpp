/*
 * Checks the shortening of large numbers, the test for valid mobile codes, the message object and
 * the look-up of function names by number. The first three need no files. The name look-ups run on
 * the records fixture, either with its normal resources or with a temporary root in which a test
 * builds just the bundles it wants. What they pin down is the order brand bundle, generic bundle,
 * key text, and the difference between a missing bundle and a missing entry.
 */
#include "core/qzr_base_exten.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/qzr_ui_message.h"
#include "core/qzr_utility.h"
#include "platform/sys/file.h"
#include "platform/sys/resources.h"
#include "records_fixture.h"

namespace {

TEST(FormatLargeNumber, ShortensWithUnitsAndCutsInsteadOfRounding) {
  struct Case {
    std::optional<std::string> in;
    int decimals;
    std::string out;
  };
  // The unit changes at 10000 and again at 100000000, and nothing larger follows: 987654321000 /
  // 100000000 = 9876.54321, cut to 9876.54. Smaller and negative numbers, and text without a
  // number, come back as they were given.
  const Case cases[] = {
      {"100000000", 2, "1.00亿"},
      {"10000", 2, "1.00万"},
      {"9999", 2, "9999"},
      {"9999.99", 2, "9999.99"},
      {"-100000000", 2, "-100000000"},
      {"-5", 2, "-5"},
      {"12390", 2, "1.23万"},      // quotient 1.239: cut, not rounded
      {"15000", 2, "1.50万"},      // padded
      {"123456789", 2, "1.23亿"},
      {"987654321000", 2, "9876.54亿"},
      {"12345.6789", 3, "1.234万"},
      {"20000", 0, "2万"},
      {"25000", -3, "2万"},        // negative decimals count as 0
      {"  30000元", 2, "3.00万"},   // leading number of the text
      {"1e8", 2, "1.00亿"},
      {"abc", 2, "abc"},
      {"", 2, ""},
      {std::nullopt, 2, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qzrFormatLargeNumber(c.in, c.decimals), c.out) << (c.in ? *c.in : "(none)") << " / " << c.decimals;
  }
}

// Apart from the ten-digit, 41-digit and empty texts, the rejected ones are within the length
// range and fail on a character. The full-width digits take 33 bytes, so even a byte count would
// let them through.
TEST(IsValidMobileCode, AcceptsElevenToFortyAsciiLettersOrDigits) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"1380013800", false},             // 10 digits
      {"13800138000", true},             // 11 digits
      {std::string(40, 'a'), true},
      {std::string(20, 'Z') + std::string(20, '9'), true},
      {std::string(41, '1'), false},
      {"138-0013-8000", false},
      {"1380013800 ", false},
      {"13800138000\n", false},
      {"１３８００１３８０００", false},  // full-width digits are not ASCII
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(qzrIsValidMobileCode(c.text), c.valid) << c.text;
}

TEST(UIMessage, StartsEmptyAndKeepsWhatIsSet) {
  QZRUIMessage message;
  EXPECT_EQ(message.m_nMsgType(), 0u);
  EXPECT_TRUE(message.m_wParam().isNone());
  EXPECT_TRUE(message.m_lParam().isNone());
  EXPECT_EQ(message.m_lRev1(), 0u);
  EXPECT_EQ(message.m_lRev2(), 0u);
  message.setM_nMsgType(3803);
  message.setM_wParam(sys::Param(std::string("600000")));
  message.setM_lRev2(7);
  EXPECT_EQ(message.m_nMsgType(), 3803u);
  EXPECT_EQ(message.m_wParam().asText(), "600000");
  EXPECT_EQ(message.m_lRev2(), 7u);
}

// The message does not keep its parameter alive. A sender must hold the object itself until the
// receiver is done, and a receiver must expect null.
TEST(UIMessage, HoldsObjectParametersWeakly) {
  QZRUIMessage message;
  auto page = std::make_shared<QZRUIMessage>();
  message.setM_wParam(sys::Param(page));
  EXPECT_EQ(message.m_wParam().asObject<QZRUIMessage>(), page);
  page.reset();
  EXPECT_EQ(message.m_wParam().asObject<QZRUIMessage>(), nullptr);
}

using BaseExtenTest = qzrtest::RecordsTest;

TEST_F(BaseExtenTest, InitSwitchesBrandBundleAndLogMask) {
  // A mask other than 1 is set first, so the last check proves that the initialisation overwrites
  // it.
  qzrSetLogMask(3);
  EXPECT_EQ(qzrBaseExtenInit(), 9);
  EXPECT_EQ(sys::Resources::brandBundleName(), "WKVN_iphone");
  EXPECT_EQ(qzrLogMask(), 1);
}

TEST_F(BaseExtenTest, FunctionNameFromTheBrandTable) {
  qzrBaseExtenInit();
  EXPECT_EQ(qzrLocalizedFunctionName(3803), std::optional<std::string>("委托买入"));
  EXPECT_EQ(qzrLocalizedFunctionName(999999), std::nullopt);
}

// Only the generic bundle exists under the temporary root, so the look-up passes over the absent
// brand bundle. The table is an XML property list here.
TEST_F(BaseExtenTest, FunctionNameFallsBackToTheGenericBundle) {
  const auto& root = useTemporaryResources();
  writeFile(root, "qzr.bundle/qzrLocalizable.strings",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Fuction:42</key><string>通用</string>
<key>Fuction:43</key><string>Fuction:43</string></dict></plist>)");
  EXPECT_EQ(qzrLocalizedFunctionName(42), std::optional<std::string>("通用"));
  EXPECT_EQ(qzrLocalizedFunctionName(43), std::nullopt);  // an entry equal to its key is no entry
}

// With no bundle at all the caller gets the key text, not an empty optional, so a returned value
// is not proof of a real title.
TEST_F(BaseExtenTest, FunctionNameWithoutAnyBundleIsTheKey) {
  useTemporaryResources();
  EXPECT_EQ(qzrLocalizedFunctionName(3803), std::optional<std::string>("Fuction:3803"));
}

// The bundle folder exists but holds no table, which counts as "no name" and not as "no bundle".
TEST_F(BaseExtenTest, FunctionNameWithABundleButNoTableIsNothing) {
  const auto& root = useTemporaryResources();
  writeFile(root, "qzr.bundle/plist/other.plist", "x");
  EXPECT_EQ(qzrLocalizedFunctionName(3803), std::nullopt);
}

// The table is kept between look-ups; the next look-up after it is rewritten, replaced or
// removed, or after a brand bundle appears, reads what is on disk then.
TEST_F(BaseExtenTest, FunctionNamesFollowTheTableOnDisk) {
  const auto& root = useTemporaryResources();
  const std::filesystem::path generic = "qzr.bundle/qzrLocalizable.strings";
  // Writes the quoted key = value form of a strings table, the second form the look-up has to read
  // besides XML.
  const auto table = [](std::string_view title) { return "\"Fuction:42\" = \"" + std::string(title) + "\";\n"; };
  writeFile(root, generic, table("甲"));
  EXPECT_EQ(qzrLocalizedFunctionName(42), std::optional<std::string>("甲"));
  // Repeats the look-up with the file untouched, so the kept table has to give the same answer.
  EXPECT_EQ(qzrLocalizedFunctionName(42), std::optional<std::string>("甲"));
  writeFile(root, generic, table("乙丙"));  // rewritten in place
  EXPECT_EQ(qzrLocalizedFunctionName(42), std::optional<std::string>("乙丙"));
  // Both titles have two characters of three bytes, so the file size does not give the change
  // away.
  ASSERT_TRUE(sys::writeFileAtomic(root / generic, table("丁戊")));  // another file, same size
  EXPECT_EQ(qzrLocalizedFunctionName(42), std::optional<std::string>("丁戊"));
  writeFile(root, "qzr_iphone.bundle/qzrLocalizable.strings", table("品牌"));
  EXPECT_EQ(qzrLocalizedFunctionName(42), std::optional<std::string>("品牌"));
  // The brand folder remains, and its presence alone keeps the look-up from falling back to the
  // generic table.
  std::filesystem::remove(root / "qzr_iphone.bundle/qzrLocalizable.strings");
  EXPECT_EQ(qzrLocalizedFunctionName(42), std::nullopt);  // the brand bundle without a table
  std::filesystem::remove_all(root / "qzr_iphone.bundle");
  EXPECT_EQ(qzrLocalizedFunctionName(42), std::optional<std::string>("丁戊"));
  // The generic folder is still there without its table, so the result is nothing and not the key.
  std::filesystem::remove(root / generic);
  EXPECT_EQ(qzrLocalizedFunctionName(42), std::nullopt);
}

}  // namespace
