#!/usr/bin/env python3
"""Checks the direction of the project's own #include "..." lines.

The allowed directions, named here and nowhere else:

    app -> window -> clock -> vcl -> platform

A file may include files of its own layer and of any layer below it, never
of a layer above. The backends (platform/x11, platform/win32, platform/null)
are included only from their own folder: the rest of platform/ and
everything above it know the platform interface alone. tests/ and bench/
may include anything; nothing else includes them.

No include closes a cycle. A unit's .h and .cpp count as one node (vcl/Forms
is Forms.h with Forms.cpp), so that no unit includes, directly or through
others, a unit that includes it back. Inside a backend the files count one
by one: a backend is one module whose parts know each other.

    scripts/check-layering.py [source-root]

Prints every fault and exits 1, or prints a summary and exits 0.
"""

import os
import re
import sys

LAYERS = ["platform", "vcl", "clock", "window", "app"]  # bottom first
BACKENDS = ["platform/x11", "platform/win32", "platform/null"]
FREE = ["tests", "bench"]
SOURCES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def area(path):
    """The layer, backend or free folder that a project path belongs to."""
    for backend in BACKENDS:
        if path.startswith(backend + "/"):
            return backend
    return path.split("/", 1)[0]


def rank(where):
    return LAYERS.index("platform" if where in BACKENDS else where)


def node(path):
    """The node of the cycle check: the unit, or the file inside a backend."""
    return path if area(path) in BACKENDS else os.path.splitext(path)[0]


def project_files(root):
    files = []
    for top in LAYERS + FREE:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(SOURCES):
                    files.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(f.replace(os.sep, "/") for f in files)


def includes(root, path, known):
    """(line, included project file) for each include that names one of ours."""
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            beside = os.path.normpath(os.path.join(os.path.dirname(path), match.group(1)))
            for candidate in (beside.replace(os.sep, "/"), match.group(1)):
                if candidate in known:
                    found.append((number, candidate))
                    break
    return found


def direction_fault(source, target):
    src, dst = area(source), area(target)
    if src in FREE:
        return None
    if dst in FREE:
        return f"{dst}/ is included by nothing outside it"
    if dst in BACKENDS and src != dst:
        return f"the backend {dst}/ is included only from its own folder"
    if rank(dst) > rank(src):
        return f"climbs from {src}/ up to {dst}/"
    return None


def strongly_connected(graph):
    """Tarjan's components of more than one node, each as a set."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.add(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(component)

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def one_cycle(graph, component):
    """A shortest path from the component's first node back to itself."""
    start = min(component)
    paths = {start: [start]}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(graph.get(v, ())):
            if w == start:
                return paths[v] + [start]
            if w in component and w not in paths:
                paths[w] = paths[v] + [w]
                queue.append(w)
    return [start]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    files = project_files(root)
    known = set(files)
    faults = []
    graph, why = {}, {}
    count = 0
    for source in files:
        for line, target in includes(root, source, known):
            count += 1
            fault = direction_fault(source, target)
            if fault:
                faults.append(f"{source}:{line}: includes {target}: {fault}")
            a, b = node(source), node(target)
            if a != b:
                graph.setdefault(a, set()).add(b)
                why.setdefault((a, b), f"{source}:{line} includes {target}")
    for component in strongly_connected(graph):
        cycle = one_cycle(graph, component)
        steps = "\n".join(f"    {why[(a, b)]}" for a, b in zip(cycle, cycle[1:]))
        others = sorted(component - set(cycle))
        also = f"\n    (in one knot with {', '.join(others)})" if others else ""
        faults.append(f"include cycle: {' -> '.join(cycle)}\n{steps}{also}")
    for fault in faults:
        print(f"layering: {fault}")
    if faults:
        print("layering: FAILED; the allowed directions are in scripts/check-layering.py")
        return 1
    print(f"layering: {len(files)} files, {count} includes of our own, none climbs, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
