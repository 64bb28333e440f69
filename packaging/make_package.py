"""Makes the Windows release package, orvel-VERSION-win32.zip, from the
windows preset's build.

    make_package.py --bin BUILD_BIN --version VERSION --strip STRIP [--out-dir DIR]

The build runs it with its own values (the target release_package):
VERSION is the project's version, which the plug-in's version text is made
from (what funcGetInfo hands the host), and STRIP the toolchain's strip.
The zip holds one folder, orvel-VERSION, with:

  orvel.dll                    from BUILD_BIN, stripped
  orvel-check.exe              from BUILD_BIN, stripped, when the build has it
  orvel.ini                    packaging/orvel.ini           Shift-JIS, CR LF
  はじめにお読みください.txt   packaging/guide.ja.txt        Shift-JIS, CR LF
  README-en.txt                packaging/guide.en.txt        UTF-8 with BOM, CR LF
  the licence file             LICENSE, COPYING, ... of the repository, if any

In the UTF-8 sources, lines starting with "#!" are notes that are left out,
{VERSION} becomes the version (in a table, padded to the placeholder's
width), and what stands between {{check}} and {{/check}} is kept only when
orvel-check.exe is packaged. A character that
code page 932 lacks stops the script.

The names in the zip are Shift-JIS, as Japanese Windows reads a zip
without the UTF-8 flag, with the Info-ZIP Unicode path field beside them
for archivers that read it. Every entry carries the time of the latest
commit, so the same sources give the same zip. Prints the zip's path.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(HERE)
LICENCE_NAMES = ("LICENSE", "LICENSE.txt", "LICENSE.md", "LICENCE", "LICENCE.txt", "COPYING",
                 "COPYING.txt")

JAPANESE_GUIDE = "はじめにお読みください.txt"
ENGLISH_GUIDE = "README-en.txt"
CHECKER = "orvel-check.exe"

# Info-ZIP's Unicode path extra field: the name in UTF-8, tied by a CRC to
# the name in the header.
UNICODE_PATH_FIELD = 0x7075


def filled(source, version, with_checker):
    """The text of a UTF-8 source as shipped, with LF line ends."""
    with open(source, encoding="utf-8") as file:
        lines = [line for line in file.read().splitlines() if not line.startswith("#!")]
    text = "\n".join(line for line in lines
                     if not (with_checker and line.strip() in ("{{check}}", "{{/check}}")))
    if with_checker:
        text = text.replace("{{check}}", "").replace("{{/check}}", "")
    else:
        text = re.sub(r"\n?\{\{check\}\}.*?\{\{/check\}\}", "", text, flags=re.DOTALL)
    if "{{" in text:
        raise SystemExit("%s: an unbalanced {{check}} block" % source)
    # In a table, the version takes the placeholder's width.
    text = re.sub(r"\{VERSION\}(?=  )", version.ljust(len("{VERSION}")), text)
    return text.replace("{VERSION}", version) + "\n"


def packaged_licence_name(name):
    """The name a licence file of the repository has in the package: a text
    file, for Notepad to open."""
    return name if name.endswith((".txt", ".md")) else name + ".txt"


def crlf(text):
    return text.replace("\n", "\r\n")


def shift_jis(text, source):
    """The text in code page 932; every character must have a form there."""
    for number, line in enumerate(text.split("\n"), 1):
        for character in line:
            try:
                character.encode("cp932")
            except UnicodeEncodeError:
                raise SystemExit("%s: line %d: %r (U+%04X) has no Shift-JIS form"
                                 % (source, number, character, ord(character)))
    return text.encode("cp932")


def latest_commit_time():
    try:
        stamp = subprocess.run(["git", "-C", REPOSITORY, "log", "-1", "--format=%ct"],
                               capture_output=True, text=True, check=True).stdout.strip()
        return int(stamp)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return int(time.time())


class ShiftJisZipInfo(zipfile.ZipInfo):
    """An entry whose name is stored in Shift-JIS, without the UTF-8 flag."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp932"), self.flag_bits & ~0x800


