/*
 * Decodes text art into ARGB pixels, row by row from the top. The text is first cut into numbered
 * lines without comments and blanks; those between "palette" and "pixels" fill a lookup table, and
 * those after "pixels" are translated through it one character at a time. Any fault raises
 * EReadError at once, so an image is returned only when all its pixels are present.
 */
#include "vcl/Icon.h"

#include "vcl/SysUtils.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t IconArtPixelCount = std::size_t{IconArtSize} * IconArtSize;
constexpr std::uint32_t OpaqueAlpha = 0xFF000000;

// Text is a view into the art passed to DecodeIconArt, so that text must outlive the line. Number
// counts from 1 and includes the dropped lines, so it matches the source text.
struct ArtLine {
    int Number = 0;
    std::string_view Text;
};

struct ArtPalette {
    // Indexed by the character; the ARGB value, 0 for "none".
    std::array<std::optional<std::uint32_t>, 128> Entries;
    // Counts real colours only; "none" entries do not use up the limit.
    int Colors = 0;
};

[[noreturn]] void Fail(const std::string& what) { throw EReadError("Icon art: " + what); }

[[noreturn]] void Fail(const ArtLine& line, const std::string& what) {
    Fail("line " + std::to_string(line.Number) + ": " + what);
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The lines that carry art: comments and blank lines are dropped, and so is
// trailing white space, so that either line ending reads the same.
std::vector<ArtLine> ArtLines(std::string_view text) {
    std::vector<ArtLine> lines;
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = TrimRight(text.substr(0, end));
        // The last line may lack a newline. It must end the loop here, because npos + 1 wraps to 0
        // and would read the same text again without end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only a "!" in the first column starts a comment, so "!" cannot serve as a palette
        // character.
        if (!line.empty() && line.front() != '!')
            lines.push_back({number, line});
    }
    return lines;
}

bool IsArtCharacter(char c) { return c > ' ' && c < '\x7F'; }

std::optional<std::uint32_t> ParseRgb(std::string_view hex) {
    std::uint32_t rgb = 0;
    if (hex.size() != 6)
        return std::nullopt;
    // Parsing stops at the first character that is not a hex digit, so the end is checked too:
    // "12G456" would otherwise pass as 0x12. Six digits leave the top byte clear for the alpha.
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
    if (error != std::errc() || end != hex.data() + hex.size())
        return std::nullopt;
    return rgb;
}

std::string Quoted(char c) { return std::string("'") + c + "'"; }

void AddPaletteEntry(ArtPalette& palette, const ArtLine& line) {
    const char c = line.Text.front();
    // The length is tested before Text[1] is read. Accepted characters have codes below 128, which
    // keeps the table index in range.
    if (line.Text.size() < 3 || line.Text[1] != ' ' || !IsArtCharacter(c))
        Fail(line, "a palette entry is one printable character, a space and RRGGBB or none");
    auto& entry = palette.Entries[static_cast<unsigned char>(c)];
    if (entry)
        Fail(line, "palette character " + Quoted(c) + " is defined twice");
    const std::string_view value = line.Text.substr(2);
    if (value == "none") {
        entry = 0;
        return;
    }
    const auto rgb = ParseRgb(value);
    if (!rgb)
        Fail(line, "bad colour \"" + std::string(value) + "\" for " + Quoted(c) +
                       ": expected six hex digits RRGGBB or none");
    // The sixteenth colour still passes and the seventeenth fails.
    if (++palette.Colors > IconArtMaxColors)
        Fail(line, "more than " + std::to_string(IconArtMaxColors) + " colours");
    // "B 2040C0" stores 0xFF2040C0 under B.
    entry = OpaqueAlpha | *rgb;
}

void AppendRow(platform::IconImage& image, const ArtPalette& palette, const ArtLine& line) {
    // Rows are added whole, so the pixel count is a multiple of 32 here and equality is enough to
    // detect a full image.
    if (image.Pixels.size() == IconArtPixelCount)
        Fail(line, "more than " + std::to_string(IconArtSize) + " pixel rows");
    if (line.Text.size() != std::size_t{IconArtSize})
        Fail(line, "a pixel row has " + std::to_string(line.Text.size()) + " pixels, expected " +
                       std::to_string(IconArtSize));
    for (const char c : line.Text) {
        const auto index = static_cast<unsigned char>(c);
        // The range test comes first, as a pixel row may hold bytes above 127.
        if (index >= palette.Entries.size() || !palette.Entries[index])
            Fail(line, "unknown palette character " + Quoted(c));
        image.Pixels.push_back(*palette.Entries[index]);
    }
}

} // namespace

platform::IconImage DecodeIconArt(std::string_view text) {
    const std::vector<ArtLine> lines = ArtLines(text);
    if (lines.empty() || lines.front().Text != "palette")
        Fail("the art must begin with \"palette\"");
    ArtPalette palette;
    std::size_t i = 1;
    for (; i < lines.size() && lines[i].Text != "pixels"; ++i)
        AddPaletteEntry(palette, lines[i]);
    // Reaching the end means that no line read "pixels"; otherwise i stands on that line and the
    // next loop steps past it.
    if (i == lines.size())
        Fail("no \"pixels\" section");
    platform::IconImage image{IconArtSize, IconArtSize, {}};
    image.Pixels.reserve(IconArtPixelCount);
    for (++i; i < lines.size(); ++i)
        AppendRow(image, palette, lines[i]);
    if (image.Pixels.size() != IconArtPixelCount)
        Fail(std::to_string(image.Pixels.size() / IconArtSize) + " pixel rows, expected " +
             std::to_string(IconArtSize));
    return image;
}
