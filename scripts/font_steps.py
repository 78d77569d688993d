#!/usr/bin/env python3
"""The font build steps: each one cuts or converts font files into files the program
embeds and writes the C++ source that embeds them (scripts/build_*.py). This driver runs
a step for the build:

1. Pinning: every font file the step reads must match its SHA-256 in
   scripts/fonts.manifest; a missing, changed or unlisted file stops the build with a
   message naming it, its expected and its found digest.
2. Caching: the step's output is kept in a cache folder outside the build tree, keyed
   by the SHA-256 of its inputs (the texts of the scripts it runs, the digests of its
   font files, the fontTools and Python versions), so an unchanged input set reuses it
   and a fresh build folder does no font work.
3. The outputs are written into the build's folder, with a depfile naming every file
   read, so the build reruns the step when one of them changes.

Usage:
  font_steps.py run STEP --output DIR --font-cache DIR --cache DIR [--depfile FILE]
  font_steps.py check [--font-cache DIR]            checks every pinned file
  font_steps.py update-manifest [--font-cache DIR]  pins the files as installed now

The font cache defaults to $HV_FONT_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/halvane/fonts;
the step cache to $HV_FONT_BUILD_CACHE, else "font-builds" beside the font cache.
"""

import argparse
import filecmp
import hashlib
import importlib
import os
import platform
import shutil
import sys
import tempfile
import time

SCRIPTS = os.path.dirname(os.path.abspath(__file__))
MANIFEST = os.path.join(SCRIPTS, "fonts.manifest")

# The steps: name -> (module, the C++ source it writes). Each module has
# `inputs(font_cache)`, the font files it reads, and `build(out, font_cache)`.
STEPS = {
    "fallback": ("build_fonts", "fallback_faces.cpp"),
    "typefaces": ("build_typeface_fonts", "typeface_fonts.cpp"),
    "color_emoji": ("build_color_emoji", "color_emoji.cpp"),
}

# Where the generated sources name the folder of their outputs, while cached.
OUTPUT_TOKEN = "@HV_FONT_STEP_OUTPUT@"
# Cache entries kept per step, most recently used first.
KEEP = 3
# Names in the manifest of files under the font cache start with this.
NPM = "npm:"

MANIFEST_HEADER = """\
# The font files the build reads, pinned by SHA-256: scripts/font_steps.py checks each one
# before a build step uses it and stops the build on a mismatch. Absolute paths come from
# Debian's font packages; "npm:" paths lie in the font cache that scripts/fetch_fonts
# fills from the npm registry's pinned font packages.
# After a deliberate change of a font file: python3 scripts/font_steps.py update-manifest,
# then rebuild and run the golden frame and layout tests.
"""


class StepError(Exception):
    """A step cannot run; the message says why."""


def default_font_cache():
    if os.environ.get("HV_FONT_CACHE"):
        return os.environ["HV_FONT_CACHE"]
    root = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    return os.path.join(root, "halvane", "fonts")


def default_step_cache(font_cache):
    if os.environ.get("HV_FONT_BUILD_CACHE"):
        return os.environ["HV_FONT_BUILD_CACHE"]
    return os.path.join(os.path.dirname(os.path.abspath(font_cache)), "font-builds")


def sha256_file(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


# ---- the manifest ----

def manifest_name(path, font_cache):
    """A file's name in the manifest: "npm:" and its path in the font cache, else its path."""
    path = os.path.abspath(path)
    cache = os.path.abspath(font_cache) + os.sep
    return NPM + os.path.relpath(path, cache) if path.startswith(cache) else path


def manifest_path(name, font_cache):
    return os.path.join(font_cache, name[len(NPM):]) if name.startswith(NPM) else name


def load_manifest(path):
    """{name: sha256} of a manifest file."""
    pins = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 1)
            if len(parts) != 2 or len(parts[0]) != 64 or any(c not in "0123456789abcdef" for c in parts[0]):
                raise StepError(f"{path}:{number}: expected a sha256 digest and a file name")
            if parts[1] in pins:
                raise StepError(f"{path}:{number}: {parts[1]} is pinned twice")
            pins[parts[1]] = parts[0]
    return pins


