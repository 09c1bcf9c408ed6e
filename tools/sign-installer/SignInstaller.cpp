// sign-installer: the publisher's side of the updater's installer check.
//
//   sign-installer --new-key KEYFILE                     make a signing key; prints its public key
//   sign-installer --public-key KEYFILE                  prints the public key of a signing key
//   sign-installer --key KEYFILE [--name NAME] INSTALLER signs INSTALLER in place
//
// The key file holds the secret key's 32-byte seed in hex. It is created with mode 0600 and never
// overwritten; the secret itself never appears on a command line or in the output. The public key
// goes into "SignerKeys" of the updater's update.ini. NAME is the file name under which the update
// server offers the installer (default: the installer's own file name); the updater refuses the
// installer under any other name.
#include "update/InstallerSignature.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int SeedSize = crypto_sign_SEEDBYTES;

// A secret that is wiped when it goes out of scope.
class Secret
{
public:
    explicit Secret(qsizetype size) : bytes(size, '\0') {}
    ~Secret() { sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size())); }
    Secret(const Secret &) = delete;
    Secret &operator=(const Secret &) = delete;
    unsigned char *data() { return reinterpret_cast<unsigned char *>(bytes.data()); }
    QByteArray &array() { return bytes; }

private:
    QByteArray bytes;
};

int Fail(const QString &message)
{
    std::fprintf(stderr, "sign-installer: %s\n", qPrintable(message));
    return 1;
}

void PrintPublicKey(const unsigned char *publicKey)
{
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char *>(publicKey), crypto_sign_PUBLICKEYBYTES).toHex();
    std::printf("%s\n", hex.constData());
}

int NewKey(const QString &keyFile)
{
    Secret seed(SeedSize);
    randombytes_buf(seed.data(), SeedSize);
    Secret secretKey(crypto_sign_SECRETKEYBYTES);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_seed_keypair(publicKey, secretKey.data(), seed.data());

    const int fd =
        open(QFile::encodeName(keyFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail(QStringLiteral("%1: %2").arg(keyFile, QString::fromLocal8Bit(std::strerror(errno))));
    Secret text(SeedSize * 2 + 1);
    sodium_bin2hex(reinterpret_cast<char *>(text.data()), static_cast<size_t>(text.array().size()),
                   seed.data(), SeedSize);
    text.array()[SeedSize * 2] = '\n';
    const bool written =
        write(fd, text.data(), static_cast<size_t>(text.array().size())) == text.array().size();
    const bool closed = close(fd) == 0;
    if (!written || !closed)
    {
        unlink(QFile::encodeName(keyFile).constData());
        return Fail(QStringLiteral("%1: cannot be written").arg(keyFile));
    }
    PrintPublicKey(publicKey);
    return 0;
}

// Reads the key file into a secret key (libsodium's 64-byte form) and its public key.
bool ReadKey(const QString &keyFile, Secret &secretKey, unsigned char *publicKey, QString &error)
{
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly))
    {
        error = QStringLiteral("%1: %2").arg(keyFile, file.errorString());
        return false;
    }
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        std::fprintf(stderr, "sign-installer: warning: %s can be read by other users\n", qPrintable(keyFile));
    Secret text(0);
    text.array() = file.read(SeedSize * 2 + 2).trimmed();
    Secret seed(SeedSize);
    size_t length = 0;
    if (text.array().size() != SeedSize * 2 ||
        sodium_hex2bin(seed.data(), SeedSize, text.array().constData(),
                       static_cast<size_t>(text.array().size()), nullptr, &length, nullptr) != 0 ||
        length != SeedSize)
    {
        error = QStringLiteral("%1: not a signing key").arg(keyFile);
        return false;
    }
    crypto_sign_seed_keypair(publicKey, secretKey.data(), seed.data());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sign-installer"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Signs installers for the Vantrel 418 updater, and makes the signing key."));
    parser.addHelpOption();
    const QCommandLineOption newKey(
        QStringLiteral("new-key"),
        QStringLiteral("Make a new signing key in <file> and print its public key."), QStringLiteral("file"));
    const QCommandLineOption publicKeyOption(
        QStringLiteral("public-key"), QStringLiteral("Print the public key of the signing key in <file>."),
        QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"),
                                 QStringLiteral("Sign with the signing key in <file>."),
                                 QStringLiteral("file"));
    const QCommandLineOption name(
        QStringLiteral("name"),
        QStringLiteral("The installer's name on the update server (default: its file "
                       "name)."),
        QStringLiteral("name"));
    parser.addOptions({newKey, publicKeyOption, key, name});
    parser.addPositionalArgument(QStringLiteral("installer"),
                                 QStringLiteral("The installer to sign in place."));
    parser.process(app);

    if (sodium_init() < 0)
        return Fail(QStringLiteral("libsodium cannot be initialised"));

    if (parser.isSet(newKey))
        return NewKey(parser.value(newKey));

    Secret secretKey(crypto_sign_SECRETKEYBYTES);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    QString error;
    if (parser.isSet(publicKeyOption))
    {
        if (!ReadKey(parser.value(publicKeyOption), secretKey, publicKey, error))
            return Fail(error);
        PrintPublicKey(publicKey);
        return 0;
    }

    if (!parser.isSet(key) || parser.positionalArguments().size() != 1)
        parser.showHelp(1);
    const QString installer = parser.positionalArguments().front();
    const QString signedName = parser.isSet(name) ? parser.value(name) : QFileInfo(installer).fileName();
    if (!ReadKey(parser.value(key), secretKey, publicKey, error))
        return Fail(error);
    if (!InstallerSignature::Sign(installer, signedName.toUtf8(), secretKey.array(), error))
        return Fail(QStringLiteral("%1: %2").arg(installer, error));
    std::printf("%s signed as \"%s\"\n", qPrintable(installer), qPrintable(signedName));
    return 0;
}
