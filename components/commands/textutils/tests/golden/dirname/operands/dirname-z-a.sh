dirname -z a
