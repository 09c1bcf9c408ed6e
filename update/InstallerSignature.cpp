/*
 * Verify and Sign share one signed message: SignedHeader builds the bytes before the payload, and
 * FeedPayload streams the payload in 64 KiB chunks into libsodium's multi-part Ed25519 states.
 * ReadTail and ParseTrailer find and check the trailer at the file's end. Verify keeps only keys
 * of the right size, checks the trailer's name, then runs one state per key over a single read of
 * the file. Sign refuses a file that already has a trailer, signs the header and the whole file,
 * and appends the trailer through FileWriting. SodiumReady initialises libsodium once for both.
 */
#include "update/InstallerSignature.h"

#include "platform/FileReading.h"
#include "platform/FileWriting.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <sodium.h>
#include <string_view>
#include <vector>

namespace
{

constexpr char Magic[] = "VTRLSIG1";
constexpr int MagicSize = 8;
constexpr std::size_t ChunkSize = 1 << 16;

bool SodiumReady()
{
    // A function-local static, so sodium_init runs once; it returns 0 or 1 on success and -1 on
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray LittleEndian16(quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 2);
}

QByteArray LittleEndian64(quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 8);
}

// What the signature covers: the magic, the name with its length, the payload length, then the
// payload itself (fed in pieces by the caller). The lengths keep name and payload apart.
QByteArray SignedHeader(const QByteArray &name, quint64 payloadSize)
{
    // Sign caps names at 65535 bytes and Verify passes a name read with a u16 length, so the cast
    // never truncates; a 9-byte name gives 8 + 2 + 9 + 8 = 27 header bytes.
    return QByteArray(Magic, MagicSize) + LittleEndian16(static_cast<quint16>(name.size())) + name +
           LittleEndian64(payloadSize);
}

// Feeds the first size bytes of file to every state.
bool FeedPayload(FileReading::RegularFile &file, quint64 size, std::vector<crypto_sign_state> &states)
{
    // ReadTail has moved the position to the end, so reading starts again from byte 0.
    if (!file.Seek(0))
        return false;
    std::vector<unsigned char> buffer(ChunkSize);
    quint64 left = size;
    while (left > 0)
    {
        const std::size_t want = static_cast<std::size_t>(std::min<quint64>(left, ChunkSize));
        // A file shorter than size fails here rather than feeding a partial payload.
        if (!file.ReadExactly(buffer.data(), want))
            return false;
        for (auto &state : states)
            crypto_sign_update(&state, buffer.data(), want);
        left -= want;
    }
    return true;
}

QByteArray ReadTail(FileReading::RegularFile &file)
{
    const auto size = static_cast<qint64>(file.Size());
    // FixedTrailerSize is 82 and MaxTrailerSize 65617; a 50-byte file gives a 50-byte tail, which
    // ParseTrailer then rejects as shorter than 82.
    const qint64 tailSize = std::min(size, InstallerSignature::MaxTrailerSize);
    QByteArray tail(tailSize, Qt::Uninitialized);
    if (!file.Seek(static_cast<std::uintmax_t>(size - tailSize)) ||
        !file.ReadExactly(tail.data(), static_cast<std::size_t>(tailSize)))
        return QByteArray();
    return tail;
}

// Opens an installer through the one reader: a FIFO or device in its place is refused at once.
// It is read in pieces, so its size is not limited here (the download is).
bool OpenInstaller(const QString &path, FileReading::RegularFile &file)
{
    // The largest possible limit means Open never refuses for size.
    return file.Open(QFile::encodeName(path).toStdString(), std::numeric_limits<std::uintmax_t>::max());
}

} // namespace

std::optional<InstallerSignature::Trailer> InstallerSignature::ParseTrailer(const QByteArray &tail,
                                                                            quint64 fileSize)
{
    const qsizetype end = tail.size();
    // A tail longer than the file it claims to end cannot hold a consistent trailer.
    if (end < FixedTrailerSize || static_cast<quint64>(end) > fileSize)
        return std::nullopt;
    if (tail.mid(end - MagicSize) != QByteArray(Magic, MagicSize))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(tail.constData());
    // Read backwards from the end: the last 8 bytes are the magic, the 8 before them the payload
    // length, the 2 before those the name length.
    const quint64 payloadSize = qFromLittleEndian<quint64>(bytes + end - MagicSize - 8);
    const quint16 nameSize = qFromLittleEndian<quint16>(bytes + end - MagicSize - 8 - 2);
    if (nameSize + FixedTrailerSize > end)
        return std::nullopt;
    // The trailer must fill exactly what follows the payload: a 1000-byte payload with a 9-byte
    // name needs a 1091-byte file, since 1091 - 1000 = 9 + 82.
    if (payloadSize > fileSize || fileSize - payloadSize != static_cast<quint64>(nameSize + FixedTrailerSize))
        return std::nullopt;

    Trailer trailer;
    trailer.payloadSize = payloadSize;
    trailer.signature = tail.mid(end - FixedTrailerSize, SignatureSize);
    trailer.name = tail.mid(end - FixedTrailerSize - nameSize, nameSize);
    return trailer;
}

