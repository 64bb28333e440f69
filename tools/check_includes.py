#!/usr/bin/env python3
"""Checks which module may include which project header.

    python3 tools/check_includes.py REPOSITORY_ROOT
    python3 tools/check_includes.py --self-test

Project headers are the quoted includes named from the top of the tree
("text/text.h"); system headers (<string>) are never checked. The rules:

  text/              only text/: the text helpers stand on their own.
  platform/          only platform/ and text/: the platform stands under
                     every other module.
  platform/system/   its headers only from platform/system/: the system
                     seam is reached through platform/platform.h alone.
  host/              only host/ and the host interface, as the real host
                     knows nothing else of the plug-in.
  main/, dataset/    nothing from plugin/: the parser and the dictionaries
                     are used by the plug-in, never the other way round.

Which module may call which is the build's link graph (one library target
per folder); these rules cover the headers, which the link cannot see.

Prints every violation as FILE:LINE: RULE and exits 1 when there is one.
"""

import argparse
import contextlib
import io
import os
import pathlib
import re
import sys
import tempfile

SOURCE_SUFFIXES = {".cpp", ".h", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')

HOST_INTERFACE = "common/host_interface.h"
# The stand-in host writes its terminal output in UTF-8 and so needs the
# plug-in's Shift-JIS conversion, reads the plug-in's settings file as the
# real host reads its own, and reads the plug-in's outcome log by the names
# of its format; these headers are self-contained.
HOST_ALLOWED = {
    "common/outcome_log_format.h",
    "platform/ini_reader.h",
    "platform/shift_jis_utf8.h",
    "text/shift_jis_literal.h",
}


def included_path(source, name):
    """The repository-relative path an include names, as seen from `source`
    (a repository-relative path): a name without a folder, or one starting
    with "./" or "../", is relative to the including file."""
    if "/" not in name or name.startswith(("./", "../")):
        return os.path.normpath(os.path.join(os.path.dirname(source), name)).replace(os.sep, "/")
    return name


SYSTEM_SEAM = "platform/system/"


def violation(source, header):
    """The rule that `source` including `header` breaks, or None."""
    module = source.split("/", 1)[0]
    header_module = header.split("/", 1)[0]
    if module == "text" and header_module != "text":
        return "text/ includes only text/ headers, not " + header
    if module == "platform" and header_module not in ("platform", "text"):
        return "platform/ includes only platform/ and text/ headers, not " + header
    if header.startswith(SYSTEM_SEAM) and not source.startswith(SYSTEM_SEAM):
        return "only %s includes %s: the rest reach the system through platform/platform.h" \
            % (SYSTEM_SEAM, header)
    if module == "host" and header_module != "host" and header != HOST_INTERFACE \
            and header not in HOST_ALLOWED:
        return "host/ includes only host/ headers and %s, not %s" % (HOST_INTERFACE, header)
    if module in ("main", "dataset") and header_module == "plugin":
        return "%s/ includes nothing from plugin/, not %s" % (module, header)
    return None


def check(root):
    """Every violation under `root` as (path, line number, rule), sorted.
    Every top-level folder is read but the build's and hidden ones."""
    root = pathlib.Path(root)
    found = []
    modules = sorted(path.name for path in root.iterdir()
                     if path.is_dir() and not path.name.startswith((".", "build")))
    for module in modules:
        for path in sorted((root / module).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            source = path.relative_to(root).as_posix()
            with open(path, encoding="utf-8", errors="replace") as lines:
                for number, line in enumerate(lines, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    rule = violation(source, included_path(source, match.group(1)))
                    if rule:
                        found.append((source, number, rule))
    return sorted(found)


def report(root):
    root = pathlib.Path(root)
    if not all((root / module).is_dir() for module in ("text", "host", "main", "dataset")):
        print("%s is not the top of the repository" % root, file=sys.stderr)
        return 2
    found = check(root)
    for source, number, rule in found:
        print("%s:%d: %s" % (source, number, rule))
    if found:
        print("%d include rule violation(s)" % len(found), file=sys.stderr)
        return 1
    return 0


# The self-test: a small tree that keeps every rule, then one planted include
# per case, which must be reported at its file and line, and nothing else.
CLEAN_TREE = {
    "text/text.h": '#include <string>\n#include "text/text_helpers.h"\n',
    "text/text_helpers.h": "#pragma once\n",
    "text/width.cpp": '#include "text/text.h"\n#include "text_helpers.h"\n'
                      '// #include "platform/platform.h" is not an include\n',
    "host/main.cpp": '#include <cstdio>\n#include "host/services.h"\n'
                     '#include "common/host_interface.h"\n'
                     '#include "platform/shift_jis_utf8.h"\n'
                     '#include "text/shift_jis_literal.h"\n',
    "host/services.h": '#include "common/host_interface.h"\n',
    "main/parse.cpp": '#include "dataset/credits.h"\n#include "platform/platform.h"\n'
                      '#include "common/book_record.h"\n#include "text/text.h"\n',
    "dataset/credits.cpp": '#include "dataset/credits.h"\n#include "common/run_error.h"\n',
    "dataset/credits.h": '#include "text/text.h"\n',
    "plugin/batch_run.cpp": '#include "main/parse.h"\n#include "platform/platform.h"\n',
    "platform/ini_reader.cpp": '#include "platform/ini_reader.h"\n#include "text/text.h"\n',
    "platform/system/platform_posix.cpp": '#include "platform/system/download.h"\n'
                                          '#include "platform/platform.h"\n'
                                          '#include "text/text.h"\n',
    "platform/system/download.h": '#include "platform/platform.h"\n',
    "tests/unit/batch_run_test.cpp": '#include "plugin/batch_run.h"\n'
                                     '#include "platform/platform_fake.h"\n',
    "common/host_interface.h": '#include "common/calling_convention.h"\n',
    "text/notes.txt": '#include "platform/platform.h"\n',
}

# (file, text appended to it, the start of the rule it must break or None)
PLANTED_CASES = [
    ("text/width.cpp", '#include "platform/platform.h"\n', "text/ includes only"),
    ("text/text.h", '#  include "common/book_record.h"  // why\n', "text/ includes only"),
    ("text/deep/part.inc", '#include "../../main/parse.h"\n', "text/ includes only"),
    ("text/width.cpp", '#include "../platform/platform.h"\n', "text/ includes only"),
    ("host/main.cpp", '#include "common/calling_convention.h"\n', "host/ includes only"),
    ("host/services.h", '#include "platform/platform.h"\n', "host/ includes only"),
    ("host/main.cpp", '#include "text/text.h"\n', "host/ includes only"),
    ("main/parse.cpp", '#include "plugin/exports.h"\n', "main/ includes nothing from plugin/"),
    ("dataset/credits.h", '#include "plugin/identity.h"\n',
     "dataset/ includes nothing from plugin/"),
    ("platform/ini_reader.cpp", '#include "common/book_record.h"\n', "platform/ includes only"),
    ("platform/system/download.h", '#include "Wait/wait_window.h"\n', "platform/ includes only"),
    ("plugin/batch_run.cpp", '#include "platform/system/download.h"\n',
     "only platform/system/ includes"),
    ("tests/unit/batch_run_test.cpp", '#include "platform/system/file_windows.h"\n',
     "only platform/system/ includes"),
    # Includes the rules allow.
    ("text/width.cpp", "#include <vector>\n", None),
    ("host/main.cpp", '#include "host/host_platform.h"\n', None),
    ("main/parse.cpp", '#include "main/section_scan.h"\n', None),
    ("dataset/credits.cpp", '#include "Wait/wait_window.h"\n', None),
    ("platform/system/platform_posix.cpp", '#include "platform/system/file_windows.h"\n', None),
    ("build/debug/generated.cpp", '#include "platform/system/download.h"\n', None),
]


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        clean = pathlib.Path(scratch) / "clean"
        for name, text in CLEAN_TREE.items():
            (clean / name).parent.mkdir(parents=True, exist_ok=True)
            (clean / name).write_text(text)
        found = check(clean)
        if found:
            failures.append("the clean tree reports %s" % found)

        for index, (name, planted, rule) in enumerate(PLANTED_CASES):
            tree = pathlib.Path(scratch) / str(index)
            for source, text in CLEAN_TREE.items():
                (tree / source).parent.mkdir(parents=True, exist_ok=True)
                (tree / source).write_text(text)
            path = tree / name
            path.parent.mkdir(parents=True, exist_ok=True)
            before = path.read_text() if path.exists() else ""
            path.write_text(before + planted)
            line = before.count("\n") + 1
            found = check(tree)
            case = "%s += %r" % (name, planted)
            if rule is None:
                if found:
                    failures.append("%s: reported %s" % (case, found))
            elif len(found) != 1 or found[0][:2] != (name, line) \
                    or not found[0][2].startswith(rule):
                failures.append("%s: expected %s:%d: %s..., got %s" % (case, name, line, rule, found))

        # The command itself: the first case's tree, the clean one, and a
        # folder that is no repository.
        tree = pathlib.Path(scratch) / "0"
        output = io.StringIO()
        with contextlib.redirect_stdout(output), contextlib.redirect_stderr(io.StringIO()):
            status = report(tree)
            clean_status = report(clean)
            missing_status = report(pathlib.Path(scratch) / "nothing")
        if status != 1 or not output.getvalue().startswith("text/width.cpp:4: text/ includes only"):
            failures.append("a violation gives status %d and %r" % (status, output.getvalue()))
        if clean_status != 0:
            failures.append("the clean tree gives status %d" % clean_status)
        if missing_status != 2:
            failures.append("a folder that is no repository gives status %d" % missing_status)

    for failure in failures:
        print("FAIL " + failure)
    print("%d case(s), %d failure(s)" % (len(PLANTED_CASES) + 2, len(failures)))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("root", nargs="?", help="the top of the repository")
    parser.add_argument("--self-test", action="store_true",
                        help="check the checker on planted violations")
    arguments = parser.parse_args()
    if arguments.self_test:
        return self_test()
    if not arguments.root:
        parser.error("the repository root is needed")
    return report(arguments.root)


if __name__ == "__main__":
    sys.exit(main())
