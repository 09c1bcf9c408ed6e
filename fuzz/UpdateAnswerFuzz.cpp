// The update server's answers: the text naming the installer (name rules, version, comparison)
// and the end of the installer it serves (the signature trailer, as the check reads it).
#include "update/InstallerSignature.h"
#include "update/ServerAnswer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    if (const auto name = ServerAnswer::InstallerName(input))
    {
        const QString version = ServerAnswer::VersionOf(*name);
        volatile float value = ServerAnswer::VersionValue(version);
        (void)value;
    }

    // The trailer parsed from the whole input, and from its tail as part of a larger file.
    (void)InstallerSignature::ParseTrailer(input, static_cast<quint64>(input.size()));
    (void)InstallerSignature::ParseTrailer(input, static_cast<quint64>(input.size()) + 1000);
    return 0;
}
