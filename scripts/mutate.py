#!/usr/bin/env python3
"""Mutation runner: small faults made in the product sources, one at a time, each built and
run against the suites that compile the file it is in. A fault that no suite notices (a
survivor) names a line whose behaviour no test pins down.

Each worker keeps a scratch copy of the tree, with build folders of its own inside it: the
user's worktree is only read. Run it from anywhere in the tree; see the README's section on
mutation testing, and --help.
"""

from __future__ import annotations

import argparse
import bisect
import concurrent.futures
import dataclasses
import fnmatch
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
EQUIVALENT_FILE = ROOT / "scripts" / "mutate-equivalent.txt"

# The product code: what the program, the library and the checker are built from. Tests,
# benchmarks and fuzzers are not mutated.
PRODUCT_GLOBS = [
    "keymap/src/**/*.cpp", "keymap/src/**/*.h", "keymap/include/**/*.h",
    "actions/**/*.cpp", "actions/**/*.h",
    "check/*.cpp", "check/*.h",
    "window/**/*.cpp", "window/**/*.h",
    "learn/**/*.cpp", "learn/**/*.h",
    "display/*.cpp", "display/*.h",
    "main.cpp", "WinMain.cpp",
]
NOT_PRODUCT = re.compile(r"(^|/)tests/")

# Areas, by path prefix; the first that matches names a file's area.
AREAS = [
    ("keymap", ("keymap/",)),
    ("actions", ("actions/",)),
    ("check", ("check/",)),
    ("window-qt", ("window/qt/", "main.cpp")),
    ("window-win32", ("window/win32/", "WinMain.cpp")),
    ("learn", ("learn/",)),
    ("display", ("display/",)),
]

# Never run for a mutant: the long memory runs, and the install test, which builds a project
# of its own and tests packaging rather than behaviour.
LONG_TEST_TARGETS = {"keymap-memory-tests", "keymap-check-memory-tests"}
LONG_TEST_NAMES = re.compile(r"memcheck|^keymap-install$")
SMOKE_TEST = re.compile(r"-smoke$|^learn-wine$")
# Code the desktop smoke tests are run for: only the windows, the desktop's layout (and the
# checker's choice of it, which only default-layout-smoke tries on a display) and the entries.
WINDOW_CODE = re.compile(r"^(window/|learn/qt/|learn/win32/|display/|"
                         r"check/platform/posix/DefaultLayout\.cpp$|main\.cpp$|WinMain\.cpp$)")


def Area(Path_: str) -> str:
    for Name, Prefixes in AREAS:
        if any(Path_ == P or Path_.startswith(P) for P in Prefixes):
            return Name
    return "other"


# ---------------------------------------------------------------------------------------------
# Tokens


@dataclasses.dataclass
class TToken:
    Kind: str  # "id", "num", "str", "chr", "op"
    Text: str
    Start: int
    End: int
    SpaceBefore: bool
    SpaceAfter: bool = False


