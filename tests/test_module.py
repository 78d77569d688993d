import halvane


def test_version_attributes():
    assert halvane.__version__ == "0.2.0"
    assert halvane.engine_version == "0.2.0"
