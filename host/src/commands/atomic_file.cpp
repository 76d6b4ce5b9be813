#include "commands/atomic_file.hpp"

#include "commands/conflict_copy.hpp"
#include "commands/disk_stamp.hpp"
#include "commands/file_io.hpp"
#include "commands/os_error.hpp"
#include "commands/system.hpp"
#include "commands/temporary_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <optional>

namespace velloran::commands {
namespace detail {

// Linux gives up on a chain of links after 40 as well (ELOOP).
constexpr int max_link_hops = 40;
// A file deleted and made again between every try is not saved over.
constexpr int max_replace_attempts = 8;
constexpr int max_conflict_copies_per_second = 9;

// Follows `path` through symbolic links to the file that a write through it
// would touch. A dangling link resolves to the missing target, which the
// write then creates, as open(O_CREAT) would.
result<std::string> final_target(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < max_link_hops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            return failure(last_os_error_text());
        target.resize(static_cast<std::size_t>(length));
        if (!target.empty() && target.front() != '/')
            target = join_path(parent_of(current), target);
        current = std::move(target);
    }
    return failure(os_error_text(ELOOP));
}

result<> write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failure(last_os_error_text());
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

// Claims the disk space `size` bytes need in the file before any old byte is
// overwritten, so that a full disk fails the save while the old content is
// still whole. A file system that cannot reserve space is written as before.
result<> reserve_space(int fd, std::size_t size)
{
    if (size == 0)
        return {};
    while (::fallocate(fd, 0, 0, static_cast<off_t>(size)) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EOPNOTSUPP || errno == ENOSYS)
            return {};
        return failure(last_os_error_text());
    }
    return {};
}