TOKEN_RE = re.compile(
    r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<pp>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\((?:.|\n)*?\)(?P=delim)")
  | (?P<str>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<chr>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')
  | (?P<num>(?:0[xX][0-9a-fA-F']+|0[bB][01']+|\d[\d']*(?:\.\d*)?(?:[eE][+-]?\d+)?|\.\d+(?:[eE][+-]?\d+)?)[uUlLzZfF]*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<op>\.\.\.|<=>|<<=|>>=|->\*|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||\+=|-=|\*=|/=|%=|&=|\|=|\^=|::|[{}\[\]()<>;:,.?!~+\-*/%&|^=\#])
    """,
    re.VERBOSE | re.MULTILINE | re.DOTALL,
)


def Tokenize(Text: str) -> list[TToken]:
    Tokens: list[TToken] = []
    Pos = 0
    Space = True
    while Pos < len(Text):
        M = TOKEN_RE.match(Text, Pos)
        if not M:
            # Something the pattern does not know: treat it as an operator of its own.
            Tokens.append(TToken("op", Text[Pos], Pos, Pos + 1, Space))
            Space = False
            Pos += 1
            continue
        Kind = M.lastgroup
        if Kind == "delim":
            Kind = "raw"
        if Kind in ("ws", "comment", "pp"):
            Space = True
        else:
            if Kind == "raw":
                Kind = "str"
            Tokens.append(TToken(Kind, M.group(0), M.start(), M.end(), Space))
            Space = False
        Pos = M.end()
    for I, T in enumerate(Tokens):
        T.SpaceAfter = I + 1 == len(Tokens) or Tokens[I + 1].SpaceBefore
    return Tokens


KEYWORDS = {
    "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "char8_t",
    "char16_t", "char32_t", "class", "co_await", "co_return", "co_yield", "concept", "const",
    "consteval", "constexpr", "constinit", "const_cast", "continue", "decltype", "default",
    "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
    "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
    "namespace", "new", "noexcept", "nullptr", "operator", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while",
}
CONTROL = {"if", "for", "while", "switch", "catch"}
ASSIGN_OPS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}


@dataclasses.dataclass
class TMutant:
    Path: str
    Line: int
    Op: str
    Start: int
    End: int
    Replacement: str
    Before: str = ""  # the lines it changes, as they read
    After: str = ""  # and as the mutant reads them

    def Apply(self, Text: str) -> str:
        return Text[: self.Start] + self.Replacement + Text[self.End :]

    def Key(self) -> tuple[str, str, str]:
        return (self.Path, self.Before, self.After)


class TMutator:
    """Makes the mutants of one file. It leans on the house format (clang-format): binary
    operators stand between spaces, so "a < b" compares while "std::array<T, 4>" and "T&& x"
    do not."""

    def __init__(self, Path_: str, Text: str):
        self.Path = Path_
        self.Text = Text
        self.Tokens = Tokenize(Text)
        self.LineStarts = [0] + [M.end() for M in re.finditer(r"\n", Text)]
        self.Mutants: list[TMutant] = []
        self.Skip = self._CompileTimeTokens()
        self.BraceKind = self._BraceKinds()
        self.Depth = self._ParenDepths()
        self.Strings = self._StringNames()

    def LineOf(self, Offset: int) -> int:
        return bisect.bisect_right(self.LineStarts, Offset)

    def _CompileTimeTokens(self) -> set[int]:
        """Tokens whose mutants could only fail to build or change nothing at run time:
        static_assert, template parameter lists, array bounds and alignas."""
        Skip: set[int] = set()
        T = self.Tokens
        for I, Tok in enumerate(T):
            if Tok.Text in ("static_assert", "alignas", "template", "sizeof", "alignof",
                            "decltype") and I + 1 < len(T):
                J = self._Matching(I + 1)
                if J is not None:
                    Skip.update(range(I, J + 1))
            if Tok.Text == "<" and not Tok.SpaceBefore and I > 0 and T[I - 1].Kind == "id":
                J = self._Matching(I)
                if J is not None:
                    Skip.update(range(I, J + 1))
        return Skip

    def _ParenDepths(self) -> list[int]:
        Depths = []
        Depth = 0
        for Tok in self.Tokens:
            if Tok.Text in (")", "]"):
                Depth -= 1
            Depths.append(Depth)
            if Tok.Text in ("(", "["):
                Depth += 1
        return Depths

    def _StringNames(self) -> set[str]:
        """Names declared as strings in this file: "+" on them joins text, and "-" on them
        does not build."""
        Names = set()
        T = self.Tokens
        for I, Tok in enumerate(T[:-2]):
            if Tok.Text in ("string", "QString", "wstring"):
                J = I + 1
                while J < len(T) and T[J].Text in ("&", "*", "const"):
                    J += 1
                if J < len(T) and T[J].Kind == "id":
                    Names.add(T[J].Text)
        return Names

    def _JoinsText(self, I: int) -> bool:
        """Whether the "+" or "+=" at I sits in a statement that builds text."""
        T = self.Tokens
        Begin = I
        while Begin > 0 and T[Begin - 1].Text not in (";", "{", "}"):
            Begin -= 1
        End = I
        while End < len(T) and T[End].Text not in (";", "{", "}"):
            End += 1
        for Tok in T[Begin:End]:
            if Tok.Kind == "str" or Tok.Text in ("to_string", "string", "QString",
                                                 "QStringLiteral", "wstring") or \
                    Tok.Text in self.Strings:
                return True
        return False

    def _Matching(self, I: int) -> int | None:
        Open = self.Tokens[I].Text
        Pairs = {"(": ")", "[": "]", "{": "}", "<": ">"}
        if Open not in Pairs:
            return None
        Close = Pairs[Open]
        Depth = 0
        for J in range(I, len(self.Tokens)):
            X = self.Tokens[J].Text
            if Open == "<" and X == ">>" and Depth == 2:
                return J
            if X == Open:
                Depth += 1
            elif X == Close or (Open == "<" and X == ">>"):
                Depth -= 2 if X == ">>" else 1
                if Depth <= 0:
                    return J
            elif Open == "<" and X in (";", "{", "}"):
                return None
        return None

    def _BraceKinds(self) -> dict[int, str]:
        """For each "{": "function" (a body at namespace or class scope), "block" (a body
        inside a function, a lambda's included), "scope" (namespace, class, enum) or "init"."""
        Kinds: dict[int, str] = {}
        Stack: list[str] = []
        T = self.Tokens
        for I, Tok in enumerate(T):
            if Tok.Text == "{":
                Outer = Stack[-1] if Stack else "scope"
                Prev = T[I - 1].Text if I > 0 else ";"
                if Outer == "init":
                    Kind = "init"
                elif Outer in ("function", "block"):
                    if Prev in (")", ";", "{", "}", "else", "do", "try", ":", "mutable",
                                "noexcept", "const") or T[I - 1].Kind == "id" and Prev == "->":
                        Kind = "block"
                    elif Prev in ("=", ",", "(", "return", "[", "?") or T[I - 1].Kind == "id" \
                            or Prev == ">":
                        Kind = "init"
                    else:
                        Kind = "block"
                else:
                    if self._IsFunctionBody(I):
                        Kind = "function"
                    elif Prev in ("=", ",", "(", "{") or (T[I - 1].Kind == "id" and
                                                         self._IsBracedInit(I)):
                        Kind = "init"
                    else:
                        Kind = "scope"
                Kinds[I] = Kind
                Stack.append(Kind)
            elif Tok.Text == "}" and Stack:
                Stack.pop()
        return Kinds

    def _IsBracedInit(self, I: int) -> bool:
        # "Type Name{...}" at namespace scope: namespace, struct, class, enum and union
        # heads are scopes.
        for J in range(I - 1, max(-1, I - 8), -1):
            X = self.Tokens[J].Text
            if X in ("namespace", "struct", "class", "enum", "union"):
                return False
            if X in (";", "}", "{", ")"):
                break
        return True

    def _DeclarationStart(self, I: int) -> int:
        T = self.Tokens
        J = I
        Depth = 0
        while J > 0:
            X = T[J - 1].Text
            if X in (")", "]"):
                Depth += 1
            elif X in ("(", "["):
                Depth -= 1
            elif Depth == 0 and (X in (";", "{", "}") or
                                 (X == ":" and J >= 2 and T[J - 2].Text in
                                  ("public", "private", "protected"))):
                break
            J -= 1
        return J

    def _IsFunctionBody(self, I: int) -> bool:
        T = self.Tokens
        J = I - 1
        # Qualifiers between the parameter list and the body.
        while J >= 0 and T[J].Text in ("const", "noexcept", "override", "final", "mutable",
                                       "&", "&&"):
            J -= 1
        if J >= 0 and T[J].Text == ")":
            return True
        # A constructor's initializer list ends in ")" or "}" too; the "{" of a trailing
        # return type's braces is not one.
        Start = self._DeclarationStart(I)
        Head = [X.Text for X in T[Start:I]]
        return "(" in Head and ":" in Head and Head[0] not in ("struct", "class", "enum")

    def _FunctionReturnsVoid(self, I: int) -> bool | None:
        """True for a body whose function returns nothing (void, a constructor or a
        destructor), False when it returns a value, None for what the mutator cannot tell."""
        T = self.Tokens
        Start = self._DeclarationStart(I)
        Head = T[Start:I]
        Texts = [X.Text for X in Head]
        if "->" in Texts:
            return Texts[Texts.index("->") + 1] == "void" and Texts.count("->") == 1
        # The name is the identifier before the first "(" at depth 0.
        try:
            Paren = Texts.index("(")
        except ValueError:
            return None
        if Paren == 0:
            return None
        Name = Texts[Paren - 1]
        Before = Texts[: Paren - 1]
        if "operator" in Texts[:Paren]:
            return False
        Specifiers = {"inline", "static", "constexpr", "explicit", "virtual", "friend",
                      "[", "]", "nodiscard", "maybe_unused", "noreturn"}
        Rest = [X for X in Before if X not in Specifiers]
        # Class::Class, Class::~Class, or a declaration inside the class.
        if not Rest or Rest[-1] == "~" or (len(Rest) >= 2 and Rest[-1] == "::" and
                                          Rest[-2] == Name):
            return True
        if "void" in Rest and "*" not in Rest[Rest.index("void"):]:
            return True
        return False

    def Mutate(self) -> list[TMutant]:
        T = self.Tokens
        Stack: list[str] = []
        Depths: list[int] = []
        for I, Tok in enumerate(T):
            if Tok.Text == "{":
                Stack.append(self.BraceKind.get(I, "scope"))
                Depths.append(self.Depth[I])
            elif Tok.Text == "}" and Stack:
                Stack.pop()
                Depths.pop()
            InCode = bool(Stack) and Stack[-1] in ("function", "block") or \
                (bool(Stack) and Stack[-1] == "init" and "function" in Stack)
            if not InCode:
                # A table outside any function: its numbers and truth values are data the
                # code looks up, so each gets the constant's mutants.
                if Stack and Stack[-1] == "init" and I not in self.Skip and \
                        (Tok.Kind == "num" or Tok.Text in ("true", "false")):
                    self._TokenMutants(I, Tok)
                continue
            if I in self.Skip:
                continue
            self._TokenMutants(I, Tok)
            if Tok.Text == "{" and Stack[-1] == "function":
                self._EarlyReturn(I)
            if Stack[-1] in ("function", "block") and T[I - 1].Text in ("{", "}", ";") and \
                    Tok.Text not in ("{", "}") and self.Depth[I] == Depths[-1]:
                self._DropStatement(I)
        Seen: set[tuple[str, str, str]] = set()
        Unique = []
        for M in self.Mutants:
            self._Describe(M)
            if M.Key() not in Seen and M.Before != M.After:
                Seen.add(M.Key())
                Unique.append(M)
        return Unique

    def _Add(self, Op: str, Start: int, End: int, Replacement: str) -> None:
        self.Mutants.append(TMutant(self.Path, self.LineOf(Start), Op, Start, End, Replacement))

    def _Describe(self, M: TMutant) -> None:
        First = self.LineStarts[M.Line - 1]
        EndLine = self.LineOf(max(M.Start, M.End - 1))
        Last = self.LineStarts[EndLine] if EndLine < len(self.LineStarts) else len(self.Text)
        Orig = self.Text[First:Last]
        Mut = Orig[: M.Start - First] + M.Replacement + Orig[M.End - First :]
        M.Before = " ".join(Orig.split())
        M.After = " ".join(Mut.split())

    def _Binary(self, Tok: TToken) -> bool:
        return Tok.SpaceBefore and Tok.SpaceAfter

    def _TokenMutants(self, I: int, Tok: TToken) -> None:
        T = self.Tokens
        X = Tok.Text
        Prev = T[I - 1] if I > 0 else None
        Boundary = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}
        if X in Boundary and self._Binary(Tok) and Prev and Prev.Text not in ("template",
                                                                               "operator"):
            self._Add("boundary", Tok.Start, Tok.End, Boundary[X])
        elif X in ("==", "!=") and self._Binary(Tok):
            self._Add("negate", Tok.Start, Tok.End, "!=" if X == "==" else "==")
        elif X in ("&&", "||") and self._Binary(Tok):
            self._Add("logic", Tok.Start, Tok.End, "||" if X == "&&" else "&&")
        elif X == "!" and not Tok.SpaceAfter:
            self._Add("negate", Tok.Start, Tok.End, "")
        elif X in ("+", "-") and self._Binary(Tok) and not self._JoinsText(I):
            self._Add("arith", Tok.Start, Tok.End, "-" if X == "+" else "+")
        elif X in ("+=", "-=") and self._Binary(Tok) and not self._JoinsText(I):
            self._Add("arith", Tok.Start, Tok.End, "-=" if X == "+=" else "+=")
        elif X in ("++", "--"):
            self._Add("arith", Tok.Start, Tok.End, "--" if X == "++" else "++")
        elif X in ("true", "false"):
            self._Add("constant", Tok.Start, Tok.End, "false" if X == "true" else "true")
        elif Tok.Kind == "num" and not self._ArrayBound(I):
            # Beside a comparison, one of the two steps is the boundary mutant already.
            Same = {"<": 1, "<=": -1, ">": -1, ">=": 1}.get(Prev.Text if Prev else "")
            Same = Same if Prev is not None and self._Binary(Prev) else None
            self._NumberMutants(Tok, Same)
        elif X in ("if", "while") and I + 1 < len(T):
            J = I + 1
            if T[J].Text == "constexpr":
                return
            if T[J].Text == "(":
                Close = self._Matching(J)
                # Not a condition that declares its variable: "if (const auto X = ...)".
                Declares = T[J + 1].Text in KEYWORDS - {"true", "false", "nullptr", "this",
                                                         "sizeof", "static_cast"} or any(
                    T[K].Kind == "id" and T[K + 1].Kind == "id" for K in range(J, Close or J))
                if Close is not None and not Declares and not any(
                        T[K].Text == ";" for K in range(J, Close)):
                    self._Add("condition", T[J].Start, T[Close].End,
                              "(!" + self.Text[T[J].Start : T[Close].End] + ")")

    def _ArrayBound(self, I: int) -> bool:
        """The size in "char Text[16]": a buffer's size changes nothing while what goes in
        fits, and a size that must match its initializer does not build."""
        T = self.Tokens
        return 3 <= I < len(T) - 1 and T[I - 1].Text == "[" and T[I + 1].Text == "]" and \
            T[I - 2].Kind == "id" and T[I - 3].Kind == "id"

    def _NumberMutants(self, Tok: TToken, Skip: int | None = None) -> None:
        M = re.fullmatch(r"(0[xX][0-9a-fA-F]+|\d+)([uUlLzZ]*)", Tok.Text.replace("'", ""))
        if not M:
            return
        Digits, Suffix = M.groups()
        Hex = Digits[:2].lower() == "0x"
        Value = int(Digits, 16 if Hex else 10)
        for Step in (1, -1):
            New = Value + Step
            if New < 0 or Step == Skip:
                continue
            if Hex:
                Width = len(Digits) - 2
                Upper = any(C in "ABCDEF" for C in Digits[2:])
                Body = format(New, "X" if Upper else "x").rjust(Width, "0")
                Text = Digits[:2] + Body
            else:
                Text = str(New)
            self._Add("constant", Tok.Start, Tok.End, Text + Suffix)

    def _EarlyReturn(self, I: int) -> None:
        Void = self._FunctionReturnsVoid(I)
        if Void is None:
            return
        Tok = self.Tokens[I]
        self._Add("return", Tok.End, Tok.End, " return;" if Void else " return {};")

    def _DropStatement(self, I: int) -> None:
        T = self.Tokens
        First = T[I]
        if First.Kind == "id" and First.Text in KEYWORDS and First.Text not in (
                "this", "throw", "break", "continue"):
            return
        if First.Kind not in ("id", "op") or (First.Kind == "op" and First.Text not in (
                "++", "--", "*", "::", "(")):
            return
        Depth = 0
        J = I
        Names = 0
        Effect = First.Text in ("throw", "break", "continue", "++", "--")
        while J < len(T):
            X = T[J].Text
            if X in ("(", "[", "{"):
                if Depth == 0 and X in ("(", "{"):
                    Effect = True
                Depth += 1
            elif X in (")", "]", "}"):
                Depth -= 1
                if Depth < 0:
                    return
            elif Depth == 0:
                if X == ";":
                    break
                if X in ASSIGN_OPS or X in ("++", "--"):
                    Effect = True
                # Two names in a row before any call or assignment: a declaration.
                if not Effect and T[J].Kind == "id" and J > I and (
                        T[J - 1].Kind == "id" or T[J - 1].Text in (">", ">>", "*", "&", "&&")):
                    Names += 1
            J += 1
        if J >= len(T) or Names or not Effect:
            return
        self._Add("drop", First.Start, T[J].End, "{}")


def MutantsOf(Path_: str, Text: str) -> list[TMutant]:
    return TMutator(Path_, Text).Mutate()


# ---------------------------------------------------------------------------------------------
# The tree, its files and its changed lines


def Git(*Args: str) -> str:
    return subprocess.run(["git", "-C", str(ROOT), *Args], check=True, capture_output=True,
                          text=True).stdout


def TreeFiles() -> list[str]:
    """The files a build reads: tracked, and new ones not ignored (the user's edits included)."""
    Out = Git("ls-files", "-z", "--cached", "--others", "--exclude-standard")
    return sorted(P for P in set(Out.split("\0")) if P and (ROOT / P).is_file())


def ProductFiles(All: list[str]) -> list[str]:
    Globs = ExpandGlobs(PRODUCT_GLOBS)
    return [P for P in All if any(fnmatch.fnmatch(P, G) for G in Globs) and
            not NOT_PRODUCT.search(P)]


def ExpandGlobs(Globs: list[str]) -> list[str]:
    # fnmatch's "*" already crosses "/"; "**/" may also stand for no folder at all.
    Out = []
    for G in Globs:
        Out.append(G)
        if "**/" in G:
            Out.append(G.replace("**/", ""))
    return Out


def ChangedLines(Ref: str, Files: list[str]) -> dict[str, set[int]]:
    """Lines of the worktree added or changed since Ref; a file new since then counts whole."""
    Changed: dict[str, set[int]] = {}
    # From where the branch left Ref, so that what Ref gained since is not counted as changed.
    Base = Git("merge-base", Ref, "HEAD").strip() or Ref
    Diff = Git("diff", "-U0", "--no-color", "--no-ext-diff", Base, "--", *Files)
    Current = None
    for Line in Diff.splitlines():
        if Line.startswith("+++ "):
            Current = Line[6:] if Line.startswith("+++ b/") else None
        elif Line.startswith("@@") and Current:
            M = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", Line)
            if M:
                Start, Count = int(M.group(1)), int(M.group(2) or "1")
                Changed.setdefault(Current, set()).update(range(Start, Start + Count))
    Untracked = Git("ls-files", "-z", "--others", "--exclude-standard", "--", *Files)
    for P in Untracked.split("\0"):
        if P:
            Changed[P] = set(range(1, 1 << 30))
    return Changed


def Sha(*Parts: bytes | str) -> str:
    H = hashlib.sha256()
    for P in Parts:
        H.update(P.encode() if isinstance(P, str) else P)
        H.update(b"\0")
    return H.hexdigest()


def IsTestFile(P: str) -> bool:
    return bool(re.search(r"(^|/)tests/", P)) or P.startswith("cmake/")


class TTestHashes:
    """What a cached result was judged against. A suite's hash covers the test sources its
    executables compile, and the test files no target compiles (scripts, data, the build's
    own rules), which any suite may read. A change to one suite's tests reruns only the
    mutants that suite decides."""

    def __init__(self, All: list[str], Builds: list["TBuild"]):
        Compiled = {S for B in Builds for S in B.Compiles}
        Shared = hashlib.sha256()
        for P in All:
            if IsTestFile(P) and P not in Compiled:
                Shared.update(P.encode() + b"\0" + (ROOT / P).read_bytes() + b"\0")
        self.Shared = Shared.hexdigest()
        self.Files: dict[str, str] = {}
        for P in All:
            if IsTestFile(P) and P in Compiled:
                self.Files[P] = Sha((ROOT / P).read_bytes())
        self.Builds = {B.Kind: B for B in Builds}
        self.Suites: dict[tuple[str, str], str] = {}
        for B in Builds:
            BySuite: dict[str, set[str]] = {}
            for T in B.Tests:
                BySuite.setdefault(T.Suite, set()).update(T.Targets)
            Sources: dict[str, set[str]] = {}
            for Source, Targets in B.Compiles.items():
                if Source in self.Files:
                    for X in Targets:
                        Sources.setdefault(X, set()).add(Source)
            for Suite, Targets in BySuite.items():
                Linked = {N for X in Targets for N in B.Needs.get(X, {X})}
                Files = sorted({S for X in Linked for S in Sources.get(X, ())})
                self.Suites[(B.Kind, Suite)] = Sha(self.Shared, Suite, *(
                    F + ":" + self.Files[F] for F in Files))

    def Suite(self, Kind: str, Suite: str) -> str | None:
        return self.Suites.get((Kind, Suite))

    def Plan(self, Plan: dict[str, list["TTest"]]) -> str:
        return Sha(self.Shared, *(f"{Kind}:{T.Name}:{self.Suites.get((Kind, T.Suite), '')}"
                                  for Kind in sorted(Plan) for T in Plan[Kind]))


# ---------------------------------------------------------------------------------------------
# Reviewed survivors


@dataclasses.dataclass
class TEquivalent:
    Path: str
    Line: int
    Before: str
    After: str
    Reason: str
    Mode: str = ""  # "linux" or "wine" when it holds only for that run; else for both


def ReadEquivalents(File: Path) -> list[TEquivalent]:
    """Blocks of four lines, a blank line between blocks:
         FILE:LINE
           - the line as it reads
           + the line as the mutant reads it
           why: the reason it cannot change behaviour (may go on over indented lines)
         and, where the reason holds only for one build, "on: linux" (or "on: wine"): code that
         the other build runs differently is judged there again."""
    if not File.exists():
        return []
    Out = []
    Block: list[str] = []
    Lines = File.read_text().splitlines() + [""]
    for Number, Raw in enumerate(Lines, 1):
        if Raw.startswith("#"):
            continue
        # A new FILE:LINE starts a block even without the blank line before it, which a
        # merge of two branches that both added blocks at the end may leave out.
        Starts = re.fullmatch(r"\S+:\d+", Raw.strip()) is not None and not Raw[:1].isspace()
        if Raw.strip() and not (Starts and Block):
            Block.append(Raw)
            continue
        if not Block:
            continue
        Head = re.fullmatch(r"(\S+):(\d+)", Block[0].strip())
        Minus = [L.strip()[2:] for L in Block if L.strip().startswith("- ")]
        Plus = [L.strip()[2:] for L in Block if L.strip().startswith("+ ")]
        Why = []
        Mode = ""
        for L in Block:
            S = L.strip()
            if S.startswith("on:"):
                Mode = S[3:].strip()
                if Mode not in ("linux", "wine"):
                    sys.exit(f"{File.name}:{Number - len(Block)}: 'on:' takes linux or wine")
            elif S.startswith("why:"):
                Why.append(S[4:].strip())
            elif Why and not S.startswith(("- ", "+ ")):
                Why.append(S)
        if not Head or len(Minus) != 1 or len(Plus) != 1 or not Why:
            sys.exit(f"{File.name}:{Number - len(Block)}: a block needs FILE:LINE, one '- ' line,"
                     " one '+ ' line and 'why:'")
        Out.append(TEquivalent(Head.group(1), int(Head.group(2)), " ".join(Minus[0].split()),
                               " ".join(Plus[0].split()), " ".join(Why), Mode))
        Block = [Raw] if Raw.strip() else []
    return Out


# ---------------------------------------------------------------------------------------------
# Scratch copies and their builds


class TStopped(Exception):
    pass


STOP = threading.Event()
THREADS: list[threading.Thread] = []
ACTIVE: set[subprocess.Popen] = set()
ACTIVE_LOCK = threading.Lock()


def Run(Command: list[str], Cwd: Path | None = None, Timeout: float | None = None,
        Env: dict[str, str] | None = None) -> tuple[int | None, str, float]:
    """Runs Command in a process group of its own; (status, output, seconds). The status is
    None when the time ran out, and the whole group is then ended."""
    if STOP.is_set():
        raise TStopped()
    Begin = time.monotonic()
    P = subprocess.Popen(Command, cwd=Cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         stdin=subprocess.DEVNULL, text=True, errors="replace",
                         start_new_session=True, env=Env)
    with ACTIVE_LOCK:
        ACTIVE.add(P)
    try:
        Out, _ = P.communicate(timeout=Timeout)
        Status: int | None = P.returncode
    except subprocess.TimeoutExpired:
        KillGroup(P)
        Out, _ = P.communicate()
        Status = None
    finally:
        with ACTIVE_LOCK:
            ACTIVE.discard(P)
    if STOP.is_set():
        raise TStopped()
    return Status, Out, time.monotonic() - Begin


def KillGroup(P: subprocess.Popen) -> None:
    try:
        os.killpg(P.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def WriteFresh(Path_: Path, Data: bytes) -> None:
    """Writes Data with a modification time later than the file had, so that an incremental
    build sees the change even within one clock tick."""
    Old = Path_.stat().st_mtime_ns if Path_.exists() else 0
    Path_.parent.mkdir(parents=True, exist_ok=True)
    Path_.write_bytes(Data)
    Now = max(time.time_ns(), Old + 1_000_000)
    os.utime(Path_, ns=(Now, Now))


@dataclasses.dataclass
class TTest:
    Number: int
    Name: str
    Suite: str  # the executable target it runs, or the test's own name
    Stage: int  # 0 unit and form suites, 1 other tests of an executable, 2 desktop smoke
    Targets: set[str]


class TBuild:
    """One build folder in a scratch copy: a platform's configuration."""

    def __init__(self, Tree: Path, Kind: str, Jobs: int):
        self.Tree = Tree
        self.Kind = Kind  # "linux" or "wine"
        self.Preset = "default" if Kind == "linux" else "windows-x86"
        self.Dir = Tree / "build" / self.Preset
        self.Jobs = Jobs
        self.Compiles: dict[str, set[str]] = {}  # source -> targets that compile it
        self.Needs: dict[str, set[str]] = {}  # target -> targets it links, itself included
        self.Artifacts: dict[str, str] = {}  # executable path -> target
        self.Tests: list[TTest] = []
        self.Objects: dict[str, str] = {}  # object file -> hash, as the unchanged tree built it

    def ObjectFiles(self) -> list[Path]:
        return [P for P in self.Dir.rglob("*") if P.suffix in (".o", ".obj") and P.is_file()]

    def RecordObjects(self) -> None:
        self.Objects = {str(P): Sha(P.read_bytes()) for P in self.ObjectFiles()}

    def MadeSameCode(self, SinceNs: int) -> bool:
        """Whether every object file written since SinceNs is the unchanged tree's, byte for
        byte: then the compiler made the same code of the mutant, and no test of this build
        can tell it from the unchanged tree."""
        for P in self.ObjectFiles():
            if P.stat().st_mtime_ns >= SinceNs and self.Objects.get(str(P)) != Sha(P.read_bytes()):
                return False
        return True

    def Configure(self) -> None:
        Query = self.Dir / ".cmake" / "api" / "v1" / "query" / "codemodel-v2"
        Query.parent.mkdir(parents=True, exist_ok=True)
        Query.touch()
        if (self.Dir / "build.ninja").exists():
            return
        Extra = ["-DKEYMAP_BUILD_BENCH=OFF"]
        Status, Out, _ = Run(["cmake", "--preset", self.Preset, *Extra], Cwd=self.Tree,
                             Timeout=600)
        if Status != 0:
            raise SystemExit(f"cannot configure the {self.Kind} build of the scratch copy:\n"
                             + Out[-3000:])

    def Build(self, Targets: list[str] | None, Timeout: float,
              Jobs: int = 0) -> tuple[bool, str]:
        Command = ["cmake", "--build", str(self.Dir), "-j", str(Jobs or self.Jobs)]
        if Targets:
            Command += ["--target", *sorted(Targets)]
        Status, Out, _ = Run(Command, Timeout=Timeout)
        return Status == 0, Out

    def ReadModel(self) -> None:
        Reply = self.Dir / ".cmake" / "api" / "v1" / "reply"
        Index = max(Reply.glob("index-*.json"))
        Model = json.loads((Reply / json.loads(Index.read_text())["reply"]["codemodel-v2"][
            "jsonFile"]).read_text())
        Config = Model["configurations"][0]
        Ids: dict[str, str] = {}
        Deps: dict[str, set[str]] = {}
        Source = self.Tree.resolve()
        for Entry in Config["targets"]:
            Target = json.loads((Reply / Entry["jsonFile"]).read_text())
            Name = Target["name"]
            Ids[Target["id"]] = Name
            Deps[Name] = {D["id"] for D in Target.get("dependencies", [])}
            for S in Target.get("sources", []):
                if "compileGroupIndex" not in S:
                    continue
                Path_ = Path(S["path"])
                Path_ = Path_ if Path_.is_absolute() else Source / Path_
                try:
                    Relative = str(Path_.resolve().relative_to(Source))
                except ValueError:
                    continue
                self.Compiles.setdefault(Relative, set()).add(Name)
            if Target["type"] == "EXECUTABLE":
                for A in Target.get("artifacts", []):
                    Path_ = Path(A["path"])
                    Path_ = Path_ if Path_.is_absolute() else self.Dir / Path_
                    self.Artifacts[str(Path_.resolve())] = Name
        Named = {N: {Ids[D] for D in Ds if D in Ids} for N, Ds in Deps.items()}
        for Name in Named:
            Seen = {Name}
            Todo = [Name]
            while Todo:
                for D in Named.get(Todo.pop(), ()):
                    if D not in Seen:
                        Seen.add(D)
                        Todo.append(D)
            self.Needs[Name] = Seen
        self._ReadHeaders()

    def _ReadHeaders(self) -> None:
        """Headers are compiled by whatever includes them: the build's own record of each
        object's inputs."""
        Status, Out, _ = Run(["ninja", "-C", str(self.Dir), "-t", "deps"], Timeout=120)
        if Status != 0:
            return
        Source = str(self.Tree.resolve()) + "/"
        Target = None
        for Line in Out.splitlines():
            if not Line.startswith(" "):
                M = re.search(r"CMakeFiles/([^/]+)\.dir/", Line)
                Target = M.group(1) if M else None
            elif Target:
                Path_ = Line.strip()
                if not os.path.isabs(Path_):
                    Path_ = os.path.normpath(os.path.join(self.Dir, Path_))
                if Path_.startswith(Source):
                    self.Compiles.setdefault(Path_[len(Source):], set()).add(Target)

    def ReadTests(self) -> None:
        Status, Out, _ = Run(["ctest", "--test-dir", str(self.Dir), "--show-only=json-v1"],
                             Timeout=300, Env=WineEnv(self) if self.Kind == "wine" else None)
        if Status != 0:
            raise SystemExit("ctest cannot list the tests of the scratch copy:\n" + Out[-3000:])
        Data = json.loads(Out[Out.index("{"):])
        self.Tests = []
        ByName = {os.path.basename(P): T for P, T in self.Artifacts.items()}
        for Number, Test in enumerate(Data["tests"], 1):
            Command = Test.get("command") or []
            Targets = {self.Artifacts[str(Path(C).resolve())] for C in Command
                       if str(Path(C).resolve()) in self.Artifacts}
            # A copy of an executable that the build makes elsewhere (in a folder of another
            # name, say) runs that executable's code.
            Targets |= {ByName[os.path.basename(C)] for C in Command
                        if os.path.basename(C) in ByName and str(Path(C)).startswith(
                            str(self.Dir.resolve()) + "/")}
            Name = Test["name"]
            if not Targets or LONG_TEST_NAMES.search(Name) or Targets & LONG_TEST_TARGETS or \
                    os.path.basename(Command[0]) == "valgrind":
                continue
            Direct = str(Path(Command[0]).resolve()) in self.Artifacts or (
                len(Command) > 1 and str(Path(Command[1]).resolve()) in self.Artifacts and
                os.path.basename(Command[0]) == "wine")
            Stage = 2 if SMOKE_TEST.search(Name) else (0 if Direct else 1)
            Suite = sorted(Targets)[0] if Direct else Name
            self.Tests.append(TTest(Number, Name, Suite, Stage, Targets))

    def TestsFor(self, Source: str) -> list[TTest]:
        Compilers = self.Compiles.get(Source, set())
        if not Compilers:
            return []
        Window = bool(WINDOW_CODE.search(Source))
        return [T for T in self.Tests
                if any(self.Needs.get(X, set()) & Compilers for X in T.Targets) and
                (T.Stage != 2 or Window)]

    def HomeTests(self, Source: str, Tests: list[TTest]) -> list[TTest]:
        """Those of Tests whose executables compile a test of Source's own area (tests/
        folders under the same area prefix)."""
        Prefixes = next((P for _, P in AREAS if any(
            Source == X or Source.startswith(X) for X in P)), ())
        Homes = {X for X in Prefixes if X.endswith("/")}
        Own = {T for S, Ts in self.Compiles.items()
               if re.search(r"(^|/)tests/", S) and any(S.startswith(H) for H in Homes)
               for T in Ts}
        return [T for T in Tests if T.Targets & Own]

    def RunTests(self, Tests: list[TTest], Timeout: float) -> tuple[str, str, str]:
        """('passed' | 'failed' | 'timeout', the suite that failed, its output)."""
        Deadline = time.monotonic() + Timeout
        for Stage in (0, 1, 2):
            Chosen = [T for T in Tests if T.Stage == Stage]
            if not Chosen:
                continue
            Left = Deadline - time.monotonic()
            if Left <= 0:
                return "timeout", Chosen[0].Suite, ""
            Command = ["ctest", "--test-dir", str(self.Dir), "--stop-on-failure",
                       "--output-on-failure", "-I", "0,0,0," + ",".join(str(T.Number)
                                                                        for T in Chosen)]
            Env = None
            if self.Kind == "linux":
                # The desktop tests mostly wait on their servers: a few at once, as the
                # suite's own runs have them (each starts servers of its own).
                Command[1:1] = ["-j", "3"]
            if self.Kind == "wine":
                Env = WineEnv(self)
                Command = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", *Command]
            Status, Out, _ = Run(Command, Timeout=Left, Env=Env)
            if Status is None:
                return "timeout", ",".join(sorted({T.Suite for T in Chosen})), Out
            if Status != 0:
                Failed = re.findall(r"\d+ - (\S+) \(", Out)
                Suites = {T.Name: T.Suite for T in Chosen}
                Suite = Suites.get(Failed[0], Failed[0]) if Failed else "ctest"
                return "failed", Suite, Out
        return "passed", "", ""


WINE_PREFIX: Path | None = None


def WineEnv(Build: TBuild | None) -> dict[str, str]:
    Env = dict(os.environ)
    Prefix = WINE_PREFIX if Build is None else WorkerWinePrefix(Build)
    Env.update(WINEPREFIX=str(Prefix), WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    return Env


def WorkerWinePrefix(Build: TBuild) -> Path:
    """A worker's own Wine prefix, linked from the shared one: Wine has one foreground window
    for all the programs of a prefix, so tests that must run alone (learn-wine) would take
    each other's keys across workers sharing one."""
    assert WINE_PREFIX is not None
    Prefix = Build.Tree.parent / "wineprefix"
    if not (Prefix / "system.reg").exists():
        shutil.rmtree(Prefix, ignore_errors=True)
        shutil.copytree(WINE_PREFIX, Prefix, symlinks=True, copy_function=os.link,
                        ignore=shutil.ignore_patterns("*.reg", "wineserver"))
        # The registry is written anew by each prefix's server: copies, not links.
        for Registry in WINE_PREFIX.glob("*.reg"):
            shutil.copy2(Registry, Prefix / Registry.name)
    return Prefix


def PrepareWinePrefix(Work: Path) -> None:
    """One Wine prefix that every worker shares, made as the project's own Wine runner does."""
    global WINE_PREFIX
    WINE_PREFIX = Work / "wineprefix"
    if (WINE_PREFIX / "system.reg").exists():
        return
    print("creating the Wine prefix (Wine's first start takes a while)", flush=True)
    Env = WineEnv(None)  # type: ignore[arg-type]
    for Command, Timeout in ((["xvfb-run", "-a", "wineboot", "--init"], 600),
                             (["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v",
                               "Managed", "/d", "N", "/f"], 120),
                             (["wineserver", "-w"], 300)):
        subprocess.run(Command, env=Env, timeout=Timeout, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


class TWorker:
    def __init__(self, Number: int, Work: Path, Files: list[str], Wine: bool, Jobs: int):
        self.Number = Number
        self.Home = Work / f"worker-{Number}"
        self.Tree = self.Home / "tree"
        self.Marker = self.Home / "MUTANT-APPLIED"
        self.Files = Files
        self.Builds = [TBuild(self.Tree, "linux", Jobs)]
        if Wine:
            self.Builds.append(TBuild(self.Tree, "wine", Jobs))

    def Sync(self) -> None:
        """Makes the copy the same as the worktree; after an interrupted run, this is what
        takes the mutant out."""
        if self.Marker.exists():
            print(f"worker {self.Number}: restoring {self.Marker.read_text().strip()}, left"
                  " mutated by an interrupted run", flush=True)
        self.Tree.mkdir(parents=True, exist_ok=True)
        Wanted = set(self.Files)
        for P in self.Files:
            Data = (ROOT / P).read_bytes()
            Copy = self.Tree / P
            if not Copy.exists() or Copy.read_bytes() != Data:
                WriteFresh(Copy, Data)
            Mode = (ROOT / P).stat().st_mode & 0o777
            if Copy.stat().st_mode & 0o777 != Mode:
                Copy.chmod(Mode)
        for Dir, Subdirs, Names in os.walk(self.Tree):
            Rel = os.path.relpath(Dir, self.Tree)
            if Rel == ".":
                Subdirs[:] = [S for S in Subdirs if S != "build"]
            for N in Names:
                P = os.path.normpath(os.path.join(Rel, N))
                if P not in Wanted:
                    os.unlink(os.path.join(Dir, N))
        self.Marker.unlink(missing_ok=True)

    def Prepare(self, Jobs: int = 0) -> None:
        self.Sync()
        for B in self.Builds:
            B.Configure()
            Ok, Out = B.Build(None, Timeout=3600, Jobs=Jobs)
            if not Ok:
                raise SystemExit(f"the unchanged tree does not build ({B.Kind}):\n" + Out[-4000:])
            B.RecordObjects()

    def Try(self, M: TMutant, Plan: dict[str, list[TTest]], Caps: dict[str, float],
            BuildTimeout: float) -> dict:
        """Builds and tests one mutant; the file is restored whatever happens."""
        Original = (ROOT / M.Path).read_bytes()
        Copy = self.Tree / M.Path
        Begin = time.monotonic()
        self.Marker.write_text(M.Path + "\n")
        try:
            WriteFresh(Copy, M.Apply(Original.decode()).encode())
            # What the build writes from here on is newer than the mutant, by the same clock.
            BeginNs = Copy.stat().st_mtime_ns
            Ran = []
            Changed = False  # whether any build's code differs from the unchanged tree's
            for B in self.Builds:
                Tests = Plan.get(B.Kind, [])
                if not Tests:
                    continue
                # The file's own suites first, built alone: most mutants fail there, and
                # the rest of the plan is then neither linked nor run. While the objects
                # built are still the unchanged tree's, no test runs yet: the next tier is
                # built first, and a build that made the same code throughout runs none.
                Home = B.HomeTests(M.Path, Tests)
                Left = Caps[B.Kind]  # for the tests; building is not a hang
                Waiting: list[TTest] = []
                Same = True
                for Tier in (Home, [T for T in Tests if T not in Home]):
                    if not Tier:
                        continue
                    Targets = sorted({X for T in Tier for X in T.Targets})
                    Ok, Out = B.Build(Targets, BuildTimeout)
                    if not Ok:
                        return {"status": "not built", "suite": B.Kind,
                                "seconds": Elapsed(Begin), "output": LastError(Out)}
                    Waiting += Tier
                    Same = Same and B.MadeSameCode(BeginNs)
                    if Same:
                        continue
                    Changed = True
                    Ran += sorted({T.Suite for T in Waiting})
                    Started = time.monotonic()
                    Result, Suite, Out = B.RunTests(Waiting, Left)
                    Left -= time.monotonic() - Started
                    Waiting = []
                    if Result != "passed":
                        return {"status": "caught", "suite": Suite, "how": Result,
                                "kind": B.Kind, "seconds": Elapsed(Begin)}
            if not Changed:
                return {"status": "same code", "suite": "", "seconds": Elapsed(Begin)}
            return {"status": "survived", "suite": ", ".join(Ran), "seconds": Elapsed(Begin)}
        finally:
            WriteFresh(Copy, Original)
            self.Marker.unlink(missing_ok=True)


def Elapsed(Begin: float) -> float:
    return round(time.monotonic() - Begin, 1)


def LastError(Out: str) -> str:
    Errors = [L for L in Out.splitlines() if "error" in L]
    return (Errors[0] if Errors else Out.strip().splitlines()[-1] if Out.strip() else "")[:300]


# ---------------------------------------------------------------------------------------------
# The run


class TCache:
    def __init__(self, File: Path, Enabled: bool):
        self.File = File
        self.Enabled = Enabled
        self.Entries: dict[str, dict] = {}
        self.Lock = threading.Lock()
        if Enabled and File.exists():
            for Line in File.read_text().splitlines():
                try:
                    E = json.loads(Line)
                    self.Entries[E["key"]] = E
                except (ValueError, KeyError):
                    continue

    def Get(self, Key: str) -> dict | None:
        return self.Entries.get(Key) if self.Enabled else None

    def Put(self, Key: str, Result: dict) -> None:
        E = dict(Result, key=Key)
        E.pop("output", None)
        with self.Lock:
            self.Entries[Key] = E
            with self.File.open("a") as F:
                F.write(json.dumps(E) + "\n")


def ParseArgs() -> argparse.Namespace:
    P = argparse.ArgumentParser(
        description="Mutation testing of the product code: each mutant is built in a scratch"
        " copy and run against the suites that compile its file. Survivors are listed as"
        " FILE:LINE, the line before and after, and the suites that ran.")
    P.add_argument("--files", nargs="+", metavar="PATH",
                   help="only these product files (paths or globs from the tree's root)")
    P.add_argument("--area", nargs="+", choices=[A for A, _ in AREAS],
                   help="only the files of these areas")
    P.add_argument("--since", metavar="REF",
                   help="only the lines changed since this git revision (uncommitted edits"
                   " included)")
    P.add_argument("--lines", metavar="FROM-TO", help="only these lines of the chosen files")
    P.add_argument("-j", "--jobs", type=int, default=2,
                   help="workers, each with a scratch copy and build of its own (default 2)")
    P.add_argument("--build-jobs", type=int, default=0,
                   help="compile jobs per worker (default: 8 shared among the workers)")
    P.add_argument("--timeout", type=float, default=0,
                   help="seconds a mutant's suites may run before it counts as caught (a hang);"
                   " default: three times the unchanged tree's time, plus 20")
    P.add_argument("--build-timeout", type=float, default=900)
    P.add_argument("--wine", action="store_true",
                   help="also the Windows build under Wine, for the code it compiles")
    P.add_argument("--work", type=Path, default=ROOT / "build" / "mutate",
                   help="where the scratch copies, the cache and the report live")
    P.add_argument("--no-cache", action="store_true", help="run every mutant again")
    P.add_argument("--list", action="store_true", help="list the mutants and stop")
    P.add_argument("--limit", type=int, default=0, help="at most this many mutants (a sample)")
    return P.parse_args()


def Choose(Args: argparse.Namespace, Product: list[str]) -> list[str]:
    Files = Product
    if Args.files:
        Wanted = [F.rstrip("/") for F in Args.files]
        Files = [P for P in Files if any(P == W or fnmatch.fnmatch(P, W) or
                                         P.startswith(W + "/") for W in Wanted)]
        if not Files:
            sys.exit("no product file matches --files (tests, benchmarks and fuzzers are not"
                     " mutated)")
    if Args.area:
        Files = [P for P in Files if Area(P) in Args.area]
    return Files


def main() -> int:
    Args = ParseArgs()
    All = TreeFiles()
    Files = Choose(Args, ProductFiles(All))
    Changed = ChangedLines(Args.since, Files) if Args.since else None
    Range = None
    if Args.lines:
        A, _, B = Args.lines.partition("-")
        Range = (int(A), int(B or A))
    Mutants: list[TMutant] = []
    for P in Files:
        for M in MutantsOf(P, (ROOT / P).read_text()):
            if Changed is not None and M.Line not in Changed.get(P, ()):
                continue
            if Range and not Range[0] <= M.Line <= Range[1]:
                continue
            Mutants.append(M)
    if Args.limit:
        Step = max(1, len(Mutants) / Args.limit)
        Mutants = [Mutants[int(I * Step)] for I in range(min(Args.limit, len(Mutants)))]
    if Args.list:
        for M in Mutants:
            print(f"{M.Path}:{M.Line}: [{M.Op}]\n  - {M.Before}\n  + {M.After}")
        print(f"{len(Mutants)} mutants in {len(Files)} files")
        return 0
    if not Mutants:
        print("no mutants: nothing to run")
        return 0

    Equivalents = ReadEquivalents(EQUIVALENT_FILE)
    Work = Args.work.resolve()
    Work.mkdir(parents=True, exist_ok=True)
    Jobs = max(1, Args.jobs)
    BuildJobs = Args.build_jobs or max(1, min(8, os.cpu_count() or 2) // Jobs)
    if Args.wine:
        PrepareWinePrefix(Work)
    Workers = [TWorker(N, Work, All, Args.wine, BuildJobs) for N in range(Jobs)]
    Cache = TCache(Work / "cache.jsonl", not Args.no_cache)
    Mode = "wine" if Args.wine else "linux"
    # The first copy's build tells which suites decide each file, and so which cached
    # results still stand.
    Lead = Workers[0]
    # Alone at this point, the first copy builds with the whole machine.
    Lead.Prepare(os.cpu_count() or 2)
    for B in Lead.Builds:
        B.ReadModel()
        B.ReadTests()
    for W in Workers[1:]:
        for Mine, Theirs in zip(W.Builds, Lead.Builds):
            Mine.Compiles, Mine.Needs, Mine.Tests = Theirs.Compiles, Theirs.Needs, Theirs.Tests
            Mine.Artifacts = Theirs.Artifacts
    Hashes = TTestHashes(All, Lead.Builds)
    Plans = {P: {B.Kind: B.TestsFor(P) for B in Lead.Builds} for P in {M.Path for M in Mutants}}

    def KeyOf(M: TMutant) -> str:
        return Sha(M.Path, M.Apply((ROOT / M.Path).read_text()), Mode)

    def Stands(M: TMutant, E: dict) -> bool:
        """A failure stands while the suite that failed is still run for the file (tests are
        added, not taken away: --no-cache judges again after one is); anything else (a
        survivor, a hang, a build error) only while every suite of the file's plan is
        unchanged, since a changed test may now catch it."""
        if E.get("status") == "caught" and E.get("how") == "failed":
            Kind, Suite = E.get("kind", "linux"), E.get("suite", "")
            return any(T.Suite == Suite for T in Plans[M.Path].get(Kind, []))
        return E.get("plan") == Hashes.Plan(Plans[M.Path])

    def Put(M: TMutant, R: dict) -> None:
        R = dict(R, plan=Hashes.Plan(Plans[M.Path]))
        if R["status"] == "caught":
            Catcher = Hashes.Suite(R.get("kind", "linux"), R.get("suite", ""))
            if Catcher:
                R["catcher"] = Catcher
        Cache.Put(KeyOf(M), R)

    Results: dict[int, dict] = {}
    for I, M in enumerate(Mutants):
        Hit = Cache.Get(KeyOf(M))
        if Hit and Stands(M, Hit):
            Results[I] = dict(Hit, cached=True)
    Pending = [M for I, M in enumerate(Mutants) if I not in Results]

    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    Started = [time.monotonic()]
    try:
        if Pending:
            RunPending(Args, Mutants, Pending, Results, Workers, Plans, Put, Started)
    except KeyboardInterrupt:
        STOP.set()
        with ACTIVE_LOCK:
            for P in list(ACTIVE):
                KillGroup(P)
        # Each worker puts its file back as it stops.
        for T in THREADS:
            T.join(60)
        print("\ninterrupted: the scratch copies are restored; the results so far are cached",
              file=sys.stderr)
        return 130
    return Report(Args, Mutants, Results, Equivalents, Work, time.monotonic() - Started[0], Jobs)


def RunPending(Args, Mutants, Pending, Results, Workers, Plans, Put, Started) -> None:
    print(f"{len(Mutants)} mutants, {len(Mutants) - len(Pending)} of them cached; preparing"
          f" {len(Workers)} scratch copies", flush=True)
    with concurrent.futures.ThreadPoolExecutor(len(Workers)) as Pool:
        for F in [Pool.submit(W.Prepare) for W in Workers[1:]]:
            F.result()
    Lead = Workers[0]
    Plans = {P: Plans[P] for P in sorted({M.Path for M in Pending})}

    # The unchanged tree must pass what the mutants will be held to.
    Caps: dict[tuple[str, str], float] = {}
    Baseline: dict[tuple, float] = {}
    for B in Lead.Builds:
        Sets = {tuple(T.Number for T in Plan[B.Kind]) for Plan in Plans.values()
                if Plan[B.Kind]}
        for Numbers in sorted(Sets, key=len, reverse=True):
            Tests = [T for T in B.Tests if T.Number in Numbers]
            Covered = [S for S in Baseline if S[0] == B.Kind and set(Numbers) <= set(S[1])]
            if Covered:
                Baseline[(B.Kind, Numbers)] = Baseline[Covered[0]]
                continue
            Begin = time.monotonic()
            Result, Suite, Out = B.RunTests(Tests, 3600)
            if Result != "passed":
                print(Out[-4000:], file=sys.stderr)
                sys.exit(f"the unchanged tree fails its suites ({B.Kind}: {Suite}); fix that"
                         " first: a mutant can only be judged against suites that pass")
            Baseline[(B.Kind, Numbers)] = time.monotonic() - Begin
    for P, Plan in Plans.items():
        for Kind, Tests in Plan.items():
            Key = (Kind, tuple(T.Number for T in Tests))
            Caps[(P, Kind)] = Args.timeout or (3 * Baseline.get(Key, 0) + 20)

    print(f"scratch copies built and the unchanged tree passes in"
          f" {(time.monotonic() - Started[0]) / 60:.1f} min", flush=True)
    Started[0] = time.monotonic()
    Queue: list[tuple[int, TMutant]] = [(I, M) for I, M in enumerate(Mutants) if I not in Results]
    Lock = threading.Lock()
    Done = [0]
    Total = len(Queue)

    def Work(W: TWorker) -> None:
        while True:
            with Lock:
                if not Queue or STOP.is_set():
                    return
                I, M = Queue.pop(0)
            Plan = Plans[M.Path]
            if not any(Plan.values()):
                R = {"status": "not compiled", "suite": "", "seconds": 0}
            else:
                try:
                    R = W.Try(M, Plan, {K: Caps[(M.Path, K)] for K in Plan},
                              Args.build_timeout)
                except TStopped:
                    return
            Put(M, R)
            with Lock:
                Results[I] = R
                Done[0] += 1
                Mark = {"caught": ".", "survived": "S", "not built": "B",
                        "same code": "="}.get(R["status"], "-")
                print(f"[{Done[0]}/{Total}] {Mark} {M.Path}:{M.Line} {R['status']}"
                      f" ({R['seconds']} s)", flush=True)

    Threads = [threading.Thread(target=Work, args=(W,), daemon=True) for W in Workers]
    THREADS.extend(Threads)
    for T in Threads:
        T.start()
    for T in Threads:
        while T.is_alive():
            T.join(0.5)


def Report(Args, Mutants, Results, Equivalents, Work: Path, Seconds: float, Jobs: int) -> int:
    Lines: list[str] = []
    Figures: dict[str, dict[str, int]] = {}
    Survivors = []
    Unbuilt = []
    WorkerSeconds = 0.0
    for I, M in enumerate(Mutants):
        R = Results.get(I)
        if not R:
            continue
        Status = R["status"]
        WorkerSeconds += 0 if R.get("cached") else R.get("seconds", 0)
        if Status == "survived":
            Mode = "wine" if Args.wine else "linux"
            Match = [E for E in Equivalents if E.Path == M.Path and E.Before == M.Before and
                     E.After == M.After and E.Mode in ("", Mode)]
            if Match:
                Status = "equivalent"
            else:
                Survivors.append((M, R))
        elif Status == "not built":
            Unbuilt.append((M, R))
        F = Figures.setdefault(Area(M.Path), {})
        F[Status] = F.get(Status, 0) + 1
        F["mutants"] = F.get("mutants", 0) + 1
    if Unbuilt:
        Lines.append("not built (a mutant the compiler refuses; never counted as caught):")
        for M, R in Unbuilt:
            Lines.append(f"  {M.Path}:{M.Line}: {M.After}")
        Lines.append("")
    if Survivors:
        Lines.append("survivors (no suite failed; add a test, or write down in"
                     " scripts/mutate-equivalent.txt why it cannot change behaviour):")
        Lines.append("")
        for M, R in Survivors:
            Lines += [f"{M.Path}:{M.Line}", f"  - {M.Before}", f"  + {M.After}",
                      f"  ran: {R['suite']}", ""]
    Columns = ["mutants", "caught", "survived", "equivalent", "same code", "not built",
               "not compiled"]
    Lines.append("area          " + "".join(f"{C:>14}" for C in Columns))
    Totals = {C: 0 for C in Columns}
    for A, F in sorted(Figures.items()):
        Lines.append(f"{A:<14}" + "".join(f"{F.get(C, 0):>14}" for C in Columns))
        for C in Columns:
            Totals[C] += F.get(C, 0)
    Lines.append(f"{'all':<14}" + "".join(f"{Totals[C]:>14}" for C in Columns))
    Ran = sum(1 for R in Results.values() if not R.get("cached"))
    if Ran:
        Lines.append(f"\n{Ran} mutants run in {Seconds / 60:.1f} min with {Jobs} workers"
                     f" ({WorkerSeconds / Ran:.1f} s of a worker each)")
    if not any(Results.get(I) for I in range(len(Mutants))):
        Lines.append("no results")
    Text = "\n".join(Lines)
    print(Text)
    (Work / "report.txt").write_text(Text + "\n")
    return 1 if Survivors else 0


if __name__ == "__main__":
    sys.exit(main())
