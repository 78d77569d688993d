"""Makes the freshly built module importable when pytest runs from the source tree."""
import os
import sys

_BUILD_MODULE = os.path.join(os.path.dirname(__file__), os.pardir, "build", "module")
if os.path.isdir(_BUILD_MODULE):
    sys.path.insert(0, os.path.abspath(_BUILD_MODULE))

import copy

import pytest

# A small world: one workstation and one server, no services.
SMALL_WORLD = {
    "id": "small",
    "profiles": [{"id": "linux", "name": "Linux", "family": "linux"}],
    "computers": [
        {"id": "ws", "profile": "linux", "address": "10.0.0.1", "user": "ana",
         "initial_files": {"/home/ana/notes.txt": "milk\nbread\n"}},
        {"id": "srv", "profile": "linux", "address": "10.0.0.2", "user": "ops"},
    ],
}

# A session on the workstation granted the terminal and files, observing both.
WORKSTATION = {
    "actor": "agent",
    "machines": ["ws"],
    "actions": ["terminal.v1", "filesystem.v1"],
    "observations": ["terminal.v1", "filesystem.v1"],
}


@pytest.fixture
def definition():
    """A fresh copy of the small world's definition."""
    return copy.deepcopy(SMALL_WORLD)


@pytest.fixture
def world(definition):
    import halvane

    return halvane.World(definition)


@pytest.fixture
def session(world):
    """An Environment on the workstation of `world`."""
    return world.environment(WORKSTATION)
