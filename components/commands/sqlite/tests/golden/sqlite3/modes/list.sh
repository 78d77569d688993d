sqlite3 :memory: "SELECT 1, 'a', NULL"
