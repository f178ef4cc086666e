#!/usr/bin/env python3
"""gkt's help, its manual page and its bash completion name the same commands
and options: those of the table tools/gkt/commands.txt. The simulator's help
and its manual page name the same options.

  docs_in_step.py TABLE GKT GKT_MAN COMPLETION [SIM SIM_MAN]

Every difference is printed as one line; the exit status is 1 when there is
any.
"""

import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")


def read_table(path):
    """(global options, {command words: options})."""
    global_options, commands = [], {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "-":
                global_options += words[1:]
                continue
            names = tuple(w for w in words if not w.startswith("-"))
            commands[" ".join(names)] = [w for w in words if w.startswith("-")]
    return global_options, commands


def run(*argv):
    """What a program prints on both outputs (a usage error prints on stderr)."""
    done = subprocess.run(argv, capture_output=True, text=True, timeout=30)
    return done.stdout + done.stderr


def roff_text(source):
    """The words of a manual page's source, without the macros and escapes."""
    lines = []
    for line in source.splitlines():
        if line.startswith(".\\\""):
            continue
        if line.startswith("."):
            parts = line.split(None, 1)
            line = parts[1] if len(parts) > 1 else ""
            line = line.replace('"', "")
        line = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", line)
        line = line.replace("\\-", "-").replace("\\&", "").replace("\\ ", " ")
        lines.append(" ".join(line.split()))
    return lines


def command_of(words, groups):
    """The command a help line or manual entry starts with: one word, two
    for a command group (cnt new)."""
    if not words or not re.fullmatch(r"[a-z][a-z0-9-]*", words[0]):
        return None
    if words[0] in groups and len(words) > 1 and re.fullmatch(r"[a-z][a-z0-9-]*", words[1]):
        return words[0] + " " + words[1]
    return words[0]


def check(table, gkt, man_page, completion, sim=None, sim_man=None):
    problems = []
    global_options, commands = read_table(table)
    options = set(global_options) | {o for opts in commands.values() for o in opts}
    groups = {c.split()[0] for c in commands if " " in c}
    first_words = {c.split()[0] for c in commands}

    def compare(source, named_commands, named_options, commands_too=True):
        if commands_too:
            for c in sorted(set(commands) - named_commands):
                problems.append(f"{source} lacks the command '{c}'")
            for c in sorted(named_commands - set(commands)):
                problems.append(f"{source} names the command '{c}', which {table} does not list")
        for o in sorted(options - named_options):
            problems.append(f"{source} lacks the option {o}")
        for o in sorted(named_options - options):
            problems.append(f"{source} names the option {o}, which {table} does not list")

    # gkt --help lists every command; the options may be told in a
    # command's own help.
    overview = run(gkt, "--help")
    helps = overview + "".join(run(gkt, g, "--help") for g in sorted(first_words))
    listed = set()
    for line in overview.splitlines():
        m = re.match(r"  (?:gkt )?(\S.*)", line)
        if m and not line.startswith("   "):
            c = command_of(m.group(1).split(), groups)
            if c:
                listed.add(c)
    compare("gkt --help", listed, set(OPTION.findall(helps)))

    # The manual page: each command is the tag of an entry (.TP).
    with open(man_page, encoding="utf-8") as f:
        source = f.read()
    text = roff_text(source)
    tags = set()
    raw = source.splitlines()
    for i, line in enumerate(raw[:-1]):
        if line.strip() == ".TP":
            c = command_of(roff_text(raw[i + 1])[0].split(), groups)
            if c:
                tags.add(c)
    compare(man_page, tags, set(OPTION.findall("\n".join(text))))

    # The completion: the words it offers (compgen -W lists and the command
    # list); a command group's own commands are among them.
    with open(completion, encoding="utf-8") as f:
        script = f.read()
    offered = set()
    for words in re.findall(r'(?:compgen -W|commands=)\s*"([^"$]*)"', script):
        offered.update(words.split())
    m = re.search(r'\bcommands="([^"]*)"', script)
    top = set(m.group(1).split()) if m else set()
    named = {c for c in commands if c.split()[0] in top and c.split()[-1] in offered}
    named |= {w for w in top if w not in first_words}
    compare(completion, named, {w for w in offered if w.startswith("--")})

    if sim and sim_man:
        # The options its help lists, one a line; the text may name gkt's.
        sim_options = set(re.findall(r"^ +(--[a-z][a-z0-9-]*)", run(sim, "--help"), re.M))
        with open(sim_man, encoding="utf-8") as f:
            # Its OPTIONS section; the examples may show gkt's own.
            section = re.search(r"^\.SH OPTIONS$(.*?)^\.SH ", f.read(), re.S | re.M)
        man_options = set(OPTION.findall("\n".join(roff_text(section.group(1) if section else ""))))
        for o in sorted(sim_options - man_options):
            problems.append(f"{sim_man} lacks the simulator's option {o}")
        for o in sorted(man_options - sim_options):
            problems.append(f"{sim_man} names {o}, which gkt4100-sim --help does not")
    return problems


def main():
    if len(sys.argv) not in (5, 7):
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(*sys.argv[1:])
    for p in problems:
        print("FAIL:", p)
    if not problems:
        print("help, manual pages and completion name the same commands and options")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
