sqlite3 -html -header :memory: "SELECT '<x>&' AS \"a<b\""
