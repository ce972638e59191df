#pragma once

// The exception family of the component layer. The run-time routines and
// the date type both raise these, so they live below both.

#include <exception>
#include <string>
#include <utility>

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

// Runs Action; whatever it raises goes to Report instead of on up. The one
// guard of the layer's entry points that the backend calls, which must let
// no exception escape into it.
template <class TAction, class TReport>
void CatchAll(const TAction& Action, const TReport& Report) {
    try {
        Action();
    } catch (...) {
        Report();
    }
}
