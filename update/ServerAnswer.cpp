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

bool IsForbidden(QChar c)
{
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return true;
    switch (c.unicode())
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
    for (const QChar c : name)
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
