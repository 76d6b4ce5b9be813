/*
 * Maps the page's command names to handlers and runs them against one shared State. Each handler
 * decodes its own arguments with the bridge decoders, calls the matching commands function with
 * the state's environment, and turns the outcome into a JSON reply (null_reply for those that
 * answer nothing). The registry is a fixed array searched by name, both by knows and again by run,
 * so an unknown name is refused in either place. stamp hands out increasing numbers, and run
 * passes them to the handler; of the handlers shown, only set_settings reads them.
 */
#include "bridge/command_table.hpp"

#include "bridge/arguments.hpp"
#include "bridge/document_commands.hpp"
#include "commands/default_app.hpp"
#include "commands/documents.hpp"
#include "commands/first_run.hpp"
#include "commands/image_import.hpp"
#include "commands/local_image.hpp"
#include "commands/recent_files.hpp"
#include "commands/settings_store.hpp"
#include "commands/unicode.hpp"
#include "commands/vault.hpp"

#include <algorithm>
#include <array>

namespace velloran::bridge {

// Every handler gets this state by const reference; after construction only next_stamp and the
// mutable settings_sequence are changed through it.
struct CommandTable::State {
    commands::Environment env;
    // Starts at 1, so the first call stamped gets 1.
    std::atomic<std::uint64_t> next_stamp{1};
    // Guarded by commands::DataFileLock, which set_settings holds while it
    // reads and updates it.
    mutable commands::SettingsSequence settings_sequence;
    std::shared_ptr<commands::WatchedFiles> watched;
    std::shared_ptr<commands::RecoveryJournal> journal;
    // Set off in the constructor when VELLORAN_NO_RECOVERY is "1", and handed on to every document
    // command through documents().
    bool journaling = true;

