/*
 * Read opens the file through the shared regular-file reader with MaxFileSize as its limit and
 * maps each refusal to a Status. It then reads every byte and hands them to Parse, which walks the
 * lines, tracks whether it is outside any section or in [General], and cleans each value with
 * ValueOf. Reason turns a failed Status into text for a message.
 */
#include "update/IniFile.h"

#include "platform/FileReading.h"

#include <QFile>

namespace
{

// The value as written: without a trailing comment, blanks and enclosing double quotes.
QString ValueOf(const QString &raw)
{
    // quoted flips at every double quote, so a ';' between quotes stays in the value: for `"a;b" ;
    // note` the end is the ';' at index 6, the trimmed `"a;b"` loses its quotes and gives a;b.
    bool quoted = false;
    qsizetype end = raw.size();
    for (qsizetype i = 0; i < raw.size(); ++i)
    {
        if (raw[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (raw[i] == QLatin1Char(';') && !quoted)
        {
            end = i;
            break;
        }
    }
    QString value = raw.left(end).trimmed();
    // The size check stops a lone `"` from being cut with a negative length.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::Status IniFile::Read(const QString &path, QHash<QString, QString> &values)
{
    // Emptied first, so every failing return leaves values empty.
    values.clear();
    FileReading::RegularFile file;
    if (!file.Open(QFile::encodeName(path).toStdString(), MaxFileSize))
    {
        switch (file.LastRefusal())
        {
        case FileReading::RegularFile::Refusal::Missing:
            return Status::Missing;
        case FileReading::RegularFile::Refusal::NotRegular:
            return Status::NotAFile;
        case FileReading::RegularFile::Refusal::TooLarge:
            return Status::TooLarge;
        default:
            return Status::Unreadable;
        }
    }
    // Open was given MaxFileSize (8 KiB) as its limit, so the size fits a qsizetype.
    QByteArray text(static_cast<qsizetype>(file.Size()), Qt::Uninitialized);
    if (!file.ReadExactly(text.data(), static_cast<std::size_t>(text.size())))
        return Status::Unreadable;
    values = Parse(text);
    return Status::Read;
}

QHash<QString, QString> IniFile::Parse(const QByteArray &text)
{
    QHash<QString, QString> values;
    // True at the start so keys before any section header are read.
    bool reading = true;
    for (const QByteArray &bytes : text.split('\n'))
    {
        // trimmed also drops the '\r' of CRLF line ends.
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')))
        {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // "[ General ]" counts because the name is trimmed; "[general]", a header without ']'
            // or any other section stops reading until the next [General].
            reading = close > 0 && line.mid(1, close - 1).trimmed() == QLatin1String("General");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 skips lines with no '=' and lines that start with '='; a '#' after a value
        // is not a comment.
        if (!reading || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!key.isEmpty())
            values.insert(key, ValueOf(line.mid(equals + 1)));
    }
    return values;
}

QString IniFile::Reason(Status status)
{
    switch (status)
    {
    case Status::Read:
        break;
    case Status::Missing:
        return QStringLiteral("no such file");
    case Status::NotAFile:
        return QStringLiteral("not a regular file");
    case Status::TooLarge:
        // MaxFileSize / 1024 = 8, giving "larger than 8 KiB".
        return QStringLiteral("larger than %1 KiB").arg(MaxFileSize / 1024);
    case Status::Unreadable:
        return QStringLiteral("cannot be read");
    }
    // Read has no reason and gives an empty string.
    return QString();
}
