printf '.bail on\nSELEC;\nSELECT 1;\n' | sqlite3; printf 'SELEC;\nSELECT 1;\n' | sqlite3
