sqlite3 :memory: .show; sqlite3 :memory: '.width 5 -1 x 12' '.mode insert t2' '.nullvalue N' .show
