sqlite3 -table :memory: 'SELECT 1 AS n'; sqlite3 :memory: '.width 6' '.mode table' 'SELECT 1 AS n'
