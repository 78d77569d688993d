sqlite3 :memory: 'CREATE TABLE t(a)' 'INSERT INTO t VALUES(1)' 'BEGIN' 'INSERT INTO t VALUES(2)' '.save copy.db'; sqlite3 copy.db 'SELECT count(*) FROM t'
