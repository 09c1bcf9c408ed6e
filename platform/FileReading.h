#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Reading files the program loads whole (settings, presets, setups) with a size limit.
namespace FileReading
{

// Reads the whole of `file` into `bytes` when it is a regular file of at most `limit` bytes;
// false, leaving `bytes` empty, when it is missing, cannot be read, is larger, or is not a regular
// file. The file is opened without blocking, so a FIFO or a device in its place is refused rather
// than waited on, and nothing beyond the limit is ever read.
bool ReadRegularFile(const std::filesystem::path &file, std::uintmax_t limit, std::string &bytes);

} // namespace FileReading
