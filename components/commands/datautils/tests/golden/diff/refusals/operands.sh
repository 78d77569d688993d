diff a
