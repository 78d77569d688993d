"""The example world and the demo script: both must keep working as the system grows."""
import json
import os
import sys

import halvane

from test_render import libpng_rgba

sys.path.insert(0, os.path.join(os.path.dirname(__file__), os.pardir, "examples"))
import demo  # noqa: E402


def test_office_world_builds_and_serves_its_site():
    definition = demo.load_world()
    world = halvane.World(definition)
    # The definition reads as written: nothing in it is skipped as an unknown key.
    current = world.definition()
    assert [c["id"] for c in current["computers"]] == ["ws", "srv"]
    assert current["services"][0]["initial_state"] == definition["services"][0]["initial_state"]

    session = world.environment(demo.EVERY_GRANT)
    result = session.step([
        {"family": "http.v1", "op": "request", "machine": "ws", "payload": {"method": "GET", "url": demo.SITE + "/"}},
        {"family": "terminal.v1", "op": "execute", "machine": "srv", "payload": {"command": "cat deploy.log"}},
        {"family": "application.v1", "op": "launch", "machine": "ws", "payload": {"kind": "browser"}},
        {"family": "browser.v1", "op": "navigate", "machine": "ws", "payload": {"url": demo.SITE + "/about"}},
    ])
    fetched, listed, _, browsed = result["outcomes"]
    assert all(outcome["success"] for outcome in result["outcomes"]), result["outcomes"]
    assert fetched["value"]["headers"]["content-type"] == "application/vnd.halvane.page+json"
    assert json.loads(bytes(fetched["value"]["body"]))["title"] == "Office intranet"
    assert "site published" in listed["value"]["stdout"]
    assert browsed["value"]["title"] == "About the office"
    assert result["observation"]["channels"]["browser.v1"]["ws"]["url"] == demo.SITE + "/about"


def test_demo_runs_and_saves_its_frame(tmp_path):
    lines = []
    result = demo.main(str(tmp_path), say=lines.append)
    assert "  snapshot, fork, export and import agree" in lines
    with open(result["frame"], "rb") as saved:
        # The machine's libpng reads the file back to the rendered bytes.
        width, height, rgba = libpng_rgba(saved.read())
    assert (width, height) == demo.FRAME_SIZE
    assert rgba == result["rgba"]
    # The guest book got the typed message, and the browser shows it.
    browser = result["observation"]["channels"]["browser.v1"]["ws"]
    assert browser["url"] == demo.SITE + "/records"
    assert "Hello from Ana's desk" in json.dumps(browser["page"])

    # Run again, the demo lands on the same state and the same picture.
    again = demo.main(str(tmp_path / "again"), say=lambda line: None)
    assert again["state"] == result["state"] and again["rgba"] == result["rgba"]
