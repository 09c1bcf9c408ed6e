#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <sys/types.h>
#include <vector>

// Writing the files the program and the updater keep (settings, presets, trajectories, playlists,
// installers) so that a failed save never leaves a half-written file behind, and a save never
// writes through a link or into anything but a new file of its own.
namespace FileWriting
{

// What the writer throws: what() names the file and the reason ("cannot write /p/settings.xml:
// a folder stands in its place"), Reason() is the reason alone, for a message that names the
// file itself.
class Error : public std::runtime_error
{
public:
    Error(const std::string &what, std::string reason) : std::runtime_error(what), reason(std::move(reason)) {}
    const std::string &Reason() const { return reason; }

private:
    std::string reason;
};

// Throws Error naming `target` when it cannot be replaced by a saved file: when it
// exists and is not a regular file (a link, a folder, a FIFO, a device). A missing target is fine.
void CheckTarget(const std::filesystem::path &target);

// A file written in pieces beside its target and put in its place in one step by Commit. The
// file is written to a new file: `temporary` when nothing stands there or only a regular file of
// this user (a save that was cut off), else the first free "<temporary>.1", "<temporary>.2", ...;
// a link, FIFO or folder there is never followed, opened or removed. Until Commit the target is
// untouched; a Replacement ended without Commit removes its temporary file.
class Replacement
{
public:
    Replacement() = default;
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement();

    // Checks the target (CheckTarget) and creates the temporary file with `mode` (less the umask).
    // Throws Error naming the file and the reason.
    void Begin(const std::filesystem::path &target, const std::filesystem::path &temporary, mode_t mode = 0644);
    // Appends bytes; throws Error when they cannot be written.
    void Write(const void *bytes, std::size_t count);
    // Flushes the file to the disk, renames it over the target and flushes the folder: the target
    // is either the old file or the new one, whole. Throws Error (the target kept).
    void Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();

    bool IsOpen() const { return descriptor >= 0; }
    std::uintmax_t Written() const { return written; }
    // The file being written; empty when none is.
    const std::filesystem::path &Temporary() const { return temporaryPath; }

private:
    int descriptor = -1;
    std::uintmax_t written = 0;
    std::filesystem::path targetPath;
    std::filesystem::path temporaryPath;
};

// Writes `bytes` to `file` through a Replacement with its TemporaryBeside. Throws
// Error, naming the file and the reason, when a step fails.
void WriteWholeFile(const std::filesystem::path &file, std::string_view bytes);

// Writes `bytes` beside `target` (first choice of name: `temporary`), then renames the new file
// over `target` in one step and flushes the folder: `target` is either the old file or the new
// one, whole. A target that is not a regular file is refused. On a failure the new file is
// removed, `target` is left as it was, and Error is thrown.
void ReplaceFile(const std::filesystem::path &target, const std::filesystem::path &temporary,
                 std::string_view bytes);

// The temporary file beside `target` that ReplaceFile writes first: its name + ".$$$".
std::filesystem::path TemporaryBeside(const std::filesystem::path &target);

// Keeps a file that could not be read before it is replaced: under the first free name of
// "<file>.unreadable", "<file>.unreadable.1", "<file>.unreadable.2", ... beside it, so that an
// earlier kept file is never overwritten. `file` itself stays where it is (the kept name is a
// second link to it, or a copy where the file system has no links), for a new file to replace it
// in one step. Only a regular file is kept: anything else is refused as CheckTarget refuses it,
// and nothing is left behind. Returns the kept path; throws Error when the file
// cannot be kept.
std::filesystem::path KeepAside(const std::filesystem::path &file);

// Opens the lock file `file`, creating it with mode 0600, for an advisory lock that is held while
// the descriptor stays open: never through a link, without blocking, and only when it is a
// regular file. Returns the descriptor (close-on-exec); throws Error naming the file and the
// reason.
int OpenLockFile(const std::filesystem::path &file);

// Appends `bytes` to the regular file `file` in place, when it still holds `expectedSize` bytes;
// never through a link, and flushed to the disk. Throws Error naming the file and the reason.
void AppendToFile(const std::filesystem::path &file, std::uintmax_t expectedSize, std::string_view bytes);

// Removes the temporary files that a Replacement left behind in `folder` when a save was cut off:
// regular files of this user named "<name><suffix>.$$$" (or "<name><suffix>.$$$.<number>") for
// one of `suffixes` (".vtf", or a whole name such as "settings"). Nothing else is touched. Call
// it only while no save of the program can run.
void RemoveStaleTemporaries(const std::filesystem::path &folder, const std::vector<std::string> &suffixes);

} // namespace FileWriting
