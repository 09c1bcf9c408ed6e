#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

// The three firmware images the program carries (resources "file1", "file2", "file3": Motorola
// S-record text), and their copies for one transfer: "f1.$$$" to "f3.$$$" in a private
// temporary folder (mode 0700) that is deleted with this object, whatever became of the transfer.
//
// The images embedded now are stand-ins (resources/firmware/make_standin_images.py) until the
// unit's real firmware replaces them under the same names: never give them to a real unit.
class FirmwareImages
{
public:
    static constexpr int Count = 3;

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
