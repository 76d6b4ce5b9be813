#include "commands/settings_store.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"
#include "commands/file_lock.hpp"

namespace velloran::commands {
namespace detail {

// The parser's messages begin with an exception id ("[json.exception.
// parse_error.101] "), which means nothing to a user.
std::string without_exception_id(std::string_view message)
{
    if (message.starts_with("[json.exception.")) {
        auto end = message.find("] ");
        if (end != std::string_view::npos)
            message.remove_prefix(end + 2);
    }
    return std::string(message);
}

} // namespace detail

std::string settings_layout(const nlohmann::json& value)
{
    return value.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

std::string json_error_text(std::string_view text)
{
    // The parser skips a byte-order mark; a JSON text may not begin with one.
    if (text.starts_with("\xEF\xBB\xBF"))
        return "parse error at line 1, column 1: syntax error while parsing value - "
               "invalid literal; expected a JSON value";
    try {
        [[maybe_unused]] auto parsed = nlohmann::json::parse(text);
        return {};
    } catch (const nlohmann::json::parse_error& error) {
        return detail::without_exception_id(error.what());
    }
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
    auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || text.starts_with("\xEF\xBB\xBF"))
        return failure(json_error_text(text));
    return value;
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
    VELLORAN_TRY_VOID(write_file_atomically(join_path(*dir, settings_name), bytes));
    sequence.last_written = stamp;
    return {};
}

} // namespace velloran::commands