def write_manifest(path, pins):
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(MANIFEST_HEADER)
        for name in sorted(pins):
            f.write(f"{pins[name]}  {name}\n")
    os.replace(path + ".tmp", path)


def verify(paths, pins, font_cache, manifest=MANIFEST):
    """[(manifest name, sha256)] of `paths`, each checked against `pins`; a StepError that
    names every missing, unpinned or changed file."""
    checked, problems = [], []
    for path in paths:
        name = manifest_name(path, font_cache)
        expected = pins.get(name)
        if not os.path.isfile(path):
            problems.append(f"font file {path} is missing (pinned sha256 {expected}); run scripts/setup"
                            if expected else f"font file {path} is missing and not pinned in {manifest}")
            continue
        found = sha256_file(path)
        if expected is None:
            problems.append(f"font file {path} is not pinned in {manifest} (found sha256 {found})")
        elif found != expected:
            problems.append(f"font file {path} does not match {manifest}: expected sha256 {expected}, "
                            f"found sha256 {found}")
        checked.append((name, found))
    if problems:
        raise StepError("\n".join(problems + [
            "The build reads only the font files the manifest pins. If the change is deliberate, run "
            "python3 scripts/font_steps.py update-manifest, then rebuild and run the golden frame and layout tests."]))
    return sorted(set(checked))


# ---- the cache ----

def step_scripts(module):
    """The script files a step runs: its module and every module loaded from its folder or
    this driver's, this driver included."""
    folders = {os.path.dirname(os.path.abspath(module.__file__)), SCRIPTS}
    files = {os.path.abspath(__file__)}
    for loaded in list(sys.modules.values()):
        path = getattr(loaded, "__file__", None)
        if path and path.endswith(".py") and os.path.dirname(os.path.abspath(path)) in folders:
            files.add(os.path.abspath(path))
    return sorted(files)


def step_key(step, scripts, inputs):
    """The SHA-256 of everything a step's output depends on."""
    try:
        import fontTools
        font_tools = fontTools.version
    except ImportError:
        font_tools = "none"
    lines = [f"step {step}", f"python {platform.python_version()}", f"fonttools {font_tools}"]
    lines += [f"script {os.path.basename(path)} {sha256_file(path)}" for path in scripts]
    lines += [f"input {name} {digest}" for name, digest in inputs]
    return hashlib.sha256("\n".join(lines).encode()).hexdigest()


def store(module, step_dir, entry, font_cache):
    """Runs the step into a staging folder and moves it into the cache as `entry`."""
    os.makedirs(step_dir, exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".staging-", dir=step_dir)
    try:
        module.build(staging, font_cache)
        for name in os.listdir(staging):
            if name.endswith(".cpp"):
                path = os.path.join(staging, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text.replace(staging + os.sep, OUTPUT_TOKEN + "/"))
        try:
            os.rename(staging, entry)
        except OSError:
            if not os.path.isdir(entry):
                raise
            # Another build stored the same entry first; theirs serves.
            shutil.rmtree(staging, ignore_errors=True)
    except BaseException:
        shutil.rmtree(staging, ignore_errors=True)
        raise


def materialize(entry, output):
    """Writes a cache entry's files into `output`, each only when it differs, sources last."""
    os.makedirs(output, exist_ok=True)
    output = os.path.abspath(output)
    names = sorted(os.listdir(entry), key=lambda name: (name.endswith(".cpp"), name))
    for name in names:
        source, dest = os.path.join(entry, name), os.path.join(output, name)
        if name.endswith(".cpp"):
            with open(source, encoding="utf-8") as f:
                text = f.read().replace(OUTPUT_TOKEN + "/", output + "/")
            if os.path.isfile(dest):
                with open(dest, encoding="utf-8") as f:
                    if f.read() == text:
                        continue
            with open(dest + ".tmp", "w", encoding="utf-8") as f:
                f.write(text)
            os.replace(dest + ".tmp", dest)
        elif not (os.path.isfile(dest) and filecmp.cmp(source, dest, shallow=False)):
            shutil.copyfile(source, dest + ".tmp")
            os.replace(dest + ".tmp", dest)


