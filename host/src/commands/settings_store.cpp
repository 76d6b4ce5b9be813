#include "commands/settings_store.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"
#include "commands/file_lock.hpp"
#include "commands/json_reader.hpp"

#include <sys/stat.h>

namespace velloran::commands {

std::string settings_layout(const nlohmann::json& value)
{
    return value.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

result<nlohmann::json> get_settings(const Environment& env)
{
    auto dir = resolve_data_dir(env);
    if (!dir)
        return failure(user_data_dir_error(dir.error()));
    std::string file = join_path(*dir, settings_name);
    if (!path_exists(file))
        return nlohmann::json::object();
    // Writers replace the file by rename, so this read sees one whole record.
    std::string text = VELLORAN_TRY(read_text_file(file));
    return parse_json(text);
}

nlohmann::json startup_settings(const Environment& env)
{
    auto dir = resolve_data_dir(env);
    if (!dir)
        return nullptr;
    struct stat info {};
    const std::string file = join_path(*dir, settings_name);
    if (::stat(file.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) > startup_settings_limit)
        return nullptr;
    auto value = get_settings(env);
    return value ? std::move(*value) : nlohmann::json(nullptr);
}

result<> set_settings(const Environment& env, const nlohmann::json& value, std::uint64_t stamp,
    SettingsSequence& sequence)
{
    auto dir = ensure_data_dir(env);
    if (!dir)
        return failure(user_data_dir_error(dir.error()));
    std::string bytes = settings_layout(value);
    auto lock = VELLORAN_TRY(DataFileLock::acquire(*dir));
    // A record that arrived earlier than the one on disk would undo a newer
    // change; the page only cares that its last record wins.
    if (stamp < sequence.last_written)
        return {};
    VELLORAN_TRY(write_file_atomically(join_path(*dir, settings_name), bytes));
    sequence.last_written = stamp;
    return {};
}

} // namespace velloran::commands
