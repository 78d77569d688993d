echo x > locked.db; chmod 000 locked.db; sqlite3 locked.db 'SELECT 1'
