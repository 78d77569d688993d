sqlite3 -separator '\t' :memory: 'SELECT 1, 2'; sqlite3 -separator '\x' :memory: 'SELECT 1, 2'
