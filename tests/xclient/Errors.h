#pragma once

#include "tests/xclient/XTypes.h"

namespace xclient {

// From now on every X error of the process is reported on the standard
// error under the program's name, and remembered, unless it comes while a
// TolerateErrors lives.
void ReportErrors(const char* program);
// Whether an error was reported.
bool ErrorReported();

// For the requests on windows that may go at any moment, which fail then:
// the errors that come until it goes, its own round trip included, pass
// unreported.
class TolerateErrors {
public:
    explicit TolerateErrors(XDisplay* display);
    ~TolerateErrors();
    TolerateErrors(const TolerateErrors&) = delete;
    TolerateErrors& operator=(const TolerateErrors&) = delete;

private:
    XDisplay* display_;
};

} // namespace xclient
