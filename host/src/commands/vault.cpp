#include "commands/vault.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"
#include "commands/unicode.hpp"

#include <algorithm>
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
    std::string root(trim_white_space(*text));
    if (root.empty() || !path_exists(root))
        return std::nullopt;
    return root;
}

result<std::vector<VaultEntry>> list_vault_files(const std::string& root)
{
    if (!path_exists(root))
        return std::vector<VaultEntry>{};
    std::vector<VaultEntry> walked = VELLORAN_TRY(walk_vault(root));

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
    for (std::size_t index : order)
        sorted.push_back(std::move(walked[index]));
    return sorted;
}

} // namespace velloran::commands
