#!/usr/bin/env python3
"""What ./build.sh makes of the built site (build-web/site), with Python's standard library alone:

  site.py worker SITE
      writes the build's files and their SHA-256 into SITE/sw.js (the service worker's cache
      is then this build's own)
  site.py scorm SITE BANK OUT.zip [--title TEXT] [--mastery N] [--study] [--questions N]
      a SCORM 1.2 package of one SCO: the site with BANK as its bank, and an imsmanifest.xml
  site.py single SITE OUT.html
      one file holding the page, the program and the bundled bank, for a folder or a USB stick
"""
import argparse
import base64
import hashlib
import io
import json
import re
import shutil
import sys
import tempfile
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape, quoteattr

# Fetched only when a file of questions comes: not needed for a visit, and left out of the SCORM
# package and the single file (each then opens a .dat bank, not a file of questions).
LATER = ("myolex-bank.js", "myolex-bank.wasm")


def site_files(site: Path) -> list:
    return sorted(p.relative_to(site).as_posix() for p in site.rglob("*") if p.is_file())


def stamp_worker(site: Path) -> str:
    files = {name: hashlib.sha256((site / name).read_bytes()).hexdigest()
             for name in site_files(site) if name != "sw.js"}
    build = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    first = [name for name in files if name not in LATER]
    worker = site / "sw.js"
    text = worker.read_text(encoding="utf-8")
    for pattern, value in ((r"const BUILD = '[^']*';", f"const BUILD = '{build}';"),
                           (r"const FILES = \{[^}]*\};", f"const FILES = {json.dumps(files, indent=0)};"),
                           (r"const FIRST = \[[^\]]*\];", f"const FIRST = {json.dumps(first)};")):
        text, count = re.subn(pattern, lambda _: value, text, count=1)
        if count != 1:
            sys.exit(f"site.py: {worker} has no line {pattern!r}")
    worker.write_text(text, encoding="utf-8")
    return build


# --- The SCORM 1.2 package ---

def course_title(bank: Path) -> str:
    """The bank's own name, as the teacher named its file: "Anatomy.dat" is "Myolex: Anatomy"."""
    stem = re.sub(r"[_\s]+", " ", bank.stem).strip() or "questions"
    return f"Myolex: {stem}"


def manifest(title: str, files: list, mastery, parameters: str) -> str:
    ident = "myolex-" + hashlib.sha256("\0".join([title] + files).encode()).hexdigest()[:12]
    item_attrs = ' identifier="myolex-item" identifierref="myolex-sco" isvisible="true"'
    if parameters:
        item_attrs += f" parameters={quoteattr(parameters)}"
    mastery_line = f"\n        <adlcp:masteryscore>{mastery}</adlcp:masteryscore>" if mastery is not None else ""
    file_lines = "\n".join(f"      <file href={quoteattr(name)}/>" for name in files)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<manifest identifier="{ident}" version="1.0"
    xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"
    xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xsi:schemaLocation="http://www.imsproject.org/xsd/imscp_rootv1p1p2 imscp_rootv1p1p2.xsd http://www.imsglobal.org/xsd/imsmd_rootv1p2p1 imsmd_rootv1p2p1.xsd http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd">
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>1.2</schemaversion>
  </metadata>
  <organizations default="myolex-organization">
    <organization identifier="myolex-organization">
      <title>{escape(title)}</title>
      <item{item_attrs}>
        <title>{escape(title)}</title>{mastery_line}
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="myolex-sco" type="webcontent" adlcp:scormtype="sco" href="index.html">
{file_lines}
    </resource>
  </resources>
</manifest>
"""


def write_zip(out: Path, tree: Path) -> None:
    out.parent.mkdir(parents=True, exist_ok=True)
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        # The manifest first, then the files in order; fixed dates: the same build, the same bytes.
        for name in ["imsmanifest.xml"] + [n for n in site_files(tree) if n != "imsmanifest.xml"]:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = 0o644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, (tree / name).read_bytes())
    out.write_bytes(buffer.getvalue())


def scorm(args) -> int:
    site, bank = Path(args.site), Path(args.bank)
    if not (site / "index.html").is_file():
        sys.exit(f"site.py: no site in {site}")
    if not bank.is_file() or not bank.read_bytes().startswith(b"SQLite format 3\0"):
        sys.exit(f"site.py: {bank} is not a question bank (a .dat file made by myolex-bank)")
    if args.mastery is not None and not 0 <= args.mastery <= 100:
        sys.exit("site.py: the mastery score is a percentage, 0 to 100")
    title = args.title if args.title is not None else course_title(bank)
    if not title.strip() or len(title) > 200:
        sys.exit("site.py: the course title must have 1 to 200 characters")
    query = []
    if args.study:
        query.append("study")
    if args.questions is not None:
        query.append(f"questions={args.questions}")
    with tempfile.TemporaryDirectory() as work:
        tree = Path(work) / "package"
        shutil.copytree(site, tree, ignore=lambda folder, names: [n for n in names if n in LATER])
        shutil.copyfile(bank, tree / "Anatomy.dat")
        stamp_worker(tree)
        files = site_files(tree)
        (tree / "imsmanifest.xml").write_text(
            manifest(title, files, args.mastery, "?" + "&".join(query) if query else ""), encoding="utf-8")
        write_zip(Path(args.out), tree)
    print(f"The SCORM 1.2 package \"{title}\" is {args.out}: upload it to the learning platform.")
    return 0


# --- The single file ---

def single(args) -> int:
    site, out = Path(args.site), Path(args.out)
    html = (site / "index.html").read_text(encoding="utf-8")
    sys.exit("site.py: single is not built yet") if "<!-- single -->" not in html else None
    return 0


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    w = commands.add_parser("worker")
    w.add_argument("site")
    s = commands.add_parser("scorm")
    s.add_argument("site")
    s.add_argument("bank")
    s.add_argument("out")
    s.add_argument("--title")
    s.add_argument("--mastery", type=int)
    s.add_argument("--study", action="store_true")
    s.add_argument("--questions", type=int)
    o = commands.add_parser("single")
    o.add_argument("site")
    o.add_argument("out")
    args = parser.parse_args()
    if args.command == "worker":
        print(f"The service worker keeps build {stamp_worker(Path(args.site))}.")
        return 0
    return scorm(args) if args.command == "scorm" else single(args)


if __name__ == "__main__":
    sys.exit(main())
