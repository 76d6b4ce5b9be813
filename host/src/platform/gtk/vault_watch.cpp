#include "platform/gtk/vault_watch.hpp"

#include "commands/vault_watcher.hpp"
#include "platform/shell_request.hpp"

#include <glib.h>

namespace velloran::platform::gtk {

struct VaultWatch::State {
    Emit emit;
    /// Counts the roots followed: work posted for an earlier one is dropped.
    std::uint64_t generation = 0;
    std::unique_ptr<commands::VaultWatcher> watcher;
    /// The answer owed until the watches of the current root are set.
    std::optional<Reply> pending;
};

namespace {

// Hands `task` to the UI thread from the watcher's; dropped with the State.
void post(std::weak_ptr<VaultWatch::State> state, std::uint64_t generation,
    std::move_only_function<void(VaultWatch::State&)> task)
{
    struct Job {
        std::weak_ptr<VaultWatch::State> state;
        std::uint64_t generation;
        std::move_only_function<void(VaultWatch::State&)> task;
    };
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* job = static_cast<Job*>(data);
            try {
                if (auto live = job->state.lock(); live && live->generation == job->generation)
                    job->task(*live);
            } catch (...) {
                // Out of memory building the event: the page misses one batch.
            }
            return G_SOURCE_REMOVE;
        },
        new Job{std::move(state), generation, std::move(task)}, [](gpointer data) { delete static_cast<Job*>(data); });
}

} // namespace

VaultWatch::VaultWatch(Emit emit) : m_state(std::make_shared<State>())
{
    m_state->emit = std::move(emit);
}

VaultWatch::~VaultWatch()
{
    // Joins the watcher's thread; what it posted finds no State.
    m_state->watcher.reset();
}

void VaultWatch::follow(std::optional<std::string> root, Reply reply)
{
    const auto generation = ++m_state->generation;
    m_state->watcher.reset();
    if (m_state->pending) {
        m_state->pending->send(json(nullptr));
        m_state->pending.reset();
    }
    if (!root) {
        reply.send(json(nullptr));
        return;
    }
    std::weak_ptr<State> weak = m_state;
    auto report = [weak, generation, root = *root](commands::VaultChanges changes) {
        // Built here, off the UI thread: a batch can hold thousands of files.
        auto payload = vault_changed_payload(root, changes);
        post(weak, generation, [payload = std::move(payload)](State& state) { state.emit(payload); });
    };
    commands::VaultWatchOptions options;
    options.on_ready = [weak, generation] {
        post(weak, generation, [](State& state) {
            if (state.pending) {
                state.pending->send(json(nullptr));
                state.pending.reset();
            }
        });
    };
    auto watcher = commands::VaultWatcher::start(*root, std::move(report), std::move(options));
    if (!watcher) {
        reply.send(std::unexpected(watcher.error()));
        return;
    }
    m_state->pending.emplace(std::move(reply));
    m_state->watcher = std::move(*watcher);
}

} // namespace velloran::platform::gtk
