/*
 * Checks the stored form of short texts: DES under a settable key, then Base64, with the same
 * steps run backwards and a UTF-8 check when reading. Refused input comes back as std::nullopt.
 * The key is process-wide: one set in code wins over QZR_STORED_VALUE_KEY, which wins over the
 * default, so the fixture clears the first two around every test.
 */
#include "core/qzr_stored_value.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sys/crypto.h"

namespace {

// Vectors made with: printf TEXT | openssl enc -des-ecb -K <key hex> | base64
struct Vector {
  std::string plain;
  std::string stored;
};

// Padding fills up to whole 8-byte blocks: the two Chinese characters are 6 bytes, so one block
// and 12 Base64 characters, while the 8 digits grow to 16 bytes and 24 characters.
const Vector kDefaultKeyVectors[] = {
    {"13800138000|ck|2|1|1|pw|20|1|", "foFkeW2kOTFR4sPVMc9XukHCVa7HPHWXJPvXxaiZC70="},
    {"中文", "Fg0ZwieGQXs="},
    {"12345678", "ASBlEt6THZ8tO5ZPO4yswg=="},  // a whole block gains a block of padding
};

class StoredValueTest : public ::testing::Test {
protected:
  void SetUp() override {
    unsetenv("QZR_STORED_VALUE_KEY");
    setQzrStoredValueKey("");
  }
  void TearDown() override { SetUp(); }
};

TEST_F(StoredValueTest, DefaultKeyMatchesKnownVectorsBothWays) {
  EXPECT_EQ(qzrDefaultStoredValueKey().size(), 20u);
  EXPECT_EQ(qzrStoredValueKey(), qzrDefaultStoredValueKey());
  for (const auto& v : kDefaultKeyVectors) {
    EXPECT_EQ(qzrEncryptToBase64(v.plain), std::optional<std::string>(v.stored)) << v.plain;
    EXPECT_EQ(qzrDecryptFromBase64(v.stored), std::optional<std::string>(v.plain)) << v.stored;
  }
}

TEST_F(StoredValueTest, DesWithShortAndLongKeyTexts) {
  const auto cipher = qzrDESEncrypt("abc", "k1");  // zero bytes fill the key
  ASSERT_TRUE(cipher);
  EXPECT_EQ(qzrDESDecrypt(*cipher, "k1"), std::optional<std::string>("abc"));
  EXPECT_EQ(qzrDESEncrypt("abc", std::string(32, 'k')).has_value(), true);
  // Key texts of up to 32 characters are taken; 33 is refused in both directions.
  EXPECT_EQ(qzrDESEncrypt("abc", std::string(33, 'k')), std::nullopt);
  EXPECT_EQ(qzrDESDecrypt(*cipher, std::string(33, 'k')), std::nullopt);
}

TEST_F(StoredValueTest, NothingForMissingEmptyOrGarbageInput) {
  EXPECT_EQ(qzrEncryptToBase64(std::nullopt), std::nullopt);
  EXPECT_EQ(qzrEncryptToBase64(""), std::nullopt);
  const std::optional<std::string> garbage[] = {
      std::nullopt,
      "",
      "!!!!",                      // no Base64 at all
      "QUJD",                      // 3 bytes: not a whole cipher block
      "AAAAAAAAAAA=",              // a block that does not decrypt to valid padding
      "foFkeW2kOTFR4sPVMc9Xuk==",  // cut ciphertext
  };
  for (const auto& g : garbage) EXPECT_EQ(qzrDecryptFromBase64(g), std::nullopt) << (g ? *g : "(none)");
}

TEST_F(StoredValueTest, DecryptedBytesMustBeUtf8) {
  // The DES functions carry any bytes. The UTF-8 check belongs to qzrDecryptFromBase64, so the
  // same ciphertext passes one and is refused by the other.
  const auto cipher = qzrDESEncrypt("\xff\xfe\xfd", qzrStoredValueKey());
  ASSERT_TRUE(cipher);
  EXPECT_EQ(qzrDESDecrypt(*cipher, qzrStoredValueKey()), std::optional<std::string>("\xff\xfe\xfd"));
  EXPECT_EQ(qzrDecryptFromBase64(sys::base64Encode(*cipher)), std::nullopt);
}

TEST_F(StoredValueTest, KeyIsASetting) {
  const auto withDefault = qzrEncryptToBase64("secret");
  setenv("QZR_STORED_VALUE_KEY", "anotherKeyText012345", 1);
  EXPECT_EQ(qzrStoredValueKey(), "anotherKeyText012345");
  const auto withEnv = qzrEncryptToBase64("secret");
  EXPECT_NE(withEnv, withDefault);
  EXPECT_EQ(qzrDecryptFromBase64(withDefault), std::nullopt);
  setQzrStoredValueKey("programmaticKey12345");
  EXPECT_EQ(qzrStoredValueKey(), "programmaticKey12345");
  // An empty text withdraws the key set in code. The environment variable is still set, so its key
  // applies again and withEnv can be read.
  setQzrStoredValueKey("");
  EXPECT_EQ(qzrDecryptFromBase64(withEnv), std::optional<std::string>("secret"));
}

}  // namespace
