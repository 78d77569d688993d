var o = { __proto__: p, a, b: 1, [k]: function () {}, m() {}, get g() { return 1; }, ...s };
const f = () => this;
function named(a, b = 1, c) { named = 2; return new.target; }
