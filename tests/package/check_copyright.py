#!/usr/bin/env python3
"""Checks the package's copyright file against the source tree.

  check_copyright.py COPYRIGHT SOURCE_DIR

The file must be machine-readable (the Debian copyright format 1.0): a header paragraph with its
Format line, then Files paragraphs each with Copyright and License, and the text of every licence a
Files paragraph names, given there or in a License paragraph of its own. Every font in
assets/fonts/ must be named by a Files paragraph of its own (not only by "*"), under the licence its
BDF's COPYRIGHT property states; every pattern must name a file that exists. Prints each fault and
exits 1 when there is one.
"""

import fnmatch
import glob
import os
import re
import sys

sys.dont_write_bytecode = True

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def paragraphs(text):
    """The paragraphs as lists of (field, first line, continuation lines)."""
    result = []
    for block in re.split(r"\n\s*\n", text.strip("\n")):
        fields = []
        for line in block.split("\n"):
            if line.startswith((" ", "\t")):
                if not fields:
                    raise ValueError("a continuation line opens a paragraph: %r" % line)
                fields[-1][2].append(line.strip())
            else:
                name, sep, value = line.partition(":")
                if not sep:
                    raise ValueError("not a field: %r" % line)
                fields.append((name, value.strip(), []))
        result.append(fields)
    return result


def field(paragraph, name):
    for n, first, rest in paragraph:
        if n == name:
            return first, rest
    return None


def licence_of_bdf(path):
    """The licence short name a font's COPYRIGHT property calls for."""
    with open(path, encoding="latin-1") as f:
        m = re.search(r'^COPYRIGHT "(.*)"$', f.read(), re.M)
    notice = m.group(1) if m else ""
    if "Open Font License 1.1" in notice:
        return "OFL-1.1"
    if "public domain" in notice.lower():
        return "public-domain"
    if "Adobe" in notice:
        return "Adobe-DEC-bitmap-fonts"
    return "(none stated: %r)" % notice


def main():
    copyright_path, source = sys.argv[1], sys.argv[2]
    faults = []
    with open(copyright_path, encoding="utf-8") as f:
        try:
            paras = paragraphs(f.read())
        except ValueError as e:
            print("FAIL %s: %s" % (copyright_path, e))
            return 1

    header, body = paras[0], paras[1:]
    fmt = field(header, "Format")
    if not fmt or fmt[0] != FORMAT:
        faults.append("the header's Format is not %s" % FORMAT)

    files_paras = [p for p in body if field(p, "Files")]
    licence_texts = {field(p, "License")[0] for p in body
                     if not field(p, "Files") and field(p, "License") and field(p, "License")[1]}
    owner = {}  # font file -> licence of the last Files paragraph naming it (the last match wins)
    fonts = sorted(os.path.relpath(p, source)
                   for p in glob.glob(os.path.join(source, "assets/fonts/*.bdf")))
    if not fonts:
        faults.append("no fonts found in %s/assets/fonts" % source)
    for p in files_paras:
        first, rest = field(p, "Files")
        patterns = first.split() + [w for line in rest for w in line.split()]
        lic = field(p, "License")
        if not field(p, "Copyright") or not lic:
            faults.append("Files %s: no Copyright or no License" % " ".join(patterns))
            continue
        name, text = lic
        if not text and name not in licence_texts:
            faults.append("Files %s: no text of the licence %s" % (" ".join(patterns), name))
        for pattern in patterns:
            if pattern == "*":
                continue
            matched = glob.glob(os.path.join(source, pattern))
            if not matched:
                faults.append("Files %s: no such file in the source tree" % pattern)
            for font in fonts:
                if fnmatch.fnmatch(font, pattern):
                    owner[font] = name
    for font in fonts:
        wanted = licence_of_bdf(os.path.join(source, font))
        if font not in owner:
            faults.append("%s is named by no Files paragraph (its licence: %s)" % (font, wanted))
        elif owner[font] != wanted:
            faults.append("%s is under %s, its COPYRIGHT property says %s" % (font, owner[font], wanted))

    for fault in faults:
        print("FAIL " + fault)
    if not faults:
        print("ok   %s: %d fonts, each under the licence it states" % (copyright_path, len(fonts)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
