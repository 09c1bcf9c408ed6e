#pragma once

#include <QByteArray>
#include <QString>

// A throwaway publisher key for one test, and installers signed with it.
class TestSigner
{
public:
    TestSigner();

    QByteArray PublicKey() const { return publicKey; }
    QByteArray SecretKey() const { return secretKey; }

    // A stand-in installer: a script that writes its arguments, one a line, to the file named by
    // $MARKER, then ends before the signature trailer.
    static QByteArray FakeInstaller();
    // payload with a trailer signed for name (through a file in folder).
    QByteArray Signed(const QByteArray &payload, const QByteArray &name, const QString &folder) const;

private:
    QByteArray publicKey;
    QByteArray secretKey;
};
