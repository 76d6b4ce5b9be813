#include "commands/file_io.hpp"

#include "commands/os_error.hpp"
#include "commands/unicode.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velloran::commands {

std::string not_regular_file_text(mode_t mode)
{
    if (S_ISDIR(mode))
        return os_error_text(EISDIR);
    const char* kind = S_ISFIFO(mode) ? "a named pipe" : S_ISSOCK(mode) ? "a socket" : "a device";
    return std::string(not_regular_file_prefix) + kind + ")";
}

result<RegularFile> open_regular_file(const std::string& path)
{
    // O_NONBLOCK: opening a named pipe must not wait for a writer; the check
    // below then refuses it. Reading a regular file is unaffected.
    auto fd = VELLORAN_TRY(sys::open(path, O_RDONLY | O_NONBLOCK));
    auto info = VELLORAN_TRY(sys::fstat(fd.get()));
    // A pipe or a device may never end (/dev/zero) or never answer.
    if (!S_ISREG(info.st_mode))
        return failure(not_regular_file_text(info.st_mode));
    return RegularFile{std::move(fd), info};
}

result<> read_whole_file(const std::string& path, std::string& buffer)
{
    auto file = VELLORAN_TRY(open_regular_file(path));
    return read_open_file(file, buffer);
}

result<> read_open_file(const RegularFile& file, std::string& buffer)
{
    std::size_t expected = static_cast<std::size_t>(file.info.st_size);

    // One read for the size the file reports, one more to see the end (the
    // file may have grown, or be a /proc file that reports no size).
    buffer.resize(expected + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == buffer.size())
            buffer.resize(buffer.size() * 2 + 4096);
        ssize_t count = ::read(file.fd.get(), buffer.data() + filled, buffer.size() - filled);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failure(last_os_error_text());
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    buffer.resize(filled);
    return {};
}

result<std::string> read_text_file(const std::string& path)
{
    std::string content;
    VELLORAN_TRY(read_whole_file(path, content));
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

std::string_view parent_of(std::string_view path)
{
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace velloran::commands
