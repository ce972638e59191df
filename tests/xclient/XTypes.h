#pragma once

// Xlib's types, declared here so that a header can come before Xlib's None
// macro, which clashes with GoogleTest. The reserved name is Xlib's own.
struct _XDisplay; // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
using XDisplay = _XDisplay;
using XWindow = unsigned long;
using XAtom = unsigned long;
