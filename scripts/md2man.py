#!/usr/bin/env python3
"""Makes a manual page of sections of the Markdown documents in docs/.

  md2man.py -o OUT --name NAME --section N --summary TEXT
            [--source FILE[#Heading[,Heading...]]]... [--help-of PROGRAM COMMAND...]

Each --source adds a document, or only the sections under the headings
named (with what lies below them). --help-of adds a COMMANDS section of
`PROGRAM COMMAND --help` for each command. The Markdown is the subset the
documents use: headings, paragraphs, lists, fenced code, tables (a
definition list: the first cell is the term), `code`, **bold**, *emphasis*
and links.
"""
import argparse
import re
import subprocess
import sys

ROFF_START = re.compile(r"^[.']")


def escape(text):
    text = text.replace("\\", "\\e")
    return ROFF_START.sub(lambda m: "\\&" + m.group(0), text)


def inline(text):
    """Markdown inline marks as roff fonts; links keep their text."""
    text = re.sub(r"\[([^\]]+)\]\([^)]+\)", r"\1", text)
    out, pos = [], 0
    for m in re.finditer(r"`([^`]+)`|\*\*([^*]+)\*\*|\*([^*\s][^*]*)\*", text):
        out.append(escape(text[pos:m.start()]))
        if m.group(1) is not None:
            out.append("\\fB" + escape(m.group(1)).replace("-", "\\-") + "\\fR")
        elif m.group(2) is not None:
            out.append("\\fB" + escape(m.group(2)) + "\\fR")
        else:
            out.append("\\fI" + escape(m.group(3)) + "\\fR")
        pos = m.end()
    out.append(escape(text[pos:]))
    line = "".join(out)
    return "\\&" + line if line.startswith((".", "'")) else line


def cells(row):
    row = row.strip().strip("|")
    return [c.strip() for c in re.split(r"(?<!\\)\|", row)]


def convert(lines, top):
    """Roff for Markdown lines; headings at level top become .SH, deeper .SS."""
    out, paragraph, i = [], [], 0

    def flush():
        if paragraph:
            out.append(".PP")
            out.append(inline(" ".join(paragraph)))
            paragraph.clear()

    while i < len(lines):
        line = lines[i].rstrip("\n")
        heading = re.match(r"^(#+)\s+(.*)", line)
        if line.startswith("```"):
            flush()
            out += [".PP", ".nf", ".RS 4"]
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                out.append(escape(lines[i].rstrip("\n")) or "\\&")
                i += 1
            out += [".RE", ".fi"]
        elif heading:
            flush()
            title = re.sub(r"`", "", heading.group(2))
            level = len(heading.group(1))
            out.append((".SH " if level <= top else ".SS ") + '"' + escape(title.upper() if level <= top else title) + '"')
        elif line.startswith("|"):
            flush()
            header = cells(line)
            i += 1
            if i < len(lines) and re.match(r"^\|[\s:|-]+\|?\s*$", lines[i]):
                i += 1
            while i < len(lines) and lines[i].startswith("|"):
                row = cells(lines[i])
                out += [".TP", inline(row[0])]
                rest = row[1:]
                if len(header) > 2:
                    rest = ["%s: %s" % (h, c) for h, c in zip(header[1:], rest) if c]
                out.append(inline("; ".join(rest)))
                i += 1
            continue
        elif re.match(r"^\s*([-*]|\d+\.)\s+", line):
            flush()
            item = [re.sub(r"^\s*([-*]|\d+\.)\s+", "", line)]
            while i + 1 < len(lines) and lines[i + 1].startswith("  ") and lines[i + 1].strip() and \
                    not re.match(r"^\s*([-*]|\d+\.)\s+", lines[i + 1]):
                i += 1
                item.append(lines[i].strip())
            out += [".IP \\(bu 2", inline(" ".join(item))]
        elif not line.strip():
            flush()
        else:
            paragraph.append(line.strip())
        i += 1
    flush()
    return out


def sections(path, wanted):
    """The lines of the document, or of the sections under the headings wanted."""
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    if not wanted:
        return lines[1:] if lines and lines[0].startswith("# ") else lines
    picked, level = [], 0
    for line in lines:
        heading = re.match(r"^(#+)\s+(.*)", line)
        if heading:
            depth = len(heading.group(1))
            if heading.group(2).strip() in wanted:
                level = depth
            elif level and depth <= level:
                level = 0
        if level:
            picked.append(line)
    missing = [w for w in wanted if not any(re.match(r"^#+\s+" + re.escape(w) + r"\s*$", l) for l in picked)]
    if missing:
        sys.exit("md2man: %s has no section %s" % (path, ", ".join(missing)))
    return picked


def main():
    parser = argparse.ArgumentParser(description="Makes a manual page of Markdown documents.")
    parser.add_argument("-o", "--output", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--section", required=True)
    parser.add_argument("--summary", required=True)
    parser.add_argument("--version", default="")
    parser.add_argument("--synopsis", action="append", default=[])
    parser.add_argument("--source", action="append", default=[])
    parser.add_argument("--help-of", nargs="+", default=[])
    parser.add_argument("--see-also", default="")
    args = parser.parse_args()

    page = ['.TH "%s" "%s" "" "qel %s" "QEL"' % (args.name.upper(), args.section, args.version),
            ".SH NAME", "%s \\- %s" % (escape(args.name).replace("-", "\\-"), escape(args.summary))]
    if args.synopsis:
        page.append(".SH SYNOPSIS")
        for s in args.synopsis:
            page += [".PP", inline(s)]
    for source in args.source:
        path, _, wanted = source.partition("#")
        lines = sections(path, [w for w in wanted.split(",") if w])
        top = min([len(m.group(1)) for m in (re.match(r"^(#+)\s", l) for l in lines) if m] or [2])
        if not lines or not re.match(r"^#+\s", lines[0]):
            page.append(".SH DESCRIPTION")
        page += convert(lines, top)
    if args.help_of:
        program, commands = args.help_of[0], args.help_of[1:]
        page.append(".SH COMMANDS")
        for command in commands:
            text = subprocess.run([program, command, "--help"], check=True, capture_output=True, text=True).stdout
            page += [".SS " + '"' + "qel " + command + '"', ".nf"]
            page += [escape(l) or "\\&" for l in text.rstrip("\n").split("\n")]
            page.append(".fi")
    if args.see_also:
        page += [".SH SEE ALSO", escape(args.see_also)]
    with open(args.output, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
