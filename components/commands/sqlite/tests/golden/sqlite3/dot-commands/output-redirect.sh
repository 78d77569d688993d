sqlite3 :memory: '.output out.txt' 'SELECT 1' '.output' 'SELECT 2'; cat out.txt; sqlite3 :memory: '.output empty.txt'; wc -c empty.txt
