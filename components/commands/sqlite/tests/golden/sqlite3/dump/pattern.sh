sqlite3 :memory: 'CREATE TABLE t1(a); CREATE TABLE other(b); CREATE INDEX t_idx ON other(b); CREATE INDEX o ON t1(a); INSERT INTO t1 VALUES(1)' '.dump T%'
