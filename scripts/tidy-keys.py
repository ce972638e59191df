#!/usr/bin/env python3
"""Prints a key for each of our sources in a compile database, one line
"<key> <file>": what clang-tidy's verdict on the file depends on, hashed.
That is the tools' versions, the .clang-tidy files that apply to it, its
path from the source root, its compile commands, and its preprocessed text
with the comments (NOLINT) and line markers kept, the paths of the checkout
and of the build made relative, so that a clone elsewhere has the same keys.
static-checks.sh keeps the keys of the files that had no finding and checks
again only files whose key it has not seen.

    tidy-keys.py <compile_commands.json> <source root> <regex of our files> <jobs>
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys


def version(tool):
    return subprocess.run([tool, "--version"], capture_output=True, text=True, check=True).stdout


def configs(root, path):
    """The .clang-tidy files from the file's folder up to the root."""
    texts = []
    folder = os.path.dirname(path)
    while True:
        config = os.path.join(folder, ".clang-tidy")
        if os.path.isfile(config):
            with open(config, "rb") as file:
                texts.append(os.path.relpath(config, root).encode() + b"\0" + file.read())
        if folder == root or len(folder) <= len(root):
            return b"\0".join(texts)
        folder = os.path.dirname(folder)


def preprocess(entry, relative):
    """The arguments and the preprocessed text of one compile command."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg not in ("-c", "-MD", "-MMD"):
            out.append(arg)
    result = subprocess.run(out + ["-E", "-C"], cwd=entry["directory"], capture_output=True, check=True)
    return relative(" ".join(out).encode()) + b"\0" + relative(result.stdout)


def main():
    database, root, pattern, jobs = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3], int(sys.argv[4])
    entries = json.load(open(database))
    build = os.path.dirname(os.path.realpath(database))
    # The build folder first: it lies under the root.
    paths = [(build.encode(), b"<build>"), (root.encode(), b".")]

    def relative(text):
        for path, name in paths:
            text = text.replace(path, name)
        return text

    first = entries[0]
    compiler = shlex.split(first["command"])[0] if "command" in first else first["arguments"][0]
    tools = (version("clang-tidy") + version(compiler)).encode()
    files = {}
    for entry in entries:
        if re.search(pattern, entry["file"]):
            files.setdefault(entry["file"], []).append(entry)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        texts = {path: pool.map(lambda e: preprocess(e, relative), group) for path, group in files.items()}
        for path in sorted(files):
            digest = hashlib.sha256(tools)
            digest.update(configs(root, path))
            digest.update(os.path.relpath(path, root).encode())
            for text in texts[path]:
                digest.update(b"\0" + text)
            print(digest.hexdigest(), path)


if __name__ == "__main__":
    main()
