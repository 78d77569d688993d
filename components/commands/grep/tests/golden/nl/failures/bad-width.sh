nl -w x f
