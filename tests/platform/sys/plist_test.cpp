/*
 * Tests reading and writing property lists in XML and binary form. A sample value goes through the
 * writer and back, and is also exchanged in both directions with Python's plistlib, run as a child
 * process on files in a temporary folder. Further cases feed the parser malformed bytes, give the
 * writer values it must refuse, and check the helpers that separate dictionaries from arrays.
 * Failure is reported as an empty result or false.
 */
#include "platform/sys/plist.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/sys/crypto.h"
#include "platform/sys/file.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using sys::Value;

namespace {

// Runs a shell command (fixed text plus temp paths only) and answers its standard output.
std::string runCommand(const std::string& command) {
  std::string out;
  // If the shell cannot be started the result is empty text, which the caller's check for empty
  // output turns into a failure.
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // A non-zero exit status fails the test but does not stop it, and whatever was printed is still
  // returned.
  EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

// The same value with binary data written as {"$data": base64}, the form the Python side
// prints, so both sides compare as JSON.
Value canonical(const Value& v) {
  // JSON has no binary type, so the bytes 'a', 'b' become {"$data": "YWI="}. Containers are
  // rebuilt item by item below, so binary data is converted at any depth, and other values pass
  // through unchanged.
  if (v.is_binary()) {
    const auto& b = v.get_binary();
    return Value{{"$data", sys::base64Encode(std::string(b.begin(), b.end()))}};
  }
  if (v.is_array()) {
    Value out = Value::array();
    for (const auto& item : v) out.push_back(canonical(item));
    return out;
  }
  if (v.is_object()) {
    Value out = Value::object();
    for (const auto& [k, item] : v.items()) out[k] = canonical(item);
    return out;
  }
  return v;
}

// The Python half of canonical(). It reads the list named by its first argument and prints JSON,
// with non-ASCII text left as it is. Dates from plistlib carry no time zone, so UTC is set before
// the conversion to seconds; otherwise the machine's local zone would shift the result.
constexpr const char* kPythonCanon = R"PY(
import base64, datetime, json, plistlib, sys
def canon(v):
    if isinstance(v, bytes): return {'$data': base64.b64encode(v).decode()}
    if isinstance(v, dict): return {k: canon(x) for k, x in v.items()}
    if isinstance(v, list): return [canon(x) for x in v]
    if isinstance(v, datetime.datetime):
        return v.replace(tzinfo=datetime.timezone.utc).timestamp()
    return v
print(json.dumps(canon(plistlib.load(open(sys.argv[1], 'rb'))), ensure_ascii=False))
)PY";

// The values are picked for what a format can lose: markup characters that XML must escape, an
// integer beyond 32 bits, a fraction with no exact binary form, bytes including NUL and line ends,
// and empty text, lists and dictionaries. It holds no date, because a date reads back as a plain
// number.
Value sample() {
  return Value{
      {"Name", "招商银行 <&> \"quoted\""},
      {"Count", 42},
      {"Negative", -7},
      {"Big", 5000000000LL},
      {"Ratio", 0.1},
      {"Yes", true},
      {"No", false},
      {"Empty", ""},
      {"Raw", Value::binary({0x00, 0x01, 0xfe, 0xff, 0x0d, 0x0a})},
      {"List", Value::array({"行情", 1, 2.5, Value::array({}), Value::object()})},
      {"Nested",
       {{"children", Value::array({Value{{"title", "资讯"}, {"id", 3}},
                                   Value{{"title", "交易"}, {"id", 4}}})},
        {"HSSTRING", Value::binary({'a', 'b'})}}},
  };
}

// Each TEST_P below runs once per format, with a temporary folder of its own.
class PlistTest : public ::testing::TestWithParam<sys::PlistFormat> {
protected:
  qzrtest::TempDir dir;
};

TEST_P(PlistTest, WrittenValueReadsBackIdentically) {
  fs::path file = dir.path() / "s.plist";
  ASSERT_TRUE(sys::writePlist(file, sample(), GetParam()));
  auto back = sys::readPlist(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, sample());
}

// A round trip through our own code would miss a mistake shared by the writer and the reader; an
// independent reader shows it.
TEST_P(PlistTest, WrittenValueReadsIdenticallyInPythonPlistlib) {
  fs::path file = dir.path() / "s.plist";
  fs::path script = dir.path() / "canon.py";
  ASSERT_TRUE(sys::writeFileAtomic(script, kPythonCanon));
  ASSERT_TRUE(sys::writePlist(file, sample(), GetParam()));
  // The quotes keep a path containing spaces as one shell argument.
  std::string json = runCommand(std::string(QZR_PYTHON) + " '" + script.string() + "' '" + file.string() + "'");
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(Value::parse(json), canonical(sample()));
}

TEST_P(PlistTest, PlistWrittenByPythonReadsIdentically) {
  fs::path file = dir.path() / "py.plist";
  fs::path script = dir.path() / "write.py";
  // The script looks this name up in plistlib with getattr, so it must match the Python constant
  // exactly.
  std::string fmt = GetParam() == sys::PlistFormat::Binary ? "FMT_BINARY" : "FMT_XML";
  ASSERT_TRUE(sys::writeFileAtomic(script, R"PY(
import datetime, plistlib, sys
v = {'Name': '招商银行 <&>', 'Count': 42, 'Negative': -7, 'Big': 5000000000, 'Ratio': 0.1,
     'Yes': True, 'No': False, 'Raw': bytes([0, 1, 254, 255]),
     'When': datetime.datetime(2020, 1, 2, 3, 4, 5),
     'List': ['行情', 1, 2.5, [], {}], 'Nested': {'children': [{'title': '资讯', 'id': 3}]}}
plistlib.dump(v, open(sys.argv[1], 'wb'), fmt=getattr(plistlib, sys.argv[2]))
)PY"));
  runCommand(std::string(QZR_PYTHON) + " '" + script.string() + "' '" + file.string() + "' " + fmt);
  auto got = sys::readPlist(file);
  ASSERT_TRUE(got);
  // The date 2020-01-02 03:04:05 is taken as UTC: 1577923200 for that midnight plus 11045 seconds
  // gives 1577934245.
  Value expected{
      {"Name", "招商银行 <&>"},
      {"Count", 42},
      {"Negative", -7},
      {"Big", 5000000000LL},
      {"Ratio", 0.1},
      {"Yes", true},
      {"No", false},
      {"Raw", Value::binary({0, 1, 254, 255})},
      {"When", 1577934245.0},
      {"List", Value::array({"行情", 1, 2.5, Value::array({}), Value::object()})},
      {"Nested", {{"children", Value::array({Value{{"title", "资讯"}, {"id", 3}}})}}},
  };
  EXPECT_EQ(*got, expected);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, PlistTest,
                         ::testing::Values(sys::PlistFormat::Xml, sys::PlistFormat::Binary),
                         [](const auto& info) {
                           // The returned text becomes the suffix of the test name, so a failure
                           // shows which format it came from.
                           return info.param == sys::PlistFormat::Xml ? "Xml" : "Binary";
                         });

TEST(PlistParse, AnswersNothingForBytesThatAreNoPropertyList) {
  // Empty, blank and plain text, XML cut off before its closing tags, and a binary header with
  // almost nothing after it.
  for (std::string bytes : {std::string(), std::string("   "), std::string("garbage"),
                            std::string("<plist><dict><key>a</key>"), std::string("bplist00\x01", 9)}) {
    EXPECT_FALSE(sys::parsePlist(bytes)) << bytes;
  }
  // A text or key that is not UTF-8 makes the XML ill-formed (written as binary it would come
  // back cut short).
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";
  // The bad bytes are a continuation byte with no lead, a byte that never occurs in UTF-8, and a
  // three-byte character missing its last byte. The check after the loop completes that last
  // character and must succeed, so it is the encoding that is refused and not all non-ASCII text.
  for (std::string body : {std::string("<key>a</key><string>x\x80y</string>"),
                           std::string("<key>Sys\xffVer</key><string>1</string>"),
                           std::string("<key>a</key><array><string>\xe4\xb8</string></array>")}) {
    EXPECT_FALSE(sys::parsePlist(head + body + "</dict></plist>")) << body;
  }
  EXPECT_TRUE(sys::parsePlist(head + "<key>a</key><string>\xe4\xb8\xad</string></dict></plist>"));
}

// A binary list whose dictionary key holds a NUL: libplist reads it, then fails an assertion
// (ending the process) when the key's text is read.
TEST(PlistParse, BinaryKeyHoldingANulIsNoPropertyList) {
  // The length is passed because the data contains NUL bytes, and a string built from the pointer
  // alone would end at the first one.
  const std::string bytes(
      "\x62\x70\x6c\x69\x73\x74\x30\x30\xd5\x01\x01\x07\x09\x0b\x02\x04"
      "\x08\x0a\x0c\x55\x43\x6f\x75\x6e\x74\x10\x03\x54\x74\x61\x67\x74"
      "\xa2\x05\x06\x51\x61\xd0\x54\x4e\x61\x6d\xbb\x62\x00\x00\x53\xd1"
      "\x52\x4f\x6e\x09\x55\x52\x61\x74\x69\x6f\x22\x3f\x00\x00\x00\x08"
      "\x13\x19\x1b\x20\x25\x34\x2b\x23\x30\x33\x26\x25\x00\x54\x4e\x61"
      "\x65\x00\x6d\x62\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00"
      "\x00\x0d\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x3f",
      114);
  EXPECT_FALSE(sys::parsePlist(bytes));
  // Refusing such keys must not cost ordinary ones, so an ASCII key and a non-ASCII key still have
  // to survive a binary round trip.
  Value keys = Value::object();
  keys["plain"] = 1;
  keys["\xe4\xb8\xad"] = "text";
  const auto written = sys::plistBytes(keys, sys::PlistFormat::Binary);
  ASSERT_TRUE(written);
  EXPECT_EQ(sys::parsePlist(*written), keys);
}

TEST(PlistWrite, RefusesValuesWithoutPropertyListForm) {
  // Null is refused at the top and also deep inside a container, so one bad item rejects the whole
  // value.
  EXPECT_FALSE(sys::plistBytes(Value(nullptr)));
  EXPECT_FALSE(sys::plistBytes(Value{{"a", Value::array({1, nullptr})}}));
  // The explicit length of 3 keeps the NUL inside the text; without it the string would be just
  // "x" and perfectly writable.
  EXPECT_FALSE(sys::plistBytes(Value{{"a", std::string("x\0y", 3)}}));
  for (const auto format : {sys::PlistFormat::Xml, sys::PlistFormat::Binary}) {
    EXPECT_FALSE(sys::plistBytes(Value{{"a", "x\x80y"}}, format));
    EXPECT_FALSE(sys::plistBytes(Value{{"b\xff", 1}}, format));
  }
  qzrtest::TempDir dir;
  EXPECT_FALSE(sys::writePlist(dir.path() / "n.plist", Value{{"a", nullptr}}));
  // A refused value must leave no file behind, not even an empty one.
  EXPECT_FALSE(sys::exists(dir.path() / "n.plist"));
  // The value itself is writable here. The call fails because the parent folder does not exist,
  // and writePlist does not create it.
  EXPECT_FALSE(sys::writePlist(dir.path() / "missing" / "n.plist", Value::object()));
}

TEST(PlistRead, DictionaryHelpersTellKindsApart) {
  qzrtest::TempDir dir;
  fs::path dict = dir.path() / "d.plist", array = dir.path() / "a.plist";
  fs::path empty = dir.path() / "qzrMobileCodeFile", garbage = dir.path() / "g";
  ASSERT_TRUE(sys::writePlist(dict, Value{{"qzrMobileCode", "13800000000"}}));
  ASSERT_TRUE(sys::writePlist(array, Value::array({"x"})));
  ASSERT_TRUE(sys::writeFileAtomic(empty, ""));
  ASSERT_TRUE(sys::writeFileAtomic(garbage, "not a plist"));

  EXPECT_TRUE(sys::readPlistDictionary(dict));
  EXPECT_FALSE(sys::readPlistDictionary(array));
  EXPECT_TRUE(sys::readPlistArray(array));
  EXPECT_FALSE(sys::readPlistArray(dict));
  EXPECT_EQ(sys::readPlistDictionaryOrEmpty(dict), (Value{{"qzrMobileCode", "13800000000"}}));
  // A wrong kind, an empty file, garbage and a missing file all give the same empty dictionary. A
  // caller that needs to tell them from a stored empty dictionary should use readPlistDictionary.
  for (const auto& p : {array, empty, garbage, dir.path() / "absent"}) {
    EXPECT_EQ(sys::readPlistDictionaryOrEmpty(p), Value::object()) << p;
  }
  EXPECT_TRUE(sys::isNonEmptyDictionary(Value{{"a", 1}}));
  EXPECT_FALSE(sys::isNonEmptyDictionary(Value::object()));
  // An array with items is still not a non-empty dictionary: the kind counts as well as the size.
  EXPECT_FALSE(sys::isNonEmptyDictionary(Value::array({1})));
}

TEST(PlistRead, DateReadsAsSecondsSince1970) {
  auto v = sys::parsePlist(
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>d</key>"
      "<date>2001-01-01T00:01:40Z</date></dict></plist>");
  ASSERT_TRUE(v);
  // The date lies 1 minute 40 seconds after the start of 2001 in UTC, so the constant stands for
  // that start in seconds since 1970 and the result is 100 more.
  EXPECT_EQ((*v)["d"], sys::kPlistDateEpoch + 100);
}

}  // namespace
