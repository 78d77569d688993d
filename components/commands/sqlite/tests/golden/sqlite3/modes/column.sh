sqlite3 :memory: '.mode column' "SELECT 1 AS a, 'xyz' AS b"
