#pragma once

#include <filesystem>
#include <string>

// The program folder: where the program, its skins, help, presets and settings live. It is the
// folder of the running executable unless the environment variable VANTREL418_HOME names
// another one (tests and portable set-ups use that).
namespace ProgramFolder
{
std::filesystem::path Path();

// A path beside the program: ProgramFolder::File("settings.xml").
std::filesystem::path File(const std::string &relative);
} // namespace ProgramFolder
