sort missing
