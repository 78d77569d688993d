sqlite3 :memory: .dump
