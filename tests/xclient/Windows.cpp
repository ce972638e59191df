/*
 * Searches the X window tree by title. CollectTitled and FindTitled both run the recursive Walk,
 * which asks the server for each window's children and appends matches to one shared list.
 */
#include "Windows.h"

#include "Property.h"

#include <X11/Xlib.h>

namespace xclient {

namespace {

// Stops at the first window found when first is set.
void Walk(XDisplay* display, XWindow parent, const std::string& title, bool all, bool first,
          std::vector<XWindow>& found) {
    // A window can vanish between being listed and being queried; its branch is then skipped.
    const std::optional<Tree> tree = QueryTree(display, parent);
    if (!tree)
        return;
    for (const XWindow child : tree->Children) {
        // Tested before each child, so a match found deep down also ends the loops of the callers
        // above.
        if (first && !found.empty())
            return;
        const bool titled = WindowName(display, child) == title;
        const bool viewable = titled && !all && IsMapped(display, child);
        if (titled && (all || viewable))
            found.push_back(child);
        // Only a viewable match ends the descent; a titled but unmapped window is still searched
        // inside.
        if (all || !viewable)
            Walk(display, child, title, all, first, found);
    }
}

} // namespace

std::optional<Tree> QueryTree(XDisplay* display, XWindow window) {
    Tree tree;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &tree.Root, &tree.Parent, &children, &count))
        return std::nullopt;
    // The list is Xlib's memory, so it is copied before being freed; a childless window gives an
    // empty range.
    tree.Children.assign(children, children + count);
    if (children)
        XFree(children);
    return tree;
}

bool IsMapped(XDisplay* display, XWindow window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::vector<XWindow> CollectTitled(XDisplay* display, XWindow parent, const std::string& title,
                                   bool all) {
    std::vector<XWindow> found;
    Walk(display, parent, title, all, false, found);
    return found;
}

XWindow FindTitled(XDisplay* display, XWindow parent, const std::string& title) {
    std::vector<XWindow> found;
    Walk(display, parent, title, false, true, found);
    return found.empty() ? None : found.front();
}

} // namespace xclient
