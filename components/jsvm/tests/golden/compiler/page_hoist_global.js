var v;
let x = 1;
function f() {}
x;
