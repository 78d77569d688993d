sqlite3 -quote :memory: "SELECT 1, 'a', NULL, x'ff', 2.5"
