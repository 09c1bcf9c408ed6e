// Every file the program, the device link and the updater open goes through the one reader
// (platform/FileReading.cpp) and the one writer (platform/FileWriting.cpp). This test reads their
// sources and fails on any other way of opening a file by its name.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The folders whose code runs in the deliverables. tools/ (build-time programs), tests/, bench/ and
// fuzz/ open files of their own and are not scanned.
const char *const ProgramFolders[] = {"automation", "devlink", "motion",  "platform",
                                      "processing", "scene",   "shell",   "update", "widgets"};

// The reader and the writer themselves.
const char *const FileLayer[] = {"platform/FileReading.cpp", "platform/FileWriting.cpp"};

// Pairs the label shown in a failure with the regex that detects one way of opening a file.
struct Pattern
{
    const char *what;
    std::regex regex;
};

// The vector is a function-local static, so each regex is compiled once on the first call and
// reused for every scanned line.
const std::vector<Pattern> &Patterns()
{
    // The raw-open pattern refuses a word character, '.' or '>' before the name, so member calls
    // such as socket->open are not matched while open( and ::open( are. The matching is
    // case-sensitive, so in.Open( passes. The Qt-file pattern matches a QFile declared with a
    // name, as in QFile file(path);, and any mention of QSaveFile or QTemporaryFile.
    static const std::vector<Pattern> patterns = {
        {"a file stream", std::regex(R"(\b(std::)?(basic_)?[io]?fstream\b)")},
        {"fopen", std::regex(R"(\b(fopen|fopen64|freopen)\s*\()")},
        {"a raw open", std::regex(R"((^|[^\w.>])(::)?(open|open64|openat|creat)\s*\()")},
        {"a Qt file", std::regex(R"(\b(QFile|QSaveFile|QTemporaryFile)\s+\w+\s*[({;]|\b(QSaveFile|QTemporaryFile)\b)")},
        {"a Qt open", std::regex(R"(QIODevice::(ReadOnly|WriteOnly|ReadWrite|Append|NewOnly)|\bsetFileName\s*\()")},
        {"QSettings", std::regex(R"(\bQSettings\b)")},
        {"an XML file opened by the parser", std::regex(R"(\b(load_file|save_file)\s*\()")},
        {"a copy by name", std::regex(R"(\bcopy_file\s*\(|QFile::copy\s*\()")},
    };
    return patterns;
}

// Opens that are not of the program's files, each with its reason: the file and a piece of the line.
struct Allowed
{
    // This is a path relative to the source root with forward slashes, compared for exact
    // equality.
    const char *file;
    // This text is searched for inside the uncut line, so one entry covers every line of that file
    // that contains it.
    const char *line;
    const char *reason;
};

const Allowed Allowlist[] = {
    {"platform/LinuxJoystickDevices.cpp", "::open(path.c_str(), O_RDONLY | O_NONBLOCK",
     "the joystick devices /dev/input/js*, opened without blocking"},
    {"platform/ProcStatCpuLoadSampler.cpp", "std::ifstream file(path)", "/proc/stat, the kernel's CPU counters"},
    {"devlink/SimulatedUnit.h", "std::ofstream trace", "the trace the developer names in VANTREL418_SIM_TRACE"},
    {"shell/FirmwareImages.cpp", "QFile resource(QStringLiteral(\":/firmware/", "a Qt resource built in"},
    {"shell/FirmwareImages.cpp", "resource.open(QIODevice::ReadOnly)", "the same Qt resource"},
};

// Holds one reported line: its number counted from 1, the label of the pattern that matched, and
// the line as read, comments included.
struct Finding
{
    std::string file;
    int line;
    std::string what;
    std::string text;
};

// Returns true when an entry names exactly this file and its fragment occurs in the line. The
// function hides the struct of the same name, which is why the lambda must write struct Allowed.
bool Allowed(const std::string &file, const std::string &text)
{
    return std::any_of(std::begin(Allowlist), std::end(Allowlist), [&](const struct Allowed &allowed)
                       { return file == allowed.file && text.find(allowed.line) != std::string::npos; });
}

// The opens in one source file (`file` relative to the source folder) that are not allowed.
std::vector<Finding> Scan(const std::string &file, const std::string &source)
{
    std::vector<Finding> findings;
    // The reader and writer are exempt by their relative path, so nothing they contain is
    // reported. The last test case relies on this.
    if (std::find(std::begin(FileLayer), std::end(FileLayer), file) != std::end(FileLayer))
        return findings;
    std::istringstream lines(source);
    std::string text;
    for (int number = 1; std::getline(lines, text); ++number)
    {
        // Comments say what the code does; only code opens files.
        std::string code = text;
        const auto start = code.find_first_not_of(" \t");
        if (start == std::string::npos || code.compare(start, 2, "//") == 0 || code.compare(start, 1, "*") == 0 ||
            code.compare(start, 2, "/*") == 0 || code.compare(start, 8, "#include") == 0)
            continue;
        // Most lines name none of these: the patterns run only on those that do.
        static const char *const Words[] = {"fstream", "open", "creat", "QFile", "QSave", "QTemporary",
                                            "QIODevice", "setFileName", "QSettings", "_file", "copy"};
        // This is a cheap substring filter run before the regexes. Every pattern needs at least
        // one of these words in order to match: "open" covers fopen, freopen, openat and open64,
        // and "_file" covers load_file, save_file and copy_file.
        if (std::none_of(std::begin(Words), std::end(Words),
                         [&](const char *word) { return code.find(word) != std::string::npos; }))
            continue;
        // Removes a // comment that starts the line or follows whitespace. A // that comes
        // straight after another character, as inside a string literal, is left in the code.
        static const std::regex trailingComment(R"((^|\s)//.*$)");
        code = std::regex_replace(code, trailingComment, "");
        // A single line can yield one finding per matching pattern. Allowed checks the original
        // line, so an allowlist fragment may include text that was cut as a comment.
        for (const Pattern &pattern : Patterns())
            if (std::regex_search(code, pattern.regex) && !Allowed(file, text))
                findings.push_back({file, number, pattern.what, text});
    }
    return findings;
}