def prune(step_dir, keep=KEEP):
    """Keeps the `keep` most recently used entries of a step and no stale staging folder."""
    now = time.time()
    entries = []
    for name in os.listdir(step_dir):
        path = os.path.join(step_dir, name)
        if name.startswith(".staging-"):
            if now - os.path.getmtime(path) > 24 * 3600:
                shutil.rmtree(path, ignore_errors=True)
        elif os.path.isdir(path):
            entries.append((os.path.getmtime(path), name))
    for _, name in sorted(entries, reverse=True)[keep:]:
        shutil.rmtree(os.path.join(step_dir, name), ignore_errors=True)


def escape(path):
    return path.replace("\\", "\\\\").replace(" ", "\\ ").replace("$", "$$").replace("#", "\\#")


def run(step, module, source, output, font_cache, cache, depfile=None, manifest=MANIFEST):
    """Runs one step: pins, then reuses or builds, then writes. Returns whether it reused."""
    font_cache = os.path.abspath(font_cache)
    paths = module.inputs(font_cache)
    inputs = verify(paths, load_manifest(manifest), font_cache, manifest)
    scripts = step_scripts(module)
    key = step_key(step, scripts, inputs)
    step_dir = os.path.join(os.path.abspath(cache), step)
    entry = os.path.join(step_dir, key)
    reused = os.path.isdir(entry)
    if not reused:
        store(module, step_dir, entry, font_cache)
    materialize(entry, output)
    os.utime(entry)
    prune(step_dir)
    if depfile:
        target = os.path.join(os.path.abspath(output), source)
        read = sorted(set(scripts) | {os.path.abspath(manifest)} | {os.path.abspath(p) for p in paths})
        with open(depfile, "w", encoding="utf-8") as f:
            f.write(f"{escape(target)}: " + " \\\n  ".join(escape(p) for p in read) + "\n")
    return reused


def step_module(step):
    if step not in STEPS:
        raise StepError(f"unknown font step {step}; the steps are {', '.join(STEPS)}")
    if SCRIPTS not in sys.path:
        sys.path.insert(0, SCRIPTS)
    return importlib.import_module(STEPS[step][0])


def all_inputs(font_cache):
    return sorted({os.path.abspath(p) for step in STEPS for p in step_module(step).inputs(font_cache)})


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    run_parser = commands.add_parser("run", help="run one build step")
    run_parser.add_argument("step", choices=sorted(STEPS))
    run_parser.add_argument("--output", required=True)
    run_parser.add_argument("--font-cache", default=default_font_cache())
    run_parser.add_argument("--cache")
    run_parser.add_argument("--depfile")
    for name in ("check", "update-manifest"):
        commands.add_parser(name).add_argument("--font-cache", default=default_font_cache())
    args = parser.parse_args(argv)
    try:
        if args.command == "run":
            started = time.monotonic()
            cache = args.cache or default_step_cache(args.font_cache)
            reused = run(args.step, step_module(args.step), STEPS[args.step][1], args.output, args.font_cache, cache,
                         args.depfile)
            how = "reused from" if reused else f"built in {time.monotonic() - started:.0f} s into"
            print(f"font step {args.step}: {how} {os.path.join(cache, args.step)}")
        elif args.command == "check":
            files = all_inputs(args.font_cache)
            verify(files, load_manifest(MANIFEST), args.font_cache)
            print(f"{len(files)} font files match {MANIFEST}")
        else:
            files = all_inputs(args.font_cache)
            missing = [path for path in files if not os.path.isfile(path)]
            if missing:
                raise StepError("font files missing; run scripts/setup:\n" + "\n".join(missing))
            write_manifest(MANIFEST, {manifest_name(p, args.font_cache): sha256_file(p) for p in files})
            print(f"pinned {len(files)} font files in {MANIFEST}")
    except StepError as error:
        sys.exit(f"font_steps: {error}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
