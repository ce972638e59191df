#pragma once

#include "tests/xclient/XTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace xclient {

// A window's place in the tree; its children run from the bottom of the
// stack to the top.
struct Tree {
    XWindow Root = 0;
    XWindow Parent = 0;
    std::vector<XWindow> Children;
};

// None when the window is gone.
std::optional<Tree> QueryTree(XDisplay* display, XWindow window);

// Viewable: mapped, and its ancestors too.
bool IsMapped(XDisplay* display, XWindow window);

// The client windows with the title under parent, depth first, so that a
// window manager's frames are looked through: the viewable ones, each
// without what lies inside it, or with all every one at any depth, mapped
// or not.
std::vector<XWindow> CollectTitled(XDisplay* display, XWindow parent, const std::string& title,
                                   bool all = false);
// The first of them that is viewable, or 0.
XWindow FindTitled(XDisplay* display, XWindow parent, const std::string& title);

} // namespace xclient
