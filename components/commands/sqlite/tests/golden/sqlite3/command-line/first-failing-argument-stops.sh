sqlite3 :memory: 'SELEC 1' 'SELECT 2'
