// What the client leaves on disk after real sessions against qzr-sim: the shipped walks run
// in-process on the virtual clock (the trading and credit session of the phone walk, the
// fund session of the fund walk, each with the phone verification), the run ends, and then
// every file in the client's home is read. No secret of the session (the passwords typed,
// the verification code, the check key of the mobile-number login, the session tokens, the
// loopback server's secret) is found outside the secret store, in clear or in a form the
// program itself decodes; every file is the user's alone (0600, folders 0700); and the
// walk's echo shows no password.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app_run.h"
#include "client_run_end.h"
#include "comm/qzr_moblie_stock_comm.h"
#include "core/qzr_stored_value.h"
#include "platform/sys/crypto.h"
#include "platform/sys/file.h"
#include "platform/sys/home.h"
#include "platform/sys/main_loop.h"
#include "platform/sys/plist.h"
#include "platform/sys/secret_store.h"
#include "platform/sys/text.h"
#include "platform/ui/application.h"
#include "sim/engine/simulator.h"
#include "sim_config.h"
#include "support/home_fixture.h"
#include "support/pump.h"
#include "support/temp_dir.h"
#include "walk.h"
#include "web/qzr_http_secret.h"

namespace {

namespace fs = std::filesystem;

struct SecretsSession {
  const char* name;
  const char* walk;     // below resources/walks
  const char* openURL;  // handed over at launch, when not empty
};

void PrintTo(const SecretsSession& session, std::ostream* os) { *os << session.name; }

const SecretsSession kSecretsSessions[] = {
    {"Credit", "phone-credit.walk", ""},
    {"Trade", "phone-trade.walk", ""},
    {"Fund", "fund.walk", "qzrmobile://12721/"},
};

// One secret of the session and where it came from.
struct SessionSecret {
  std::string kind;
  std::string value;
};

bool secretsWordByte(unsigned char c) { return std::isalnum(c) != 0; }

// Whether the bytes hold the secret. A short secret (a six-digit password) counts only as a
// whole word, so that a longer number that merely contains it is not taken for it.
bool holdsSecret(std::string_view bytes, std::string_view secret) {
  const bool whole = secret.size() < 10;
  for (std::size_t at = bytes.find(secret); at != std::string_view::npos; at = bytes.find(secret, at + 1)) {
    if (!whole) return true;
    const bool before = at > 0 && secretsWordByte(static_cast<unsigned char>(bytes[at - 1]));
    const std::size_t end = at + secret.size();
    const bool after = end < bytes.size() && secretsWordByte(static_cast<unsigned char>(bytes[end]));
    if (!before && !after) return true;
  }
  return false;
}

// The texts of a property-list file that decode from the stored-value form (the form of
// the saved records, whose key every copy of the program holds).
void collectDecodedTexts(const sys::Value& value, std::vector<std::string>& out) {
  if (value.is_string()) {
    if (auto plain = qzrDecryptFromBase64(value.get<std::string>())) out.push_back(*plain);
  } else if (value.is_object() || value.is_array()) {
    for (const auto& item : value) collectDecodedTexts(item, out);
  }
}

class StoredSecretsSimTest : public qzrtest::HomeTest, public ::testing::WithParamInterface<SecretsSession> {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    ui::resetPlatformState();
    ASSERT_TRUE(simulator.startAllRoles());
    ASSERT_TRUE(apptest::writeConfigurationFor(home(), apptest::simulatorPorts(simulator)));
    // The configuration copy is the test's, not the client's: it is made the user's own, as
    // a user who put it there would find the client's files.
    fs::permissions(home() / "Documents", fs::perms::owner_all);
    fs::permissions(home() / "Documents/qzrSystermSetting.plist", fs::perms::owner_read | fs::perms::owner_write);
  }
  void TearDown() override {
    apptest::endClientRun(run, simulator);
    HomeTest::TearDown();
  }

  // Launches the client, runs the session's walk to its end and ends the run.
  void runSession(const SecretsSession& session) {
    QzrAppRunSettings settings;
    settings.openURL = session.openURL;
    run = std::make_unique<QzrAppRun>(std::move(settings), [this](const std::string& line) { said.push_back(line); });
    run->launch();
    QzrActionContext context;
    context.shots = pictures.path();
    context.rootBuilt = [this] { return run->rootBuilt(); };
    context.say = [this](const std::string& line) { said.push_back(line); };
    const QzrWalkOutcome outcome =
        qzrRunWalk(fs::path(QZR_SOURCE_DIR) / "resources/walks" / session.walk, context);
    ASSERT_EQ(outcome.status, 0) << outcome.message << "\n" << saidText();
    run->end();
    qzrtest::settle();
    sys::waitForLaterWrites();
  }

