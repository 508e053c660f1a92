/*
 * Builds the folder, then the path, then the variable, each from the one before.
 */
#include "TempSettingsFile.h"

TempSettingsFile::TempSettingsFile(const std::string& prefix)
    : folder_(prefix),
      path_(folder_.Path() / "registry.reg"),
      registry_("KEYLARK_REGISTRY", path_.c_str()) {}
