"""Holds the author kit's one-page guide to the Markdown it is made from.

usage: guide_html.py authoring.html authoring.md IMAGES_FOLDER

Every picture the Markdown shows is inside the page, byte for byte, as a
data: address, and no picture is fetched from anywhere; every heading of
the Markdown (outside code blocks) is a heading of the page, with the id
the contents link to; every link of the page to a place in it has its
target. Prints one line per problem and exits 1 on any.
"""
import base64
import html
import re
import sys


def anchor(text):
    out = ""
    for c in text:
        if c == " ":
            out += "-"
        elif c.isalnum() or c in "-_" or ord(c) >= 0x80:
            out += c.lower()
    return out


def markdown_headings(md):
    headings, fenced = [], False
    for line in md.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and re.match(r"#{1,6} ", line):
            text = line.lstrip("#").strip().replace("`", "")
            headings.append((len(line) - len(line.lstrip("#")), text))
    return headings


def main(page_path, md_path, images):
    page = open(page_path, encoding="utf-8").read()
    md = open(md_path, encoding="utf-8").read()
    problems = []

    inlined = [base64.b64decode(b) for b in re.findall(r'<img src="data:image/png;base64,([^"]*)"', page)]
    shown = re.findall(r"!\[[^\]]*\]\((images/[^)]+)\)", md)
    if len(inlined) != len(shown):
        problems.append(f"{len(shown)} pictures in the Markdown, {len(inlined)} inside the page")
    for name, data in zip(shown, inlined):
        if open(f"{images}/{name[len('images/'):]}", "rb").read() != data:
            problems.append(f"{name} is not the picture at its place in the page")
    for source in re.findall(r'<img src="(?!data:)([^"]*)"', page):
        problems.append(f"a picture the page would fetch: {source}")

    page_headings = [(int(level), ident, html.unescape(re.sub(r"<[^>]+>", "", text)))
                     for level, ident, text in
                     re.findall(r'<h([1-6]) id="([^"]*)">(.*?)</h\1>', page, re.S)]
    expected = [(level, anchor(text), text) for level, text in markdown_headings(md)]
    if page_headings != expected:
        missing = [h for h in expected if h not in page_headings]
        problems.append(f"headings differ; not in the page: {missing[:3]}")
    ids = {ident for _, ident, _ in page_headings}
    for target in re.findall(r'href="#([^"]*)"', page):
        if target not in ids:
            problems.append(f"a link to #{target}, which no heading has")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
