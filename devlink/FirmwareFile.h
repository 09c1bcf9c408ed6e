#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// Reads a firmware image: Motorola S-record text, one record per line. Lines end with LF; a CR
// before the LF is dropped (the images are written with CR LF). Only S1 records go to the unit.
class FirmwareFile
{
public:
    // Largest image file that is read: far above the unit's images, which are some tens of KiB.
    static constexpr std::uintmax_t MaxFileSize = std::uintmax_t{16} << 20;
    // Longest line the reader accepts, without its line end.
    static constexpr std::size_t MaxLineLength = 1999;
    // Longest S1 line the unit accepts: 63 record bytes before the checksum.
    static constexpr std::size_t MaxRecordLineLength = 130;

    enum class Next
    {
        Line,    // line holds the next line
        End,     // no line is left
        TooLong, // the line is longer than MaxLineLength
        Failed,  // the stream could not be read
    };

    // An S1 record as it goes to the unit: the count byte, the two address bytes and the data,
    // without the checksum, which is the reply the unit must give.
    struct Record
    {
        std::vector<unsigned char> bytes;
        int checksum = 0;
    };

    explicit FirmwareFile(std::istream &in) : in(in) {}

    Next NextLine(std::string &line);

    static bool IsRecordLine(const std::string &line)
    {
        return line.size() >= 2 && line[0] == 'S' && line[1] == '1';
    }
    // Reads an S1 line. False for a line the unit could not take: longer than
    // MaxRecordLineLength, an odd number of characters, a character that is no hexadecimal digit,
    // a count byte that does not match the line, or fewer than the count and address bytes.
    static bool ParseRecord(const std::string &line, Record &record);

private:
    std::istream &in;
};
