sqlite3 :memory: 'CREATE TABLE t(a); CREATE INDEX ti ON t(a); CREATE TABLE "x y"(a)' '.schema t' '.schema'