// Reads the file in binary mode, so the bytes are scanned exactly as stored. A file that cannot be
// opened gives an empty text and therefore no findings.
std::string ReadSource(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FileOpens, NoProgramSourceOpensAFileButThroughTheOneReaderAndWriter)
{
    const fs::path root = VANTREL_SOURCE_DIR;
    std::vector<Finding> findings;
    // Records each allowlist entry whose fragment still occurs somewhere in its file. The search
    // covers the whole file, not single lines.
    std::vector<std::string> allowlistUsed;
    std::size_t scanned = 0;
    for (const char *folder : ProgramFolders)
        for (const auto &entry : fs::recursive_directory_iterator(root / folder))
        {
            const std::string extension = entry.path().extension().string();
            // Only regular files ending in .cpp or .h are read; files with any other extension are
            // not scanned.
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            // generic_string uses '/' as the separator on every platform, so the path compares
            // equal to the FileLayer and Allowlist entries.
            const std::string file = fs::relative(entry.path(), root).generic_string();
            const std::string source = ReadSource(entry.path());
            ++scanned;
            for (const Finding &finding : Scan(file, source))
                findings.push_back(finding);
            for (const auto &allowed : Allowlist)
                if (file == allowed.file && source.find(allowed.line) != std::string::npos)
                    allowlistUsed.push_back(std::string(allowed.file) + ": " + allowed.line);
        }
    // With 100 files or fewer the scan would have passed having looked at almost nothing, which
    // means the root is not the source tree.
    EXPECT_GT(scanned, 100u) << "the sources were not found under " << root;
    for (const Finding &finding : findings)
        ADD_FAILURE() << finding.file << ":" << finding.line << ": " << finding.what
                      << " outside platform/FileReading and platform/FileWriting:\n"
                      << finding.text;
    // An entry that no longer matches would let a later open of that file through unseen.
    for (const auto &allowed : Allowlist)
        EXPECT_NE(std::find(allowlistUsed.begin(), allowlistUsed.end(), std::string(allowed.file) + ": " + allowed.line),
                  allowlistUsed.end())
            << "stale allowlist entry: " << allowed.file << ": " << allowed.line;
}

// Runs Scan on single lines filed under chosen paths. found says whether any finding is expected.
// In ProcStatCpuLoadSampler.cpp, "std::ifstream other(path);" is reported while "std::ifstream
// file(path);" matches the allowlist, showing that an entry covers only its own fragment.
TEST(FileOpens, TheScanFindsEveryKindOfOpenAndPassesTheOneReader)
{
    const struct
    {
        const char *file;
        const char *line;
        bool found;
    } cases[] = {
        {"shell/TformAbout.cpp", "    std::ifstream in(path);", true},
        {"automation/TformPlaylist.cpp", "    std::ofstream(path) << text;", true},
        {"scene/TRealRoom.cpp", "    FILE *f = fopen(name, \"r\");", true},
        {"update/TformUpdate.cpp", "    const int fd = open(path, O_RDONLY);", true},
        {"devlink/USBConnection.cpp", "    int fd = ::open(path, O_RDONLY);", true},
        {"update/VersionIni.cpp", "    const QSettings ini(path, QSettings::IniFormat);", true},
        {"shell/TformPresets.cpp", "    QFile file(path);", true},
        {"widgets/SkinImages.cpp", "    if (!file.open(QIODevice::ReadOnly))", true},
        {"update/TformUpdate.cpp", "    QSaveFile copy(chosen);", true},
        {"shell/XmlDocument.cpp", "    document.load_file(path.c_str());", true},
        {"platform/ProcStatCpuLoadSampler.cpp", "    std::ifstream other(path);", true},
        {"automation/TformPlaylist.cpp", "    FileReading::ReadRegularFile(*chosen, limit, bytes);", false},
        {"update/TformUpdate.cpp", "    if (!in.Open(source, limit))", false},
        {"shell/TformHelp.cpp", "    // QTextBrowser would open() the file itself", false},
        {"update/TformUpdate.cpp", "    socket->open(QLocalSocket::ReadWrite);", false},
        {"platform/ProcStatCpuLoadSampler.cpp", "    std::ifstream file(path);", false},
        {"platform/FileWriting.cpp", "    open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);", false},
    };
    // Only whether there are findings is compared, not which pattern produced them.
    for (const auto &c : cases)
        EXPECT_EQ(!Scan(c.file, c.line).empty(), c.found) << c.file << ": " << c.line;
}

} // namespace
