/*
 * Checks registry lookups against one sample text, first by handing it to FindRegistryString, then
 * through WineRegistry with a missing prefix and with a file written from the same sample.
 */
#include "platform/wine_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform {

namespace {
// A raw string, so the parser meets the escapes just as they stand. In userDir, \xe9o ends its
// digits at the "o", \xd83d\xde00 joins into one character, \xd800x is half a pair followed by a
// plain "x", and the last \x has no digits and yields "x".
const char* kSystemReg = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win32

[Software\\Brightvale\\Vantor\\4.0] 1700000000
#time=1d9a0b0c0d0e0f0
"baseDir"="C:\\Games\\Vantor"
"theaterDir"="C:\\Games\\Vantor\\Theaters\\Quoted \"Isle\""
"count"=dword:00000004
"userDir"="C:\\Jeux vid\xe9o\\\x65e5\x672c \xd83d\xde00 \xd800x \x"
@="default text"

[Software\\Wow6432Node\\Tallowmere\\Corvanta] 1700000001
"baseDir"="D:\\Corvanta"
)";
}  // namespace

TEST(WineRegistry, FindsStringsWithoutRegardToCase) {
  struct Case {
    const char* key;
    // Empty asks for the key's default value, the line that starts with "@".
    const char* name;
    std::optional<std::string> expected;
  } cases[] = {
      {"Software\\Brightvale\\Vantor\\4.0", "baseDir", "C:\\Games\\Vantor"},
      {"SOFTWARE\\brightvale\\VANTOR\\4.0", "BASEDIR", "C:\\Games\\Vantor"},
      {"\\Software\\Brightvale\\Vantor\\4.0\\", "theaterDir", "C:\\Games\\Vantor\\Theaters\\Quoted \"Isle\""},
      {"Software\\Brightvale\\Vantor\\4.0", "", "default text"},
      // Units outside ASCII become UTF-8; half a surrogate pair becomes U+FFFD.
      {"Software\\Brightvale\\Vantor\\4.0", "userDir",
       "C:\\Jeux vid\xC3\xA9" "o\\\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD" "x x"},
      {"Software\\Brightvale\\Vantor\\4.0", "count", std::nullopt},    // not a string
      {"Software\\Brightvale\\Vantor\\4.0", "missing", std::nullopt},  // no such value
      {"Software\\Brightvale\\Vantor", "baseDir", std::nullopt},       // parent key only
      {"Software\\Tallowmere\\Corvanta", "baseDir", "D:\\Corvanta"},   // 32-bit view
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindRegistryString(kSystemReg, c.key, c.name), c.expected) << c.key << " / " << c.name;
}

TEST(WineRegistry, MissingPrefixReadsAsAbsent) {
  WineRegistry registry("/nonexistent/prefix");
  EXPECT_FALSE(registry.ReadString("Software\\Brightvale\\Vantor\\4.0", "baseDir"));
}

TEST(WineRegistry, ReadsThePrefixFile) {
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("wine-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before ReadString opens the file.
  std::ofstream(dir / "system.reg") << kSystemReg;
  WineRegistry registry(dir.string());
  EXPECT_EQ(registry.ReadString("Software\\Brightvale\\Vantor\\4.0", "baseDir"), "C:\\Games\\Vantor");
  std::filesystem::remove_all(dir);
}

}  // namespace platform
