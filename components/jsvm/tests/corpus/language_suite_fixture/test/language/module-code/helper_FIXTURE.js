// A fixture module other tests import: not a test, never parsed as one.
export var = ;
