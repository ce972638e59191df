#pragma once

// The application icon is kept as text art: a palette of at most 16 colours,
// each named by one printable character, then 32 rows of 32 such characters.
//
//     ! a comment
//     palette
//     . none
//     B 2040C0
//     pixels
//     <32 rows of 32 palette characters>

#include "platform/Platform.h"

#include <string_view>

inline constexpr int IconArtSize = 32;
inline constexpr int IconArtMaxColors = 16;

// Parses icon art into ARGB pixels: alpha 0xFF for a colour, 0 for "none".
// Malformed art raises EReadError, naming the line at fault.
platform::IconImage DecodeIconArt(std::string_view text);
