sqlite3 -markdown :memory: "SELECT 'abc' AS x"
