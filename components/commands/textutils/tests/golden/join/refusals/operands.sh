join a
