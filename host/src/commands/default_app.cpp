#include "commands/default_app.hpp"

#include "commands/atomic_file.hpp"
#include "commands/data_dir.hpp"
#include "commands/desktop_entry.hpp"
#include "commands/file_io.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velloran::commands {
namespace detail {

// Guards the whole registration: two at once would race on the desktop
// entry and on xdg-mime's rewrite of mimeapps.list.
std::mutex registration_mutex;

std::string trimmed(std::string_view text)
{
    const auto space = " \t\r\n";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

/// Runs a helper that must succeed; its own message is the failure text.
result<std::string> run_helper(const Environment& env, std::vector<std::string> argv)
{
    if (!env.run)
        return failure(argv[0] + " is not installed");
    std::string name = argv[0] + (argv.size() > 1 ? " " + argv[1] : "");
    ProcessOutput output = VELLORAN_TRY(env.run(argv));
    if (output.status == 0)
        return trimmed(output.out);
    if (auto message = trimmed(output.err); !message.empty())
        return failure(std::move(message));
    if (auto message = trimmed(output.out); !message.empty())
        return failure(std::move(message));
    return failure(name + " failed with exit status " + std::to_string(output.status));
}

/// The first desktop entry with our ID in lookup order: the one desktops use.
std::optional<std::string> entry_in_effect(const std::vector<std::string>& folders)
{
    for (const auto& folder : folders) {
        auto path = join_path(folder, desktop_file_id);
        if (path_exists(path))
            return path;
    }
    return std::nullopt;
}

/// Writes our own entry to `folder` unless an entry already takes effect.
/// True when something was written.
result<bool> provide_entry(const Environment& env, const std::string& folder, const std::vector<std::string>& folders)
{
    const std::string own_path = join_path(folder, desktop_file_id);
    std::optional<std::string> existing = entry_in_effect(folders);
    std::string old_text;
    if (existing) {
        // An entry someone installed is theirs to keep. One we wrote may name
        // an older build of the program, so it is brought up to date.
        if (*existing != own_path)
            return false;
        auto text = read_text_file(own_path);
        if (!text || !written_by_program(*text))
            return false;
        old_text = std::move(*text);
    }

    if (!env.program_path)
        return failure("cannot find the running program");
    auto program = env.program_path();
    if (!program)
        return failure("cannot find the running program: " + program.error());
    std::string entry = desktop_entry_for(*program);
    if (entry == old_text)
        return false;
    if (auto made = ensure_directory(folder); !made)
        return failure("cannot create " + folder + ": " + made.error());
    if (auto written = write_file_atomically(own_path, entry); !written)
        return failure("cannot write " + own_path + ": " + written.error());
    return true;
}

} // namespace detail

result<> make_default_app(const Environment& env)
{
    std::lock_guard guard(detail::registration_mutex);

    auto data_home = resolve_data_home(env);
    if (!data_home)
        return failure("cannot find the folder for desktop entries: HOME is not set");
    const auto folders = application_folders(env, *data_home);
    const std::string& own_folder = folders.front();

    if (VELLORAN_TRY(detail::provide_entry(env, own_folder, folders)) && env.run) {
        // Only an optimisation for desktops that read the cache: without the
        // tool, or when it fails, they read the folder itself.
        (void)env.run({"update-desktop-database", own_folder});
    }

    std::vector<std::string> make_default{"xdg-mime", "default", std::string(desktop_file_id)};
    make_default.insert(make_default.end(), markdown_mime_types.begin(), markdown_mime_types.end());
    VELLORAN_TRY(detail::run_helper(env, std::move(make_default)));

    const std::string checked_type(markdown_mime_types.front());
    auto answer = VELLORAN_TRY(detail::run_helper(env, {"xdg-mime", "query", "default", checked_type}));
    if (answer == desktop_file_id)
        return {};
    if (answer.empty())
        return failure("xdg-mime names no default app for " + checked_type);
    return failure("xdg-mime still names " + answer + " as the default app for " + checked_type);
}

} // namespace velloran::commands
