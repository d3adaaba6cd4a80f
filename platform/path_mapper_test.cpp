#include "platform/path_mapper.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {
namespace {

TEST(PathMapper, MapsWindowsPathsThroughDosdevices) {
  const PathMapper paths("/p");
  EXPECT_EQ(paths.Native("C:\\Games\\Vantor"), "/p/dosdevices/c:/Games/Vantor");
  EXPECT_EQ(paths.Native("d:\\"), "/p/dosdevices/d:/");
  EXPECT_EQ(paths.Native("E:"), "/p/dosdevices/e:");
  EXPECT_EQ(paths.Native("Theaters\\Korea"), "Theaters/Korea");
  EXPECT_EQ(paths.Native("/already/native"), "/already/native");
}

TEST(PathMapper, ThisSystemsMapperLeadsIntoWineprefix) {
  const char* old = std::getenv("WINEPREFIX");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("WINEPREFIX", "/prefix/of/test", 1);
  EXPECT_EQ(PathMapper::ForThisSystem().Native("C:\\Sim"), "/prefix/of/test/dosdevices/c:/Sim");
  if (old != nullptr)
    ::setenv("WINEPREFIX", saved.c_str(), 1);
  else
    ::unsetenv("WINEPREFIX");
}

}  // namespace
}  // namespace platform
