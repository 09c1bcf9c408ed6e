#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The publisher's signature of an installer: an Ed25519 signature (pre-hashed, so files of any
// size are read in pieces) carried in a trailer appended to the installer:
//
//   payload | name | signature (64) | name length (u16) | payload length (u64) | "VTRLSIG1"
//
// integers little-endian. It covers the installer's file name together with its bytes, so an
// installer signed as one version cannot be served as another. Installers ignore the trailer:
// a self-extracting script ends before it, and an executable never reads it.
class InstallerSignature
{
public:
    static constexpr int PublicKeySize = 32;
    static constexpr int SecretKeySize = 64;
    static constexpr int SignatureSize = 64;
    // Signature, both lengths and the magic: the trailer without the name.
    static constexpr int FixedTrailerSize = SignatureSize + 2 + 8 + 8;
    static constexpr qint64 MaxTrailerSize = FixedTrailerSize + 0xFFFF;

    enum class Result
    {
        Valid,
        NoKeys,       // no publisher key is configured: nothing can be trusted
        Unreadable,   // the file cannot be read
        NotSigned,    // no trailer, or one whose lengths do not fit the file
        OtherName,    // signed, but for another file name
        BadSignature, // not signed by any configured key, or altered after signing
    };

    struct Trailer
    {
        QByteArray name;
        QByteArray signature;
        quint64 payloadSize = 0;
    };

    // The trailer at the end of a file of fileSize bytes whose last bytes are tail (at least
    // min(fileSize, MaxTrailerSize) of them); nothing when there is no consistent trailer.
    static std::optional<Trailer> ParseTrailer(const QByteArray &tail, quint64 fileSize);

    // Checks the file at path: a trailer whose name equals expectedName and whose signature one
    // of publicKeys (PublicKeySize bytes each) verifies over that name and the payload.
    static Result Verify(const QString &path, const QByteArray &expectedName,
                         const QList<QByteArray> &publicKeys);

    // Appends a trailer signed with secretKey (SecretKeySize bytes, libsodium's form) for name.
    // Refuses a file that already carries a trailer. False and a reason on failure.
    static bool Sign(const QString &path, const QByteArray &name, const QByteArray &secretKey,
                     QString &error);
};
