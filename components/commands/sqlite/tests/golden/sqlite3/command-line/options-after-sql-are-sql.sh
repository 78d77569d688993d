sqlite3 x.db 'SELECT 1' -header
