/*
 * Tests the file reading and writing routines against what a hostile or broken folder may hold:
 * links to outside files, dangling links, FIFOs and folders, standing either at the temporary name
 * or at the target itself. Further tests force write failures with a small file-size limit, check
 * that a streamed replacement appears only on Commit, and check that a limited read refuses
 * non-regular or oversized files with a reason. Small helpers read and write whole files and list
 * leftover names, so that each test can confirm nothing outside the program folder changed and no
 * temporary file remains.
 */
#include "platform/FileReading.h"
#include "platform/FileWriting.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

std::string ReadFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path &file, const std::string &text)
{
    std::ofstream(file, std::ios::binary) << text;
}

bool IsFifo(const fs::path &file)
{
    // symlink_status looks at the entry itself, so a link to a FIFO is not counted as one.
    return fs::symlink_status(file).type() == fs::file_type::fifo;
}

// What a hostile or broken folder may hold in a name the writer uses.
struct Intruder
{
    const char *title;
    std::function<void(const fs::path &at, const fs::path &outside)> make;
    std::function<bool(const fs::path &at)> stillThere;
};

// Each of the four intruders is tried both at the temporary name and at the target.
const Intruder Intruders[] = {
    {"a link to an outside file", [](const fs::path &at, const fs::path &outside) { fs::create_symlink(outside, at); },
     [](const fs::path &at) { return fs::is_symlink(at); }},
    {"a link to nothing", [](const fs::path &at, const fs::path &outside)
     { fs::create_symlink(outside.parent_path() / "nothing", at); },
     [](const fs::path &at) { return fs::is_symlink(at); }},
    {"a FIFO", [](const fs::path &at, const fs::path &) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, IsFifo},
    {"a folder", [](const fs::path &at, const fs::path &) { fs::create_directory(at); },
     [](const fs::path &at) { return fs::is_directory(fs::symlink_status(at)); }},
};

// Everything in `folder` but the names given.
std::vector<std::string> OtherNames(const fs::path &folder, const std::vector<std::string> &known)
{
    std::vector<std::string> others;
    for (const auto &entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            others.push_back(name);
    }
    return others;
}

// A program folder, and a file outside it that a link may name.
struct Folders
{
    TempFolder program;
    TempFolder elsewhere;
    // Members are initialised in declaration order, so elsewhere already exists when outside is
    // formed from it.
    fs::path outside = elsewhere / "precious.txt";

    Folders() { Write(outside, "outside"); }
};

TEST(FileWriting, WhatStandsAtTheTemporaryNameIsNeverFollowedNorRemoved)
{
    for (const Intruder &intruder : Intruders)
    {
        SCOPED_TRACE(intruder.title);
        Folders folders;
        const TempFolder &program = folders.program;
        const fs::path &outside = folders.outside;
        Write(program / "settings.xml", "old");
        // The intruder stands at the exact name that is passed to ReplaceFile as the temporary.
        intruder.make(program / "settings.$$$", outside);

        FileWriting::ReplaceFile(program / "settings.xml", program / "settings.$$$", "new");
        EXPECT_EQ(ReadFile(outside), "outside");
        EXPECT_EQ(fs::symlink_status(program / "settings.xml").type(), fs::file_type::regular);
        EXPECT_EQ(ReadFile(program / "settings.xml"), "new");
        EXPECT_TRUE(intruder.stillThere(program / "settings.$$$"));
        // ReplaceFile had to write through a name of its own, since the intruder still holds the
        // given one; that name ended up renamed onto settings.xml, so no third name remains.
        EXPECT_EQ(OtherNames(program.Path(), {"settings.xml", "settings.$$$"}), std::vector<std::string>{})
            << "the other name it wrote is renamed, nothing is left";
    }

    // A regular file there is a save that was cut off: it is replaced, not kept.
    TempFolder program;
    Write(program / "eq.xml.$$$", "cut off");
    FileWriting::ReplaceFile(program / "eq.xml", FileWriting::TemporaryBeside(program / "eq.xml"), "new");
    EXPECT_EQ(ReadFile(program / "eq.xml"), "new");
    // Only eq.xml remains afterwards, so the cut-off file is gone as well.
    EXPECT_EQ(OtherNames(program.Path(), {"eq.xml"}), std::vector<std::string>{});
}

TEST(FileWriting, ATargetThatIsNotARegularFileIsRefusedAndLeftAsItWas)
{
    for (const Intruder &intruder : Intruders)
    {
        SCOPED_TRACE(intruder.title);
        Folders folders;
        const TempFolder &program = folders.program;
        const fs::path &outside = folders.outside;
        const fs::path target = program / "take.vtf";
        intruder.make(target, outside);

        // All four writing routines are tried on the same intruder, each with the message prefix
        // it must give.
        const struct
        {
            const char *what;
            std::function<void()> save;
        } saves[] = {
            {"cannot write ", [&] { FileWriting::ReplaceFile(target, FileWriting::TemporaryBeside(target), "new"); }},
            {"cannot write ", [&] { FileWriting::KeepAside(target); }},
            {"cannot write ", [&] { FileWriting::AppendToFile(target, 0, "trailer"); }},
            {"cannot open ", [&] { close(FileWriting::OpenLockFile(target)); }},
        };
        for (const auto &[what, save] : saves)
        {
            try
            {
                save();
                ADD_FAILURE() << "not refused";
            }
            catch (const FileWriting::Error &error)
            {
                // rfind with position 0 returns 0 only when the message begins with the prefix,
                // the target path and ": ", after which the reason follows.
                EXPECT_EQ(std::string(error.what()).rfind(what + target.string() + ": ", 0), 0u) << error.what();
                EXPECT_FALSE(error.Reason().empty());
            }
        }
        EXPECT_EQ(ReadFile(outside), "outside");
        EXPECT_TRUE(intruder.stillThere(target));
        EXPECT_EQ(OtherNames(program.Path(), {"take.vtf"}), std::vector<std::string>{})
            << "no temporary or kept file is left";
    }
}

