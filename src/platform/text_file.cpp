/*
 * Reads files into strings in two ways: ReadTextFile takes whatever a stream delivers, and
 * ReadRegularFile checks the file type and a size bound and tells its caller why it refused.
 */
#include "platform/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin {

std::string ReadTextFile(const char* path)
{
    std::ifstream file(path);
    if (!file)
        return std::string();
    std::ostringstream text;
    // Copies until the stream ends without asking for a size, since files under /proc commonly
    // report a size of 0.
    text << file.rdbuf();
    return text.str();
}

BoundedFileRead ReadRegularFile(const std::string& path, std::size_t mostBytes)
{
    // Starts as CannotRead, which the early failure returns below rely on.
    BoundedFileRead read;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before it could be refused.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat facts { };
    if (file < 0 || fstat(file, &facts) != 0) {
        // Taken before close can change errno.
        read.strReason = std::strerror(errno);
        if (file >= 0)
            close(file);
        return read;
    }
    if (!S_ISREG(facts.st_mode)) {
        close(file);
        read.outcome = BoundedFileRead::Outcome::NotARegularFile;
        return read;
    }
    // Reading one byte past the bound also catches a file that grew after fstat.
    const std::size_t size = static_cast<std::size_t>(facts.st_size);
    // Caps the buffer at mostBytes + 1 however large the file is. With a bound of 100, a 500-byte
    // file gets 101 bytes; filling them makes length exceed 100 and gives TooLarge.
    read.strText.resize(size < mostBytes ? size + 1 : mostBytes + 1);
    std::size_t length = 0;
    while (length < read.strText.size()) {
        // The leading :: is needed because the local variable read hides the system call.
        const ssize_t got = ::read(file, read.strText.data() + length, read.strText.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            read.strReason = std::strerror(errno);
            close(file);
            read.strText.clear();
            return read;
        }
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    close(file);
    if (length > mostBytes) {
        read.strText.clear();
        read.outcome = BoundedFileRead::Outcome::TooLarge;
        return read;
    }
    // Cuts off the zero bytes that resize put after the data actually read.
    read.strText.resize(length);
    read.outcome = BoundedFileRead::Outcome::Read;
    return read;
}

} // namespace ravelin
