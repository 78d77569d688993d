sqlite3 d.db 'CREATE TABLE t(a)'; sqlite3 d.db 'BEGIN' 'INSERT INTO t VALUES(5)' 'SELECT count(*) FROM t'; sqlite3 d.db 'SELECT count(*) FROM t'
