/*
 * Takes over the journal entries that ended instances left behind, and for each titled entry
 * compares its file as it is now with the stamp the entry recorded. The adoption hands over the
 * entries and the names of unreadable ones. Each entry becomes a RecoveredDocument, with the
 * file's current text attached when it can be read.
 */
#include "commands/document_recovery.hpp"

#include <sys/stat.h>

namespace velloran::commands {

result<Recovery> recover_documents(RecoveryJournal& journal)
{
    auto adoption = VELLORAN_TRY(journal.adopt());
    Recovery recovery;
    recovery.unreadable = std::move(adoption.unreadable);
    for (auto& adopted : adoption.entries) {
        RecoveredDocument document{std::move(adopted.key), std::move(adopted.entry), std::nullopt, std::nullopt};
        if (const auto& path = document.entry.path) {
            struct stat info {};
            // A path that cannot be stat'ed, or that is not a regular file (a folder, say), counts
            // as missing. An entry without a path keeps `file` unset.
            if (::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                document.file = RecoveredFile::missing;
            } else if (auto read = read_stamped(*path)) {
                const auto& known = document.entry.stamp;
                // An entry with no recorded stamp always counts as changed, since there is nothing
                // to compare against.
                document.file = known && same_content(*known, read->stamp) ? RecoveredFile::same : RecoveredFile::changed;
                document.on_disk = std::move(*read);
            } else {
                document.file = RecoveredFile::unreadable;
            }
        }
        recovery.documents.push_back(std::move(document));
    }
    return recovery;
}

} // namespace velloran::commands
