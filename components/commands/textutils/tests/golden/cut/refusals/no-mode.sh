cut a
