/*
 * Checks the path builders against a table of directories given plain, with a trailing separator
 * and empty, under both join modes. Expected paths are spelled with '/' and go through Joined,
 * which puts them in the system's style before they are compared.
 */
#include "terrain/level_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/path_text.h"

namespace terrain {

namespace {
/// `path`, written with '/', as joined to `dir` on this system: `dir` as given, the rest
/// with this system's separator.
std::string Joined(const char* dir, const char* path) {
  // `path` must begin with `dir`, because that many characters are skipped: for "t/" and
  // "t//terrain/theater.l2" the part converted is "/terrain/theater.l2".
  const std::size_t kept = std::strlen(dir);
  return std::string(dir) + platform::InStyle(path + kept);
}
}  // namespace

TEST(LevelPaths, DirectoriesJoinedEitherWay) {
  struct Case {
    const char* dir;
    DirJoin join;
    const char *level, *offsets, *map;
  } cases[] = {
      {"t", DirJoin::SlashIfMissing, "t/terrain/theater.l2", "t/terrain/theater.o2", "t/terrain/theater.map"},
      {"t/", DirJoin::SlashIfMissing, "t/terrain/theater.l2", "t/terrain/theater.o2", "t/terrain/theater.map"},
      {"", DirJoin::SlashIfMissing, "terrain/theater.l2", "terrain/theater.o2", "terrain/theater.map"},
      {"t", DirJoin::AlwaysSlash, "t/terrain/theater.l2", "t/terrain/theater.o2", "t/terrain/theater.map"},
      {"t/", DirJoin::AlwaysSlash, "t//terrain/theater.l2", "t//terrain/theater.o2", "t//terrain/theater.map"},
      {"", DirJoin::AlwaysSlash, "/terrain/theater.l2", "/terrain/theater.o2", "/terrain/theater.map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.dir << "\" " << static_cast<int>(c.join));
    EXPECT_EQ(LevelPath(c.dir, 2, c.join), Joined(c.dir, c.level));
    EXPECT_EQ(OffsetPath(c.dir, 2, c.join), Joined(c.dir, c.offsets));
    // Reaches the offset name by way of the level name, so the two routes must agree.
    EXPECT_EQ(OffsetPathFor(LevelPath(c.dir, 2, c.join)), Joined(c.dir, c.offsets));
    EXPECT_EQ(MapPath(c.dir, c.join), Joined(c.dir, c.map));
  }
  // No join argument here, so the default SlashIfMissing applies.
  EXPECT_EQ(LevelPath("t", 0), Joined("t", "t/terrain/theater.l0"));
  EXPECT_EQ(OffsetPath("t", 5), Joined("t", "t/terrain/theater.o5"));
  EXPECT_EQ(OffsetPathFor("x"), "x");  // too short to name a level
}

}  // namespace terrain
