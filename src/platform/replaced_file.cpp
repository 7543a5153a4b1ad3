/*
 * Swaps a file's content by writing a temporary neighbour and renaming it over the target, while
 * devices and pipes are opened and written directly. ReplaceFile picks the way from what stat
 * reports, and both ways send their bytes through WriteAll. Failures travel as strerror text in an
 * optional, and an empty optional means success. The temporary's name sits in one static buffer
 * guarded by a flag, which RemoveUnfinishedReplacement reads, so only one replacement may run at a
 * time.
 */
#include "platform/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace ravelin {
namespace {

// The temporary file being written, for a terminating signal's handler to remove.
char s_szUnfinished[PATH_MAX + 64];
// True only while the buffer above holds a complete, terminated name.
std::atomic<bool> s_bUnfinished { false };
// An atomic built on a lock could hang if the signal came while the interrupted thread held that
// lock.
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

std::string Reason(int error)
{
    return std::strerror(error);
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/tmp/a.txt" gives "/tmp".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path leads to: a symbolic link is replaced at its target, not turned into a file.
std::string Resolved(const std::string& path)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved))
        return resolved;
    // realpath fails for a file that does not exist yet, so a new file keeps the path as given.
    return path;
}

bool WriteAll(int descriptor, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken; an
        // interrupted call is simply repeated.
        const ssize_t written = write(descriptor, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

std::optional<std::string> WriteInPlace(const std::string& path, const std::string& text)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0)
        return Reason(errno);
    const bool bWritten = WriteAll(descriptor, text);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    close(descriptor);
    if (!bWritten)
        return Reason(error != 0 ? error : EIO);
    return std::nullopt;
}

} // namespace

std::optional<std::string> ReplaceFileProblem(const std::string& path)
{
    if (path.empty())
        return Reason(ENOENT);
    struct stat info { };
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return Reason(EISDIR);
        if (access(path.c_str(), W_OK) != 0)
            return Reason(errno);
        // Written in place, so the folder's permissions do not matter.
        if (!S_ISREG(info.st_mode))
            return std::nullopt;
    } else if (errno != ENOENT) {
        return Reason(errno);
    }
    // The new content is written beside the file, so its folder must take a file.
    if (access(FolderOf(Resolved(path)).c_str(), W_OK | X_OK) != 0)
        return Reason(errno);
    return std::nullopt;
}

std::optional<std::string> ReplaceFile(const std::string& path, const std::string& text)
{
    struct stat info { };
    const bool bExists = stat(path.c_str(), &info) == 0;
    if (bExists && S_ISDIR(info.st_mode))
        return Reason(EISDIR);
    if (bExists && !S_ISREG(info.st_mode))
        return WriteInPlace(path, text);

    const std::string target = Resolved(path);
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        // Lies in the target's own folder because rename cannot cross file systems. O_EXCL refuses
        // a name already taken, and the next attempt number is tried, from 0 to 99.
        temporary = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (temporary.size() >= sizeof s_szUnfinished)
            return Reason(ENAMETOOLONG);
        descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return Reason(errno);
    }
    if (descriptor < 0)
        return Reason(EEXIST);
    // The flag is down while the name is copied, so a signal arriving midway cannot unlink a
    // half-copied path.
    s_bUnfinished.store(false);
    std::memcpy(s_szUnfinished, temporary.c_str(), temporary.size() + 1);
    s_bUnfinished.store(true);

    bool bDone = WriteAll(descriptor, text);
    int error = bDone ? 0 : (errno != 0 ? errno : EIO);
    // open applied the umask to 0666, while fchmod ignores it. The mask drops the file type:
    // 0100644 becomes 0644.
    if (bDone && bExists)
        fchmod(descriptor, info.st_mode & 07777);
    // What rename makes visible must be on the disk first, or a crash could leave it empty.
    if (bDone && fsync(descriptor) != 0) {
        bDone = false;
        error = errno;
    }
    // close runs even after a failure, but its error counts only when nothing failed earlier, so
    // the first reason is the one reported.
    if (close(descriptor) != 0 && bDone) {
        bDone = false;
        error = errno;
    }
    if (bDone && rename(temporary.c_str(), target.c_str()) != 0) {
        bDone = false;
        error = errno;
    }
    // The reason is already in error, so unlink may change errno freely.
    if (!bDone)
        unlink(temporary.c_str());
    // Lowered only after the rename or the unlink, so a signal before that still finds the name.
    s_bUnfinished.store(false);
    if (!bDone)
        return Reason(error);
    return std::nullopt;
}

// Device and inode decide for existing files, so hard links and symbolic links to one file match.
// For a missing one, "new.txt" and "./new.txt" match: both folders resolve to the working
// directory and the names are equal.
bool IsSameFile(const std::string& first, const std::string& second)
{
    struct stat a { };
    struct stat b { };
    if (stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    // Not there yet: the same place if their folders are one and their names equal.
    const std::string resolvedFirst = Resolved(FolderOf(first));
    const std::string resolvedSecond = Resolved(FolderOf(second));
    const auto name = [](const std::string& path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    return resolvedFirst == resolvedSecond && name(first) == name(second);
}

// Uses just an atomic load, a static buffer and unlink, with no allocation or lock, as a signal
// handler requires.
void RemoveUnfinishedReplacement()
{
    if (s_bUnfinished.load())
        unlink(s_szUnfinished);
}

} // namespace ravelin
