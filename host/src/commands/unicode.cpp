/*
 * Checks, repairs, lower-cases, trims and cuts UTF-8 text, mostly by walking bytes by hand and
 * calling ICU only for case mapping and white space. A word-at-a-time scan skips the leading
 * ASCII. The validity check, the repair and the ASCII fast path of lower-casing all build on that
 * scan. Validation and repair share one per-sequence well-formedness rule. Repair replaces each
 * maximal ill-formed subpart with a single U+FFFD. The root case map is opened once and shared by
 * every lower-casing call.
 */
#include "commands/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace velloran::commands {
namespace detail {

// One high bit per byte, so a word ANDed with this is nonzero exactly when one of its eight bytes
// is 0x80 or above.
constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

// Skips the leading run of ASCII eight bytes at a time; documents are mostly
// ASCII, so this is where validation and lower-casing spend their time.
std::size_t ascii_prefix_length(std::string_view text)
{
    const char* data = text.data();
    std::size_t size = text.size();
    std::size_t index = 0;
    while (index + 8 <= size) {
        std::uint64_t word;
        // memcpy loads the eight bytes whatever the alignment of data + index.
        std::memcpy(&word, data + index, 8);
        if (word & high_bits)
            break;
        index += 8;
    }
    // Finishes byte by byte, both for the last bytes that are fewer than eight and for the word
    // that held a high bit, so the result is the exact index of the first non-ASCII byte.
    while (index < size && static_cast<unsigned char>(data[index]) < 0x80)
        ++index;
    return index;
}

// Length of the well-formed sequence starting at `index`, or 0 when it is
// ill-formed (Unicode table 3-7).
std::size_t sequence_length(const unsigned char* data, std::size_t size, std::size_t index)
{
    unsigned char lead = data[index];
    // The bound check makes a sequence that is cut off by the end of the text ill-formed, so
    // nothing past `size` is read.
    auto in = [&](std::size_t at, unsigned char low, unsigned char high) {
        return at < size && data[at] >= low && data[at] <= high;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return in(index + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 needs a second byte of at least A0, which rules out overlong forms, and ED needs one
        // of at most 9F, which rules out surrogates; ED A0 80 therefore gives 0.
        unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return in(index + 1, low, high) && in(index + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 below 90 would be overlong, and F4 above 8F would pass U+10FFFF.
        unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return in(index + 1, low, high) && in(index + 2, 0x80, 0xBF) && in(index + 3, 0x80, 0xBF) ? 4 : 0;
    }
    // Only the leads 80 to C1 and F5 to FF reach here.
    return 0;
}

// Length of the maximal ill-formed subpart at `index` (at least one byte), so
// that each one becomes a single U+FFFD.
std::size_t ill_formed_length(const unsigned char* data, std::size_t size, std::size_t index)
{
    std::size_t length = 1;
    // E0 A0 41: probe E0 A0 80 80 could still become a 3-byte sequence, so length grows to 2;
    // probe E0 A0 41 80 cannot, so the result is 2.
    while (length < 4 && index + length < size) {
        // Grow while the prefix could still begin a well-formed sequence.
        std::string_view candidate(reinterpret_cast<const char*>(data + index), length + 1);
        unsigned char probe[4] = {0x80, 0x80, 0x80, 0x80};
        std::memcpy(probe, candidate.data(), candidate.size());
        std::size_t full = sequence_length(probe, 4, 0);
        if (full == 0 || full <= length)
            break;
        ++length;
    }
    return length;
}

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// Opened once, on first use, with the root locale; a function-local static is initialised once
// even when threads race to it.
const UCaseMap* root_case_map()
{
    static const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
    }();
    return map.get();
}

} // namespace detail

bool is_ascii(std::string_view text)
{
    return detail::ascii_prefix_length(text) == text.size();
}

bool is_valid_utf8(std::string_view text)
{
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    std::size_t index = 0;
    while (index < size) {
        index += detail::ascii_prefix_length(text.substr(index));
        if (index >= size)
            break;
        std::size_t length = detail::sequence_length(data, size, index);
        if (length == 0)
            return false;
        index += length;
    }
    return true;
}

std::string to_lower(std::string_view utf8)
{
    // ASCII lower-cases byte for byte without changing length, so ICU is not needed.
    if (is_ascii(utf8)) {
        std::string lowered(utf8);
        for (auto& character : lowered)
            character = static_cast<char>(detail::ascii_lower(static_cast<unsigned char>(character)));
        return lowered;
    }
    // Lower-casing rarely grows text by much; retry once with the exact size.
    std::string lowered(utf8.size() + utf8.size() / 2 + 8, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucasemap_utf8ToLower(detail::root_case_map(), lowered.data(),
        static_cast<int32_t>(lowered.size()), utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    // On overflow ICU still returns the length it needs, so the second call gets an exact buffer.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lowered.assign(static_cast<std::size_t>(length), '\0');
        status = U_ZERO_ERROR;
        length = ucasemap_utf8ToLower(detail::root_case_map(), lowered.data(),
            static_cast<int32_t>(lowered.size()), utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    }
    // On failure the input comes back unchanged.
    if (U_FAILURE(status))
        return std::string(utf8);
    lowered.resize(static_cast<std::size_t>(length));
    return lowered;
}

std::string to_valid_utf8(std::string_view bytes)
{
    // Valid input is copied as is, without building the result byte by byte.
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string repaired;
    repaired.reserve(bytes.size() + 8);
    std::size_t index = 0;
    while (index < bytes.size()) {
        std::size_t length = detail::sequence_length(data, bytes.size(), index);
        if (length > 0) {
            repaired.append(bytes.substr(index, length));
            index += length;
        } else {
            repaired.append("\xEF\xBF\xBD");
            // Skips the whole maximal subpart, so E0 A0 41 becomes one U+FFFD followed by "A".
            index += detail::ill_formed_length(data, bytes.size(), index);
        }
    }
    return repaired;
}

std::string_view trim_white_space(std::string_view utf8)
{
    const auto* data = reinterpret_cast<const uint8_t*>(utf8.data());
    auto length = static_cast<int32_t>(utf8.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 character;
        U8_NEXT(data, next, length, character);
        // U8_NEXT yields a negative value for an ill-formed sequence, and trimming stops there.
        if (character < 0 || !u_isUWhiteSpace(character))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 character;
        // U8_PREV never steps below `start`, so the trailing trim cannot cross into what the
        // leading trim kept.
        U8_PREV(data, start, previous, character);
        if (character < 0 || !u_isUWhiteSpace(character))
            break;
        end = previous;
    }
    return utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string_view prefix_on_boundary(std::string_view utf8, std::size_t max_bytes)
{
    if (utf8.size() <= max_bytes)
        return utf8;
    // utf8[end] is in range because size > max_bytes. For "é" (C3 A9) with max_bytes 1, byte 1 is
    // a continuation byte, end becomes 0 and the result is empty.
    std::size_t end = max_bytes;
    // Back off continuation bytes so that the cut never splits a character.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.substr(0, end);
}

} // namespace velloran::commands
