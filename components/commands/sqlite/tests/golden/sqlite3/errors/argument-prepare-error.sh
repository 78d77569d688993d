sqlite3 :memory: 'SELECT 1; SELEC 2;'
