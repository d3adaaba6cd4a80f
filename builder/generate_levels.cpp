#include "builder/generate_levels.h"

namespace builder {

int GenerateLevels(const BuildSettings&, TextureCatalogue&, TextureArchive&, BuildServices& services) {
  if (services.CancelRequested()) return 0;
  return 0;
}

}  // namespace builder
