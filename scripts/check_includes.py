#!/usr/bin/env python3
"""Checks that every component includes only the components its CMake target declares.

A component (an hv_component() call under components/ or services/) may include its own
headers and the public headers of the components named in its DEPS or PRIVATE_DEPS; its
tests may also include those named in hv_component_tests()'s DEPS. A dependency that is
only reached through another component must be declared where it is used, so the
declared graph is the real one. Prints each violation and exits 1 when there is any.

Usage: scripts/check_includes.py [SOURCE_ROOT]
"""
import pathlib
import re
import sys

CALL = re.compile(r"\b(hv_component|hv_component_tests)\s*\((.*?)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*"(hv/[^"]+)"', re.M)
KEYWORDS = {"NAME", "SOURCES", "DEPS", "PRIVATE_DEPS"}
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".cc", ".def", ".inc"}


def parse_call(body):
    """The keyword arguments of one call: {keyword: [words]}."""
    args, key = {}, None
    for word in re.sub(r"#[^\n]*", "", body).split():
        if word in KEYWORDS:
            key = word
            args.setdefault(key, [])
        elif key:
            args[key].append(word)
    return args


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    components = {}  # target -> {"folder", "deps", "test_deps"}
    for cmake in sorted(list(root.glob("components/**/CMakeLists.txt")) + list(root.glob("services/**/CMakeLists.txt"))):
        for kind, body in CALL.findall(cmake.read_text()):
            args = parse_call(body)
            target = "hv_" + args["NAME"][0]
            entry = components.setdefault(target, {"folder": cmake.parent, "deps": set(), "test_deps": set()})
            named = {d for d in args.get("DEPS", []) + args.get("PRIVATE_DEPS", []) if d.startswith("hv_")}
            entry["deps" if kind == "hv_component" else "test_deps"] |= named

    # Every file belongs to the component whose folder holds it most closely (a module
    # folder without a target of its own belongs to the component around it).
    folders = sorted(((entry["folder"], target) for target, entry in components.items()),
                     key=lambda pair: len(pair[0].parts), reverse=True)

    def owner_of(path):
        for folder, target in folders:
            if folder in path.parents:
                return target
        return None

    # Which component owns each public header, by its path below an include/ folder.
    owner = {}
    for root_folder in (root / "components", root / "services"):
        for include in root_folder.rglob("include"):
            target = owner_of(include)
            if not target or not include.is_dir():
                continue
            for header in include.rglob("*"):
                if header.is_file():
                    owner.setdefault(header.relative_to(include).as_posix(), target)

    violations = []
    for target, entry in sorted(components.items()):
        folder = entry["folder"]
        for path in sorted(folder.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file() or owner_of(path) != target:
                continue
            in_tests = "tests" in path.relative_to(folder).parts
            allowed = {target} | entry["deps"] | (entry["test_deps"] if in_tests else set())
            text = path.read_text(errors="replace")
            for match in INCLUDE.finditer(text):
                used = owner.get(match.group(1))
                if used and used not in allowed:
                    line = text.count("\n", 0, match.start()) + 1
                    violations.append(f"{path.relative_to(root)}:{line}: {target} includes \"{match.group(1)}\" "
                                      f"of {used}, which its CMake target does not declare")
    for v in violations:
        print(v)
    if violations:
        print(f"check_includes: {len(violations)} include(s) across an undeclared dependency", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
