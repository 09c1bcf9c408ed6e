/*
 * Table tests for the server answer helpers: which names InstallerName accepts and how it trims
 * them, how VersionOf cuts a version out of a name, and how VersionValue turns a version into a
 * float for comparison. Each row pairs input bytes with either the expected result or a refusal.
 */
#include "update/ServerAnswer.h"

#include <gtest/gtest.h>

namespace
{

struct NameCase
{
    const char *title;
    QByteArray answer;
    const char *name; // nullptr: refused
};

TEST(ServerAnswer, InstallerNameFollowsTheNameRules)
{
    // Folder parts are cut off at the last slash or backslash before any rule applies. So a colon
    // in a URL prefix passes while one in the name fails, and the 16-character minimum is measured
    // on the name alone. One trailing LF or CR LF is dropped. Any other control character,
    // invisible format character, tag character beyond 16 bits, punctuation among < > " | ? *,
    // trailing dot or blank, or bytes that are not UTF-8 refuse the name. Letters beyond ASCII and
    // inner blanks are kept.
    const NameCase cases[] = {
        {"plain name", "Vantrel418_1.2.run", "Vantrel418_1.2.run"},
        {"exactly 16 characters", "Vantrel418_1.run", "Vantrel418_1.run"},
        {"15 characters", "Vantrel418_.run", nullptr},
        {"folder parts stripped", "a/b\\Vantrel418_1.2.run", "Vantrel418_1.2.run"},
        {"short after the last slash", "folder/Vantrel418_/x.run", nullptr},
        {"trailing LF", "Vantrel418_1.2.run\n", "Vantrel418_1.2.run"},
        {"trailing CR LF", "Vantrel418_1.2.run\r\n", "Vantrel418_1.2.run"},
        {"inner line break", "Vantrel418_1.2.run\nx", nullptr},
        {"colon after the last slash", "Vantrel418_1:2.run", nullptr},
        {"colon only in the folder part", "http://host/Vantrel418_1.2.run", "Vantrel418_1.2.run"},
        {"tab", "Vantrel418_1.2\t.run", nullptr},
        {"DEL", "Vantrel418_1.2\x7f.run", nullptr},
        {"next line U+0085 (C1 control)", "Vantrel418_1.2\xc2\x85.run", nullptr},
        {"right-to-left override U+202E", "Vantrel418_\xe2\x80\xaenur.2.1", nullptr},
        {"zero width joiner U+200D", "Vantrel418_1\xe2\x80\x8d.2.run", nullptr},
        {"language tag U+E0001 (beyond 16 bits)", "Vantrel418_1.2\xf3\xa0\x80\x81.run", nullptr},
        {"letters beyond ASCII", "Vantrel418_\xc3\xa91.2.run", "Vantrel418_\xc3\xa91.2.run"},
        {"less than", "Vantrel418_<1.2.run", nullptr},
        {"greater than", "Vantrel418_>1.2.run", nullptr},
        {"double quote", "Vantrel418_\"1.2.run", nullptr},
        {"bar", "Vantrel418_|1.2.run", nullptr},
        {"question mark", "Vantrel418_1.2.run?", nullptr},
        {"asterisk", "Vantrel418_*.2.run", nullptr},
        {"trailing dot", "Vantrel418_1.2.run.", nullptr},
        {"trailing blank", "Vantrel418_1.2.run ", nullptr},
        {"blank inside", "Vantrel418_1.2 b.run", "Vantrel418_1.2 b.run"},
        {"empty", "", nullptr},
        {"not UTF-8", "Vantrel418_1.2\xff.run", nullptr},
    };
    for (const auto &c : cases)
    {
        const auto name = ServerAnswer::InstallerName(c.answer);
        // The streamed message is built only when the check fails, that is, when a name was
        // wrongly accepted, so name-> is never reached on an empty result.
        if (c.name == nullptr)
            EXPECT_FALSE(name.has_value()) << c.title << ": " << name->toStdString();
        else
            EXPECT_EQ(name.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.name)) << c.title;
    }
    // A long name within 4 KiB is a name; one byte more is refused unread.
    EXPECT_TRUE(ServerAnswer::InstallerName(QByteArray(4092, 'x') + ".run").has_value());
    // 4092 bytes plus ".run" make 4096 bytes, which pass; 4097 bytes are refused.
    EXPECT_FALSE(ServerAnswer::InstallerName(QByteArray(4093, 'x') + ".run").has_value());
}

TEST(ServerAnswer, VersionIsTheNameWithoutPrefixAndExtension)
{
    // VersionOf takes the text between the prefix and the extension. Any extension works, as the
    // .exe row shows, and text that is not a number comes back unchanged.
    EXPECT_EQ(ServerAnswer::VersionOf(QStringLiteral("Vantrel418_1.2.run")), QStringLiteral("1.2"));
    EXPECT_EQ(ServerAnswer::VersionOf(QStringLiteral("Vantrel418_10.25.exe")), QStringLiteral("10.25"));
    EXPECT_EQ(ServerAnswer::VersionOf(QStringLiteral("Vantrel418_x.run")), QStringLiteral("x"));
}

TEST(ServerAnswer, VersionsCompareAsSinglePrecisionNumbers)
{
    struct Case
    {
        const char *text;
        float value;
    };
    // VersionValue trims blanks and needs the whole text to be a finite float in C notation. A
    // comma, trailing letters, inf, nan and an overflowing 1e99 all give 0, while a minus sign is
    // kept. "1.10" equals "1.1" because the comparison is numeric, not textual.
    const Case cases[] = {
        {"1.1", 1.1f}, {"1.10", 1.1f}, {"1.19", 1.19f}, {" 2.5 ", 2.5f}, {"", 0.0f},     {"unknown", 0.0f},
        {"1,2", 0.0f}, {"1.2a", 0.0f}, {"inf", 0.0f},   {"nan", 0.0f},   {"1e99", 0.0f}, {"-1", -1.0f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerAnswer::VersionValue(QString::fromLatin1(c.text)), c.value) << c.text;
    // Single precision: a difference below its resolution is no newer version.
    EXPECT_EQ(ServerAnswer::VersionValue(QStringLiteral("1.100000001")),
              ServerAnswer::VersionValue(QStringLiteral("1.1")));
}

} // namespace
