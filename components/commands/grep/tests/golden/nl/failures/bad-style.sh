nl -b x f