TEST(FileWriting, AnAppendGoesOnlyToTheFileAsItWasRead)
{
    TempFolder program;
    const fs::path installer = program / "installer.run";
    Write(installer, "payload");
    // The size is the file's length as it was read: 6 does not match the 7 bytes of "payload", so
    // the append is refused and the file stays unchanged, while 7 matches.
    EXPECT_THROW(FileWriting::AppendToFile(installer, 6, "trailer"), FileWriting::Error);
    EXPECT_EQ(ReadFile(installer), "payload");
    FileWriting::AppendToFile(installer, 7, "trailer");
    EXPECT_EQ(ReadFile(installer), "payloadtrailer");
}

TEST(FileWriting, AWriteThatFailsLeavesTheOldFileAndNoTemporaryFile)
{
    TempFolder program;
    const fs::path target = program / "list.vpf";
    Write(target, "old list");
    // The process may write files of at most 64 bytes: the longer save fails with EFBIG.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Without ignoring SIGXFSZ, going over the limit would end the test process instead of making
    // the write fail.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved limits can be set back afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(FileWriting::ReplaceFile(target, FileWriting::TemporaryBeside(target), std::string(1000, 'x')),
                 FileWriting::Error);
    FileWriting::Replacement streamed;
    streamed.Begin(target, FileWriting::TemporaryBeside(target));
    streamed.Write("first piece", 11);
    EXPECT_THROW(streamed.Write(std::string(1000, 'y').data(), 1000), FileWriting::Error);
    // A failing Write closes the replacement; the check at the end shows its temporary file is
    // gone too.
    EXPECT_FALSE(streamed.IsOpen());
    // The limit and the signal handler are restored before the checks, so the rest of the test
    // writes normally.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(ReadFile(target), "old list");
    EXPECT_EQ(OtherNames(program.Path(), {"list.vpf"}), std::vector<std::string>{});
}

TEST(FileWriting, AStreamedFileAppearsWholeOnlyWhenCommitted)
{
    TempFolder program;
    const fs::path target = program / "installer.run";
    {
        FileWriting::Replacement file;
        // The mode 0700 given here is checked after Commit through the owner execute bit.
        file.Begin(target, FileWriting::TemporaryBeside(target), 0700);
        file.Write("#!/bin/sh\n", 10);
        // Before Commit the data exists only under the temporary name, and the target does not
        // exist yet.
        EXPECT_FALSE(fs::exists(target));
        // Ended without Commit: nothing of it stays.
    }
    EXPECT_EQ(OtherNames(program.Path(), {}), std::vector<std::string>{});

    FileWriting::Replacement file;
    file.Begin(target, FileWriting::TemporaryBeside(target), 0700);
    file.Write("#!/bin/sh\n", 10);
    file.Write("exit 0\n", 7);
    // Written counts bytes across all calls: 10 + 7 = 17.
    EXPECT_EQ(file.Written(), 17u);
    file.Commit();
    EXPECT_EQ(ReadFile(target), "#!/bin/sh\nexit 0\n");
    EXPECT_TRUE((fs::status(target).permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(OtherNames(program.Path(), {"installer.run"}), std::vector<std::string>{});
}

TEST(FileReading, ANonRegularFileIsRefusedAtOnceWithItsReason)
{
    TempFolder folder;
    Write(folder / "small.ini", "Version=1.1\n");
    Write(folder / "large.ini", std::string(100, 'x'));
    ASSERT_EQ(mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.ini");
    // The link names a small regular file and is expected to be accepted, so Open follows links.
    fs::create_symlink(folder / "small.ini", folder / "link.ini");
    using Refusal = FileReading::RegularFile::Refusal;
    const struct
    {
        const char *name;
        Refusal refusal;
    } cases[] = {
        {"small.ini", Refusal::None},       {"link.ini", Refusal::None},      {"large.ini", Refusal::TooLarge},
        {"fifo.ini", Refusal::NotRegular}, {"folder.ini", Refusal::NotRegular}, {"none.ini", Refusal::Missing},
    };
    for (const auto &c : cases)
    {
        FileReading::RegularFile file;
        // 64 is the size limit: large.ini, at 100 bytes, is over it, while small.ini, at 12 bytes,
        // is under it; Open returns true only when there is no refusal.
        EXPECT_EQ(file.Open(folder / c.name, 64), c.refusal == Refusal::None) << c.name;
        EXPECT_EQ(file.LastRefusal(), c.refusal) << c.name;
    }
}

} // namespace
