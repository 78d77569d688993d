printf 'CREATE TABLE t(a);\nINSERT INTO t VALUES(1);\n' | sqlite3 w.db; sqlite3 w.db 'SELECT * FROM t'
