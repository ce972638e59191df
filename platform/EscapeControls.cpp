/*
 * Walks the text once from left to right, copying a valid UTF-8 character from U+00A0 on whole and
 * handling any other byte singly, as itself or as an escape. PrintableSequence makes that choice,
 * its 0 meaning "take one byte".
 */
#include "platform/EscapeControls.h"

#include <cstdint>

namespace platform {

namespace {

// The length of the valid UTF-8 character at the start of text, for a
// character from U+00A0 on (C1 controls are no text to pass); 0 otherwise.
std::size_t PrintableSequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    // A character cut off by the end of the text stops here, before the loop could read past it.
    if (length == 0 || text.size() < length) {
        return 0;
    }
    // The mask keeps the lead's payload bits, 0x1F, 0x0F or 0x07 for length 2, 3 or 4: E2 82 AC
    // starts as 2 and ends as 0x20AC.
    std::uint32_t code = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return 0;
        }
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    // The least code of each length: no overlong form, no C1 control.
    constexpr std::uint32_t kShortest[] = {0, 0, 0xA0, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= kShortest[length] && code <= 0x10FFFF && !surrogate ? length : 0;
}

void AppendEscape(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
    case '\t':
        out += "\\t";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    default:
        out += "\\x";
        // Two digits even for small values: 0x07 gives \x07.
        out += kHex[c >> 4];
        out += kHex[c & 0xFu];
    }
}

} // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        const std::size_t sequence = c >= 0x80 ? PrintableSequence(text) : 0;
        if (sequence > 0) {
            out.append(text.substr(0, sequence));
            text.remove_prefix(sequence);
            continue;
        }
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            AppendEscape(out, c);
        }
        // Just one byte, even after a broken sequence, since the next may be good text: E2 41
        // gives \xe2A.
        text.remove_prefix(1);
    }
    return out;
}

} // namespace platform
