// Where an installed program finds its data: share/tavik beside the bin/
// folder that holds the executable, wherever the install was put or moved to.
// Knows nothing of a source tree or of the prefix the build was configured with.
#pragma once

#include <string>

namespace tavik {

// The Linux directory ../share/tavik from the running executable's folder;
// empty when the executable's own path cannot be read.
std::string InstalledDataDirectory();

}  // namespace tavik
