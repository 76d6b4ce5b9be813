/*
 * Keeps the recently used paths as a JSON array in the data directory, newest first. Reading
 * creates nothing and takes no lock, while clearing and adding take the data-file lock and replace
 * the file atomically. Adding loads the stored list, drops missing paths and any earlier copy of
 * the new one, puts it first and trims to the limit.
 */
#include "commands/recent_files.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"
#include "commands/file_lock.hpp"
#include "commands/json_reader.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velloran::commands {
namespace detail {

// The stored list as written, or empty when it is not a JSON array of
// strings. A file that cannot be read or is not UTF-8 is an error.
result<std::vector<std::string>> load_stored_list(const std::string& file)
{
    // A missing file is an empty list, not an error.
    if (!path_exists(file))
        return std::vector<std::string>{};
    std::string text = VELLORAN_TRY(read_text_file(file));
    std::vector<std::string> list;
    auto value = parse_json(text);
    // Unparsable JSON or a non-array counts as empty rather than failing.
    if (!value || !value->is_array())
        return list;
    for (const auto& element : *value) {
        // One non-string element discards the whole list.
        if (!element.is_string())
            return std::vector<std::string>{};
        list.push_back(element.get<std::string>());
    }
    return list;
}

std::string layout(const std::vector<std::string>& list)
{
    return nlohmann::json(list).dump(2, ' ', /*ensure_ascii=*/false);
}

} // namespace detail

result<std::vector<std::string>> get_recent_files(const Environment& env)
{
    auto dir = resolve_data_dir(env);
    if (!dir)
        return failure(user_data_dir_error(dir.error()));
    auto list = VELLORAN_TRY(detail::load_stored_list(join_path(*dir, recent_files_name)));
    // The filtered list is not written back; missing paths stay stored until the next add.
    std::erase_if(list, [](const std::string& path) { return !path_exists(path); });
    return list;
}

result<> clear_recent_files(const Environment& env)
{
    auto dir = ensure_data_dir(env);
    if (!dir)
        return failure(user_data_dir_error(dir.error()));
    auto lock = VELLORAN_TRY(DataFileLock::acquire(*dir));
    return write_file_atomically(join_path(*dir, recent_files_name), "[]");
}

void add_to_recent(const Environment& env, const std::string& path)
{
    auto dir = ensure_data_dir(env);
    if (!dir)
        return;
    auto lock = DataFileLock::acquire(*dir);
    if (!lock)
        return;
    std::string file = join_path(*dir, recent_files_name);

    auto loaded = detail::load_stored_list(file);
    // An unreadable list restarts from empty, and the write below overwrites it.
    std::vector<std::string> list = loaded ? std::move(*loaded) : std::vector<std::string>{};
    std::erase_if(list, [&](const std::string& entry) { return !path_exists(entry) || entry == path; });
    list.insert(list.begin(), path);
    // With ten entries and a new path, the eleventh, the oldest, is dropped.
    if (list.size() > recent_files_limit)
        list.resize(recent_files_limit);
    // Best effort: the command that triggered the update has already succeeded.
    (void)write_file_atomically(file, detail::layout(list));
}

} // namespace velloran::commands
