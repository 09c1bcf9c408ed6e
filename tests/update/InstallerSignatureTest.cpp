/*
 * Checks InstallerSignature with a key pair made fresh for each test. It covers Verify's verdict
 * for intact, altered, truncated, extended, renamed and unsigned files and for empty or malformed
 * key lists, ParseTrailer's reading of a signed file and of its tail alone, and Sign's refusals.
 * The cases write their bytes over one shared path in the temporary folder, one after another.
 */
#include "update/InstallerSignature.h"

#include "tests/support/TempFolder.h"
#include "tests/update/TestSigner.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

using Result = InstallerSignature::Result;

class InstallerSignatureTest : public ::testing::Test
{
protected:
    // Truncate matters because every case reuses this path: a shorter case must not keep the tail
    // of a longer one.
    QString Write(const QByteArray &bytes)
    {
        const QString path = QString::fromStdString((folder / "installer").string());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }

    TempFolder folder;
    TestSigner publisher;
    TestSigner stranger;
    const QByteArray name = "Vantrel418_1.2.run";
    // The 200000 extra bytes make offset 100000 fall deep inside the payload, far from the
    // trailer.
    const QByteArray payload = TestSigner::FakeInstaller() + QByteArray(200000, '\x5a');
};

TEST_F(InstallerSignatureTest, OnlyAnUnalteredInstallerSignedByAKnownKeyForItsNamePasses)
{
    const QString tmp = QString::fromStdString(folder.Path().string());
    const QByteArray good = publisher.Signed(payload, name, tmp);
    QByteArray payloadFlipped = good;
    // Flips the lowest bit of one payload byte and leaves the trailer intact, so Verify gets as
    // far as the signature and must answer BadSignature.
    payloadFlipped[100000] = static_cast<char>(payloadFlipped[100000] ^ 1);
    QByteArray signatureFlipped = good;
    // The byte at FixedTrailerSize from the end starts the trailer's fixed part. This case expects
    // BadSignature, so that byte is read as signature and not as framing.
    signatureFlipped[good.size() - InstallerSignature::FixedTrailerSize] ^= 1;
    QByteArray lengthChanged = good;
    // Changing the byte 16 from the end alters the stored payload length. The trailer then no
    // longer fits the file, and the expected verdict is NotSigned rather than BadSignature.
    lengthChanged[good.size() - 16] ^= 1;

    struct Case
    {
        const char *title;
        QByteArray bytes;
        QList<QByteArray> keys;
        Result expected;
    };
    // The appended, cut and no-trailer rows all give NotSigned: any change in length leaves no
    // valid trailer at the end of the file. A key list passes as long as one of its keys matches,
    // and a list with only unusable keys counts as no keys at all.
    const Case cases[] = {
        {"valid", good, {publisher.PublicKey()}, Result::Valid},
        {"second of two keys", good, {stranger.PublicKey(), publisher.PublicKey()}, Result::Valid},
        {"payload byte flipped", payloadFlipped, {publisher.PublicKey()}, Result::BadSignature},
        {"signature byte flipped", signatureFlipped, {publisher.PublicKey()}, Result::BadSignature},
        {"payload length changed", lengthChanged, {publisher.PublicKey()}, Result::NotSigned},
        {"bytes appended", good + "x", {publisher.PublicKey()}, Result::NotSigned},
        {"cut short", good.left(good.size() - 1), {publisher.PublicKey()}, Result::NotSigned},
        {"another key", good, {stranger.PublicKey()}, Result::BadSignature},
        {"signed for another name",
         publisher.Signed(payload, "Vantrel418_1.1.run", tmp),
         {publisher.PublicKey()},
         Result::OtherName},
        {"no trailer", payload, {publisher.PublicKey()}, Result::NotSigned},
        {"empty file", QByteArray(), {publisher.PublicKey()}, Result::NotSigned},
        {"no key configured", good, {}, Result::NoKeys},
        {"only a malformed key", good, {QByteArray(31, 'k')}, Result::NoKeys},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InstallerSignature::Verify(Write(c.bytes), name, c.keys), c.expected) << c.title;

    // A path that does not exist is Unreadable, which is a different verdict from NotSigned.
    EXPECT_EQ(InstallerSignature::Verify(tmp + "/missing", name, {publisher.PublicKey()}),
              Result::Unreadable);
    // Nobody writes to the FIFO: the check must not wait for a writer.
    ASSERT_EQ(mkfifo((tmp + "/fifo").toLocal8Bit().constData(), 0600), 0);
    // A FIFO with no writer gives the same Unreadable verdict as a missing file.
    EXPECT_EQ(InstallerSignature::Verify(tmp + "/fifo", name, {publisher.PublicKey()}), Result::Unreadable);
}

TEST_F(InstallerSignatureTest, TrailerMarksTheEndOfThePayloadAndCarriesTheName)
{
    const QByteArray bytes = publisher.Signed(payload, name, QString::fromStdString(folder.Path().string()));
    EXPECT_TRUE(bytes.startsWith(payload));
    // Here the whole file is passed, so the buffer ends where the file does.
    const auto trailer = InstallerSignature::ParseTrailer(bytes, static_cast<quint64>(bytes.size()));
    ASSERT_TRUE(trailer.has_value());
    EXPECT_EQ(trailer->payloadSize, static_cast<quint64>(payload.size()));
    EXPECT_EQ(trailer->name, name);
    EXPECT_EQ(trailer->signature.size(), InstallerSignature::SignatureSize);
    // Parsing works from the tail alone, as the check reads it.
    const QByteArray tail = bytes.right(InstallerSignature::FixedTrailerSize + name.size());
    EXPECT_TRUE(InstallerSignature::ParseTrailer(tail, static_cast<quint64>(bytes.size())).has_value());
    // Dropping the first byte leaves less than FixedTrailerSize plus the name, so parsing fails.
    EXPECT_FALSE(
        InstallerSignature::ParseTrailer(tail.mid(1), static_cast<quint64>(bytes.size())).has_value());
}

TEST_F(InstallerSignatureTest, SigningRefusesASignedFileAndABadKey)
{
    const QString path =
        Write(publisher.Signed(payload, name, QString::fromStdString(folder.Path().string())));
    QString error;
    // A file that already carries a trailer is refused with this exact message instead of being
    // signed twice.
    EXPECT_FALSE(InstallerSignature::Sign(path, name, publisher.SecretKey(), error));
    EXPECT_EQ(error, QStringLiteral("the file is signed already"));
    // A secret key cut to 32 bytes and an empty name are both refused; the error text is not
    // checked for these two.
    EXPECT_FALSE(InstallerSignature::Sign(Write(payload), name, publisher.SecretKey().left(32), error));
    EXPECT_FALSE(InstallerSignature::Sign(Write(payload), QByteArray(), publisher.SecretKey(), error));
}

} // namespace
