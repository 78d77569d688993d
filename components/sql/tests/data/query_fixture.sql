-- The database the query peer test reads: Python's sqlite3 builds it from this script,
-- and the engine opens the file with its own reader.
CREATE TABLE emp(id INTEGER PRIMARY KEY, name TEXT, dept TEXT COLLATE NOCASE, salary REAL, boss INTEGER, hired TEXT, note);
CREATE TABLE dept(code TEXT PRIMARY KEY COLLATE NOCASE, title TEXT, floor INTEGER);
CREATE TABLE mix(a, b INTEGER, c TEXT, d REAL, e NUMERIC, f BLOB);
CREATE TABLE kv(k TEXT PRIMARY KEY, v) WITHOUT ROWID;
CREATE TABLE edges(src INTEGER, dst INTEGER, w REAL);
CREATE TABLE words(w TEXT COLLATE RTRIM, n INTEGER);
CREATE INDEX emp_dept ON emp(dept);
CREATE INDEX emp_salary ON emp(salary DESC);
CREATE INDEX emp_boss_name ON emp(boss, name);
CREATE INDEX mix_bc ON mix(b, c);
CREATE INDEX words_w ON words(w);
CREATE VIEW rich AS SELECT name, salary, dept FROM emp WHERE salary > 5000;
CREATE VIEW dept_sizes(code, people) AS SELECT dept, count(*) FROM emp GROUP BY dept;

INSERT INTO emp VALUES (1, 'Ada', 'eng', 9000.5, NULL, '2020-01-15', NULL);
INSERT INTO emp VALUES (2, 'Bob', 'ENG', 7000, 1, '2021-03-01', 'likes tea');
INSERT INTO emp VALUES (3, 'cy', 'ops', 4000.25, 1, '2019-07-30', x'00ff');
INSERT INTO emp VALUES (4, 'Dee', 'Ops', 4000.25, 3, '2022-11-11', 12);
INSERT INTO emp VALUES (5, 'eve', NULL, NULL, 3, NULL, 'temp');
INSERT INTO emp VALUES (6, 'Fay', 'sales', 5500, 1, '2018-02-28', 3.5);
INSERT INTO emp VALUES (7, 'gus', 'SALES', 5000, 6, '2023-05-05', '');
INSERT INTO emp VALUES (8, 'Hal', 'eng', 12000, 1, '2017-09-09', 'lead');
INSERT INTO emp VALUES (10, 'ida', 'hr', 3000, 8, '2024-01-01', NULL);
INSERT INTO emp VALUES (12, 'Jo', 'eng', 7000, 8, '2020-06-15', 'Jo''s');

INSERT INTO dept VALUES ('eng', 'Engineering', 3);
INSERT INTO dept VALUES ('OPS', 'Operations', 1);
INSERT INTO dept VALUES ('sales', 'Sales', 2);
INSERT INTO dept VALUES ('legal', 'Legal', NULL);

INSERT INTO mix VALUES (1, 1, '1', 1.0, 1, x'01');
INSERT INTO mix VALUES ('1', '2', 2, '2.5', '2.0', '2');
INSERT INTO mix VALUES (2.5, 3, '03', 3, '3e0', NULL);
INSERT INTO mix VALUES ('abc', 'x', 'ABC', NULL, 'abc', x'616263');
INSERT INTO mix VALUES (NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO mix VALUES (-7, -7, '-7', -7.25, -7, -7);
INSERT INTO mix VALUES (9223372036854775807, 10, 'abc ', 1e100, '1e3', x'');
INSERT INTO mix VALUES ('  5', ' 5 ', ' 5', ' 5', ' 5', ' 5');
INSERT INTO mix VALUES (0, 0, 'a%b', 0.0, 0, 0);
INSERT INTO mix VALUES ('Abc', 100, 'a_b', 0.1, 12345678901234567890, 'zz');

INSERT INTO kv VALUES ('b', 2), ('a', 1), ('C', 3), ('c', 'three'), ('d', NULL);

INSERT INTO edges VALUES (1, 2, 1.5), (2, 3, 2.5), (3, 1, 0.5), (3, 4, 1.0), (4, 5, 2.0), (6, 6, 0.0);

INSERT INTO words VALUES ('apple', 1), ('Apple', 2), ('apple  ', 3), ('banana', 4), ('b%n', 5), ('', 6), (NULL, 7), ('cherry', 8);
