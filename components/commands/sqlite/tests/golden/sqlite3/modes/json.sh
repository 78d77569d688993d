sqlite3 -json :memory: "SELECT 1 AS a, NULL AS c, x'0a' AS d, 'q\"t' AS e, 0.5 AS f, 9e999 AS g" "SELECT 1 WHERE 0"
