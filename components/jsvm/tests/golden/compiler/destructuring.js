const {a, b: [c, , d = 1], ...r} = obj;
[o.x, o[k]] = [1, 2];
function g({p}, [q] = [], ...rest) {}
