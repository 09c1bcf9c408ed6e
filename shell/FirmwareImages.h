#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

class USBConnection;

// The three firmware images the program carries (resources "file1", "file2", "file3": Motorola
// S-record text), and their copies for one transfer: "f1.$$$" to "f3.$$$" in a private
// temporary folder (mode 0700) that is deleted with this object, whatever became of the transfer.
//
// The images embedded now are stand-ins (resources/firmware/make_standin_images.py) until the
// unit's real firmware replaces them under the same names. The build marks them: a build with
// stand-ins takes a firmware update only to the simulated unit.
class FirmwareImages
{
public:
    static constexpr int Count = 3;
    static constexpr const char *NoFirmware =
        "This build of the software carries no firmware for Vantrel 418, so the unit's firmware "
        "cannot be updated. Nothing was sent to the unit.";

    // The embedded images are the stand-ins.
    static bool StandIns();
    // Whether the images may go to the unit behind the link: always, unless they are stand-ins
    // and the unit is a real one.
    static bool MayUpdate(const USBConnection &link);

    FirmwareImages();
    ~FirmwareImages();
    FirmwareImages(const FirmwareImages &) = delete;
    FirmwareImages &operator=(const FirmwareImages &) = delete;

    // Image k (1 to 3) as it is embedded; empty when the program lacks it.
    static QByteArray Image(int k);
    // Lines of a text: its line feeds, and one more for a last line without one.
    static int LineCount(const QByteArray &text);

    // Writes the copies; false, and nothing left behind, when that fails.
    bool WriteFiles();
    // The copies in transfer order, once written.
    const std::vector<std::string> &Files() const { return files; }
    // Lines of each image, in transfer order, once written.
    const std::vector<int> &LineCounts() const { return lineCounts; }

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::vector<std::string> files;
    std::vector<int> lineCounts;
};
