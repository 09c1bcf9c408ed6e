#include "update/ServerAnswer.h"

#include <QLocale>
#include <QStringDecoder>
#include <cmath>

namespace ServerAnswer
{

namespace
{
constexpr qsizetype PrefixLength = 11;
constexpr qsizetype ExtensionLength = 4;
constexpr qsizetype MinNameLength = 16;

// Control characters (Unicode category Cc, also C1 such as U+0085) and format characters (Cf,
// such as U+202E, which reverses how the rest of the name reads in the boxes), and the characters
// that file names on other systems may not hold.
bool IsForbidden(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Control || category == QChar::Other_Format)
        return true;
    switch (c)
    {
    case ':':
    case '<':
    case '>':
    case '"':
    case '|':
    case '?':
    case '*':
        return true;
    default:
        return false;
    }
}
} // namespace

std::optional<QString> InstallerName(const QByteArray &answer)
{
    if (answer.size() > MaxNameAnswer)
        return std::nullopt;
    QByteArray text = answer;
    while (!text.isEmpty() && (text.back() == '\n' || text.back() == '\r'))
        text.chop(1);

    QStringDecoder decode(QStringDecoder::Utf8);
    QString name = decode(text);
    if (decode.hasError())
        return std::nullopt;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);

    if (name.size() < MinNameLength)
        return std::nullopt;
    if (name.back() == QLatin1Char('.') || name.back() == QLatin1Char(' '))
        return std::nullopt;
    for (const char32_t c : name.toUcs4())
        if (IsForbidden(c))
            return std::nullopt;
    return name;
}

QString VersionOf(const QString &installerName)
{
    return installerName.mid(PrefixLength, installerName.size() - PrefixLength - ExtensionLength);
}

float VersionValue(const QString &version)
{
    bool ok = false;
    const float value = QLocale::c().toFloat(version.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

} // namespace ServerAnswer
