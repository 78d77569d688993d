"""Makes the freshly built module importable when pytest runs from the source tree."""
import os
import sys

_BUILD_MODULE = os.path.join(os.path.dirname(__file__), os.pardir, "build", "module")
if os.path.isdir(_BUILD_MODULE):
    sys.path.insert(0, os.path.abspath(_BUILD_MODULE))
