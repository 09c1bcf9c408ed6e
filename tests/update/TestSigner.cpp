/*
 * Makes a fresh libsodium signing key pair for each object. It produces signed installers by
 * writing a payload to a temporary file, calling InstallerSignature::Sign on it, and reading the
 * result back. Failures throw, so a test stops instead of going on with half-built data.
 */
#include "tests/update/TestSigner.h"

#include "update/InstallerSignature.h"

#include <QFile>
#include <QTemporaryFile>
#include <sodium.h>
#include <stdexcept>

TestSigner::TestSigner()
    : publicKey(crypto_sign_PUBLICKEYBYTES, '\0'), secretKey(crypto_sign_SECRETKEYBYTES, '\0')
{
    // sodium_init must succeed before any key is made. Repeated calls are allowed, so every signer
    // can call it.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
}

QByteArray TestSigner::FakeInstaller()
{
    return "#!/bin/sh\n"
           "printf '%s\\n' \"$@\" > \"$MARKER\"\n"
           "exit 0\n";
}

QByteArray TestSigner::Signed(const QByteArray &payload, const QByteArray &name, const QString &folder) const
{
    QTemporaryFile file(folder + QStringLiteral("/signing-XXXXXX"));
    if (!file.open() || file.write(payload) != payload.size() || !file.flush())
        throw std::runtime_error("cannot write the installer to sign");
    QString error;
    if (!InstallerSignature::Sign(file.fileName(), name, secretKey, error))
        throw std::runtime_error(error.toStdString());
    // The file is read through a new QFile because Sign works on the path. The temporary file is
    // removed when file goes out of scope after this return.
    QFile signedFile(file.fileName());
    signedFile.open(QIODevice::ReadOnly);
    return signedFile.readAll();
}
