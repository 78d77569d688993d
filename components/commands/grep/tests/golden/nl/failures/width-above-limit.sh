nl -w 65536 f
