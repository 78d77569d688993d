"""The font step driver (scripts/font_steps.py): pinning of font files and the cache of
step outputs, with a small step of its own instead of the real font work."""

import hashlib
import os
import sys
import textwrap

import pytest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts")
sys.path.insert(0, os.path.abspath(SCRIPTS))

import font_steps  # noqa: E402

# A step that embeds one file derived from its two inputs and counts its runs.
STEP = textwrap.dedent('''
    import os
    import embed

    def inputs(font_cache):
        return [os.path.join(os.path.dirname(font_cache), "debian", "a.ttf"),
                os.path.join(font_cache, "pkg", "package", "b.woff")]

    def build(out, font_cache):
        counter = os.path.join(os.path.dirname(font_cache), "runs")
        runs = int(open(counter).read()) if os.path.exists(counter) else 0
        open(counter, "w").write(str(runs + 1))
        data = os.path.join(out, "data.bin")
        with open(data, "wb") as f:
            for path in inputs(font_cache):
                f.write(open(path, "rb").read())
        embed.write_lines(os.path.join(out, "fake.cpp"), embed.header("fake") + embed.incbin("hv_fake", data, "data"))
''')


def sha256(data):
    return hashlib.sha256(data).hexdigest()


@pytest.fixture
def world(tmp_path, monkeypatch):
    """A font cache, a Debian-like file, a manifest pinning both and the fake step."""
    (tmp_path / "debian").mkdir()
    (tmp_path / "debian" / "a.ttf").write_bytes(b"regular")
    (tmp_path / "fonts" / "pkg" / "package").mkdir(parents=True)
    (tmp_path / "fonts" / "pkg" / "package" / "b.woff").write_bytes(b"web")
    (tmp_path / "step").mkdir()
    (tmp_path / "step" / "fake_step.py").write_text(STEP)
    monkeypatch.syspath_prepend(str(tmp_path / "step"))
    import importlib
    module = importlib.import_module("fake_step")
    manifest = tmp_path / "fonts.manifest"

    def pin(**changes):
        files = {str(tmp_path / "debian" / "a.ttf"): b"regular", "npm:pkg/package/b.woff": b"web"}
        files.update(changes)
        manifest.write_text("# pins\n" + "".join(f"{sha256(data)}  {name}\n" for name, data in files.items()
                                                 if data is not None))

    pin()

    def run(output):
        return font_steps.run("fake", module, "fake.cpp", str(tmp_path / output), str(tmp_path / "fonts"),
                              str(tmp_path / "cache"), str(tmp_path / output / "fake.d"), str(manifest))

    yield tmp_path, pin, run
    sys.modules.pop("fake_step", None)


def runs(tmp_path):
    return int((tmp_path / "runs").read_text())


def test_unchanged_inputs_reuse_the_cached_output_in_a_fresh_folder(world):
    tmp_path, _, run = world
    (tmp_path / "one").mkdir()
    assert run("one") is False
    assert run("two") is True
    assert runs(tmp_path) == 1
    for folder in ("one", "two"):
        assert (tmp_path / folder / "data.bin").read_bytes() == b"regularweb"
        source = (tmp_path / folder / "fake.cpp").read_text()
        # The embedding source names the data in its own folder, not in the cache.
        assert f'.incbin \\"{tmp_path / folder}/data.bin\\"' in source
        assert str(tmp_path / "cache") not in source
    depfile = (tmp_path / "two" / "fake.d").read_text()
    for read in ("debian/a.ttf", "fonts/pkg/package/b.woff", "fonts.manifest", "font_steps.py", "fake_step.py",
                 "embed.py"):
        assert read in depfile


def test_a_changed_and_repinned_input_builds_again(world):
    tmp_path, pin, run = world
    run("one")
    (tmp_path / "fonts" / "pkg" / "package" / "b.woff").write_bytes(b"WEB")
    pin(**{"npm:pkg/package/b.woff": b"WEB"})
    assert run("one") is False
    assert runs(tmp_path) == 2
    assert (tmp_path / "one" / "data.bin").read_bytes() == b"regularWEB"


@pytest.mark.parametrize("change, message", [
    ("changed", "does not match {manifest}: expected sha256 {expected}, found sha256 {found}"),
    ("unpinned", "is not pinned in {manifest} (found sha256 {found})"),
    ("missing", "is missing (pinned sha256 {expected}); run scripts/setup"),
])
def test_an_unpinned_input_stops_the_step_naming_the_file(world, change, message):
    tmp_path, pin, run = world
    font = tmp_path / "debian" / "a.ttf"
    if change == "changed":
        font.write_bytes(b"regular, but newer")
    elif change == "unpinned":
        pin(**{str(font): None})
    else:
        font.unlink()
    with pytest.raises(font_steps.StepError) as error:
        run("one")
    expected = message.format(manifest=tmp_path / "fonts.manifest", expected=sha256(b"regular"),
                              found=sha256(b"regular, but newer") if change == "changed" else sha256(b"regular"))
    assert f"font file {font} {expected}" in str(error.value)
    assert not (tmp_path / "runs").exists()
    assert not (tmp_path / "one" / "fake.cpp").exists()


def test_malformed_manifest_line_is_named(tmp_path):
    manifest = tmp_path / "fonts.manifest"
    manifest.write_text("# pins\nnot-a-digest  /x.ttf\n")
    with pytest.raises(font_steps.StepError, match=r"fonts.manifest:2: expected a sha256 digest"):
        font_steps.load_manifest(str(manifest))


def test_prune_keeps_the_most_recently_used_entries(tmp_path):
    for n in range(5):
        (tmp_path / f"entry{n}").mkdir()
        os.utime(tmp_path / f"entry{n}", (1000 + n, 1000 + n))
    font_steps.prune(str(tmp_path), keep=3)
    assert sorted(os.listdir(tmp_path)) == ["entry2", "entry3", "entry4"]
