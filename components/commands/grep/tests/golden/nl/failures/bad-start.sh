nl -v x f
