#include "devlink/FirmwareFile.h"

#include "devlink/HexDigit.h"

namespace
{

bool HexByte(const std::string &line, std::size_t at, int &value)
{
    const int high = HexDigit(line[at]);
    const int low = HexDigit(line[at + 1]);
    if (high < 0 || low < 0)
        return false;
    value = high * 16 + low;
    return true;
}

} // namespace

FirmwareFile::Next FirmwareFile::NextLine(std::string &line)
{
    line.clear();
    bool any = false;
    for (;;)
    {
        const auto c = in.get();
        if (c == std::istream::traits_type::eof())
        {
            if (in.bad())
                return Next::Failed;
            break;
        }
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
        // One character of slack for the CR that may end the line.
        if (line.size() > MaxLineLength + 1)
            return Next::TooLong;
    }
    if (!any)
        return Next::End;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > MaxLineLength)
        return Next::TooLong;
    return Next::Line;
}

bool FirmwareFile::ParseRecord(const std::string &line, Record &record)
{
    // "S1", the count byte, two address bytes and the checksum at least.
    if (!IsRecordLine(line) || line.size() > MaxRecordLineLength || line.size() % 2 != 0 || line.size() < 10)
        return false;
    const std::size_t pairs = (line.size() - 2) / 2;
    record.bytes.clear();
    for (std::size_t i = 0; i + 1 < pairs; ++i)
    {
        int value = 0;
        if (!HexByte(line, 2 + 2 * i, value))
            return false;
        record.bytes.push_back(static_cast<unsigned char>(value));
    }
    if (!HexByte(line, line.size() - 2, record.checksum))
        return false;
    // The count byte counts the address, data and checksum bytes that follow it.
    return record.bytes[0] == pairs - 1;
}
