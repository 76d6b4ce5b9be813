/*
 * Converts a Session to and from its JSON layout and keeps it as session.json in the data folder.
 * Both JSON flavours share one templated reader, so every source of a session is filtered the same
 * way. read_session finds the folder without creating it, checks the file's size with stat, reads
 * and parses it, and turns any failure along the way into an empty Session. write_session creates
 * the folder, serializes the session, then takes the data files' lock and replaces the file
 * atomically.
 */
#include "commands/session_store.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"
#include "commands/file_lock.hpp"
#include "commands/json_reader.hpp"
#include "commands/unicode.hpp"

#include <sys/stat.h>

namespace velloran::commands {

namespace {

// A missing key, or a value that is not an unsigned integer (a negative or fractional number, a
// string), reads as 0 instead of dropping the tab.
template <typename Json>
std::uint64_t offset_in(const Json& entry, const char* key)
{
    auto found = entry.find(key);
    if (found == entry.end() || !found->is_number_unsigned())
        return 0;
    return found->template get<std::uint64_t>();
}

template <typename Json>
Session read_session_value(const Json& value)
{
    Session session;
    if (!value.is_object())
        return session;
    auto tabs = value.find("tabs");
    if (tabs == value.end() || !tabs->is_array())
        return session;
    std::size_t wanted_active = 0;
    if (auto active = value.find("active"); active != value.end() && active->is_number_unsigned())
        wanted_active = active->template get<std::size_t>();
    bool active_kept = false;
    for (std::size_t index = 0; index < tabs->size(); ++index) {
        const auto& entry = (*tabs)[index];
        if (!entry.is_object())
            continue;
        auto path = entry.find("path");
        if (path == entry.end() || !path->is_string())
            continue;
        const auto& text = path->template get_ref<const std::string&>();
        // A relative path would be read against whatever folder the next
        // start happens to run in.
        if (!text.starts_with('/') || !is_valid_utf8(text))
            continue;
        // The active index is matched against positions in the input array but stored as a
        // position among the kept tabs: with [bad, a, b] and active 2, bad is skipped, b lands at
        // index 1, so active becomes 1.
        if (index == wanted_active) {
            session.active = session.tabs.size();
            active_kept = true;
        }
        session.tabs.push_back({text, offset_in(entry, "cursor"), offset_in(entry, "top")});
    }
    // An active entry that was dropped or lay past the end leaves the first kept tab active.
    if (!active_kept)
        session.active = 0;
    return session;
}

} // namespace

Session session_from_json(const nlohmann::json& value) { return read_session_value(value); }

Session session_from_json(const nlohmann::ordered_json& value) { return read_session_value(value); }

nlohmann::json session_to_json(const Session& session)
{
    auto tabs = nlohmann::json::array();
    for (const auto& tab : session.tabs)
        tabs.push_back({{"path", tab.path}, {"cursor", tab.cursor}, {"top", tab.top}});
    return {{"tabs", std::move(tabs)}, {"active", session.active}};
}

Session read_session(const Environment& env)
{
    auto dir = resolve_data_dir(env);
    if (!dir)
        return {};
    const std::string file = join_path(*dir, session_name);
    struct stat info {};
    // A missing file, a failed stat or a file over the limit gives no session, and the file is
    // never read.
    if (::stat(file.c_str(), &info) != 0 || static_cast<std::uint64_t>(info.st_size) > session_size_limit)
        return {};
    // Writers replace the file by rename, so this read sees one whole record.
    auto text = read_text_file(file);
    if (!text)
        return {};
    auto value = parse_json(*text);
    return value ? session_from_json(*value) : Session{};
}

result<> write_session(const Environment& env, const Session& session)
{
    auto dir = VELLORAN_TRY(ensure_data_dir(env));
    // Invalid UTF-8 in a string is replaced rather than thrown on, and the text is built before
    // the lock so the lock covers only the write.
    const std::string bytes = session_to_json(session).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // The lock lives until the function returns, so the atomic write runs while it is held.
    auto lock = VELLORAN_TRY(DataFileLock::acquire(dir));
    return write_file_atomically(join_path(dir, session_name), bytes);
}

} // namespace velloran::commands
