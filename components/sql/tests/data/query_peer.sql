-- SELECT statements run on the query fixture by this engine and by Python's sqlite3;
-- one statement per line. Results compare in order when the statement ends in an
-- ORDER BY of its own, else as multisets.
-- expressions over columns of every affinity
SELECT rowid, a + b FROM mix ORDER BY rowid
SELECT rowid, a FROM mix ORDER BY rowid
SELECT rowid,  FROM mix ORDER BY rowid
SELECT rowid, c FROM mix ORDER BY rowid
SELECT rowid, a = b FROM mix ORDER BY rowid
SELECT rowid, a = c FROM mix ORDER BY rowid
SELECT rowid, b = c FROM mix ORDER BY rowid
SELECT rowid, c = 1 FROM mix ORDER BY rowid
SELECT rowid, b = '1' FROM mix ORDER BY rowid
SELECT rowid, a < c FROM mix ORDER BY rowid
SELECT rowid, e > 2 FROM mix ORDER BY rowid
SELECT rowid, d BETWEEN 0 AND 3 FROM mix ORDER BY rowid
SELECT rowid, c LIKE 'a%' FROM mix ORDER BY rowid
SELECT rowid, c LIKE '%b' FROM mix ORDER BY rowid
SELECT rowid, c GLOB '*b*' FROM mix ORDER BY rowid
SELECT rowid, c LIKE 'a\%b' ESCAPE '\' FROM mix ORDER BY rowid
SELECT rowid, upper(c) FROM mix ORDER BY rowid
SELECT rowid, lower(c) FROM mix ORDER BY rowid
SELECT rowid, length(c) FROM mix ORDER BY rowid
SELECT rowid, length(f) FROM mix ORDER BY rowid
SELECT rowid, typeof(a) FROM mix ORDER BY rowid
SELECT rowid, typeof(b) FROM mix ORDER BY rowid
SELECT rowid, typeof(c) FROM mix ORDER BY rowid
SELECT rowid, typeof(d) FROM mix ORDER BY rowid
SELECT rowid, typeof(e) FROM mix ORDER BY rowid
SELECT rowid, typeof(f) FROM mix ORDER BY rowid
SELECT rowid, abs(b) FROM mix ORDER BY rowid
SELECT rowid, round(d, 1) FROM mix ORDER BY rowid
SELECT rowid, round(d) FROM mix ORDER BY rowid
SELECT rowid, substr(c, 2) FROM mix ORDER BY rowid
SELECT rowid, substr(c, -2, 1) FROM mix ORDER BY rowid
SELECT rowid, coalesce(a, b, 'none') FROM mix ORDER BY rowid
SELECT rowid, ifnull(d, -1) FROM mix ORDER BY rowid
SELECT rowid, CAST(c AS INTEGER) FROM mix ORDER BY rowid
SELECT rowid, CAST(a AS TEXT) FROM mix ORDER BY rowid
SELECT rowid, CAST(e AS REAL) FROM mix ORDER BY rowid
SELECT rowid, CAST(b AS NUMERIC) FROM mix ORDER BY rowid
SELECT rowid, CAST(f AS TEXT) FROM mix ORDER BY rowid
SELECT rowid, hex(f) FROM mix ORDER BY rowid
SELECT rowid, hex(a) FROM mix ORDER BY rowid
SELECT rowid, quote(a) FROM mix ORDER BY rowid
SELECT rowid, quote(f) FROM mix ORDER BY rowid
SELECT rowid, replace(c, 'a', 'X') FROM mix ORDER BY rowid
SELECT rowid, trim(c) FROM mix ORDER BY rowid
SELECT rowid, ltrim(c) FROM mix ORDER BY rowid
SELECT rowid, rtrim(c) FROM mix ORDER BY rowid
SELECT rowid, nullif(a, b) FROM mix ORDER BY rowid
SELECT rowid, iif(b > 2, 'big', 'small') FROM mix ORDER BY rowid
SELECT rowid, min(a, b) FROM mix ORDER BY rowid
SELECT rowid, max(a, b, c) FROM mix ORDER BY rowid
SELECT rowid, a * 2 FROM mix ORDER BY rowid
SELECT rowid, a / 2 FROM mix ORDER BY rowid
SELECT rowid, b % 3 FROM mix ORDER BY rowid
SELECT rowid, -b FROM mix ORDER BY rowid
SELECT rowid, ~b FROM mix ORDER BY rowid
SELECT rowid, b << 2 FROM mix ORDER BY rowid
SELECT rowid, b >> 1 FROM mix ORDER BY rowid
SELECT rowid, b & 6 FROM mix ORDER BY rowid
SELECT rowid, b FROM mix ORDER BY rowid
SELECT rowid, 1 FROM mix ORDER BY rowid
SELECT rowid, instr(c, 'b') FROM mix ORDER BY rowid
SELECT rowid, unicode(c) FROM mix ORDER BY rowid
SELECT rowid, char(65, 66) FROM mix ORDER BY rowid
SELECT rowid, zeroblob(2) FROM mix ORDER BY rowid
SELECT rowid, a IS b FROM mix ORDER BY rowid
SELECT rowid, a IS NOT NULL FROM mix ORDER BY rowid
SELECT rowid, b ISNULL FROM mix ORDER BY rowid
SELECT rowid, c NOT LIKE 'A%' FROM mix ORDER BY rowid
SELECT rowid, a IN (1, 'abc', 2.5) FROM mix ORDER BY rowid
SELECT rowid, b NOT IN (1, 2, NULL) FROM mix ORDER BY rowid
SELECT rowid, CASE WHEN b > 0 THEN 'pos' WHEN b < 0 THEN 'neg' ELSE 'zero' END FROM mix ORDER BY rowid
SELECT rowid, CASE a WHEN 1 THEN 'one' WHEN 'abc' THEN 'letters' END FROM mix ORDER BY rowid
SELECT rowid, printf('%5.2f FROM mix ORDER BY rowid
SELECT rowid, %d FROM mix ORDER BY rowid
SELECT rowid, %s', d, b, c) FROM mix ORDER BY rowid
SELECT rowid, sign(b) FROM mix ORDER BY rowid
SELECT rowid, a + 0.5 FROM mix ORDER BY rowid
SELECT rowid, e + 0 FROM mix ORDER BY rowid
SELECT rowid, d * 1.5 FROM mix ORDER BY rowid
SELECT rowid, c FROM mix ORDER BY rowid
SELECT rowid,  FROM mix ORDER BY rowid
SELECT rowid, NULL FROM mix ORDER BY rowid
SELECT rowid, likely(b) FROM mix ORDER BY rowid
SELECT rowid, glob('a*', c) FROM mix ORDER BY rowid
SELECT rowid, like('%B%', c) FROM mix ORDER BY rowid
SELECT rowid, c COLLATE NOCASE = 'abc' FROM mix ORDER BY rowid
SELECT rowid, c = 'abc' COLLATE RTRIM FROM mix ORDER BY rowid
-- functions without tables
SELECT 1 + 1
SELECT 7 / 2
SELECT 7.0 / 2
SELECT -7 % 3
SELECT 5.5 % 2
SELECT 1 / 0
SELECT 9223372036854775807 + 1
SELECT 'abc' + 1
SELECT '3x' * 2
SELECT 1 || 2
SELECT 1 << 64
SELECT -8 >> 1
SELECT NULL OR 1
SELECT NULL AND 0
SELECT 1 IS '1'
SELECT 2 IN (NULL, 1)
SELECT (1, 2) = (1, 2)
SELECT (1, NULL) = (2, 2)
SELECT (1, 2) < (1, 3)
SELECT CAST('  -12abc' AS INTEGER)
SELECT CAST('1e3' AS INTEGER)
SELECT CAST(1e30 AS INTEGER)
SELECT CAST('3.0' AS NUMERIC)
SELECT CAST(x'41' AS TEXT)
SELECT coalesce(NULL, 2, 1/0)
SELECT iif(NULL, 1, 2)
SELECT abs(-3.5)
SELECT round(2.5)
SELECT round(-2.5)
SELECT round(1.005, 2)
SELECT upper('abc')
SELECT length('héllo')
SELECT substr('hello', 0, 2)
SELECT substr('hello', -3)
SELECT trim('  x  ')
SELECT replace('aaa', 'a', 'bb')
SELECT hex('abc')
SELECT quote('it''s')
SELECT quote(1.5)
SELECT typeof(1e3)
SELECT typeof('1')
SELECT printf('%08.3f', 3.14159)
SELECT printf('%x %o %e', 255, 8, 12345.678)
SELECT printf('%-5s|%5s', 'ab', 'cd')
SELECT instr('banana', 'nan')
SELECT char(104, 105)
SELECT unicode('é')
SELECT soundex('Robert')
SELECT ltrim('xxay', 'x')
SELECT max(1, '2', 3.5)
SELECT min('b', 'a', 'c')
SELECT nullif(1, 1)
SELECT 'a' < 'b'
SELECT 'a' < 1
SELECT x'01' > 'z'
SELECT NULL IS NULL
SELECT 3 BETWEEN 1 AND 5
SELECT 'b' BETWEEN 'a' AND 'c'
SELECT 1e308 * 10
SELECT -0.0
SELECT 0.1 + 0.2
SELECT 1.0 * 3
SELECT 9223372036854775807 * 2
SELECT -9223372036854775808 / -1
SELECT date('2024-02-29', '+1 year')
SELECT time('12:34:56')
SELECT datetime('2020-01-01 10:00:00', '+90 minutes')
SELECT julianday('2000-01-01')
SELECT strftime('%Y-%j', '2023-12-31')
-- joins
SELECT e.name, d.title FROM emp e JOIN dept d ON e.dept = d.code ORDER BY e.id
SELECT e.name, d.title FROM emp e LEFT JOIN dept d ON e.dept = d.code ORDER BY e.id
SELECT e.name, d.title FROM dept d LEFT JOIN emp e ON e.dept = d.code ORDER BY d.code, e.id
SELECT e.name, d.title FROM emp e RIGHT JOIN dept d ON e.dept = d.code
SELECT e.name, d.title FROM emp e FULL JOIN dept d ON e.dept = d.code
SELECT e.name, b.name FROM emp e JOIN emp b ON e.boss = b.id ORDER BY e.id
SELECT e.name, b.name FROM emp e LEFT JOIN emp b ON e.boss = b.id ORDER BY e.id
SELECT e.name FROM emp e, dept d WHERE e.dept = d.code AND d.floor > 1 ORDER BY e.name
SELECT count(*) FROM emp, dept
SELECT count(*) FROM emp CROSS JOIN dept WHERE emp.dept = dept.code
SELECT * FROM edges a JOIN edges b ON a.dst = b.src ORDER BY a.rowid, b.rowid
SELECT a.src, b.dst FROM edges a JOIN edges b USING (w)
SELECT src, dst FROM edges NATURAL JOIN edges
SELECT e.name, d.code FROM emp e JOIN dept d USING (rowid) ORDER BY e.name
SELECT x.k, y.k FROM kv x JOIN kv y ON x.v = y.v AND x.k < y.k
SELECT e.name FROM emp e LEFT JOIN dept d ON d.code = e.dept WHERE d.code IS NULL ORDER BY e.name
SELECT e.name FROM emp e JOIN dept d ON d.code = e.dept AND d.floor = 3 ORDER BY 1
SELECT m.rowid, n.rowid FROM mix m JOIN mix n ON m.a = n.b ORDER BY 1, 2
SELECT m.rowid, n.rowid FROM mix m JOIN mix n ON m.c = n.b ORDER BY 1, 2
SELECT m.rowid, n.rowid FROM mix m JOIN mix n ON m.b = n.c ORDER BY 1, 2
SELECT m.rowid, n.rowid FROM mix m JOIN mix n ON m.e = n.d ORDER BY 1, 2
SELECT m.rowid, n.rowid FROM mix m, mix n WHERE m.c = n.c COLLATE NOCASE AND m.rowid < n.rowid ORDER BY 1, 2
SELECT e.name, d.title, b.name FROM emp e JOIN dept d ON e.dept = d.code JOIN emp b ON b.id = e.boss ORDER BY e.id
SELECT e.name, d.title, b.name FROM emp e LEFT JOIN dept d ON e.dept = d.code LEFT JOIN emp b ON b.id = e.boss ORDER BY e.id
SELECT d.code, count(e.id) FROM dept d LEFT JOIN emp e ON e.dept = d.code GROUP BY d.code ORDER BY d.code
SELECT w1.w, w2.w FROM words w1 JOIN words w2 ON w1.w = w2.w AND w1.n < w2.n
SELECT s.name FROM (SELECT name, salary FROM emp WHERE salary > 6000) s ORDER BY s.salary DESC
SELECT * FROM (SELECT 1 AS a, 2 AS b) JOIN (SELECT 1 AS a, 3 AS c) USING (a)
SELECT e.name, r.name FROM emp e JOIN rich r ON r.name = e.name ORDER BY 1
SELECT k, v FROM kv WHERE k IN ('a', 'c') ORDER BY k
SELECT e.id FROM emp e WHERE e.id IN (SELECT boss FROM emp) ORDER BY 1
SELECT e.id FROM emp e WHERE e.boss IN (1, 3) AND e.salary >= 4000 ORDER BY 1
SELECT e.id FROM emp e WHERE e.dept = 'ENG' ORDER BY 1
SELECT e.id FROM emp e WHERE e.dept = 'eng' COLLATE BINARY ORDER BY 1
SELECT e.id FROM emp e WHERE e.salary > 5000 AND e.salary < 10000 ORDER BY 1
SELECT e.id FROM emp e WHERE e.salary BETWEEN 4000.25 AND 7000 ORDER BY 1
SELECT e.id FROM emp e WHERE e.boss = 1 AND e.name > 'C' ORDER BY 1
SELECT id FROM emp WHERE rowid IN (4, 2, 4, 99) ORDER BY 1
SELECT id FROM emp WHERE id > 3 AND id <= 8 ORDER BY 1
SELECT id FROM emp WHERE id = '5'
-- aggregates
SELECT count(*), count(salary), sum(salary), avg(salary), min(salary), max(salary), total(salary) FROM emp
SELECT dept, count(*), sum(salary) FROM emp GROUP BY dept ORDER BY dept
SELECT dept, count(*) FROM emp GROUP BY dept HAVING count(*) > 1 ORDER BY 1
SELECT dept, max(salary), name FROM emp GROUP BY dept ORDER BY dept
SELECT dept, min(salary), name FROM emp GROUP BY dept ORDER BY dept
SELECT boss, group_concat(name) FROM emp GROUP BY boss ORDER BY boss
SELECT boss, group_concat(name, '; ') FROM emp GROUP BY boss ORDER BY boss
SELECT count(DISTINCT dept), count(DISTINCT salary) FROM emp
SELECT group_concat(DISTINCT dept) FROM emp
SELECT sum(a), total(a), avg(a), count(a), min(a), max(a) FROM mix
SELECT sum(b), sum(c), sum(e) FROM mix WHERE rowid < 7
SELECT min(c), max(c), min(f), max(f) FROM mix
SELECT typeof(sum(b)), typeof(avg(b)), typeof(total(b)) FROM mix
SELECT count(*) FROM emp WHERE 0
SELECT max(salary) FROM emp WHERE 0
SELECT count(*), max(id) FROM emp GROUP BY dept HAVING 0
SELECT dept, count(*) c FROM emp GROUP BY 1 ORDER BY c DESC, dept
SELECT upper(dept), count(*) FROM emp GROUP BY upper(dept) ORDER BY 1
SELECT salary > 5000, count(*) FROM emp GROUP BY 1 ORDER BY 1
SELECT count(*) FILTER (WHERE salary > 5000), count(*) FILTER (WHERE note IS NULL) FROM emp
SELECT sum(salary) FILTER (WHERE dept = 'eng') FROM emp
SELECT w, count(*) FROM words GROUP BY w ORDER BY w
SELECT src, count(*), sum(w) FROM edges GROUP BY src HAVING sum(w) > 1 ORDER BY src
SELECT avg(w), sum(w) / count(*) FROM edges
SELECT dept, count(*) FROM emp WHERE salary IS NOT NULL GROUP BY dept HAVING max(salary) > 4500 ORDER BY 1
SELECT count(*) FROM (SELECT DISTINCT dept FROM emp)
SELECT DISTINCT dept FROM emp ORDER BY 1
SELECT DISTINCT salary FROM emp ORDER BY 1 DESC
SELECT DISTINCT boss, dept FROM emp ORDER BY 1, 2
SELECT max(k), min(k), count(v) FROM kv
SELECT k, count(*) FROM kv GROUP BY k ORDER BY k
SELECT length(group_concat(name)) FROM emp
SELECT (SELECT count(*) FROM emp e2 WHERE e2.boss = e.id) AS reports, name FROM emp e ORDER BY reports DESC, name
SELECT dept, sum(salary) * 1.0 / count(*) FROM emp GROUP BY dept ORDER BY 1
SELECT count(*) FROM emp HAVING count(*) > 5
SELECT boss, count(*) FROM emp GROUP BY boss HAVING boss IS NOT NULL ORDER BY 1
SELECT name FROM emp GROUP BY name HAVING name LIKE '%a%' ORDER BY 1
SELECT sum(x) FROM (SELECT 1 AS x UNION ALL SELECT 2.5 UNION ALL SELECT '3')
SELECT total(x), sum(x) FROM (SELECT NULL AS x)
SELECT max(x), min(x) FROM (SELECT 1 AS x UNION ALL SELECT 'a' UNION ALL SELECT x'00')
-- compounds, ordering and limits
SELECT 2 UNION SELECT 1
SELECT 2 UNION ALL SELECT 1
SELECT 1 UNION SELECT 1.0
SELECT 'a' UNION SELECT 'A'
SELECT NULL INTERSECT SELECT NULL
SELECT 1 EXCEPT SELECT NULL
SELECT dept FROM emp UNION SELECT code FROM dept
SELECT dept FROM emp INTERSECT SELECT code FROM dept
SELECT dept FROM emp EXCEPT SELECT code FROM dept
SELECT name FROM emp WHERE salary > 6000 UNION ALL SELECT name FROM emp WHERE dept = 'ops' ORDER BY 1
SELECT name FROM emp UNION SELECT title FROM dept ORDER BY 1 DESC LIMIT 5
SELECT id, name FROM emp UNION SELECT floor, code FROM dept ORDER BY 2 COLLATE NOCASE, 1
SELECT a FROM mix UNION SELECT b FROM mix ORDER BY 1
SELECT c FROM mix INTERSECT SELECT e FROM mix ORDER BY 1
SELECT name FROM emp ORDER BY salary DESC, name LIMIT 3
SELECT name FROM emp ORDER BY salary NULLS LAST, name
SELECT name FROM emp ORDER BY salary DESC NULLS FIRST, name
SELECT name FROM emp ORDER BY dept, name
SELECT name FROM emp ORDER BY dept COLLATE BINARY, name
SELECT name FROM emp ORDER BY lower(name) DESC
SELECT name FROM emp ORDER BY name COLLATE NOCASE
SELECT name FROM emp ORDER BY 1 LIMIT 2 OFFSET 3
SELECT name FROM emp ORDER BY id LIMIT -1 OFFSET 8
SELECT name FROM emp ORDER BY id LIMIT 0
SELECT name FROM emp ORDER BY id LIMIT '3'
SELECT name FROM emp ORDER BY id LIMIT 100 OFFSET 100
SELECT rowid, a FROM mix ORDER BY a, rowid
SELECT rowid, c FROM mix ORDER BY c DESC, rowid
SELECT rowid, f FROM mix ORDER BY f, rowid
SELECT rowid, e FROM mix ORDER BY e, rowid
SELECT w, n FROM words ORDER BY w, n
SELECT w, n FROM words ORDER BY w COLLATE NOCASE, n
SELECT k FROM kv ORDER BY k
SELECT k FROM kv ORDER BY k DESC
SELECT name AS x FROM emp ORDER BY x
SELECT salary AS s, name FROM emp WHERE s > 5000 ORDER BY s, name
VALUES (3, 'c'), (1, 'a'), (2, 'b') ORDER BY 1
VALUES (1, 2), (3, 4)
SELECT * FROM (VALUES (1), (2)) UNION SELECT 3
SELECT column1 FROM (VALUES ('x'), ('y')) ORDER BY column1 DESC
SELECT 1, 2 UNION SELECT 3, 4 ORDER BY 2 DESC
SELECT name FROM emp WHERE id < 4 UNION ALL SELECT name FROM emp WHERE id < 3 ORDER BY name
SELECT id FROM emp EXCEPT SELECT boss FROM emp ORDER BY 1
SELECT id FROM emp INTERSECT SELECT boss FROM emp ORDER BY 1
-- common table expressions
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 10) SELECT n FROM c
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c LIMIT 5
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c LIMIT 3 OFFSET 4
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n * 2 FROM c WHERE n < 1000) SELECT sum(n), count(*) FROM c
WITH RECURSIVE fib(a, b) AS (SELECT 0, 1 UNION ALL SELECT b, a + b FROM fib WHERE b < 100) SELECT a FROM fib
WITH RECURSIVE reach(n) AS (SELECT 1 UNION SELECT dst FROM edges JOIN reach ON src = n) SELECT n FROM reach ORDER BY n
WITH RECURSIVE reach(n) AS (SELECT 3 UNION SELECT dst FROM edges, reach WHERE src = n) SELECT count(*) FROM reach
WITH RECURSIVE chain(id, name, depth) AS (SELECT id, name, 0 FROM emp WHERE boss IS NULL UNION ALL SELECT e.id, e.name, depth + 1 FROM emp e JOIN chain c ON e.boss = c.id) SELECT name, depth FROM chain ORDER BY depth, name
WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 4) SELECT x FROM c
WITH RECURSIVE c(x) AS (SELECT 5 UNION ALL SELECT x - 1 FROM c WHERE x > 0 ORDER BY 1) SELECT x FROM c
WITH t AS (SELECT name, salary FROM emp WHERE salary > 5000) SELECT count(*) FROM t
WITH a AS (SELECT 1 AS x), b AS (SELECT x + 1 AS y FROM a) SELECT y FROM b
WITH t(p, q) AS (SELECT 1, 2) SELECT q, p FROM t
WITH emp AS (SELECT 'shadow' AS name) SELECT name FROM emp
WITH d AS (SELECT dept, count(*) AS n FROM emp GROUP BY dept) SELECT dept, n FROM d WHERE n > 1 ORDER BY dept
WITH x AS (SELECT 1 AS v UNION ALL SELECT 2) SELECT a.v, b.v FROM x a, x b ORDER BY 1, 2
WITH RECURSIVE digits(d) AS (SELECT 0 UNION ALL SELECT d + 1 FROM digits WHERE d < 9) SELECT group_concat(d, '') FROM digits
WITH RECURSIVE s(i, t) AS (SELECT 1, 'a' UNION ALL SELECT i + 1, t || 'a' FROM s WHERE i < 5) SELECT t FROM s ORDER BY i DESC
SELECT * FROM (WITH z AS (SELECT 7 AS q) SELECT q FROM z)
WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c WHERE n < 3) SELECT n FROM c
WITH RECURSIVE c(n) AS (SELECT 1 UNION SELECT n FROM c) SELECT n FROM c
WITH RECURSIVE c(n, m) AS (SELECT 1, 1 UNION ALL SELECT n + 1, m * (n + 1) FROM c WHERE n < 15) SELECT m FROM c WHERE n = 15
SELECT (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 4) SELECT sum(n) FROM c)
WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t WHERE n < 3) SELECT e.name FROM emp e JOIN t ON e.id = t.n ORDER BY 1
WITH u AS (SELECT id FROM emp WHERE dept = 'eng') SELECT name FROM emp WHERE id IN u ORDER BY 1
-- subqueries
SELECT name FROM emp WHERE salary > (SELECT avg(salary) FROM emp) ORDER BY 1
SELECT name, (SELECT title FROM dept WHERE code = emp.dept) FROM emp ORDER BY id
SELECT name FROM emp e WHERE EXISTS (SELECT 1 FROM emp r WHERE r.boss = e.id) ORDER BY 1
SELECT name FROM emp e WHERE NOT EXISTS (SELECT 1 FROM emp r WHERE r.boss = e.id) ORDER BY 1
SELECT name FROM emp WHERE dept IN (SELECT code FROM dept WHERE floor >= 2) ORDER BY 1
SELECT name FROM emp WHERE dept NOT IN (SELECT code FROM dept WHERE floor IS NOT NULL) ORDER BY 1
SELECT name FROM emp WHERE boss NOT IN (SELECT boss FROM emp) ORDER BY 1
SELECT name FROM emp WHERE boss IN (SELECT id FROM emp WHERE dept = 'ops') ORDER BY 1
SELECT (SELECT max(salary) FROM emp), (SELECT min(id) FROM emp WHERE 0)
SELECT id, (SELECT count(*) FROM edges WHERE src = emp.id) FROM emp ORDER BY id
SELECT id FROM emp WHERE (SELECT count(*) FROM emp r WHERE r.boss = emp.id) >= 2 ORDER BY id
SELECT (SELECT name FROM emp ORDER BY salary DESC LIMIT 1)
SELECT name FROM emp WHERE salary = (SELECT max(salary) FROM emp WHERE dept = emp.dept) ORDER BY 1
SELECT dept, (SELECT count(*) FROM emp e2 WHERE e2.dept = e1.dept) FROM emp e1 GROUP BY dept ORDER BY 1
SELECT 1 IN (SELECT 1 UNION SELECT 2), 3 IN (SELECT 1 UNION SELECT NULL)
SELECT (1, 'Ada') IN (SELECT id, name FROM emp), (2, 'x') IN (SELECT id, name FROM emp)
SELECT 5 IN (SELECT b FROM mix)
SELECT '5' IN (SELECT c FROM mix)
SELECT 3 IN (SELECT c FROM mix)
SELECT name FROM emp WHERE id IN (SELECT boss FROM emp WHERE salary > 4000) AND salary > 5000 ORDER BY 1
SELECT * FROM rich ORDER BY salary, name
SELECT name FROM rich WHERE dept = 'ENG' ORDER BY 1
SELECT code, people FROM dept_sizes ORDER BY code
SELECT count(*) FROM rich r1, rich r2
SELECT type, name, tbl_name FROM sqlite_master ORDER BY name
SELECT count(*) FROM sqlite_schema WHERE type = 'index'
SELECT name FROM emp WHERE name IN (SELECT name FROM rich) ORDER BY 1
SELECT max((SELECT count(*) FROM edges e2 WHERE e2.src = e1.dst)) FROM edges e1
SELECT (SELECT group_concat(name) FROM (SELECT name FROM emp ORDER BY name DESC))
-- collations and patterns
SELECT w, n FROM words WHERE w = 'apple' ORDER BY n
SELECT w, n FROM words WHERE w = 'apple  ' ORDER BY n
SELECT w, n FROM words WHERE w LIKE 'APP%' ORDER BY n
SELECT w, n FROM words WHERE w GLOB 'a*' ORDER BY n
SELECT w, n FROM words WHERE w LIKE 'b\%n' ESCAPE '\' ORDER BY n
SELECT w, n FROM words WHERE w LIKE '%' ORDER BY n
SELECT w, n FROM words WHERE w LIKE '_' ORDER BY n
SELECT w, n FROM words WHERE w > 'b' ORDER BY n
SELECT w, n FROM words WHERE w IN ('apple', 'cherry ') ORDER BY n
SELECT w, n FROM words WHERE w BETWEEN 'a' AND 'b' ORDER BY n
SELECT DISTINCT w FROM words ORDER BY 1
SELECT name FROM emp WHERE dept = 'Eng' ORDER BY 1
SELECT name FROM emp WHERE dept > 'o' ORDER BY 1
SELECT name FROM emp WHERE dept IN ('ENG', 'hr') ORDER BY 1
SELECT name FROM emp WHERE name LIKE '_o%' ORDER BY 1
SELECT name FROM emp WHERE name GLOB '[A-D]*' ORDER BY 1
SELECT name FROM emp WHERE name GLOB '*[^a-z]' ORDER BY 1
SELECT name FROM emp WHERE name NOT GLOB '*a*' ORDER BY 1
SELECT name FROM emp WHERE hired LIKE '202_-%' ORDER BY 1
SELECT name FROM emp WHERE hired > '2021' ORDER BY hired
SELECT name FROM emp WHERE note IS NULL ORDER BY 1
SELECT name FROM emp WHERE note IS NOT NULL AND note != '' ORDER BY 1
SELECT name, typeof(note) FROM emp ORDER BY id
SELECT name FROM emp WHERE note = 12 ORDER BY 1
SELECT name FROM emp WHERE note = '12' ORDER BY 1
SELECT name FROM emp WHERE note > 3 ORDER BY 1
SELECT code FROM dept WHERE code = 'ops'
SELECT code FROM dept ORDER BY code
SELECT code FROM dept WHERE code IN ('ENG', 'Sales') ORDER BY code
SELECT 'abc' = 'ABC', 'abc' = 'ABC' COLLATE NOCASE, 'abc ' = 'abc' COLLATE RTRIM, 'a' COLLATE NOCASE < 'B'
-- functions the peer's version lacks
SELECT rowid, octet_length(c), octet_length(f) FROM mix ORDER BY rowid
SELECT unhex('414243'), unhex('4'), unhex('41 42', ' ')
SELECT dept, string_agg(name, '|') FROM emp GROUP BY dept ORDER BY dept
-- errors
SELECT nosuch FROM emp
SELECT * FROM nosuch
SELECT name FROM emp ORDER BY 5
SELECT 1 UNION SELECT 1, 2
SELECT count(*) FROM emp GROUP BY count(*)
SELECT name FROM emp LIMIT 'x'
SELECT sum(max(salary)) FROM emp
SELECT (SELECT 1, 2)
SELECT id FROM emp e JOIN dept d USING (nosuch)
SELECT id FROM emp HAVING id > 1
