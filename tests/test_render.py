"""Frames of an actor session: the scene as Python data and the rendered RGBA bytes."""
import copy
import ctypes
import ctypes.util

import pytest

import halvane

from conftest import SMALL_WORLD
from test_frame import POISONED, fail_next_call

INVALID_VIEWPORT = "invalid: viewport must contain 1..16777216 pixels"

# The small world's workstation with the desktop look and its applications.
DESKTOP_WORLD = copy.deepcopy(SMALL_WORLD)
DESKTOP_WORLD["computers"][0]["installed_apps"] = ["editor", "files", "terminal"]
DESKTOP_WORLD["metadata"] = {"desktop_themes": {"ws": "ubuntu"}}

# A session that drives the desktop and sees its pixels.
VIEWER = {
    "actor": "agent",
    "machines": ["ws"],
    "actions": ["terminal.v1", "filesystem.v1", "application.v1", "keyboard.v1", "pointer.v1"],
    "observations": ["pixels.v1"],
}

STEPS = [
    ("application.v1", "launch", {"kind": "terminal"}),
    ("keyboard.v1", "type", {"text": "echo hi"}),
    ("keyboard.v1", "key", {"key": "Enter"}),
    ("application.v1", "launch", {"kind": "editor"}),
    ("keyboard.v1", "type", {"text": "a note"}),
    ("pointer.v1", "click", {"x": 40, "y": 40}),
]


def viewer():
    return halvane.World(DESKTOP_WORLD).environment(VIEWER)


def act(session, family, op, payload):
    outcome = session.step([{"family": family, "op": op, "machine": "ws", "payload": payload}])["outcomes"][0]
    assert outcome["success"], outcome
    return outcome["value"]


def libpng_rgba(data):
    """The machine's libpng, through its simplified reading interface: a PNG file to RGBA."""
    library = ctypes.CDLL(ctypes.util.find_library("png16"))

    class Image(ctypes.Structure):
        _fields_ = [("opaque", ctypes.c_void_p), ("version", ctypes.c_uint32), ("width", ctypes.c_uint32),
                    ("height", ctypes.c_uint32), ("format", ctypes.c_uint32), ("flags", ctypes.c_uint32),
                    ("colormap_entries", ctypes.c_uint32), ("warning_or_error", ctypes.c_uint32),
                    ("message", ctypes.c_char * 64)]

    image = Image(version=1)
    assert library.png_image_begin_read_from_memory(ctypes.byref(image), data, ctypes.c_size_t(len(data))), image.message
    image.format = 3  # RGBA
    out = ctypes.create_string_buffer(image.width * image.height * 4)
    assert library.png_image_finish_read(ctypes.byref(image), None, out, 0, None), image.message
    return image.width, image.height, out.raw


def test_default_render():
    frame = viewer().render()
    assert list(frame) == ["width", "height", "rgba"]
    assert (frame["width"], frame["height"]) == (1024, 768)
    assert type(frame["rgba"]) is bytes and len(frame["rgba"]) == 3_145_728


def test_viewport_bounds():
    session = viewer()
    largest = session.render(4096, 4096)
    assert (largest["width"], largest["height"], len(largest["rgba"])) == (4096, 4096, 67_108_864)
    assert session.render(height=2, width=3)["width"] == 3

    refused = [
        lambda: session.render(4097, 4096),
        lambda: session.render(0),
        lambda: session.render(width=0),
        lambda: session.render(1, 16_777_217),
        lambda: session.scene(height=0),
        lambda: session.scene(4097, 4096),
    ]
    for call in refused:
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value) == INVALID_VIEWPORT

    for bad, exception in [(-1, OverflowError), (2**32, OverflowError), ("10", TypeError), (1.5, TypeError),
                           (None, TypeError)]:
        for method in (session.render, session.scene):
            with pytest.raises(exception):
                method(bad)
            with pytest.raises(exception):
                method(height=bad)
    with pytest.raises(TypeError):
        session.render(1, 2, 3)


def test_a_session_without_sight_is_refused():
    session = halvane.World(DESKTOP_WORLD).environment(dict(VIEWER, observations=["terminal.v1"]))
    for method in (session.render, session.scene):
        with pytest.raises(ValueError) as raised:
            method()
        assert str(raised.value).startswith("denied: ")


def test_frames_after_steps_equal_a_forks_first_frame():
    world = halvane.World(DESKTOP_WORLD)
    session = world.environment(VIEWER)
    first = session.render()
    assert session.render() == first
    session.scene()
    assert session.render() == first

    frame = first
    for family, op, payload in STEPS:
        act(session, family, op, payload)
        previous, frame = frame, session.render()
        assert frame != previous
    # A fork paints its first frame whole; the stepped world only repainted.
    fork = world.fork(world.snapshot()).session(session.id)
    assert fork.render() == frame
    assert session.render(640, 480) == fork.render(640, 480)

    # A reset world shows what a fresh one shows, a restored one what was saved.
    saved = world.snapshot()
    world.reset()
    assert session.render() == first
    world.restore(saved)
    assert session.render() == frame


def test_scene_json_form():
    session = viewer()
    act(session, "application.v1", "launch", {"kind": "editor"})
    act(session, "keyboard.v1", "type", {"text": "a note"})
    scene = session.scene(800, 600)
    assert list(scene)[:4] == ["width", "height", "revision", "background"]
    assert (scene["width"], scene["height"]) == (800, 600)
    assert scene["typeface"] == "ubuntu"
    assert len(scene["background"]) == 4
    window = scene["windows"][0]
    assert list(window)[:9] == ["id", "title", "app", "bounds", "content", "z", "focused", "minimized", "maximized"]
    assert list(window["bounds"]) == ["x", "y", "width", "height"]
    assert "keyboard" in scene["focus"] and scene["focus"]["keyboard"]["text_entry"] is True
    assert any(buffer["lines"][0] == "a note" for buffer in scene["buffers"])
    assert all("horizontal" not in scroll or scroll["horizontal"] is True for scroll in scene.get("scrolls", []))
    assert scene["digest"] > 0
    # A machine without a look: one page, the default typeface left out, no windows.
    plain = halvane.World(SMALL_WORLD).environment(dict(VIEWER, actions=["terminal.v1"]))
    page = plain.scene()
    assert "typeface" not in page and "windows" not in page
    assert list(page["focus"]) == ["keyboard"]


def test_screenshot_decodes_with_libpng_to_the_rendered_bytes():
    session = viewer()
    act(session, "application.v1", "launch", {"kind": "editor"})
    act(session, "keyboard.v1", "type", {"text": "a picture"})
    frame = session.render(1280, 800)
    act(session, "application.v1", "shell", {"target": "shell:screenshot"})
    (name,) = act(session, "filesystem.v1", "list", {"path": "/home/ana/Pictures"})
    data = bytes(act(session, "filesystem.v1", "read", {"path": "/home/ana/Pictures/" + name})["bytes"])
    assert libpng_rgba(data) == (1280, 800, frame["rgba"])


def test_a_poisoned_world_refuses_frames():
    session = viewer()
    fail_next_call(session)
    with pytest.raises(BaseException):
        session.render()
    for method in (session.render, session.scene):
        with pytest.raises(RuntimeError) as refused:
            method()
        assert str(refused.value) == POISONED
        # Argument errors come first.
        with pytest.raises(OverflowError):
            method(-1)
