comm a