InstallerSignature::Result InstallerSignature::Verify(const QString &path, const QByteArray &expectedName,
                                                      const QList<QByteArray> &publicKeys)
{
    // Keys of the wrong size are dropped, and with none left NoKeys comes before the file is
    // opened.
    QList<QByteArray> keys;
    for (const QByteArray &key : publicKeys)
        if (key.size() == PublicKeySize)
            keys.append(key);
    if (keys.isEmpty())
        return Result::NoKeys;
    if (!SodiumReady())
        return Result::Unreadable;

    FileReading::RegularFile file;
    if (!OpenInstaller(path, file))
        return Result::Unreadable;
    const QByteArray tail = ReadTail(file);
    const auto trailer = ParseTrailer(tail, static_cast<quint64>(file.Size()));
    if (!trailer)
        return Result::NotSigned;
    if (trailer->name != expectedName)
        return Result::OtherName;

    // Each key needs its own state; feeding them together reads the payload only once.
    std::vector<crypto_sign_state> states(static_cast<size_t>(keys.size()));
    const QByteArray header = SignedHeader(trailer->name, trailer->payloadSize);
    for (auto &state : states)
    {
        crypto_sign_init(&state);
        crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(header.constData()),
                           static_cast<unsigned long long>(header.size()));
    }
    if (!FeedPayload(file, trailer->payloadSize, states))
        return Result::Unreadable;
    auto *signature = reinterpret_cast<unsigned char *>(const_cast<char *>(trailer->signature.constData()));
    for (size_t i = 0; i < states.size(); ++i)
    {
        const auto *key =
            reinterpret_cast<const unsigned char *>(keys[static_cast<qsizetype>(i)].constData());
        // The first key that verifies gives Valid; libsodium returns 0 on success.
        if (crypto_sign_final_verify(&states[i], signature, key) == 0)
            return Result::Valid;
    }
    // Covers both a payload altered after signing and a signature by a key not in the list.
    return Result::BadSignature;
}

bool InstallerSignature::Sign(const QString &path, const QByteArray &name, const QByteArray &secretKey,
                              QString &error)
{
    if (secretKey.size() != SecretKeySize)
    {
        error = QStringLiteral("the secret key is not %1 bytes").arg(SecretKeySize);
        return false;
    }
    if (name.isEmpty() || name.size() > 0xFFFF)
    {
        error = QStringLiteral("the name must have 1 to 65535 bytes");
        return false;
    }
    if (!SodiumReady())
    {
        error = QStringLiteral("libsodium cannot be initialised");
        return false;
    }
    FileReading::RegularFile file;
    if (!OpenInstaller(path, file))
    {
        error = QStringLiteral("the file cannot be read");
        return false;
    }
    const quint64 payloadSize = file.Size();
    // The whole current file is the payload, so signing a file that already ends in a consistent
    // trailer would nest a second trailer.
    if (ParseTrailer(ReadTail(file), payloadSize))
    {
        error = QStringLiteral("the file is signed already");
        return false;
    }

    std::vector<crypto_sign_state> states(1);
    const QByteArray header = SignedHeader(name, payloadSize);
    crypto_sign_init(&states[0]);
    crypto_sign_update(&states[0], reinterpret_cast<const unsigned char *>(header.constData()),
                       static_cast<unsigned long long>(header.size()));
    if (!FeedPayload(file, payloadSize, states))
    {
        error = QStringLiteral("the file cannot be read");
        return false;
    }
    // The reading handle is closed before the append reopens the file by its path.
    file.Close();
    QByteArray signature(SignatureSize, '\0');
    // The signature is always SignatureSize bytes, so its length output is not needed.
    crypto_sign_final_create(&states[0], reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));

    // The parts are in the order ParseTrailer reads backwards: name, signature, name length,
    // payload length, magic.
    const QByteArray trailer = name + signature + LittleEndian16(static_cast<quint16>(name.size())) +
                               LittleEndian64(payloadSize) + QByteArray(Magic, MagicSize);
    // The publisher's signing tool appends to the installer it is given; the updater never signs.
    try
    {
        FileWriting::AppendToFile(QFile::encodeName(path).toStdString(), payloadSize,
                                  std::string_view(trailer.constData(), static_cast<std::size_t>(trailer.size())));
    }
    catch (const FileWriting::Error &failure)
    {
        error = QString::fromStdString(failure.Reason());
        return false;
    }
    return true;
}
