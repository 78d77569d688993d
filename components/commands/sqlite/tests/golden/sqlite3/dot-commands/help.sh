sqlite3 :memory: .help; sqlite3 :memory: .help | wc -c -l