// Writes into the file itself, keeping its identity (hard links, a device).
// The space is reserved first and the old content cut only after the new one
// is written, so a full disk leaves it untouched; but a crash or kill during
// the write itself can leave a mix of old and new bytes. Only a rename is
// free of that, and a rename would split the file from its other links.
result<> write_in_place(const std::string& path, std::string_view bytes)
{
    // O_NONBLOCK: a named pipe without a reader fails at once instead of
    // holding a worker thread for ever.
    auto file = VELLORAN_TRY(sys::open(path, O_WRONLY | O_CREAT | O_NONBLOCK, 0666));
    const int fd = file.get();
    auto info = VELLORAN_TRY(sys::fstat(fd));
    const bool regular = S_ISREG(info.st_mode);
    if (!regular && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return failure(last_os_error_text());
    if (regular)
        VELLORAN_TRY(reserve_space(fd, bytes.size()));
    VELLORAN_TRY(write_all(fd, bytes));
    if (regular && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        return failure(last_os_error_text());
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return failure(last_os_error_text());
    return file.close();
}

enum class Outcome { written, use_in_place, conflict };

// Removes the temporary file when the save gives up on it.
struct TemporaryFile {
    std::string path;
    bool kept = false;
    ~TemporaryFile()
    {
        if (!kept && !path.empty())
            ::unlink(path.c_str());
    }
};

// What a guarded write checks the file against, and what it found.
struct Guard {
    const DiskStamp& expected;
    const std::function<void()>& before_replace;
    std::optional<std::string> conflict_copy;
};

bool is_regular(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool still_expected(const std::string& path, const DiskStamp& expected)
{
    // A path that cannot be examined is left to the write, which says why.
    auto disk = check_disk(path, expected);
    return !disk || disk->state != DiskState::changed;
}

// Gives the bytes another program wrote, now under the temporary name
// `displaced`, a name of their own beside `target`. Never replaces anything.
result<std::string> keep_as_conflict_copy(const std::string& displaced, const std::string& target)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    const std::string folder(parent_of(target));
    const std::string name = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    const std::size_t limit = name_limit(folder);
    int code = 0;
    for (int attempt = 1; attempt <= max_conflict_copies_per_second; ++attempt) {
        std::string copy = join_path(folder, conflict_copy_name(name, local, attempt, limit));
        if (folder == "." && target.find('/') == std::string::npos)
            copy = copy.substr(2); // a bare name stays bare, as the document's path was
        if (::renameat2(AT_FDCWD, displaced.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0)
            return copy;
        code = errno;
        if (code == EINVAL || code == ENOSYS) {
            // No RENAME_NOREPLACE here: link() refuses an existing name as well.
            if (::link(displaced.c_str(), copy.c_str()) == 0) {
                ::unlink(displaced.c_str());
                return copy;
            }
            code = errno;
        }
        if (code != EEXIST)
            break;
    }
    return failure(os_error_text(code));
}

// Puts the bytes in place of `target` only while it is the expected version,
// as far as the file system allows: checked once more just before, then
// swapped in with RENAME_EXCHANGE, so that what was replaced is still at hand
// to compare. A write that slipped in between is kept as a conflict copy.
result<Outcome> replace_guarded(const std::string& temporary, const std::string& target, Guard& guard,
    TemporaryFile& made)
{
    if (!still_expected(target, guard.expected))
        return Outcome::conflict;
    if (guard.before_replace)
        guard.before_replace();

    for (int attempt = 0; attempt < max_replace_attempts; ++attempt) {
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            // `temporary` now names the file that was replaced.
            if (still_expected(temporary, guard.expected) && is_regular(temporary))
                return Outcome::written; // `made` removes the old file
            auto copy = keep_as_conflict_copy(temporary, target);
            if (copy) {
                made.kept = true;
                guard.conflict_copy = std::move(*copy);
                return Outcome::written;
            }
            // No name for it: swap back, so the other program's version is
            // where it was and this save wrote nothing.
            if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
                return Outcome::conflict;
            made.kept = true;
            return failure(copy.error());
        }
        int code = errno;
        if (code == ENOENT) {
            // Nothing to swap with (the file was deleted): create it, but
            // never over one that appeared meanwhile.
            if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
                made.kept = true;
                return Outcome::written;
            }
            code = errno;
            if (code == EEXIST)
                continue; // someone made it in between: swap with that
        }
        if (code != EINVAL && code != ENOSYS)
            return failure(os_error_text(code));
        // The file system swaps nothing: the check above is all there is.
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            return failure(last_os_error_text());
        made.kept = true;
        return Outcome::written;
    }
    return Outcome::conflict;
}

result<Outcome> write_through_rename(const std::string& target, std::string_view bytes,
    const std::optional<struct stat>& existing, Guard* guard)
{
    std::string temporary;
    OwnedFd file;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temporary = temporary_path_for(target);
        file = OwnedFd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file && errno != EEXIST)
            break;
    }
    if (!file) {
        // A folder that takes no new file may still hold a writable file.
        if (existing && (errno == EACCES || errno == EPERM))
            return Outcome::use_in_place;
        return failure(last_os_error_text());
    }
    // Declared after the descriptor, so it is removed before the descriptor
    // closes: no sweep in another process ever finds it unlocked.
    TemporaryFile made{temporary};
    const int fd = file.get();
    // Held until the file is closed: tells a sweep in another process that
    // this temporary file is in use, however long the write takes.
    ::flock(fd, LOCK_EX | LOCK_NB);

    if (existing) {
        // Replacing the file would hand it to us; keep its owner.
        if ((existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())
            && ::fchown(fd, existing->st_uid, existing->st_gid) != 0)
            return Outcome::use_in_place;
        if (::fchmod(fd, existing->st_mode & 07777) != 0)
            return failure(last_os_error_text());
    }
    VELLORAN_TRY(write_all(fd, bytes));
    if (::fsync(fd) != 0)
        return failure(last_os_error_text());
    VELLORAN_TRY(file.close());

    result<Outcome> replaced = Outcome::written;
    if (guard) {
        replaced = replace_guarded(temporary, target, *guard, made);
    } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int code = errno;
        // The path is a mount point or otherwise pinned: only writing into
        // the file itself reaches it.
        if (existing && (code == EXDEV || code == EBUSY))
            return Outcome::use_in_place;
        return failure(os_error_text(code));
    }
    if (!replaced || *replaced != Outcome::written)
        return replaced;
    if (!guard)
        made.kept = true;
    // Make the rename itself durable; a failure here loses nothing already
    // visible, so it is not reported.
    if (auto folder = sys::open(std::string(parent_of(target)), O_RDONLY | O_DIRECTORY))
        ::fsync(folder->get());
    return Outcome::written;
}

