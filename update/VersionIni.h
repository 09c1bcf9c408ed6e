#pragma once

#include <QString>

// The installed version: "version.ini" in the program folder, key "Version" ("Version=1.1"),
// written by the installer and read by the updater and the about box; neither program writes it.
namespace VersionIni
{
// The file's name in the program folder.
inline constexpr char FileName[] = "version.ini";

// The version text as written; empty when the file or the key is missing, "unknown" when the
// file exists but cannot be read.
QString Read(const QString &path);
} // namespace VersionIni
