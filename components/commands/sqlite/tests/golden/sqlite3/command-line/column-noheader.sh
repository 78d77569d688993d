sqlite3 -column -noheader :memory: 'SELECT 1 AS a'; sqlite3 -noheader -column :memory: 'SELECT 1 AS a'; sqlite3 -column :memory: 'SELECT 1 AS a'