// The whole write: links followed, then through a rename, or in place where a
// rename would change what the path is. `guard` (none: write regardless)
// keeps it from replacing another version than the expected one.
result<Outcome> write_file(const std::string& path, std::string_view bytes, Guard* guard)
{
    std::string target = VELLORAN_TRY(final_target(path));
    // Before writing: what earlier saves killed on the way left here may be
    // the very space this one needs.
    sweep_stale_temporaries(std::string(parent_of(target)));

    auto in_place = [&]() -> result<Outcome> {
        // Nothing to swap with: the last look is the only guard there is.
        if (guard && !still_expected(target, guard->expected))
            return Outcome::conflict;
        VELLORAN_TRY(write_in_place(target, bytes));
        return Outcome::written;
    };

    std::optional<struct stat> existing;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        // Renaming over a folder, device or pipe is not what a save means, and
        // over a file with other hard links would split it from them.
        if (!S_ISREG(info.st_mode) || info.st_nlink > 1)
            return in_place();
        // A rename would replace a file its owner made read-only; writing in
        // place fails the way any other program's save would.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return in_place();
        existing = info;
    }

    auto outcome = VELLORAN_TRY(write_through_rename(target, bytes, existing, guard));
    if (outcome == Outcome::use_in_place)
        return in_place();
    return outcome;
}

} // namespace detail

result<> write_file_atomically(const std::string& path, std::string_view bytes)
{
    VELLORAN_TRY(detail::write_file(path, bytes, nullptr));
    return {};
}

result<GuardedWrite> write_file_guarded(const std::string& path, std::string_view bytes, const DiskStamp& expected,
    const std::function<void()>& before_replace)
{
    detail::Guard guard{expected, before_replace, std::nullopt};
    auto outcome = VELLORAN_TRY(detail::write_file(path, bytes, &guard));
    return GuardedWrite{outcome == detail::Outcome::conflict, std::move(guard.conflict_copy)};
}

result<> replace_file_at(int folder, std::string_view name, std::string_view bytes, mode_t mode,
    Durability durability)
{
    const std::string target(name);
    std::string temporary;
    OwnedFd file;
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temporary = temporary_path_for(target);
        file = OwnedFd(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file && errno != EEXIST)
            break;
    }
    if (!file)
        return failure(last_os_error_text());
    struct Made {
        int folder;
        const std::string& name;
        bool kept = false;
        ~Made()
        {
            if (!kept)
                ::unlinkat(folder, name.c_str(), 0);
        }
    } made{folder, temporary};
    // Locked while open, as every temporary file is, for the sweep's sake.
    ::flock(file.get(), LOCK_EX | LOCK_NB);
    VELLORAN_TRY(detail::write_all(file.get(), bytes));
    const bool flushed = durability == Durability::flushed;
    if (flushed && ::fsync(file.get()) != 0)
        return failure(last_os_error_text());
    VELLORAN_TRY(file.close());
    // renameat replaces whatever has the name, a link included, and follows nothing.
    if (::renameat(folder, temporary.c_str(), folder, target.c_str()) != 0)
        return failure(last_os_error_text());
    made.kept = true;
    if (flushed)
        ::fsync(folder);
    return {};
}

} // namespace velloran::commands
