#pragma once

#include "devlink/DevlinkExport.h"
#include "devlink/UnitProtocol.h"

#include <string>

// What the host and the unit's firmware share for the identification: the identification string
// (10 printable ASCII characters) and the reset character. They must be those of the unit's
// firmware. The values in force come from the file "devlink.ini" beside libdevlink.so (keys
// IdentificationString and ResetCharacter, the latter a hexadecimal byte), then from the
// environment variables VANTREL418_UNIT_ID and VANTREL418_UNIT_RESET when set; a malformed value
// is refused with a message on standard error and the shipped value stays. The simulated unit
// speaks the same values.
struct DEVLINK_API IdentificationSettings
{
    std::string identificationString = UnitProtocol::DefaultIdentificationString;
    unsigned char resetCharacter = UnitProtocol::DefaultResetCharacter;

    // The values in force, read once per process; the messages go to standard error.
    static const IdentificationSettings &Current();

    // The first 64 KiB of the settings file at path; empty when there is none or it is not a
    // regular file, which is said in errors (one line).
    static std::string ReadFile(const std::string &path, std::string &errors);

    // Reads the settings file's text (empty: none) and then the two variables' values (null:
    // not set) over the shipped values. Every refused value is described in errors, one line each.
    static IdentificationSettings Read(const std::string &fileText, const char *identificationVariable,
                                       const char *resetVariable, std::string &errors);

    // The value checks: false, with the reason, for a malformed value.
    static bool ParseIdentification(const std::string &text, std::string &value, std::string &reason);
    static bool ParseReset(const std::string &text, unsigned char &value, std::string &reason);
};
