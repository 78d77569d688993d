basename -z x
