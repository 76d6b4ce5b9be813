/*
 * Turns the JSON arguments of each document command into a call on the command layer, then shapes
 * the outcome into the reply the page receives. Every function decodes all of its arguments with
 * VELLORAN_TRY before it does any file work, so a missing or mistyped argument returns its error
 * text before any file is touched. A failure from the command layer passes back the same way. The
 * functions share nothing but the DocumentServices they are given. Reply keys appear in the order
 * they are built here.
 */
#include "bridge/document_commands.hpp"

#include "bridge/arguments.hpp"
#include "commands/document_recovery.hpp"
#include "commands/file_history.hpp"
#include "commands/stamped_documents.hpp"

namespace velloran::bridge {
namespace {

json stamp_or_null(const std::optional<commands::DiskStamp>& stamp)
{
    // A missing stamp becomes JSON null rather than an absent key, so a reply built with this
    // always carries its "stamp" member.
    return stamp ? json(commands::stamp_to_json(*stamp)) : json(nullptr);
}

const char* file_text(commands::RecoveredFile file)
{
    // There is no default branch: `unreadable` breaks out of the switch to the final return, and
    // that return also answers any value outside the named cases.
    switch (file) {
    case commands::RecoveredFile::same:
        return "same";
    case commands::RecoveredFile::changed:
        return "changed";
    case commands::RecoveredFile::missing:
        return "missing";
    case commands::RecoveredFile::unreadable:
        break;
    }
    return "unreadable";
}

} // namespace

result<json> read_document(const DocumentServices& services, std::string_view name, const json& args)
{
    auto path = VELLORAN_TRY(string_arg(args, name, "path"));
    // If "recent" is absent it defaults to true; when it is false, the document is read with
    // Remember::no.
    const bool remember = VELLORAN_TRY(optional_bool_arg(args, name, "recent", true));
    auto read = VELLORAN_TRY(commands::read_document(services.env, services.watched, path,
        remember ? commands::Remember::yes : commands::Remember::no));
    return json{{"path", std::move(path)}, {"content", std::move(read.content)},
        {"stamp", commands::stamp_to_json(read.stamp)}};
}

result<json> save_document(const DocumentServices& services, std::string_view name, const json& args)
{
    auto path = VELLORAN_TRY(string_arg(args, name, "path"));
    auto content = VELLORAN_TRY(string_arg(args, name, "content"));
    auto expected = VELLORAN_TRY(stamp_arg(args, name, "expected"));
    auto previous = VELLORAN_TRY(optional_string_arg(args, name, "previous"));
    // An empty "previous" string is passed on as no previous text at all, so the command layer
    // never sees an empty previous value.
    auto saved = VELLORAN_TRY(commands::save_document(services.env, services.watched, path, content, expected,
        previous.empty() ? std::nullopt : std::optional(std::move(previous))));
    // A conflict answers only {"conflict": true}, with no stamp and no copy name.
    if (saved.conflict)
        return json{{"conflict", true}};
    // On success the stamp may still be null if the save returned none, and "conflictCopy" is
    // added only when the save reports one.
    json reply{{"stamp", stamp_or_null(saved.stamp)}};
    if (saved.conflict_copy)
        reply["conflictCopy"] = std::move(*saved.conflict_copy);
    return reply;
}

result<json> journal_write(const DocumentServices& services, std::string_view name, const json& args)
{
    auto key = VELLORAN_TRY(string_arg(args, name, "key"));
    auto seq = VELLORAN_TRY(u64_arg(args, name, "seq"));
    commands::JournalEntry entry;
    // A JSON null "path" leaves the entry's path empty; otherwise the entry's path holds the
    // string.
    entry.path = VELLORAN_TRY(string_or_null_arg(args, name, "path"));
    entry.content = VELLORAN_TRY(string_arg(args, name, "content"));
    entry.stamp = VELLORAN_TRY(stamp_arg(args, name, "stamp"));
    return null_reply(services.journal.write(key, seq, entry));
}

result<json> journal_remove(const DocumentServices& services, std::string_view name, const json& args)
{
    auto key = VELLORAN_TRY(string_arg(args, name, "key"));
    auto seq = VELLORAN_TRY(u64_arg(args, name, "seq"));
    return null_reply(services.journal.remove(key, seq));
}

result<json> recover_documents(const DocumentServices& services, std::string_view, const json&)
{
    // Both arrays are present even when journaling is off, so the page always receives the same
    // shape; with journaling off, the journal is never read.
    json reply{{"journaling", services.journaling}, {"documents", json::array()}, {"unreadable", json::array()}};
    if (!services.journaling)
        return reply;
    auto recovery = VELLORAN_TRY(commands::recover_documents(services.journal));
    for (auto& document : recovery.documents) {
        // "disk" stays null unless the recovery found on-disk content for this document, and
        // "file" is null when there is no comparison result.
        json disk = nullptr;
        if (document.on_disk)
            disk = json{{"content", std::move(document.on_disk->content)},
                {"stamp", commands::stamp_to_json(document.on_disk->stamp)}};
        reply["documents"].push_back(json{{"key", std::move(document.key)},
            {"path", document.entry.path ? json(*document.entry.path) : json(nullptr)},
            {"content", std::move(document.entry.content)}, {"stamp", stamp_or_null(document.entry.stamp)},
            {"file", document.file ? json(file_text(*document.file)) : json(nullptr)}, {"disk", std::move(disk)}});
    }
    // This replaces the empty array set above with whatever the recovery could not read.
    reply["unreadable"] = std::move(recovery.unreadable);
    return reply;
}

result<json> history_list(const DocumentServices& services, std::string_view name, const json& args)
{
    auto path = VELLORAN_TRY(string_arg(args, name, "path"));
    auto versions = VELLORAN_TRY(commands::list_file_history(services.env, path));
    json reply = json::array();
    // Each version becomes {id, time, size}, in the order list_file_history returned them.
    for (auto& version : versions)
        reply.push_back(json{{"id", std::move(version.id)}, {"time", version.time_ms}, {"size", version.size}});
    return reply;
}

result<json> history_read(const DocumentServices& services, std::string_view name, const json& args)
{
    auto path = VELLORAN_TRY(string_arg(args, name, "path"));
    auto id = VELLORAN_TRY(string_arg(args, name, "id"));
    auto content = VELLORAN_TRY(commands::read_file_history(services.env, path, id));
    return json{{"content", std::move(content)}};
}

result<json> history_snapshot(const DocumentServices& services, std::string_view name, const json& args)
{
    auto path = VELLORAN_TRY(string_arg(args, name, "path"));
    auto content = VELLORAN_TRY(string_arg(args, name, "content"));
    auto kept = VELLORAN_TRY(commands::snapshot_file_history(services.env, path, content));
    return json{{"kept", kept}};
}

} // namespace velloran::bridge
