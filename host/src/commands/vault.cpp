/*
 * Remembers the vault root in a file inside the data directory, creates empty notes and lists the
 * walked Markdown files in name order. The root is written atomically and read back forgivingly.
 * Reading yields nullopt rather than an error on any failure. Listing lower-cases each name once
 * and sorts indices so entries are moved, not copied, into order.
 */
#include "commands/vault.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"
#include "commands/os_error.hpp"
#include "commands/unicode.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

namespace velloran::commands {
namespace detail {

result<std::string> vault_root_file(const Environment& env)
{
    std::string dir = VELLORAN_TRY(ensure_data_dir(env));
    return join_path(dir, vault_root_name);
}

} // namespace detail

result<> set_vault_root(const Environment& env, const std::string& root)
{
    std::string file = VELLORAN_TRY(detail::vault_root_file(env));
    return write_file_atomically(file, root);
}

std::optional<std::string> get_vault_root(const Environment& env)
{
    auto file = detail::vault_root_file(env);
    if (!file)
        return std::nullopt;
    auto text = read_text_file(*file);
    if (!text)
        return std::nullopt;
    // Trimming keeps a trailing newline in the file out of the path; a root that is empty or no
    // longer exists gives nullopt.
    std::string root(trim_white_space(*text));
    if (root.empty() || !path_exists(root))
        return std::nullopt;
    return root;
}

result<bool> create_note(const std::string& path)
{
    // With no slash, npos + 1 wraps to 0 and the whole path is the name; the starts_with check
    // then rejects it.
    std::string name = path.substr(path.rfind('/') + 1);
    std::string failed = "Could not create " + name + ": ";
    // The size check rejects a bare ".md", and lower-casing lets ".MD" through.
    if (!path.starts_with('/') || !to_lower(name).ends_with(".md") || name.size() <= 3)
        return std::unexpected(failed + "not a Markdown file name");
    // An empty file is whole the moment it exists, so an exclusive create is
    // all the atomicity it needs, and it can never take another file's place.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Anything at that name, a link included, yields EEXIST and so false rather than an error.
        if (errno == EEXIST)
            return false;
        return std::unexpected(failed + last_os_error_text());
    }
    ::close(fd);
    return true;
}

result<std::vector<VaultEntry>> list_vault_files(const std::string& root)
{
    if (!path_exists(root))
        return std::vector<VaultEntry>{};
    std::vector<VaultEntry> walked = VELLORAN_TRY(walk_vault(root));

    // Keys are made once per entry, so ICU runs n times rather than on every comparison; names
    // stored empty (not UTF-8) sort first.
    std::vector<std::string> keys;
    keys.reserve(walked.size());
    for (const auto& entry : walked)
        keys.push_back(to_lower(entry.name));
    std::vector<std::size_t> order(walked.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // std::string compares like memcmp, i.e. by unsigned UTF-8 bytes.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<VaultEntry> sorted;
    sorted.reserve(walked.size());
    // Order holds each index once, so every entry is moved exactly once.
    for (std::size_t index : order)
        sorted.push_back(std::move(walked[index]));
    return sorted;
}

} // namespace velloran::commands
