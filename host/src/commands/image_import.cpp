/*
 * Stores a picture's bytes in a document's image folder without replacing any file already there.
 * save_image and copy_image check the name, the size and that the bytes are a picture (copy_image
 * reads its source through read_local_image), resolve the folder with image_folder_for, then call
 * write_new_image. That function writes and flushes an exclusively created temporary file, and
 * link_under_free_name moves it to the first free numbered name. A temporary name left unlinked is
 * removed when write_new_image returns. copy_image writes nothing when the source already sits in
 * the target folder.
 */
#include "commands/image_import.hpp"

#include "commands/data_dir.hpp"
#include "commands/file_io.hpp"
#include "commands/local_image.hpp"
#include "commands/os_error.hpp"
#include "commands/system.hpp"
#include "commands/temporary_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velloran::commands {

namespace {

// Past this many pictures of one name something else is wrong; the user
// gets an error rather than a long wait.
constexpr unsigned max_numbered_names = 10000;

// Pictures are for the user to share and back up like the document: the
// folder gets the usual permissions, not the private ones of our own data.
constexpr mode_t image_folder_mode = 0777;
constexpr mode_t image_file_mode = 0666;

// Accepts one path component only, so "a/b.png", ".." and "" are refused and the file cannot land
// outside the image folder.
bool is_bare_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string_view base_name(std::string_view path)
{
    const auto slash = path.rfind('/');
    // Everything after the last slash; "/x/shot.png" gives "shot.png", and a trailing slash gives
    // "", which is_bare_name refuses.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Links the finished temporary file under the first free numbered name.
// RENAME_NOREPLACE fails rather than replace a file another writer put
// there in between; where the file system does not know it, a hard link
// does the same (it never replaces either).
result<std::string> link_under_free_name(int folder, const std::string& temporary, std::string_view name)
{
    // After renameat2 reports EINVAL or ENOSYS once, every later candidate goes straight to
    // linkat.
    bool rename_known = true;
    for (unsigned number = 0; number < max_numbered_names; ++number) {
        const std::string candidate = numbered_name(name, number);
        if (rename_known) {
            if (::renameat2(folder, temporary.c_str(), folder, candidate.c_str(), RENAME_NOREPLACE) == 0)
                return candidate;
            // EEXIST means this candidate is taken, so the next number is tried.
            if (errno == EEXIST)
                continue;
            if (errno != EINVAL && errno != ENOSYS)
                return failure(last_os_error_text());
            rename_known = false;
        }
        // The temporary name is removed only after the link has succeeded, so the picture always
        // keeps a name.
        if (::linkat(folder, temporary.c_str(), folder, candidate.c_str(), 0) == 0) {
            ::unlinkat(folder, temporary.c_str(), 0);
            return candidate;
        }
        if (errno != EEXIST)
            return failure(last_os_error_text());
    }
    // Reached once all max_numbered_names candidates, from the bare name to "-9999", were taken.
    return failure("no free name for " + std::string(name));
}

result<ImportedImage> write_new_image(const std::string& folder_path, std::string_view name, std::string_view bytes)
{
    VELLORAN_TRY(ensure_directory(folder_path, image_folder_mode));
    OwnedFd folder = VELLORAN_TRY(sys::open(folder_path, O_RDONLY | O_DIRECTORY));

    std::string temporary;
    OwnedFd file;
    // An EEXIST clash retries with another temporary_path_for name, up to 16 times; any other
    // error stops at once.
    for (int attempt = 0; attempt < 16 && !file; ++attempt) {
        temporary = temporary_path_for(std::string(name));
        file = OwnedFd(::openat(folder.get(), temporary.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, image_file_mode));
        if (!file && errno != EEXIST)
            break;
    }
    if (!file)
        return failure(last_os_error_text());
    // Unlinks the temporary name on every return before linking succeeds; its reference stays
    // valid because temporary is declared earlier and outlives it.
    struct Made {
        int folder;
        const std::string& name;
        bool linked = false;
        ~Made()
        {
            if (!linked)
                ::unlinkat(folder, name.c_str(), 0);
        }
    } made{folder.get(), temporary};
    // Locked while open, as every temporary file is, for the sweep's sake.
    ::flock(file.get(), LOCK_EX | LOCK_NB);
    // A write may take only part of the bytes; the loop resumes after what was written and retries
    // on EINTR.
    for (std::string_view rest = bytes; !rest.empty();) {
        const ssize_t count = ::write(file.get(), rest.data(), rest.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failure(last_os_error_text());
        }
        rest.remove_prefix(static_cast<std::size_t>(count));
    }
    // Flushed before linking, so the final name never shows contents that are not yet on disk.
    if (::fsync(file.get()) != 0)
        return failure(last_os_error_text());
    VELLORAN_TRY(file.close());

    std::string kept = VELLORAN_TRY(link_under_free_name(folder.get(), temporary, name));
    // The temporary name is gone now (renamed or unlinked), so the destructor must not unlink it.
    made.linked = true;
    ::fsync(folder.get());
    return ImportedImage{kept, join_path(folder_path, kept)};
}

// The name a picture already in `folder` has there; nullopt for one elsewhere.
std::optional<std::string> already_in(const std::string& folder, const std::string& source)
{
    struct stat folder_status {};
    struct stat parent_status {};
    // Compares device and inode, so the same folder reached by another path still counts; if
    // either stat fails the picture is copied.
    if (::stat(folder.c_str(), &folder_status) != 0 ||
        ::stat(std::string(parent_of(source)).c_str(), &parent_status) != 0)
        return std::nullopt;
    if (folder_status.st_dev != parent_status.st_dev || folder_status.st_ino != parent_status.st_ino)
        return std::nullopt;
    return std::string(base_name(source));
}

} // namespace

std::string numbered_name(std::string_view name, unsigned number)
{
    if (number == 0)
        return std::string(name);
    auto dot = name.rfind('.');
    // A dot at index 0 or no dot puts the number at the end: (".bashrc", 2) gives ".bashrc-2".
    if (dot == 0 || dot == std::string_view::npos)
        dot = name.size();
    return std::string(name.substr(0, dot)) + "-" + std::to_string(number) + std::string(name.substr(dot));
}

result<std::string> image_folder_for(std::string_view document, std::string_view folder)
{
    // Only an absolute document path can anchor a relative folder.
    if (document.empty() || document.front() != '/' || document.find('\0') != std::string_view::npos)
        return failure("the document has not been saved");
    if (folder.find('\0') != std::string_view::npos)
        return failure("the image folder is not a valid path");
    if (!folder.empty() && folder.front() == '/')
        return std::string(folder);
    const auto home = parent_of(document);
    // Document "/home/u/notes.md" with folder "img" gives "/home/u/img".
    return folder.empty() ? std::string(home) : join_path(home, folder);
}

result<ImportedImage> save_image(std::string_view document, std::string_view folder, std::string_view name,
    std::string_view bytes)
{
    if (!is_bare_name(name))
        return failure("not a file name: " + std::string(name));
    // Cheap checks come first: the size, then the sniffed type, before any folder is resolved or
    // made.
    if (bytes.size() > local_image_max_bytes)
        return failure("the picture is larger than 50 MB");
    if (!sniff_image_type(bytes))
        return failure(std::string(name) + " is not a picture");
    const std::string target = VELLORAN_TRY(image_folder_for(document, folder));
    return write_new_image(target, name, bytes);
}

result<ImportedImage> copy_image(std::string_view document, std::string_view folder, const std::string& source)
{
    const std::string target = VELLORAN_TRY(image_folder_for(document, folder));
    auto image = read_local_image(source);
    if (!image) {
        // not_found becomes the user-facing "Not found: PATH"; other refusals carry the source
        // path and the reason.
        if (image.error().kind == LocalImageRefusal::not_found)
            return failure(not_found_text(source));
        return failure(source + ": " + image.error().text);
    }
    const auto name = base_name(source);
    if (!is_bare_name(name))
        return failure("not a file name: " + std::string(name));
    if (auto kept = already_in(target, source))
        return ImportedImage{*kept, join_path(target, *kept)};
    return write_new_image(target, name, image->bytes);
}

} // namespace velloran::commands
