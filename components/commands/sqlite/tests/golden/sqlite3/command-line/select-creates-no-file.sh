sqlite3 new.db 'SELECT 1'; ls new.db
