sqlite3 -box :memory: 'SELECT 1 AS n'
