// Folders that every user may write in and only an entry's owner may remove
// from (sticky and writable by others, as /tmp). There anyone can leave a link
// or a file under the name someone else is about to use, waiting for a user
// with more rights to write or read through it. Linux refuses what these
// refuse when fs.protected_symlinks and fs.protected_regular are on; these ask
// the same whatever the system's settings.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tome {

// The folder holds what anyone may write and only owners remove.
bool IsSharedFolder(const struct stat& folder);

// Every link that opening path would follow, in the folders on the way, at its
// end and in what the links name, lies in a folder that is not shared or
// belongs to the user (effective uid) or to that folder's owner. A path that
// goes nowhere follows nothing and is safe: opening it fails on its own.
bool LinksSafeToFollow(const std::string& path);

// An existing regular file or FIFO that opening path has found (file: its
// fstat) may be written in place: its folder is not shared, or the file
// belongs to the user or to the folder's owner. Anything else (a device) may.
bool SafeToWriteInPlace(const std::string& path, const struct stat& file);

}  // namespace tome
