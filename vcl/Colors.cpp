/*
 * Turns a colour identifier into its TColor by searching a fixed table in order. The match is
 * exact and case-sensitive: "clRed" is found, while "clred" gives an empty optional, which the
 * caller must check.
 */
#include "vcl/Colors.h"

#include <array>

#include "vcl/Classes.h"

std::optional<TColor> IdentToColor(std::string_view Ident) {
    static constexpr std::array<TIdentMapEntry<TColor>, 16> names{{
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clOlive", clOlive},
        {"clNavy", clNavy},
        {"clPurple", clPurple},
        {"clTeal", clTeal},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clYellow", clYellow},
        {"clBlue", clBlue},
        {"clFuchsia", clFuchsia},
        {"clAqua", clAqua},
        {"clWhite", clWhite},
    }};
    return IdentToValue(Ident, names);
}
