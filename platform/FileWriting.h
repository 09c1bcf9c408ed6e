#pragma once

#include <filesystem>
#include <string_view>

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

} // namespace FileWriting