def entry(name, stamp, is_folder=False):
    info = ShiftJisZipInfo(name, time.gmtime(stamp)[:6])
    info.create_system = 0  # MS-DOS: the name is in the system's code page
    info.external_attr = 0x10 if is_folder else 0x20  # directory / archive
    info.compress_type = zipfile.ZIP_STORED if is_folder else zipfile.ZIP_DEFLATED
    if not name.isascii():
        encoded = name.encode("cp932")
        utf8 = name.encode("utf-8")
        info.extra = struct.pack("<HHBI", UNICODE_PATH_FIELD, 5 + len(utf8), 1,
                                 zlib.crc32(encoded) & 0xFFFFFFFF) + utf8
    return info


def strip(tool, source, target):
    subprocess.run([tool, "--strip-all", "-o", target, source], check=True)


def make_package(bin_dir, version, strip_tool, out_dir):
    folder = "orvel-%s" % version
    plugin = os.path.join(bin_dir, "orvel.dll")
    if not os.path.isfile(plugin):
        raise SystemExit("%s is missing: build the windows preset first" % plugin)
    checker = os.path.join(bin_dir, CHECKER)
    with_checker = os.path.isfile(checker)

    files = []  # (name in the folder, bytes)
    with tempfile.TemporaryDirectory(prefix="orvel-package-") as scratch:
        binaries = [("orvel.dll", plugin)] + ([(CHECKER, checker)] if with_checker else [])
        for name, source in binaries:
            stripped = os.path.join(scratch, name)
            strip(strip_tool, source, stripped)
            with open(stripped, "rb") as file:
                files.append((name, file.read()))

    ini_source = os.path.join(HERE, "orvel.ini")
    files.append(("orvel.ini",
                  shift_jis(crlf(filled(ini_source, version, with_checker)), ini_source)))
    ja_source = os.path.join(HERE, "guide.ja.txt")
    files.append((JAPANESE_GUIDE,
                  shift_jis(crlf(filled(ja_source, version, with_checker)), ja_source)))
    en_source = os.path.join(HERE, "guide.en.txt")
    files.append((ENGLISH_GUIDE,
                  b"\xEF\xBB\xBF" + crlf(filled(en_source, version, with_checker)).encode("utf-8")))
    for name in LICENCE_NAMES:
        path = os.path.join(REPOSITORY, name)
        if os.path.isfile(path):
            with open(path, "rb") as file:
                text = file.read().decode("utf-8")
            files.append((packaged_licence_name(name),
                          crlf(text.replace("\r\n", "\n")).encode("utf-8")))

    os.makedirs(out_dir, exist_ok=True)
    zip_path = os.path.join(out_dir, "orvel-%s-win32.zip" % version)
    stamp = latest_commit_time()
    partial = zip_path + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        archive.writestr(entry(folder + "/", stamp, is_folder=True), b"")
        for name, data in files:
            archive.writestr(entry(folder + "/" + name, stamp), data)
    os.replace(partial, zip_path)
    return zip_path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="the windows build's bin folder")
    parser.add_argument("--version", required=True, help="the project's version (1.3.0)")
    parser.add_argument("--strip", required=True, help="the MinGW-w64 strip program")
    parser.add_argument("--out-dir", default=os.path.join(REPOSITORY, "dist"),
                        help="where the zip goes (default: dist/ of the repository)")
    options = parser.parse_args()
    if not re.fullmatch(r"\d+(\.\d+)*", options.version):
        raise SystemExit("%r is not a version such as 1.3.0" % options.version)
    if shutil.which(options.strip) is None:
        raise SystemExit("%s not found (tools/install_dependencies.sh --windows)" % options.strip)
    print(make_package(options.bin, options.version, options.strip, options.out_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main())
