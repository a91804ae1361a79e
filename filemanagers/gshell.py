# SPDX-License-Identifier: MIT
"""GLib's shell rules, as the file managers split their command lines with
them (g_shell_parse_argv) and quote a path for them (g_shell_quote): for the
tests. Outside quotes, blanks part words, a backslash takes the next
character as it is, a # that begins a word begins a comment; in double
quotes a backslash escapes only " \\ ` $ and a newline."""


def quote(text):
    """g_shell_quote: one word in single quotes, ' written '\\''."""
    return "'" + text.replace("'", "'\\''") + "'"


def parse(s):
    """g_shell_parse_argv: the words of s; ValueError where it fails."""
    args=[]; cur=None; i=0; n=len(s)
    while i<n:
        c=s[i]
        if c in ' \t\n':
            if cur is not None: args.append(cur); cur=None
            i+=1; continue
        if c=='#' and cur is None:
            while i<n and s[i]!='\n': i+=1
            continue
        if cur is None: cur=''
        if c=='\\':
            if i+1>=n: cur+='\\'; i+=1; continue
            if s[i+1]=='\n': i+=2; continue
            cur+=s[i+1]; i+=2; continue
        if c=="'":
            j=s.find("'",i+1)
            if j<0: raise ValueError
            cur+=s[i+1:j]; i=j+1; continue
        if c=='"':
            i+=1
            while True:
                if i>=n: raise ValueError
                d=s[i]
                if d=='"': i+=1; break
                if d=='\\' and i+1<n and s[i+1] in '"\\`$\n':
                    if s[i+1]!='\n': cur+=s[i+1]
                    i+=2; continue
                cur+=d; i+=1
            continue
        cur+=c; i+=1
    if cur is not None: args.append(cur)
    if not args: raise ValueError
    return args
