#pragma once

#include <filesystem>
#include <string>

// The per-user runtime folder where the running program keeps its single-instance lock and its
// close-request socket: $XDG_RUNTIME_DIR when it names an existing folder by an absolute path,
// else /tmp/vantrel418-<uid>, created with mode 0700. The updater finds the program through the
// same folder: both use the one rule of update/RuntimeFolder.h.
namespace RuntimeFolder
{
// Throws std::runtime_error when the fallback folder cannot be created, or exists but is not a
// private folder of this user (another user could otherwise plant the lock or the socket).
std::filesystem::path Path();

// A path in the runtime folder: RuntimeFolder::File("Vantrel418.lock").
std::filesystem::path File(const std::string &name);
} // namespace RuntimeFolder
