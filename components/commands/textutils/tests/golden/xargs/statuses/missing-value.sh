xargs --replace
