printf 'SELECT 1;\nSELECT 2' | sqlite3
