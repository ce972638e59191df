#include "vcl/Colors.h"

#include <array>
#include <utility>

std::optional<TColor> IdentToColor(std::string_view Ident) {
    static constexpr std::array<std::pair<std::string_view, TColor>, 16> names{{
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
    for (const auto& [name, color] : names) {
        if (name == Ident) {
            return color;
        }
    }
    return std::nullopt;
}
