#include "elevtool/deferred_closes.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace elevtool {
namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

/// Descriptors (on Windows handles) the process has open now.
std::size_t OpenDescriptors() {
#ifdef _WIN32
  DWORD handles = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
  return handles;
#else
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
#endif
}

// Files added from several threads, their names gone as a replacement leaves them, are all
// closed once Wait returns, and again when the set goes without a Wait.
TEST(DeferredCloses, EveryFileAddedIsClosedByWaitOrTheEndOfTheSet) {
  TempDir dir;
  const std::size_t before = OpenDescriptors();
  for (bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "Wait" : "the end of the set");
    {
      DeferredCloses closes;
      std::vector<std::thread> adders;
      for (int i = 0; i < 4; ++i)
        adders.emplace_back([&, i] {
          const std::string path = dir / ("level" + std::to_string(i));
          WriteBytes(path, std::vector<std::uint8_t>(4096, 1));
          TerrainFile file;
          ASSERT_TRUE(file.Open(path));
          std::filesystem::remove(path);
          closes.Add(std::move(file));
        });
      for (std::thread& adder : adders) adder.join();
      if (wait) {
        closes.Wait();
        EXPECT_EQ(OpenDescriptors(), before);
      }
    }
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

}  // namespace
}  // namespace elevtool
