-- Data-change scripts run on the query fixture by this engine and by Python's sqlite3,
-- one script per line, its statements separated by "; " and each on a fresh copy of
-- the fixture. Every statement's rows (in order under an ORDER BY of its own, else as a
-- multiset) or error message must agree.
INSERT INTO emp(name, dept) VALUES ('Kit', 'eng'); SELECT id, name, dept FROM emp WHERE name = 'Kit'; SELECT changes(), last_insert_rowid()
INSERT INTO emp VALUES (13, 'x'); SELECT count(*) FROM emp
INSERT INTO emp(id, name) VALUES (14); SELECT count(*) FROM emp
INSERT INTO emp(nosuch) VALUES (1)
INSERT INTO emp(id, name) VALUES (1, 'dup'); SELECT name FROM emp WHERE id = 1
REPLACE INTO emp(id, name) VALUES (1, 'dup'); SELECT name, dept FROM emp WHERE id = 1; SELECT changes()
INSERT OR IGNORE INTO emp(id, name) VALUES (1, 'dup'), (20, 'new'); SELECT changes(), total_changes(), last_insert_rowid()
INSERT INTO emp(id, name) VALUES ('21', 'text id'), (22.0, 'real id'); SELECT id, typeof(id) FROM emp WHERE id > 20 ORDER BY id
INSERT INTO emp(id, name) VALUES (2.5, 'bad')
INSERT INTO emp(rowid, name) VALUES (30, 'by rowid'); SELECT id FROM emp WHERE name = 'by rowid'
INSERT INTO dept VALUES ('ENG', 'again', 9)
INSERT INTO dept VALUES ('ENG', 'again', 9) ON CONFLICT(code) DO UPDATE SET floor = excluded.floor; SELECT code, title, floor FROM dept ORDER BY floor
INSERT INTO dept VALUES ('hr', 'Humans', 4), ('Legal', 'x', 0) ON CONFLICT DO NOTHING; SELECT code, title FROM dept ORDER BY code; SELECT changes()
INSERT INTO dept VALUES ('ops', 'Ops', 7) ON CONFLICT(code) DO UPDATE SET floor = floor + excluded.floor WHERE excluded.floor > 5 RETURNING code, floor
INSERT INTO kv VALUES ('a', 10)
INSERT OR REPLACE INTO kv VALUES ('a', 10), ('e', 5); SELECT k, v FROM kv ORDER BY k
INSERT INTO kv VALUES ('f', 6) RETURNING *, k || v AS kv2
INSERT INTO words SELECT w, n + 100 FROM words WHERE n < 4; SELECT count(*), sum(n) FROM words
INSERT INTO edges DEFAULT VALUES; SELECT src, dst, w FROM edges WHERE rowid = last_insert_rowid()
INSERT INTO mix(a, b, c, d, e) VALUES ('12', '12', 12, '12', '12.0'); SELECT typeof(a), typeof(b), typeof(c), typeof(d), typeof(e) FROM mix WHERE rowid = last_insert_rowid()
UPDATE emp SET salary = salary * 2 WHERE dept = 'eng'; SELECT id, salary FROM emp ORDER BY id; SELECT changes()
UPDATE emp SET id = id + 100 WHERE id = 12; SELECT id, name FROM emp WHERE id > 100
UPDATE emp SET id = 2 WHERE id = 1
UPDATE OR REPLACE emp SET id = 2 WHERE id = 1; SELECT id, name FROM emp WHERE id < 3 ORDER BY id
UPDATE OR IGNORE emp SET id = id + 1; SELECT id, name FROM emp ORDER BY id
UPDATE emp SET (salary, note) = (SELECT max(salary), 'top' FROM emp) WHERE id = 5; SELECT salary, note FROM emp WHERE id = 5
UPDATE emp SET name = upper(name), boss = NULL WHERE boss = 3 RETURNING id, name
UPDATE emp SET salary = d.floor FROM dept AS d WHERE d.code = emp.dept; SELECT id, salary FROM emp ORDER BY id
UPDATE dept SET code = 'eng' WHERE code = 'sales'
UPDATE kv SET v = v || '!' WHERE k > 'b'; SELECT k, v FROM kv ORDER BY k
UPDATE kv SET k = 'a' WHERE k = 'b'
UPDATE emp SET nosuch = 1
UPDATE rich SET salary = 0
DELETE FROM emp WHERE boss = 1; SELECT id FROM emp ORDER BY id; SELECT changes(), total_changes()
DELETE FROM emp WHERE salary IS NULL RETURNING name
DELETE FROM kv WHERE k = 'C'; SELECT k FROM kv ORDER BY k
DELETE FROM words WHERE w = 'apple'; SELECT n FROM words ORDER BY n
DELETE FROM dept_sizes
DELETE FROM emp; INSERT INTO emp(name) VALUES ('first'); SELECT id FROM emp
BEGIN; DELETE FROM emp; ROLLBACK; SELECT count(*) FROM emp
SAVEPOINT a; DELETE FROM emp WHERE id < 5; SAVEPOINT b; DELETE FROM emp; ROLLBACK TO a; SELECT count(*) FROM emp; RELEASE a; SELECT count(*) FROM emp
BEGIN; INSERT INTO dept VALUES ('x', 'x', 1); INSERT OR ROLLBACK INTO dept VALUES ('y', 'y', 1), ('X', 'dup', 2); SELECT count(*) FROM dept; COMMIT
INSERT OR FAIL INTO dept VALUES ('y', 'y', 1), ('X', 'x', 2), ('eng', 'dup', 2), ('z', 'z', 3); SELECT code FROM dept ORDER BY code; SELECT changes()
CREATE TABLE c AS SELECT name, salary, dept FROM emp; SELECT sql FROM sqlite_schema WHERE name = 'c'; SELECT count(*) FROM c
CREATE TABLE s(id INTEGER PRIMARY KEY AUTOINCREMENT, v); INSERT INTO s(v) VALUES (1), (2); DELETE FROM s WHERE id = 2; INSERT INTO s(v) VALUES (3); SELECT id FROM s; SELECT name, seq FROM sqlite_sequence
CREATE UNIQUE INDEX u ON emp(salary)
CREATE UNIQUE INDEX u ON emp(hired); INSERT INTO emp(name, hired) VALUES ('z', '2020-01-15')
CREATE INDEX emp_name ON emp(name COLLATE NOCASE DESC); SELECT name FROM emp WHERE name = 'ADA' COLLATE NOCASE
DROP TABLE emp; SELECT name FROM sqlite_schema ORDER BY name
DROP INDEX emp_dept; DROP INDEX emp_dept
DROP INDEX sqlite_autoindex_dept_1
DROP VIEW emp
DROP TABLE rich
DROP VIEW rich; DROP VIEW IF EXISTS rich; SELECT count(*) FROM sqlite_schema WHERE type = 'view'
CREATE VIEW v2(a, b) AS SELECT 1
CREATE TABLE emp(x)
CREATE TABLE sqlite_x(x)
