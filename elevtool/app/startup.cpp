#include "elevtool/app/startup.h"

#include <filesystem>

#include "elevtool/elevtool_texts.h"

namespace meshmend {

int RunMeshmend(std::string_view line, FrontEnd& frontEnd, const StartupEnvironment& environment) {
  elevtool::StartupSettings startup = elevtool::ReadRunSettings(line, frontEnd.Messages());
  if (!startup.proceed) return startup.exitCode;

  if (!frontEnd.CreateMainWindow()) {
    elevtool::texts::ShowBox(frontEnd.Messages(), elevtool::texts::kCouldNotStart);
    return kExitNoWindow;
  }
  frontEnd.SetTitle(elevtool::texts::kProgramTitle);
  elevtool::DiscoveryEnvironment discovery{environment.registry, environment.paths, environment.currentDirectory};
  elevtool::DiscoveredTheater theater = elevtool::DiscoverTheater(startup.settings, discovery);
  frontEnd.SetTitle(theater.theaterDir);
  frontEnd.Run(startup.settings, theater);
  return frontEnd.ExitCode();
}

int FrontEnd::ExitCode() const { return kExitAfterRun; }

std::string CurrentDirectory() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

}  // namespace meshmend
