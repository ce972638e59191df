#pragma once

// Run-time routines and the exception family of the component layer.

#include <exception>
#include <string>
#include <string_view>

#include "vcl/DateTime.h"

// The root of the program's failures. Only these are shown with their
// message; anything else that escapes is reported as an empty box.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// Silent: the exception handling drops it without a report.
class EAbort : public Exception {
    using Exception::Exception;
};

class EConvertError : public Exception {
    using Exception::Exception;
};

class EOutOfResources : public Exception {
    using Exception::Exception;
};

class EReadError : public Exception {
    using Exception::Exception;
};

class EResNotFound : public Exception {
    using Exception::Exception;
};

std::string IntToStr(long long value);

// Decimal text to an extended real, in every locale the same: the decimal
// point is ".", and no thousands separator is accepted.
long double StrToFloat(std::string_view text);

// The one-letter patterns "h" (hour 0-23), "n" (minute) and "s" (second),
// without leading zero. Any other pattern raises EConvertError.
std::string FormatDateTime(std::string_view pattern, TDateTime value);