    // Built anew for each document call from this state's environment, watched files, journal and
    // journaling flag.
    DocumentServices documents() const { return DocumentServices{env, *watched, *journal, journaling}; }
};

namespace detail {

using State = CommandTable::State;
using Handler = result<json> (*)(const State&, std::string_view name, const json& args, std::uint64_t stamp);

// Every entry is sent with isDir false, whatever its path.
json to_json(const commands::VaultEntry& entry)
{
    // JSON text must be UTF-8; a path that is not shows U+FFFD in its place.
    return json{{"path", commands::to_valid_utf8(entry.path)}, {"name", entry.name}, {"isDir", false},
        {"size", entry.size}, {"modified", entry.modified_ms}};
}

json to_json(const commands::SearchHit& hit)
{
    return json{{"path", commands::to_valid_utf8(hit.path)}, {"line", hit.line}, {"text", hit.text}};
}

template <typename T>
result<json> array_of(commands::result<std::vector<T>> outcome)
{
    auto items = VELLORAN_TRY(std::move(outcome));
    json array = json::array();
    for (const auto& item : items)
        array.push_back(to_json(item));
    return array;
}

result<json> read_file_path(const State& state, std::string_view name, const json& args, std::uint64_t)
{
    auto path = VELLORAN_TRY(string_arg(args, name, "path"));
    auto opened = VELLORAN_TRY(commands::read_file_path(state.env, path));
    return json{{"path", std::move(opened.path)}, {"content", std::move(opened.content)}};
}

result<json> save_file_path(const State& state, std::string_view name, const json& args, std::uint64_t)
{
    auto path = VELLORAN_TRY(string_arg(args, name, "path"));
    auto content = VELLORAN_TRY(string_arg(args, name, "content"));
    return null_reply(commands::save_file_path(state.env, path, content));
}

result<json> save_binary_file(const State& state, std::string_view name, const json& args, std::uint64_t)
{
    auto path = VELLORAN_TRY(string_arg(args, name, "path"));
    auto content = VELLORAN_TRY(bytes_arg(args, name, "content"));
    return null_reply(commands::save_binary_file(state.env, path, content));
}

result<json> local_path_kind(const State&, std::string_view name, const json& args, std::uint64_t)
{
    auto path = VELLORAN_TRY(string_arg(args, name, "path"));
    // Each of the three present kinds has its word; missing, and any value outside the four cases,
    // reach the "missing" after the switch.
    switch (commands::local_path_kind(path)) {
    case commands::LocalPathKind::file:
        return json("file");
    case commands::LocalPathKind::folder:
        return json("folder");
    case commands::LocalPathKind::other:
        return json("other");
    case commands::LocalPathKind::missing:
        break;
    }
    return json("missing");
}

json to_json(const commands::ImportedImage& image)
{
    return json{{"name", commands::to_valid_utf8(image.name)}, {"path", commands::to_valid_utf8(image.path)}};
}

result<json> save_image(const State&, std::string_view name, const json& args, std::uint64_t)
{
    auto document = VELLORAN_TRY(string_arg(args, name, "document"));
    auto folder = VELLORAN_TRY(string_arg(args, name, "folder"));
    auto file_name = VELLORAN_TRY(string_arg(args, name, "name"));
    // The image arrives as base64 text, so a malformed payload fails here, before
    // commands::save_image is called.
    auto bytes = VELLORAN_TRY(base64_arg(args, name, "data"));
    return to_json(VELLORAN_TRY(commands::save_image(document, folder, file_name, bytes)));
}

result<json> copy_image(const State&, std::string_view name, const json& args, std::uint64_t)
{
    auto document = VELLORAN_TRY(string_arg(args, name, "document"));
    auto folder = VELLORAN_TRY(string_arg(args, name, "folder"));
    auto source = VELLORAN_TRY(string_arg(args, name, "source"));
    return to_json(VELLORAN_TRY(commands::copy_image(document, folder, source)));
}

result<json> get_recent_files(const State& state, std::string_view, const json&, std::uint64_t)
{
    auto list = VELLORAN_TRY(commands::get_recent_files(state.env));
    return json(std::move(list));
}

result<json> clear_recent_files(const State& state, std::string_view, const json&, std::uint64_t)
{
    return null_reply(commands::clear_recent_files(state.env));
}

result<json> get_settings(const State& state, std::string_view, const json&, std::uint64_t)
{
    auto value = VELLORAN_TRY(commands::get_settings(state.env));
    // The store's objects are key-sorted; the reply keeps that order.
    return json(value);
}

result<json> set_settings(const State& state, std::string_view name, const json& args, std::uint64_t stamp)
{
    auto settings = VELLORAN_TRY(value_arg(args, name, "settings"));
    // The store writes keys sorted, whatever order the page sent them in.
    return null_reply(commands::set_settings(state.env, nlohmann::json(settings), stamp, state.settings_sequence));
}

result<json> set_vault_root(const State& state, std::string_view name, const json& args, std::uint64_t)
{
    auto root = VELLORAN_TRY(string_arg(args, name, "root"));
    return null_reply(commands::set_vault_root(state.env, root));
}

result<json> get_vault_root(const State& state, std::string_view, const json&, std::uint64_t)
{
    auto root = commands::get_vault_root(state.env);
    // No root set gives null, not an error.
    return root ? json(std::move(*root)) : json(nullptr);
}

result<json> list_vault_files(const State&, std::string_view name, const json& args, std::uint64_t)
{
    auto root = VELLORAN_TRY(string_arg(args, name, "root"));
    return array_of(commands::list_vault_files(root));
}

// The page reads a listing of 100,000 entries without holding its thread for
// long: the objects come as text, a batch of entries to a line, which it
// parses a line at a time between frames. Sent as one array instead, the whole
// listing became objects at once on the page's thread (and the host's).
result<json> list_vault_batches(const State&, std::string_view name, const json& args, std::uint64_t)
{
    auto root = VELLORAN_TRY(string_arg(args, name, "root"));
    auto entries = VELLORAN_TRY(commands::list_vault_files(root));
    std::string text;
    json batch = json::array();
    // A line is closed each time vault_listing_batch entries are held and after the last entry, so
    // N entries give N / vault_listing_batch lines rounded up, the last possibly shorter, each
    // ending in a newline. No entries give an empty string.
    for (std::size_t index = 0; index < entries.size(); ++index) {
        batch.push_back(to_json(entries[index]));
        if (batch.size() == vault_listing_batch || index + 1 == entries.size()) {
            text += encode_reply(batch);
            text += '\n';
            batch = json::array();
        }
    }
    // The whole listing goes back as one JSON string of lines, not as an array of objects.
    return json(std::move(text));
}

result<json> create_note(const State&, std::string_view name, const json& args, std::uint64_t)
{
    auto path = VELLORAN_TRY(string_arg(args, name, "path"));
    return json(VELLORAN_TRY(commands::create_note(path)));
}

result<json> search_vault(const State&, std::string_view name, const json& args, std::uint64_t)
{
    auto root = VELLORAN_TRY(string_arg(args, name, "root"));
    auto query = VELLORAN_TRY(string_arg(args, name, "query"));
    return array_of(commands::search_vault(root, query));
}

result<json> first_run_check(const State& state, std::string_view, const json&, std::uint64_t)
{
    auto first = VELLORAN_TRY(commands::first_run_check(state.env));
    return json{{"is_first_run", first}};
}

result<json> first_run_complete(const State& state, std::string_view, const json&, std::uint64_t)
{
    return null_reply(commands::first_run_complete(state.env));
}

result<json> open_default_apps_settings(const State& state, std::string_view, const json&, std::uint64_t)
{
    return null_reply(commands::make_default_app(state.env));
}

result<json> get_app_version(const State&, std::string_view, const json&, std::uint64_t)
{
    return json(std::string(app_version));
}

// Adapts a DocumentServices command to the Handler signature: the stamp is dropped and the
// services are built from the state for this one call.
template <result<json> (*Command)(const DocumentServices&, std::string_view, const json&)>
result<json> document_command(const State& state, std::string_view name, const json& args, std::uint64_t)
{
    return Command(state.documents(), name, args);
}

struct Entry {
    std::string_view name;
    Handler handler;
};

// The whole host interface; a name not here is not answered.
constexpr std::array<Entry, 28> registry{{
    {"read_file_path", read_file_path},
    {"save_file_path", save_file_path},
    {"save_binary_file", save_binary_file},
    {"local_path_kind", local_path_kind},
    {"save_image", save_image},
    {"copy_image", copy_image},
    {"get_recent_files", get_recent_files},
    {"clear_recent_files", clear_recent_files},
    {"get_settings", get_settings},
    {"set_settings", set_settings},
    {"set_vault_root", set_vault_root},
    {"get_vault_root", get_vault_root},
    {"list_vault_files", list_vault_files},
    {"list_vault_batches", list_vault_batches},
    {"search_vault", search_vault},
    {"create_note", create_note},
    {"first_run_check", first_run_check},
    {"first_run_complete", first_run_complete},
    {"open_default_apps_settings", open_default_apps_settings},
    {"get_app_version", get_app_version},
    {"read_document", document_command<bridge::read_document>},
    {"save_document", document_command<bridge::save_document>},
    {"journal_write", document_command<bridge::journal_write>},
    {"journal_remove", document_command<bridge::journal_remove>},
    {"recover_documents", document_command<bridge::recover_documents>},
    {"history_list", document_command<bridge::history_list>},
    {"history_read", document_command<bridge::history_read>},
    {"history_snapshot", document_command<bridge::history_snapshot>},
}};

const Entry* find(std::string_view name)
{
    // A linear search over the 28 names, made by knows and again by run for each call.
    auto found = std::find_if(registry.begin(), registry.end(), [&](const Entry& entry) { return entry.name == name; });
    return found == registry.end() ? nullptr : &*found;
}

} // namespace detail

CommandTable::CommandTable(commands::Environment env, std::shared_ptr<commands::WatchedFiles> watched,
    std::shared_ptr<commands::RecoveryJournal> journal)
    : m_state(std::make_unique<State>())
{
    // Journaling is off only when the environment has a getenv and it returns exactly "1"; an
    // unset variable or any other value keeps it on.
    m_state->journaling = !(env.getenv && env.getenv("VELLORAN_NO_RECOVERY") == std::optional<std::string>("1"));
    // A null watched or journal pointer is replaced by a fresh object, so the state never holds a
    // null one.
    m_state->watched = watched ? std::move(watched) : std::make_shared<commands::WatchedFiles>();
    // The journal is built from env before env is moved into the state on the next line; moving it
    // first would hand the journal an emptied environment.
    m_state->journal = journal ? std::move(journal) : std::make_shared<commands::RecoveryJournal>(env);
    m_state->env = std::move(env);
}

CommandTable::~CommandTable() = default;

bool CommandTable::knows(std::string_view name) const
{
    return detail::find(name) != nullptr;
}

bool CommandTable::answers_at_once(std::string_view name) const
{
    // Only get_app_version, which returns a constant, is answered on the calling thread; the
    // router sends every other known command to the task pool.
    return name == "get_app_version";
}

std::uint64_t CommandTable::stamp()
{
    // fetch_add hands each call a distinct, increasing value (1, then 2, then 3) even across
    // threads; no other memory is published with it, so relaxed order is enough.
    return m_state->next_stamp.fetch_add(1, std::memory_order_relaxed);
}

result<json> CommandTable::run(std::string_view name, const json& args, std::uint64_t stamp) const
{
    const detail::Entry* entry = detail::find(name);
    // The name is checked again here because run can be called without knows; an unknown name gets
    // the same not-found text the router sends.
    if (entry == nullptr)
        return std::unexpected(not_found_text(name));
    try {
        // A handler's failure comes back as its own error text; only a thrown exception reaches
        // the catch below.
        return entry->handler(*m_state, name, args, stamp);
    } catch (...) {
        // Out of memory and the like: the page still gets its one reply.
        return std::unexpected(std::string(commands::background_task_failed_text));
    }
}

} // namespace velloran::bridge
