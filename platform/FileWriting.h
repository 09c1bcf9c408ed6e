#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Writing files the operator keeps (settings, presets, trajectories, playlists) so that a failed
// save never leaves a half-written file behind.
namespace FileWriting
{

// Writes `bytes` to `file` (created or truncated) and flushes it to the disk. Throws
// std::runtime_error, naming the file and the reason, when a step fails.
void WriteWholeFile(const std::filesystem::path &file, std::string_view bytes);

// Writes `bytes` to `temporary`, then renames it over `target` in one step and flushes the
// folder: `target` is either the old file or the new one, whole. On a failure the temporary file
// is removed, `target` is left as it was, and std::runtime_error is thrown.
void ReplaceFile(const std::filesystem::path &target, const std::filesystem::path &temporary,
                 std::string_view bytes);

// The temporary file beside `target` that ReplaceFile writes first: its name + ".$$$".
std::filesystem::path TemporaryBeside(const std::filesystem::path &target);

// Keeps a file that could not be read before it is replaced: under the first free name of
// "<file>.unreadable", "<file>.unreadable.1", "<file>.unreadable.2", ... beside it, so that an
// earlier kept file is never overwritten. `file` itself stays where it is (the kept name is a
// second link to it, or a copy where the file system has no links), for a new file to replace it
// in one step. Returns the kept path; throws std::runtime_error when the file cannot be kept.
std::filesystem::path KeepAside(const std::filesystem::path &file);

// Removes the temporary files that ReplaceFile left behind in `folder` when a save was cut off:
// regular files named "<name><suffix>.$$$" for one of `suffixes` (".vtf", or a whole name such as
// "settings"). Nothing else is touched. Call it only while no save of the program can run.
void RemoveStaleTemporaries(const std::filesystem::path &folder, const std::vector<std::string> &suffixes);

} // namespace FileWriting
