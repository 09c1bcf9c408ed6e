#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>

// A small settings file of "Key=value" lines (version.ini, update.ini), read through the one file
// reader: never a FIFO, folder or device, never more than MaxFileSize bytes. Lines starting with
// ';' or '#' are comments, and so is the rest of a line from a ';' outside double quotes; a
// value in double quotes loses them; blanks around keys and values are dropped. Only the keys
// before any section, or in "[General]", are read.
class IniFile
{
public:
    // Well above what either file holds (a few lines and comments).
    static constexpr std::uintmax_t MaxFileSize = 8 * 1024;

    enum class Status
    {
        Read,
        Missing,    // nothing of that name
        NotAFile,   // a folder, FIFO or device in its place
        TooLarge,   // larger than MaxFileSize
        Unreadable, // there, but it cannot be read
    };

    // Reads `path` into `values` (emptied first).
    static Status Read(const QString &path, QHash<QString, QString> &values);
    // The keys and values of a file's text.
    static QHash<QString, QString> Parse(const QByteArray &text);
    // What a status other than Read means, for a message: "not a regular file", ...
    static QString Reason(Status status);
};
