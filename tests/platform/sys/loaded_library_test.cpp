// Libraries opened when first needed: functions are found in the first library naming them,
// and a missing library or function is reported, not hidden.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sys/loaded_library.h"

namespace {

using CompressBoundCall = unsigned long (*)(unsigned long);

TEST(LoadedLibraries, FindsFunctionsInTheNamedLibraries) {
  // zlib and the C library are on every machine the client runs on.
  sys::LoadedLibraries libraries("libz.so.1:libc.so.6");
  ASSERT_TRUE(libraries.ok()) << libraries.error();
  CompressBoundCall bound = nullptr;
  libraries.bind(bound, "compressBound");
  ASSERT_NE(bound, nullptr);
  EXPECT_GT(bound(1000), 1000u);
  using StrlenCall = std::size_t (*)(const char*);
  StrlenCall length = nullptr;
  libraries.bind(length, "strlen");  // found in the second library
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("four"), 4u);
  EXPECT_TRUE(libraries.ok());
}

TEST(LoadedLibraries, ReportsWhatIsMissing) {
  struct Case {
    const char* names;
    const char* function;
    const char* errorMentions;
  };
  const Case cases[] = {
      {"libqzr-no-such-library.so.9", "compressBound", "libqzr-no-such-library.so.9"},
      {"libz.so.1", "qzrNoSuchFunction", "qzrNoSuchFunction"},
      {"", "compressBound", "compressBound"},  // nothing named: nothing found
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    sys::LoadedLibraries libraries(c.names);
    CompressBoundCall call = nullptr;
    libraries.bind(call, c.function);
    EXPECT_EQ(call, nullptr);
    EXPECT_FALSE(libraries.ok());
    EXPECT_NE(libraries.error().find(c.errorMentions), std::string::npos) << libraries.error();
  }
}

// A function that may be missing: found in a named library's dependencies (the C library
// under zlib), and its absence is no error.
TEST(LoadedLibraries, OptionalFunctionsMayBeMissing) {
  sys::LoadedLibraries libraries("libz.so.1");
  using StrlenCall = std::size_t (*)(const char*);
  StrlenCall length = nullptr;
  libraries.bindIfPresent(length, "strlen");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("four"), 4u);
  CompressBoundCall missing = [](unsigned long n) { return n; };  // set to nullptr below
  libraries.bindIfPresent(missing, "qzrNoSuchFunction");
  EXPECT_EQ(missing, nullptr);
  EXPECT_TRUE(libraries.ok()) << libraries.error();
}

}  // namespace
