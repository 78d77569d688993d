var s = `a${x}b${y}`, t = `${z}`, u = ``;
tag`x${1}y`;
o.m`q`;
