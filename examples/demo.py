"""The halvane demo: grows with the system. For now it imports the module and shows its version."""
import halvane

print(f"halvane {halvane.__version__} (engine {halvane.engine_version})")
