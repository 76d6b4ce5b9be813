/*
 * Reads and saves documents by path and puts each path that succeeded at the front of the
 * recent-files list. A failure returns early through VELLORAN_TRY, so a failed read or save leaves
 * the recent list alone.
 */
#include "commands/documents.hpp"

#include "commands/atomic_file.hpp"
#include "commands/file_io.hpp"
#include "commands/recent_files.hpp"

namespace velloran::commands {

result<OpenedFile> read_file_path(const Environment& env, const std::string& path)
{
    std::string content = VELLORAN_TRY(read_text_file(path));
    add_to_recent(env, path);
    return OpenedFile{path, std::move(content)};
}

result<> save_file_path(const Environment& env, const std::string& path, std::string_view content)
{
    VELLORAN_TRY(write_file_atomically(path, content));
    add_to_recent(env, path);
    return {};
}

result<> save_binary_file(const Environment& env, const std::string& path, std::span<const std::uint8_t> content)
{
    // The bytes are only viewed as chars, not converted, so binary content takes the same atomic
    // write unchanged.
    std::string_view bytes(reinterpret_cast<const char*>(content.data()), content.size());
    return save_file_path(env, path, bytes);
}

} // namespace velloran::commands
