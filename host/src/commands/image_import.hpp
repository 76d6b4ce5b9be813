#pragma once

// Pictures pasted or dropped onto a document are kept in a folder beside it
// (the `imageFolder` setting), so that the document can show them by a
// relative address. A picture never takes the place of a file already there:
// it gets the next free name ("shot-1.png") instead.

#include "commands/result.hpp"

#include <string>
#include <string_view>

namespace velloran::commands {

/// A picture kept in a document's image folder.
struct ImportedImage {
    /// The name it has in the folder, numbered where the one asked for was taken.
    std::string name;
    /// Where it is, absolute.
    std::string path;
};

/// `name` numbered `number` before its extension: ("shot.png", 2) gives
/// "shot-2.png", ("notes", 1) "notes-1"; a leading dot starts no extension.
/// Number 0 is the name itself. Any thread.
std::string numbered_name(std::string_view name, unsigned number);

/// The folder the pictures of the document at absolute path `document` go
/// into: `folder` (the setting) resolved against the document's own folder;
/// an absolute one stands as it is, an empty one is the document's folder.
/// Fails for a document without an absolute path. Any thread.
result<std::string> image_folder_for(std::string_view document, std::string_view folder);

/// `save_image`: writes `bytes`, which must be a picture (sniffed, at most
/// local_image_max_bytes), as `name` (a bare file name) into the document's
/// image folder, made with its parents when missing. The file appears whole
/// or not at all (temporary file, flushed, then linked under the free name
/// without replacing anything). Any thread (blocking).
result<ImportedImage> save_image(std::string_view document, std::string_view folder, std::string_view name,
    std::string_view bytes);

/// `copy_image`: as save_image with the picture file at absolute path
/// `source`, under its own name; only a regular file holding a picture is
/// read. A picture already in the image folder is not copied again: its own
/// name is answered. Any thread (blocking).
result<ImportedImage> copy_image(std::string_view document, std::string_view folder, const std::string& source);

} // namespace velloran::commands
