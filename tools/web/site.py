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

IMPORT = re.compile(r"""^import\s+(?:(?P<names>\{[^}]*\})|\*\s+as\s+(?P<star>\w+))\s+from\s+['"](?P<from>[^'"]+)['"];?[ \t]*$"""
                    r"""|^import\s+['"](?P<bare>[^'"]+)['"];?[ \t]*$""", re.M)
EXPORT_DECL = re.compile(r"^export\s+(?P<kind>(?:async\s+)?function\*?|class|const|let|var)\s+(?P<name>[A-Za-z_$][\w$]*)", re.M)
EXPORT_LIST = re.compile(r"^export\s+\{(?P<names>[^}]*)\};?[ \t]*$", re.M)


def bundle(site: Path, entry: str) -> str:
    """The page's ES modules from entry on, as one script: each module a function run once, in
    the order of its imports, its exports the object it returns."""
    order, seen = [], set()

    def visit(name: str, trail: tuple) -> None:
        if name in trail:
            sys.exit(f"site.py: modules import each other in a circle: {' -> '.join(trail + (name,))}")
        if name in seen:
            return
        text = (site / name).read_text(encoding="utf-8")
        for m in IMPORT.finditer(text):
            visit(resolve(name, m.group("from") or m.group("bare")), trail + (name,))
        seen.add(name)
        order.append((name, text))

    def resolve(importer: str, specifier: str) -> str:
        if not specifier.startswith("./"):
            sys.exit(f"site.py: {importer} imports {specifier}: only ./ modules of the page are bundled")
        return (Path(importer).parent / specifier[2:]).as_posix()

    visit(entry, ())
    ident = lambda name: "__module_" + re.sub(r"\W", "_", name)
    parts = []
    for name, text in order:
        exports = []

        def imported(m):
            source = ident(resolve(name, m.group("from") or m.group("bare")))
            if m.group("bare"):
                return f"/* {m.group(0).strip()} */"
            if m.group("star"):
                return f"const {m.group('star')} = {source};"
            names = [n.strip() for n in m.group("names").strip("{}").split(",") if n.strip()]
            pattern = ", ".join(n.replace(" as ", ": ") for n in names)
            return f"const {{{pattern}}} = {source};"

        def declared(m):
            exports.append((m.group("name"), m.group("name")))
            return m.group(0)[len("export "):].lstrip()

        def listed(m):
            for n in m.group("names").split(","):
                n = n.strip()
                if n:
                    local, _, public = n.partition(" as ")
                    exports.append((public.strip() or local.strip(), local.strip()))
            return ""

        body = IMPORT.sub(imported, text)
        body = EXPORT_DECL.sub(declared, body)
        body = EXPORT_LIST.sub(listed, body)
        if re.search(r"^\s*export\s", body, re.M) or re.search(r"\bimport\s*\(|\bimport\.meta\b", body):
            sys.exit(f"site.py: {name} has an export or import the single file cannot bundle")
        returned = ", ".join(f"{public}: {local}" for public, local in exports)
        parts.append(f"// {name}\nconst {ident(name)} = (() => {{\n{body}\nreturn {{{returned}}};\n}})();\n")
    return "'use strict';\n" + "".join(parts)


def csp_hash(text: str) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


# Not in the single file: the service worker's registration and the note that a folder cannot
# run the page (the single file can).
SINGLE_LEAVES = ("offline.js", "folder.js")


def single(args) -> int:
    site, out = Path(args.site), Path(args.out)
    html = (site / "index.html").read_text(encoding="utf-8")
    hashes = {"script": [], "style": []}
    # The style sheet in the page.
    def style(m):
        css = (site / m.group(1)).read_text(encoding="utf-8")
        hashes["style"].append(csp_hash(css))
        return f"<style>{css}</style>"
    html = re.sub(r'<link rel="stylesheet" href="([^"]+)">', style, html)
    # Nothing else is fetched: no manifest, icons as data.
    html = re.sub(r'<link rel="(?:manifest|apple-touch-icon)"[^>]*>\n?', "", html)
    icon = base64.b64encode((site / "icon-192.png").read_bytes()).decode()
    html = re.sub(r'<link rel="icon"[^>]*>', f'<link rel="icon" href="data:image/png;base64,{icon}">', html)
    # The scripts, in their order, at the end of the body: plain ones first (as deferred ones
    # ran), then the modules, each made one script.
    tags = re.findall(r'<script\b([^>]*)></script>\n?', html)
    scripts = [(re.search(r'src="([^"]+)"', t).group(1), 'type="module"' in t) for t in tags]
    html = re.sub(r'<script\b[^>]*></script>\n?', "", html)
    plain = [name for name, module in scripts if not module and name not in SINGLE_LEAVES]
    modules = [name for name, module in scripts if module and name not in SINGLE_LEAVES]
    blocks = []
    # The program and the bank as data the page reads (never run: no policy needed for them).
    for ident, name in (("myolex-wasm", "myolex.wasm"), ("myolex-bank", "Anatomy.dat")):
        data = base64.b64encode((site / name).read_bytes()).decode()
        blocks.append(f'<script type="application/octet-stream" id="{ident}">{data}</script>')
    for name in plain:
        code = (site / name).read_text(encoding="utf-8").replace("</script", "<\\/script")
        hashes["script"].append(csp_hash(code))
        blocks.append(f"<script>{code}</script>")
    for name in modules:
        code = bundle(site, name).replace("</script", "<\\/script")
        hashes["script"].append(csp_hash(code))
        blocks.append(f'<script type="module">{code}</script>')
    html = html.replace("</body>", "\n".join(blocks) + "\n</body>", 1)
    policy = (f"default-src 'none'; script-src {' '.join(hashes['script'])} 'wasm-unsafe-eval'; "
              f"style-src {' '.join(hashes['style'])}; img-src data:; object-src 'none'; base-uri 'none'; "
              "form-action 'none'")
    html, count = re.subn(r'<meta http-equiv="Content-Security-Policy" content="[^"]*">',
                          f'<meta http-equiv="Content-Security-Policy" content="{policy}">', html)
    if count != 1:
        sys.exit("site.py: the page has no Content-Security-Policy to make strict")
    out.write_text(html, encoding="utf-8")
    print(f"The single file is {out}: open it from any folder.")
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
