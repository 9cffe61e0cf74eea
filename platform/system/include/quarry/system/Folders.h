// Folders on disk, for the platform's own services (not exported).
#pragma once

#include <string>

namespace quarry::system {

// Makes the folder at path and its missing parents, each readable by its owner only. True when
// path names a folder afterwards; false when a part cannot be made or is no folder.
bool MakeFolders(const std::string& path);

} // namespace quarry::system
