#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The update server's answer to the request for the update folder: the current installer's file
// name as plain text, an 11-character prefix, the version, and a 4-character extension
// ("Vantrel418_1.2.run").
namespace ServerAnswer
{
// Longer answers are not a file name and are refused without reading further.
constexpr qsizetype MaxNameAnswer = 4096;

// The installer's bare file name: trailing CR/LF removed, the text after the last '\' or '/',
// at least 16 characters, not ending with a dot or a blank, and without control characters or
// any of : < > " | ? *. Nothing when the answer is not such a name.
std::optional<QString> InstallerName(const QByteArray &answer);

// The version part of an accepted installer name.
QString VersionOf(const QString &installerName);

// A version text as a single-precision number with '.' as separator; a text that does not
// convert ("unknown", empty, not finite) counts as 0. So 1.10 equals 1.1 and 1.19 is below 1.2.
float VersionValue(const QString &version);
} // namespace ServerAnswer
