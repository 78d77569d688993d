printf 'a,b,c\n1,2,3\n\n4,5,6,7\n' > in.csv; sqlite3 d.db '.mode csv' '.import in.csv t' '.mode quote' 'SELECT * FROM t' .schema; echo $?
