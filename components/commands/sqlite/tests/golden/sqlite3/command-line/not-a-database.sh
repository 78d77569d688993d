#@ fixture: not-a-database
sqlite3 bad.db 'SELECT 1' ; sqlite3 bad.db .tables; md5sum bad.db