  // Every secret the client sent in the session, and the check key the mobile-number login
  // handed it.
  std::vector<SessionSecret> sessionSecrets() {
    static const std::set<std::string> kSecretFields = {"password", "newpassword", "oldpassword", "compassword",
                                                        "bankpassword", "fundpassword", "checkkey", "token"};
    std::map<std::string, std::string> found;  // value -> kind
    std::set<std::string> mobiles;
    for (const auto& record : simulator.requests()) {
      if (record.request.token.size() >= 6) found.emplace(record.request.token, "link token");
      for (const auto& [name, value] : record.request.fields) {
        const std::string lower = sys::toLower(name);
        if (lower == "mobile_tel" || lower == "mobilecode") mobiles.insert(value);
        if (kSecretFields.count(lower) && value.size() >= 4) {
          found.emplace(value, lower + " of " + std::to_string(record.request.action));
        }
      }
    }
    for (const auto& mobile : mobiles) {
      if (auto key = simulator.mobileLogins().checkKey(mobile); key && !key->empty()) found.emplace(*key, "check key");
    }
    found.emplace(qzrHTTPSecret(), "loopback secret");
    std::vector<SessionSecret> out;
    for (const auto& [value, kind] : found) out.push_back({kind, value});
    return out;
  }

  std::string saidText() const {
    std::string text;
    for (const auto& line : said) text += line + "\n";
    return text;
  }

  sim::Simulator simulator;
  std::unique_ptr<QzrAppRun> run;
  std::vector<std::string> said;
  qzrtest::TempDir pictures;
};

TEST_P(StoredSecretsSimTest, NoSecretIsFoundInTheClientsFilesAndEveryFileIsPrivate) {
  runSession(GetParam());
  const std::vector<SessionSecret> secrets = sessionSecrets();
  // The session had what it is about: typed passwords, a check key and trading tokens.
  std::set<std::string> kinds;
  for (const auto& s : secrets) kinds.insert(s.kind.substr(0, s.kind.find(' ')));
  for (const char* kind : {"password", "checkkey", "check", "token"}) EXPECT_TRUE(kinds.count(kind)) << kind;

  const fs::path store = sys::SecretStore::shared().dir();
  std::size_t files = 0;
  struct stat rootStat {};
  ASSERT_EQ(::stat(home().c_str(), &rootStat), 0);
  EXPECT_EQ(rootStat.st_mode & 07777, 0700u) << home();
  for (auto it = fs::recursive_directory_iterator(home()); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    const std::string shown = fs::relative(path, home()).string();
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << shown;
    if (S_ISDIR(st.st_mode)) {
      EXPECT_EQ(st.st_mode & 07777, 0700u) << shown;
      continue;
    }
    ASSERT_TRUE(S_ISREG(st.st_mode)) << shown << " is neither a file nor a folder";
    EXPECT_EQ(st.st_mode & 07777, 0600u) << shown;
    ++files;
    if (path.parent_path() == store) {
      // The secret store keeps them, and only it; an item holds something.
      const sys::Value item = sys::Value::from_cbor(sys::readFile(path).value_or(""), true, false);
      EXPECT_TRUE(item.is_object() && item.contains("data") && item["data"] != sys::Value(""))
          << shown << " is an empty item";
      continue;
    }
    const std::string bytes = sys::readFile(path).value_or("");
    std::vector<std::string> decoded;
    if (auto plist = sys::readPlist(path)) collectDecodedTexts(*plist, decoded);
    for (const auto& secret : secrets) {
      SCOPED_TRACE(secret.kind + " " + secret.value);
      EXPECT_FALSE(holdsSecret(bytes, secret.value)) << shown << " holds it in clear";
      EXPECT_FALSE(holdsSecret(bytes, sys::base64Encode(secret.value))) << shown << " holds it in Base64";
      for (const auto& text : decoded) EXPECT_FALSE(holdsSecret(text, secret.value)) << shown << " holds it enciphered";
    }
  }
  EXPECT_GT(files, 10u) << "the session wrote its files";

  const std::string echoed = saidText();
  for (const auto& secret : secrets) {
    if (secret.kind.rfind("password", 0) == 0) EXPECT_FALSE(holdsSecret(echoed, secret.value)) << secret.value;
  }
}

INSTANTIATE_TEST_SUITE_P(Session, StoredSecretsSimTest, ::testing::ValuesIn(kSecretsSessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
