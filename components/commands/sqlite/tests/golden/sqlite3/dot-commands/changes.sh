sqlite3 :memory: '.changes on' 'CREATE TABLE t(a)' 'INSERT INTO t VALUES(1),(2)' 'SELECT count(*) FROM t'
