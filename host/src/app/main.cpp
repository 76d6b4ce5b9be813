// Velloran Pro: one window showing the embedded page, with the host's
// commands behind it.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/command_router.hpp"
#include "app/instance_id.hpp"
#include "app/startup_document.hpp"
#include "bridge/command_table.hpp"
#include "commands/data_dir.hpp"
#include "commands/environment.hpp"
#include "commands/recovery_journal.hpp"
#include "commands/session_store.hpp"
#include "commands/settings_store.hpp"
#include "commands/watched_files.hpp"
#include "platform/shell.hpp"
#include "resources/page_table.hpp"
#include "version.hpp"

namespace {

using namespace velloran;

constexpr int fatal_status = 101;
// The command line's statuses, as GNU programs use them.
constexpr int trouble_status = 1;
constexpr int usage_status = 2;
constexpr std::string_view open_external_event = "file://open-external";
constexpr std::string_view open_text_event = "file://open-text";

bool env_flag(const char* name)
{
    const char* value = std::getenv(name);
    return value && std::string_view(value) == "1";
}

[[noreturn]] void fatal(std::string_view description)
{
    std::fprintf(stderr, "error while running Velloran Pro: %.*s\n", static_cast<int>(description.size()),
                 description.data());
    std::exit(fatal_status);
}

// False when the text could not be written out whole (a closed pipe, a full disk).
bool print(std::FILE* stream, std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Every argument is examined as given, before the toolkit takes its own
    // options out of argv.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto command_line = app::parse_command_line(arguments);
    switch (command_line.request) {
    case app::Request::print_help:
        return print(stdout, app::help_text()) ? EXIT_SUCCESS : trouble_status;
    case app::Request::print_version:
        return print(stdout, app::version_text(app_version)) ? EXIT_SUCCESS : trouble_status;
    case app::Request::refuse:
        print(stderr, app::refusal_text(command_line.unknown_option));
        return usage_status;
    case app::Request::open_window:
        break;
    }
    // Read to its end before the window opens, as any filter reads its input.
    std::optional<std::string> piped_text;
    if (command_line.read_standard_input) {
        auto text = app::read_standard_input();
        if (!text) {
            print(stderr, "velloran-pro: " + text.error() + "\n");
            return trouble_status;
        }
        piped_text = std::move(*text);
    }

    const auto env = commands::Environment::from_process();
    auto watched = std::make_shared<commands::WatchedFiles>();
    auto journal = std::make_shared<commands::RecoveryJournal>(env);

    platform::ShellConfig config;
    config.page = &resources::embedded_page();
    config.watched_files = watched;
    // The user chose to close (nothing was unsaved, or they let it go): the
    // journal of this run has served, and the tabs are what the next plain
    // start opens again. Any other end keeps the journal and the former session.
    config.on_close_agreed = [journal, env](const std::optional<commands::Session>& session) {
        journal->discard();
        if (session) {
            if (auto stored = commands::write_session(env, *session); !stored)
                std::fprintf(stderr, "velloran-pro: the session was not kept: %s\n", stored.error().c_str());
        }
    };
    config.startup_session = commands::read_session(env);
    // Test and measurement hooks; off unless asked for explicitly.
    config.automation = env_flag("VELLORAN_AUTOMATION");
    config.report_first_script = env_flag("VELLORAN_BENCH");
    const auto startup_documents = app::find_startup_documents(command_line.documents);
    if (!startup_documents.empty())
        config.held_events.emplace_back(open_external_event);
    if (piped_text)
        config.held_events.emplace_back(open_text_event);
    // One small file, read before the page starts so that its first frame is
    // drawn in the user's theme, not in the defaults it would then replace.
    config.startup_settings = platform::json(commands::startup_settings(env));

    if (auto data_dir = commands::resolve_data_dir(env))
        config.instance_id = app::instance_id(*data_dir);
    config.hand_over = {startup_documents, piped_text};

    auto shell = platform::create_shell(std::move(config), argc, argv);
    if (!shell)
        fatal(shell.error());
    // A window of this instance was running and has taken the documents.
    if (!*shell)
        return EXIT_SUCCESS;

    auto table = std::make_shared<bridge::CommandTable>(env, watched, journal);
    auto& window = **shell;
    window.set_invoke_handler([table, &window](std::string_view message, platform::Reply reply) {
        app::route_invoke(table, window, message, std::move(reply));
    });
    window.set_open_handler([&window](platform::OpenRequest request) {
        // Checked again here: anything on the bus may call, not only our own starts.
        auto documents = app::find_startup_documents(request.documents);
        if (!documents.empty())
            window.emit_when_listening(open_external_event, platform::json(std::move(documents)));
        if (request.text)
            window.emit_when_listening(open_text_event, platform::json{{"text", std::move(*request.text)}});
    });
    window.show();

    // Once, as soon as the page listens: nothing else stands between start-up
    // and the documents the user asked for.
    if (!startup_documents.empty())
        window.emit_when_listening(open_external_event, platform::json(startup_documents));
    if (piped_text)
        window.emit_when_listening(open_text_event, platform::json{{"text", std::move(*piped_text)}});

    const int status = window.run();
    shell->reset();
    return status;
}
