// The identification string and reset character: from devlink.ini and the environment, with
// malformed values refused.
#include "devlink/IdentificationSettings.h"

#include "tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// One case for Read. file is the text of devlink.ini, and the two variables stand for the
// environment (nullptr for unset). identification and reset are the values expected back.
struct ReadCase
{
    const char *name;
    const char *file;
    const char *idVariable;
    const char *resetVariable;
    const char *identification;
    unsigned char reset;
    const char *error; // a part of the message, or "" for none
};

TEST(IdentificationSettings, OnlyARegularFileIsReadAndOnlyItsStart)
{
    TempFolder folder;
    std::ofstream(folder / "devlink.ini") << "IdentificationString=ABCDEFGHIJ\n" << std::string(100000, '#');
    ASSERT_EQ(mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder.ini");
    std::string errors;
    const std::string text = IdentificationSettings::ReadFile((folder / "devlink.ini").string(), errors);
    // Only the first 64 KiB (65536 characters) are read, though the file holds over 100000.
    EXPECT_EQ(text.size(), 64u * 1024);
    EXPECT_EQ(text.rfind("IdentificationString=ABCDEFGHIJ\n", 0), 0u);
    EXPECT_EQ(errors, "");
    // A missing file gives empty text and is not an error.
    EXPECT_EQ(IdentificationSettings::ReadFile((folder / "missing.ini").string(), errors), "");
    EXPECT_EQ(errors, "");
    // Nobody writes to the FIFO: the read must not wait for a writer.
    for (const char *name : {"fifo.ini", "folder.ini"})
    {
        errors.clear();
        EXPECT_EQ(IdentificationSettings::ReadFile((folder / name).string(), errors), "") << name;
        // The message names devlink.ini whatever the path.
        EXPECT_EQ(errors, "devlink.ini is not a regular file; it is not read\n") << name;
    }
}

TEST(IdentificationSettings, FileThenEnvironmentOverTheShippedValues)
{
    // A refused value adds an error and leaves the shipped VANTREL418 or 1B for that field only,
    // so ABCDEFGHIJ still applies while its reset falls back. An empty variable counts as unset.
    // Blanks round keys and values, CR LF, a section header and a # line are all accepted, and the
    // reset takes either case, with or without 0x.
    const ReadCase cases[] = {
        {"nothing set", "", nullptr, nullptr, "VANTREL418", 0x1B, ""},
        {"the shipped file",
         "# shared with the unit's firmware\nIdentificationString=VANTREL418\nResetCharacter=1B\n", nullptr,
         nullptr, "VANTREL418", 0x1B, ""},
        {"file values, blanks and CR LF", "[Unit]\r\n IdentificationString = ABCDEFGHIJ \r\nResetCharacter=0x7f\r\n",
         nullptr, nullptr, "ABCDEFGHIJ", 0x7F, ""},
        {"the environment over the file", "IdentificationString=ABCDEFGHIJ\nResetCharacter=7F\n", "0123456789",
         "fe", "0123456789", 0xFE, ""},
        {"empty variables are not set", "ResetCharacter=1C\n", "", "", "VANTREL418", 0x1C, ""},
        {"too short", "IdentificationString=VANTREL41\n", nullptr, nullptr, "VANTREL418", 0x1B,
         "devlink.ini line 1: the identification string \"VANTREL41\" is refused: it must have 10 characters"},
        {"too long from the environment", "", "VANTREL4180", nullptr, "VANTREL418", 0x1B,
         "VANTREL418_UNIT_ID: the identification string \"VANTREL4180\" is refused"},
        {"not printable", "", "VANTREL41\x01", nullptr, "VANTREL418", 0x1B, "printable ASCII"},
        {"reset not hexadecimal", "", nullptr, "1G", "VANTREL418", 0x1B,
         "VANTREL418_UNIT_RESET: the reset character \"1G\" is refused: it must be one hexadecimal byte, such as "
         "1B; 1B is used"},
        {"reset of three digits", "ResetCharacter=100\n", nullptr, nullptr, "VANTREL418", 0x1B,
         "one hexadecimal byte"},
        {"reset is a link mode", "ResetCharacter=02\n", nullptr, nullptr, "VANTREL418", 0x1B,
         "it must differ from the link modes 00 to 02"},
        {"reset is an identification character", "", "ABCDEFGHIJ", "41", "ABCDEFGHIJ", 0x1B,
         "it is a character of the identification string; 1B is used"},
        {"unknown key", "Identification=ABCDEFGHIJ\n", nullptr, nullptr, "VANTREL418", 0x1B,
         "devlink.ini line 1: unknown key \"Identification\""},
        {"no key=value", "ResetCharacter\n", nullptr, nullptr, "VANTREL418", 0x1B, "line 1: no key=value"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string errors;
        const auto settings = IdentificationSettings::Read(c.file, c.idVariable, c.resetVariable, errors);
        EXPECT_EQ(settings.identificationString, c.identification);
        EXPECT_EQ(settings.resetCharacter, c.reset);
        // An empty expected error means no error at all; otherwise only a part of the message is
        // checked.
        if (*c.error == '\0')
        {
            EXPECT_EQ(errors, "");
        }
        else
        {
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        }
    }
}

TEST(IdentificationSettings, TheBuildShipsTheValuesTheSimulatedUnitSpeaks)
{
    // devlink.ini beside the library holds the shipped values (the test runs without the
    // variables).
    if (std::getenv("VANTREL418_UNIT_ID") == nullptr && std::getenv("VANTREL418_UNIT_RESET") == nullptr)
    {
        EXPECT_EQ(IdentificationSettings::Current().identificationString, UnitProtocol::DefaultIdentificationString);
        EXPECT_EQ(IdentificationSettings::Current().resetCharacter, UnitProtocol::DefaultResetCharacter);
    }
}

} // namespace
