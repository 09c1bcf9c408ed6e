/*
 * Works out the identification string and reset character in force. Current reads the settings
 * file beside the library once and lets the two environment variables override it. Read parses
 * key=value lines and records where each value came from, so only values actually given are
 * checked. ParseIdentification and ParseReset vet them, and a refused value leaves the shipped
 * default in place.
 */
#include "devlink/IdentificationSettings.h"

#include "devlink/HexDigit.h"
#include "devlink/TrimText.h"
#include "platform/FileReading.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace
{

constexpr const char *FileName = "devlink.ini";
// At most this much of the settings file is read.
constexpr std::size_t MaxFileSize = 64 * 1024;

std::string Hex(unsigned char byte)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

void AddError(std::string &errors, const std::string &line)
{
    errors += line;
    errors += '\n';
}

// The folder of the shared library (or program) that holds this code.
std::string LibraryFolder()
{
    // dladdr on the address of Current resolves the object file that contains this code, so the
    // folder follows the library wherever it was loaded from; on failure the folder is empty and
    // Current reads no file.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&IdentificationSettings::Current), &info) == 0 ||
        info.dli_fname == nullptr)
        return {};
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

// Through the one reader: opened without blocking and read only when it is a regular file, since a
// FIFO or a device in its place would otherwise hold the connection thread in open() or read() for
// ever. Only the file's start is read.
std::string IdentificationSettings::ReadFile(const std::string &path, std::string &errors)
{
    FileReading::RegularFile file;
    if (!file.Open(path, std::numeric_limits<std::uintmax_t>::max()))
    {
        // Only this refusal is reported; a missing or otherwise unopenable file gives empty text
        // without a message, which Read treats as no file.
        if (file.LastRefusal() == FileReading::RegularFile::Refusal::NotRegular)
            AddError(errors, std::string(FileName) + " is not a regular file; it is not read");
        return {};
    }
    // A file above 64 KiB is read only up to that length, so any key beyond it is never seen.
    std::string text(static_cast<std::size_t>(std::min<std::uintmax_t>(file.Size(), MaxFileSize)), '\0');
    // When the read fails, the whole file counts as absent and no message is added.
    if (!file.ReadExactly(text.data(), text.size()))
        return {};
    return text;
}

bool IdentificationSettings::ParseIdentification(const std::string &text, std::string &value,
                                                 std::string &reason)
{
    // The length is checked first, so a string of the wrong length gets this reason even if it
    // also holds unprintable bytes.
    if (text.size() != UnitProtocol::IdentificationLength)
    {
        reason = "it must have 10 characters";
        return false;
    }
    // Space to tilde only; a control byte or any byte beyond 0x7E is refused.
    for (char c : text)
        if (c < 0x20 || c > 0x7E)
        {
            reason = "it must be printable ASCII";
            return false;
        }
    value = text;
    return true;
}

bool IdentificationSettings::ParseReset(const std::string &text, unsigned char &value, std::string &reason)
{
    std::string digits = text;
    // The prefix is stripped only when something follows it, so "0x" alone stays as it is and
    // fails on the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits = digits.substr(2);
    int byte = 0;
    // E.g. "1B" gives 1*16+11 = 27; "123" fails on length; a bad digit adds 0 so the sum stays
    // small while ok records the failure.
    bool ok = !digits.empty() && digits.size() <= 2;
    for (char c : digits)
    {
        const int digit = HexDigit(c);
        ok = ok && digit >= 0;
        byte = byte * 16 + (digit < 0 ? 0 : digit);
    }
    if (!ok)
    {
        reason = "it must be one hexadecimal byte, such as 1B";
        return false;
    }
    // 0x00 ends a firmware image, 0x01 and 0x02 are link modes, and 0x00 is link mode 0.
    if (byte <= 2)
    {
        reason = "it must differ from the link modes 00 to 02";
        return false;
    }
    value = static_cast<unsigned char>(byte);
    return true;
}

IdentificationSettings IdentificationSettings::Read(const std::string &fileText, const char *identificationVariable,
                                                    const char *resetVariable, std::string &errors)
{
    errors.clear();
    IdentificationSettings settings;
    std::string identification;
    std::string reset;
    std::string identificationSource;
    std::string resetSource;

    std::istringstream lines(fileText);
    int number = 0;
    for (std::string line; std::getline(lines, line);)
    {
        ++number;
        line = TrimText(line);
        // Whole-line comments starting with # or ; and section headers are skipped, so keys under
        // any section are read alike.
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
            continue;
        const auto equals = line.find('=');
        const std::string key = TrimText(line.substr(0, equals));
        const std::string where = std::string(FileName) + " line " + std::to_string(number);
        if (equals == std::string::npos)
        {
            AddError(errors, where + ": no key=value");
            continue;
        }
        const std::string value = TrimText(line.substr(equals + 1));
        // A key given twice keeps its last value and line; keys are matched case-sensitively.
        if (key == "IdentificationString")
        {
            identification = value;
            identificationSource = where;
        }
        else if (key == "ResetCharacter")
        {
            reset = value;
            resetSource = where;
        }
        else
            AddError(errors, where + ": unknown key \"" + key + "\"");
    }
    // A variable that is set and non-empty wins over the file; an empty one counts as unset.
    if (identificationVariable != nullptr && *identificationVariable != '\0')
    {
        identification = identificationVariable;
        identificationSource = "VANTREL418_UNIT_ID";
    }
    if (resetVariable != nullptr && *resetVariable != '\0')
    {
        reset = resetVariable;
        resetSource = "VANTREL418_UNIT_RESET";
    }

    std::string reason;
    // Only a value that was given is checked; a refused one leaves the shipped string, which the
    // message names.
    if (!identificationSource.empty() &&
        !ParseIdentification(identification, settings.identificationString, reason))
        AddError(errors, identificationSource + ": the identification string \"" + identification +
                             "\" is refused: " + reason + "; \"" + settings.identificationString +
                             "\" is used");
    if (!resetSource.empty())
    {
        unsigned char byte = 0;
        // The clash test below uses the identification string in force after the step above, e.g.
        // reset 41 is refused when that string contains 'A'.
        if (!ParseReset(reset, byte, reason))
            AddError(errors, resetSource + ": the reset character \"" + reset + "\" is refused: " + reason +
                                 "; " + Hex(settings.resetCharacter) + " is used");
        else if (settings.identificationString.find(static_cast<char>(byte)) != std::string::npos)
            AddError(errors, resetSource + ": the reset character \"" + reset +
                                 "\" is refused: it is a character of the identification string; " +
                                 Hex(settings.resetCharacter) + " is used");
        else
            settings.resetCharacter = byte;
    }
    return settings;
}

const IdentificationSettings &IdentificationSettings::Current()
{
    // Built once by a static local's initialiser, so concurrent first calls wait for a single
    // reading and later changes to the file or variables have no effect.
    static const IdentificationSettings current = []
    {
        const std::string folder = LibraryFolder();
        std::string fileErrors;
        const std::string text =
            folder.empty() ? std::string() : ReadFile(folder + "/" + FileName, fileErrors);
        std::string errors;
        IdentificationSettings read =
            Read(text, std::getenv("VANTREL418_UNIT_ID"), std::getenv("VANTREL418_UNIT_RESET"), errors);
        std::istringstream lines(fileErrors + errors);
        for (std::string line; std::getline(lines, line);)
            std::fprintf(stderr, "devlink: %s\n", line.c_str());
        return read;
    }();
    return current;
}
