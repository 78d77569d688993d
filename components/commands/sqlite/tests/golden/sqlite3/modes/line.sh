sqlite3 -line :memory: 'SELECT 1 AS a, 2 AS bb UNION ALL SELECT 3, 4'
