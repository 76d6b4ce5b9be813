#include "commands/file_io.hpp"

#include "commands/os_error.hpp"
#include "commands/unicode.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velloran::commands {

result<> read_whole_file(const std::string& path, std::string& buffer)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failure(last_os_error_text());
    struct stat info {};
    std::size_t expected = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        expected = static_cast<std::size_t>(info.st_size);

    // One read for the size the file reports, one more to see the end (the
    // file may have grown, or be a pipe-like thing that reports no size).
    buffer.resize(expected + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == buffer.size())
            buffer.resize(buffer.size() * 2 + 4096);
        ssize_t count = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            int code = errno;
            ::close(fd);
            return failure(os_error_text(code));
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    ::close(fd);
    buffer.resize(filled);
    return {};
}

result<std::string> read_text_file(const std::string& path)
{
    std::string content;
    VELLORAN_TRY_VOID(read_whole_file(path, content));
    if (!is_valid_utf8(content))
        return failure(std::string(not_utf8_text));
    return content;
}

bool path_exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string join_path(std::string_view folder, std::string_view name)
{
    std::string joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined.append(folder);
    if (!joined.empty() && joined.back() != '/')
        joined.push_back('/');
    joined.append(name);
    return joined;
}

} // namespace velloran::commands
