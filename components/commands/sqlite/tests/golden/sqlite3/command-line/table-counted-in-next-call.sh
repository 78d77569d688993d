sqlite3 data.db 'CREATE TABLE t(a); INSERT INTO t VALUES(1)'; sqlite3 data.db 'SELECT count(*) FROM t' 'SELECT * FROM t'
