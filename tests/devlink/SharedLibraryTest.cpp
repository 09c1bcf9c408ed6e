// A program linked only against libdevlink.so, with the simulated unit chosen and set up through
// the environment, writes the worked bytes into the trace.
#include "tests/devlink/TraceLine.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

// The parent's environment, which RunProgram copies into the child.
extern char **environ;

namespace
{

// Runs the program with the extra environment and its output into a file; returns its exit code.
int RunProgram(const std::string &program, const std::vector<std::string> &variables,
               const std::string &output, const std::vector<std::string> &arguments = {})
{
    // Keeps each inherited variable except those with the prefix checked here, so only the
    // variables passed in configure the child. rfind with position 0 is a starts-with test.
    std::vector<std::string> environment;
    for (char **e = environ; *e != nullptr; ++e)
    {
        const std::string entry(*e);
        if (entry.rfind("VANTREL418_", 0) != 0)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    // The arrays point into environment and words, so those must outlive posix_spawn. Both arrays
    // end with the null entry that exec requires.
    std::vector<char *> envp;
    for (auto &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (auto &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1, the child's standard output, goes to the file, which is created or truncated.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // -1 means the spawn failed or the child did not exit normally, for example when a signal
    // ended it.
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> Lines(const std::filesystem::path &path)
{
    // A file that cannot be opened gives an empty list.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(SharedLibrary, SimulatedUnitFromTheEnvironmentTracesTheWorkedBytes)
{
    TempFolder folder;
    const auto trace = folder / "trace.txt";
    const auto output = folder / "output.txt";
    ASSERT_EQ(RunProgram(DEVLINK_LINK_CHECK,
                         {"VANTREL418_UNIT=simulated", "VANTREL418_SIM=version=0x10,serial=LINK-0001",
                          "VANTREL418_SIM_TRACE=" + trace.string()},
                         output.string()),
              0);
    const auto printed = Lines(output);
    EXPECT_EQ(printed,
              (std::vector<std::string>{"version 1.0", "serial LINK-0001", "echo 0", "directStack1 0x5706"}));

    // Each entry is one write to the unit as the trace records it; reads are left out.
    const std::vector<std::string> expected = {
        // identification: the host's answers and the version echo, then the link mode
        "41",
        "54",
        "45",
        "34",
        "38",
        "10",
        "00",
        "80 01 23 00 AB CD",
        "00 01 23 00 AB CD",
        "00 01 00 00 00 05 80 01 01 00 00 07",
        "00 00 20 00 00 01 00 00 21 00 00 02 80 00 22 00 00 03",
        "40 00 02 00 59 00 00 00 01 00 00 02 00 00 03 00 00 00",
        "80 00 62 01 00 00",
        "80 00 62 00 00 00",
        "80 00 62 00 00 0A",
        "00 00 33 00 31 23 80 00 62 00 00 0B",
        "40 00 03 00 57 00 80 03 00 00 00 05 00 00 01 FF FF FE 00 00 03 00 00 04",
    };
    std::vector<std::string> written;
    long long previous = 0;
    const auto lines = Lines(trace);
    ASSERT_FALSE(lines.empty());
    // The unit offers the first identification character as soon as it is opened.
    EXPECT_EQ(lines.front().substr(lines.front().find(' ')), " < 56");
    for (const auto &line : lines)
    {
        const auto parsed = TraceLine::Parse(line);
        ASSERT_TRUE(parsed.has_value()) << line;
        // Trace times must never decrease from one line to the next.
        EXPECT_GE(parsed->ms, previous);
        previous = parsed->ms;
        if (parsed->toUnit)
            written.push_back(parsed->bytes);
    }
    EXPECT_EQ(written, expected);
}

TEST(SharedLibrary, TheRealPortWithoutAUnitGivesNoLink)
{
    TempFolder folder;
    const auto output = folder / "output.txt";
    // Ids no device has, so that a unit plugged into this machine does not change the result.
    EXPECT_EQ(RunProgram(DEVLINK_LINK_CHECK, {"VANTREL418_USB_IDS=FFFF:FFFE"}, output.string(),
                         {"--write-to-real-unit"}),
              1);
    EXPECT_TRUE(Lines(output).empty());
}

TEST(SharedLibrary, TheLinkCheckWritesToARealUnitOnlyWhenToldTo)
{
    TempFolder folder;
    const auto output = folder / "output.txt";
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"--write-to-real"}})
    {
        // Without the flag, or with only a prefix of it, the program exits with 2 and prints
        // nothing.
        EXPECT_EQ(RunProgram(DEVLINK_LINK_CHECK, {"VANTREL418_USB_IDS=FFFF:FFFE"}, output.string(), arguments), 2);
        EXPECT_TRUE(Lines(output).empty());
    }
}

TEST(SharedLibrary, TheHostAndTheSimulatedUnitFollowTheIdentificationSettings)
{
    TempFolder folder;
    const auto trace = folder / "trace.txt";
    const auto output = folder / "output.txt";
    ASSERT_EQ(RunProgram(DEVLINK_LINK_CHECK,
                         {"VANTREL418_UNIT=simulated", "VANTREL418_UNIT_ID=ABCDEFGHIJ", "VANTREL418_UNIT_RESET=7F",
                          "VANTREL418_SIM_TRACE=" + trace.string()},
                         output.string()),
              0);
    // The unit repeats each character until it is answered: what it sent, without the repeats.
    std::vector<std::string> read;
    std::vector<std::string> written;
    for (const auto &line : Lines(trace))
    {
        const auto parsed = TraceLine::Parse(line);
        ASSERT_TRUE(parsed.has_value()) << line;
        if (parsed->toUnit)
        {
            written.push_back(parsed->bytes);
            continue;
        }
        // Runs of one byte collapse to one entry, so 41 41 43 becomes 41 43.
        std::istringstream bytes(parsed->bytes);
        for (std::string byte; bytes >> byte;)
            if (read.empty() || read.back() != byte)
                read.push_back(byte);
    }
    ASSERT_GE(read.size(), 6u);
    // The first six distinct bytes read and the first five writes must follow from the
    // identification and reset settings in the environment.
    EXPECT_EQ(std::vector<std::string>(read.begin(), read.begin() + 6),
              (std::vector<std::string>{"41", "43", "45", "47", "49", "11"}));
    ASSERT_GE(written.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + 5),
              (std::vector<std::string>{"42", "44", "46", "48", "4A"}));
}

} // namespace
