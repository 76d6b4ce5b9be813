#include "commands/file_io.hpp"
#include "commands/system.hpp"
#include "commands/unicode.hpp"
#include "commands/vault.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace velloran::commands {
namespace detail {

constexpr std::array<std::string_view, 5> markdown_suffixes = {".md", ".markdown", ".mdown", ".mkd", ".mkdn"};

bool has_markdown_suffix(std::string_view name)
{
    // Cheap guard: every suffix ends in "d", "n" or "D"/"N" before lowering.
    if (name.size() < 4)
        return false;
    unsigned char last = ascii_lower(static_cast<unsigned char>(name.back()));
    if (last != 'd' && last != 'n' && static_cast<unsigned char>(name.back()) < 0x80)
        return false;
    std::string lowered = to_lower(name);
    for (auto suffix : markdown_suffixes) {
        if (lowered.size() > suffix.size() && lowered.ends_with(suffix))
            return true;
    }
    return false;
}

bool is_skipped_name(std::string_view name)
{
    return name.starts_with('.') || name == "target" || name == "node_modules";
}

// Identifies a folder whatever path reaches it.
struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

// The folders from the root down to the one being walked.
using FolderPath = std::vector<FolderId>;

bool is_special_file(unsigned char type)
{
    return type == DT_FIFO || type == DT_CHR || type == DT_BLK || type == DT_SOCK;
}

// `folder_fd` is open on `folder`; `path` ends with `folder`'s own id.
result<> walk_folder(OwnedFd folder_fd, const std::string& folder, int depth, std::size_t limit, FolderPath& path,
    std::vector<VaultEntry>& found)
{
    auto dir = VELLORAN_TRY(adopt_directory(std::move(folder_fd)));

    while (found.size() < limit) {
        struct dirent* entry = dir.next();
        if (entry == nullptr)
            break;
        std::string_view raw_name(entry->d_name);
        std::string_view name = is_valid_utf8(raw_name) ? raw_name : std::string_view();
        if (is_skipped_name(raw_name.starts_with('.') ? raw_name : name))
            continue;

        // Pipes, sockets and devices are never notes, and reading one could
        // hang or never end.
        if (is_special_file(entry->d_type))
            continue;
        bool is_folder = entry->d_type == DT_DIR;
        bool known = entry->d_type == DT_DIR || entry->d_type == DT_REG;
        struct stat info {};
        bool have_info = false;
        if (!known) {
            // Links (and file systems that leave the type open) need the
            // target's metadata to know whether to walk in.
            have_info = ::fstatat(dir.fd(), entry->d_name, &info, 0) == 0;
            is_folder = have_info && S_ISDIR(info.st_mode);
            if (have_info && !is_folder && !S_ISREG(info.st_mode))
                continue;
        }

        if (is_folder) {
            if (depth + 1 > vault_depth_limit)
                continue;
            auto child = VELLORAN_TRY(sys::open_at(dir.fd(), entry->d_name, O_RDONLY | O_DIRECTORY));
            auto child_info = VELLORAN_TRY(sys::fstat(child.get()));
            // A link back to a folder on the way down would repeat the walk
            // below it over and over until the depth limit: walk it once.
            FolderId id{child_info.st_dev, child_info.st_ino};
            if (std::find(path.begin(), path.end(), id) != path.end())
                continue;
            path.push_back(id);
            auto walked = walk_folder(std::move(child), join_path(folder, raw_name), depth + 1, limit, path, found);
            path.pop_back();
            VELLORAN_TRY(walked);
            continue;
        }

        if (!has_markdown_suffix(name))
            continue;
        if (known)
            have_info = ::fstatat(dir.fd(), entry->d_name, &info, 0) == 0;
        found.push_back(VaultEntry{
            .path = join_path(folder, raw_name),
            .name = std::string(name),
            .size = have_info ? static_cast<std::uint64_t>(info.st_size) : 0,
            .modified_ms = have_info ? static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000
                                     : 0,
        });
    }
    return {};
}

} // namespace detail

result<std::vector<VaultEntry>> walk_vault(const std::string& root, std::size_t limit)
{
    std::vector<VaultEntry> found;
    auto fd = VELLORAN_TRY(sys::open(root, O_RDONLY | O_DIRECTORY));
    auto info = VELLORAN_TRY(sys::fstat(fd.get()));
    detail::FolderPath path{{info.st_dev, info.st_ino}};
    VELLORAN_TRY(detail::walk_folder(std::move(fd), root, 0, limit, path, found));
    return found;
}

} // namespace velloran::commands
