# SPDX-License-Identifier: MIT
"""GLib's shell rules, as the file managers split their command lines with
them (g_shell_parse_argv) and quote a path for them (g_shell_quote): for the
tests. Outside quotes, blanks part words, a backslash takes the next
character as it is, a # that begins a word begins a comment; in double
quotes a backslash escapes only " \\ ` $ and a newline."""


def quote(text):
    """g_shell_quote: one word in single quotes, ' written '\\''."""
    return "'" + text.replace("'", "'\\''") + "'"


def parse(line):
    """g_shell_parse_argv: the words of `line`; ValueError where it fails."""
    words, word, i, n = [], None, 0, len(line)
    while i < n:
        c = line[i]
        if c in " \t\n":
            if word is not None:
                words.append(word)
                word = None
            i += 1
        elif c == "#" and word is None:
            while i < n and line[i] != "\n":
                i += 1
        elif c == "\\":
            if i + 1 == n:
                word, i = (word or "") + c, i + 1  # a backslash that ends the line stays
            else:
                word = (word or "") + ("" if line[i + 1] == "\n" else line[i + 1])
                i += 2
        elif c == "'":
            end = line.find("'", i + 1)
            if end < 0:
                raise ValueError("a single quote is not closed")
            word = (word or "") + line[i + 1:end]
            i = end + 1
        elif c == '"':
            word, i = (word or ""), i + 1
            while True:
                if i >= n:
                    raise ValueError("a double quote is not closed")
                d = line[i]
                if d == '"':
                    i += 1
                    break
                if d == "\\" and i + 1 < n and line[i + 1] in '"\\`$\n':
                    word += line[i + 1] if line[i + 1] != "\n" else ""
                    i += 2
                else:
                    word += d
                    i += 1
        else:
            word = (word or "") + c
            i += 1
    if word is not None:
        words.append(word)
    if not words:
        raise ValueError("no words")
    return words
