#pragma once

// Run-time routines. The exception family comes with them, as callers
// expect of this unit.

#include <string>
#include <string_view>

#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "vcl/Extended.h"

std::string IntToStr(long long value);

// Decimal text to an extended real, in every locale the same: the decimal
// point is ".", and no thousands separator is accepted.
Extended StrToFloat(std::string_view text);

// The one-letter patterns "h" (hour 0-23), "n" (minute) and "s" (second),
// without leading zero. Any other pattern raises EConvertError.
std::string FormatDateTime(std::string_view pattern, TDateTime value);
